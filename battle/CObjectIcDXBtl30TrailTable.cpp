/*
 * Holds the looks of the spell and item trails as constant rows and hands them out on request. A
 * spell number goes into FindTrailRow, which scans the table and gives back a pointer to the
 * matching row, or null when there is none. Two further rows stand outside the table, each behind
 * its own accessor, because a search by spell number could not tell them apart from the ordinary
 * answers. Everything here is constexpr data with no mutable state, so calls may come in any order
 * and results stay valid for the whole run.
 */
#include "battle/CObjectIcDXBtl30Trails.h"

namespace trails {

namespace {

// Names no operation and no amount, so it takes whatever defaults AngleRule declares; changing
// those defaults changes each table slot that says Keep. It is written out even in slots that need
// no rule because the six rules of a row are matched to their angles by position: leaving one out
// in the middle would shift the later rules onto the wrong angles.
constexpr AngleRule Keep{};
// Builds a rule that carries a step rather than a target: Add(11) becomes {kAdd, 11}. The cast is
// needed because brace initialisation refuses to narrow an int parameter to int16_t. It also means
// the compiler does not complain about an amount that fails to fit, so n has to stay within -32768
// to 32767; the steps used in this table run from 4 to 16. Being constexpr, it lets the rows be
// built at compile time.
constexpr AngleRule Add(int n) {
    return {AngleOp::kAdd, static_cast<int16_t>(n)};
}
// Builds a rule that carries a value instead of a step, under the same 16-bit limit as Add. The
// two mix freely within a row. Spell 1, for example, has Keep, Add(11), Set(20), Keep, Add(4),
// Set(212): turnB gets a step of 11 and spriteTurnY a step of 4, turnC gets the value 20 and
// spriteTurnX the value 212, while turnA and spriteTurnZ have no rule of their own. Set(0) is a
// real rule with kSet and the value 0, so it should not be swapped for Keep as if it were empty.
constexpr AngleRule Set(int n) {
    return {AngleOp::kSet, static_cast<int16_t>(n)};
}

// Spells 0, 8 to 10, 26, 74, 87, 103, 119 and 120 have no look of their own. Per row: spells, mode, options,
// tracks, length, startX, driftY, stepX, stepY, scale in quarters (x, y), cell (column, row), blend mode and
// the per-frame changes of turnA, turnB, turnC, spriteTurnZ, spriteTurnY and spriteTurnX. Values a mode does
// not use keep the defaults: startX 144, driftY 48, no steps.
// clang-format off
constexpr TrailRow kRows[] = {
    {1, 1, TrailMode::kSpiral, 0, 4, 5, 36, 48, 0, 0, 3, 3, 0, 1, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {2, 2, TrailMode::kSpiral, 0, 4, 5, 36, 48, 0, 0, 5, 5, 0, 1, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {3, 3, TrailMode::kSpiral, 0, 4, 5, 72, 48, 0, 0, 8, 8, 0, 1, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {4, 4, TrailMode::kSpiral, 0, 4, 96, 36, 48, 0, 0, 3, 3, 0, 2, 0, {Keep, Add(11), Set(0), Add(4), Keep, Set(20)}},
    {5, 5, TrailMode::kSpiral, 0, 4, 96, 36, 48, 0, 0, 5, 5, 0, 2, 0, {Keep, Add(11), Set(0), Add(4), Keep, Set(20)}},
    {6, 6, TrailMode::kSpiral, 0, 4, 96, 36, 48, 0, 0, 8, 8, 0, 2, 0, {Keep, Add(11), Set(0), Add(4), Keep, Set(20)}},
    {7, 7, TrailMode::kSpiral, 0, 4, 96, 18, 48, 0, 0, 4, 4, 5, 2, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {11, 11, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 7, 2, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {12, 12, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 0, 3, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {13, 13, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 1, 3, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {14, 14, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 2, 3, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {15, 15, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 3, 3, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {16, 16, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 4, 3, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {17, 17, TrailMode::kDrift, 0, 4, 1, 72, 24, 0, 1, 6, 6, 6, 2, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {18, 18, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 1, 6, 6, 5, 2, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {19, 19, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 2, 4, 4, 5, 3, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {20, 20, TrailMode::kDrift, 0, 4, 10, 36, 12, -1, 0, 6, 6, 6, 3, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {21, 21, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 1, 4, 4, 7, 3, 0, {Keep, Add(13), Set(0), Keep, Keep, Set(20)}},
    {22, 22, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 1, 4, 4, 0, 4, 0, {Keep, Add(13), Set(0), Keep, Add(8), Set(20)}},
    {23, 23, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 0, 6, 6, 1, 4, 0, {Keep, Add(13), Set(0), Add(9), Keep, Set(20)}},
    {24, 24, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 0, 6, 4, 2, 4, 0, {Keep, Add(13), Set(0), Keep, Keep, Set(20)}},
    {25, 25, TrailMode::kDrift, 0, 4, 10, 18, 18, 0, 0, 6, 6, 3, 4, 0, {Keep, Add(13), Set(0), Add(8), Keep, Set(20)}},
    {27, 27, TrailMode::kSpiral, 0, 4, 10, 72, 48, 0, 0, 2, 2, 3, 9, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {28, 29, TrailMode::kSpiral, 0, 4, 10, 72, 48, 0, 0, 2, 2, 4, 2, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {30, 30, TrailMode::kDrift, 0, 4, 3, 72, 24, 0, 1, 4, 6, 4, 5, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {31, 31, TrailMode::kDrift, 0, 1, 1, 0, 0, 0, 0, 4, 4, 1, 5, 0, {Keep, Add(13), Set(0), Add(16), Keep, Set(20)}},
    {32, 32, TrailMode::kDrift, 0, 4, 1, 0, 0, 0, 0, 4, 10, 2, 5, 0, {Keep, Keep, Set(0), Keep, Add(16), Set(20)}},
    {33, 33, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 4, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {34, 34, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 5, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {35, 35, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 6, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {36, 36, TrailMode::kDrift, kFlipVertical, 4, 10, 0, 0, 0, -1, 4, 4, 4, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {37, 37, TrailMode::kDrift, kFlipVertical, 4, 10, 0, 0, 0, -1, 4, 4, 5, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {38, 38, TrailMode::kDrift, kFlipVertical, 4, 10, 0, 0, 0, -1, 4, 4, 6, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {39, 39, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 7, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {40, 40, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 0, 5, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {41, 41, TrailMode::kDrift, kFlipVertical, 4, 10, 0, 0, 0, -1, 4, 4, 7, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {42, 42, TrailMode::kDrift, kFlipVertical, 4, 10, 0, 0, 0, -1, 4, 4, 0, 5, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {43, 43, TrailMode::kSpiral, 0, 4, 96, 54, 48, 0, 0, 2, 2, 0, 0, 0, {Keep, Add(15), Set(20), Keep, Add(16), Set(20)}},
    {44, 44, TrailMode::kDrift, 0, 4, 96, 48, 48, 0, 3, 1, 3, 0, 0, 0, {Keep, Add(15), Set(20), Keep, Add(16), Set(20)}},
    {45, 45, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 4, 4, 0, 0, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {46, 46, TrailMode::kDrift, 0, 4, 96, 144, 48, 0, 4, 4, 4, 0, 0, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {47, 47, TrailMode::kSpiral, 0, 4, 96, 72, 48, 0, 0, 3, 2, 5, 0, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {48, 48, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 3, 3, 3, 0, 0, {Keep, Add(16), Add(16), Add(4), Add(16), Set(20)}},
    {49, 49, TrailMode::kDrift, 0, 4, 96, 144, 48, 0, 8, 4, 8, 1, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {50, 50, TrailMode::kDrift, 0, 4, 96, 288, 24, 0, 8, 8, 8, 5, 0, 0, {Keep, Add(16), Set(20), Add(16), Add(16), Set(20)}},
    {51, 51, TrailMode::kDrift, 0, 4, 96, 12, 6, 0, 96, 2, 16, 3, 1, 1, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {52, 52, TrailMode::kDrift, 0, 4, 96, 36, 12, 0, 96, 3, 16, 3, 1, 1, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {53, 53, TrailMode::kDrift, 0, 4, 96, 72, 24, 0, 48, 4, 8, 4, 1, 1, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {54, 54, TrailMode::kDrift, 0, 4, 96, 144, 48, 0, 32, 8, 8, 4, 1, 1, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {55, 55, TrailMode::kDrift, 0, 4, 96, 0, 0, 1, 2, 2, 4, 5, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {56, 56, TrailMode::kSpiral, 0, 4, 96, 108, 48, 0, 0, 2, 2, 6, 1, 0, {Keep, Add(16), Set(20), Add(8), Add(16), Set(20)}},
    {57, 57, TrailMode::kDrift, 0, 4, 96, 72, 24, 2, 4, 4, 4, 5, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {58, 58, TrailMode::kDrift, 0, 4, 96, 144, 48, 1, 4, 4, 8, 6, 1, 0, {Keep, Add(16), Set(212), Add(8), Add(16), Set(212)}},
    {59, 59, TrailMode::kSpiral, 0, 4, 96, 18, 48, 0, 0, 8, 4, 1, 2, 1, {Keep, Add(16), Set(20), Add(8), Keep, Set(20)}},
    {60, 60, TrailMode::kSpiral, 0, 4, 96, 108, 48, 0, 0, 4, 6, 1, 2, 1, {Keep, Add(16), Set(20), Add(8), Keep, Set(20)}},
    {61, 61, TrailMode::kSpiral, 0, 4, 96, 18, 48, 0, 0, 16, 10, 1, 2, 1, {Keep, Add(16), Set(20), Add(8), Keep, Set(20)}},
    {62, 62, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 8, 12, 1, 2, 1, {Keep, Add(16), Set(20), Add(16), Keep, Set(20)}},
    {63, 63, TrailMode::kDrift, 0, 4, 96, 18, 6, 1, 1, 2, 2, 3, 2, 0, {Keep, Add(16), Set(212), Add(4), Keep, Set(20)}},
    {64, 64, TrailMode::kDrift, kNoTurnC, 4, 96, 72, 24, 0, 4, 2, 2, 3, 2, 0, {Keep, Add(16), Set(212), Add(4), Keep, Set(20)}},
    {65, 65, TrailMode::kSpiral, 0, 4, 96, 216, 48, 0, 0, 6, 6, 3, 2, 0, {Keep, Add(8), Set(212), Add(4), Keep, Set(20)}},
    {66, 66, TrailMode::kDrift, 0, 4, 96, 288, 48, 2, 4, 8, 8, 3, 2, 0, {Keep, Add(16), Set(212), Add(4), Keep, Set(20)}},
    {67, 67, TrailMode::kDrift, 0, 4, 96, 384, 48, 0, 8, 16, 8, 1, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {68, 68, TrailMode::kDrift, 0, 4, 96, 384, 48, 0, 8, 16, 8, 3, 2, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {69, 69, TrailMode::kDrift, 0, 4, 96, 384, 48, 0, 8, 4, 8, 4, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {70, 70, TrailMode::kDrift, 0, 4, 96, 48, 48, 8, 16, 8, 8, 0, 0, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {71, 71, TrailMode::kDrift, 0, 4, 96, 384, 48, 8, 8, 12, 8, 5, 5, 0, {Keep, Add(11), Set(20), Add(16), Add(11), Set(20)}},
    {72, 72, TrailMode::kDrift, 0, 4, 10, 72, 24, 0, 2, 16, 6, 4, 5, 0, {Keep, Add(11), Set(0), Keep, Add(4), Set(20)}},
    {73, 73, TrailMode::kDrift, 0, 4, 96, 216, 72, 4, 2, 16, 6, 2, 2, 0, {Keep, Add(11), Set(64), Keep, Add(4), Set(20)}},
    {75, 75, TrailMode::kSpiral, 0, 4, 10, 144, 48, 0, 0, 4, 4, 7, 5, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(20)}},
    {76, 76, TrailMode::kDrift, 0, 1, 1, 0, 0, 0, 0, 4, 4, 1, 5, 0, {Keep, Add(13), Set(0), Add(16), Keep, Set(20)}},
    {77, 77, TrailMode::kSpiral, 0, 4, 5, 72, 48, 0, 0, 8, 8, 3, 6, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {78, 78, TrailMode::kSpiral, 0, 4, 5, 72, 48, 0, 0, 8, 8, 4, 6, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {79, 79, TrailMode::kSpiral, 0, 4, 5, 144, 48, 0, 0, 8, 8, 7, 5, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(20)}},
    {80, 80, TrailMode::kDrift, 0, 4, 96, 480, 96, -2, 2, 12, 8, 1, 4, 0, {Keep, Add(11), Set(20), Add(16), Add(4), Set(20)}},
    {81, 81, TrailMode::kDrift, 0, 4, 1, 0, 0, 0, 0, 4, 10, 2, 5, 0, {Keep, Keep, Set(0), Keep, Add(16), Set(20)}},
    {82, 82, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 4, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {83, 83, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 6, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {84, 84, TrailMode::kDrift, 0, 4, 96, 384, 48, -16, 8, 8, 8, 0, 6, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {85, 85, TrailMode::kDrift, 0, 4, 96, 432, 48, -16, 8, 8, 8, 1, 6, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {86, 86, TrailMode::kDrift, 0, 4, 96, 432, 48, 1, 8, 8, 8, 2, 6, 0, {Keep, Add(15), Set(20), Keep, Add(15), Set(20)}},
    {88, 88, TrailMode::kDrift, 0, 4, 96, 432, 48, 0, 8, 12, 8, 6, 5, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {89, 89, TrailMode::kShot, 0, 2, 10, 144, 48, 0, 0, 4, 4, 5, 6, 0, {Keep, Keep, Set(11), Set(0), Keep, Add(11)}},
    {90, 90, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 4, 4, 6, 6, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {91, 91, TrailMode::kDrift, 0, 2, 5, 144, 48, -2, 0, 8, 8, 1, 4, 0, {Keep, Add(11), Set(20), Add(16), Add(4), Set(20)}},
    {92, 92, TrailMode::kShot, 0, 2, 5, 144, 48, 0, 0, 4, 8, 7, 1, 0, {Keep, Keep, Set(11), Set(0), Keep, Add(11)}},
    {93, 93, TrailMode::kShot, kWave, 2, 96, 144, 48, 0, 0, 4, 4, 1, 7, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {94, 94, TrailMode::kShot, kAtTarget, 2, 96, 144, 48, 0, 0, 1, 32, 2, 1, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {95, 95, TrailMode::kShot, kAtTarget | kPulseShrink, 2, 96, 144, 48, 0, 0, 0, 0, 2, 7, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {96, 96, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 4, 4, 3, 5, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {97, 97, TrailMode::kSpiral, 0, 4, 96, 144, 48, 0, 0, 4, 4, 2, 0, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {98, 98, TrailMode::kDrift, 0, 4, 10, 0, 0, 0, 1, 4, 4, 4, 4, 0, {Keep, Add(13), Set(0), Keep, Add(13), Set(20)}},
    {99, 99, TrailMode::kDrift, 0, 4, 10, 18, 6, 0, 2, 4, 4, 5, 3, 0, {Keep, Add(13), Set(0), Keep, Add(4), Set(20)}},
    {100, 100, TrailMode::kShot, 0, 2, 10, 144, 48, 0, 0, 4, 12, 0, 7, 0, {Keep, Keep, Set(32), Keep, Keep, Set(32)}},
    {101, 101, TrailMode::kShot, 0, 2, 10, 144, 48, 0, 0, 8, 8, 1, 4, 0, {Keep, Keep, Keep, Add(11), Keep, Keep}},
    {102, 102, TrailMode::kShot, kAtTarget | kPulseShrink, 2, 96, 144, 48, 0, 0, 0, 0, 1, 7, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {104, 104, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 6, 6, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {105, 105, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 5, 3, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {106, 106, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 0, 0, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {107, 107, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 4, 0, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {108, 108, TrailMode::kDrift, 0, 4, 1, 144, 0, 0, 0, 4, 4, 1, 7, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(20)}},
    {109, 109, TrailMode::kSpiral, 0, 4, 5, 72, 48, 0, 0, 8, 8, 4, 6, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}},
    {110, 110, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 1, 2, 0, {Keep, Keep, Set(20), Add(11), Keep, Set(20)}},
    {111, 111, TrailMode::kSpiral, 0, 4, 96, 108, 48, 0, 0, 2, 2, 6, 1, 0, {Keep, Add(16), Set(20), Add(8), Add(16), Set(20)}},
    {112, 112, TrailMode::kShot, kAtTarget | kPulseGrow, 2, 96, 144, 48, 0, 0, 0, 0, 2, 7, 0, {Keep, Keep, Set(20), Add(5), Keep, Set(20)}},
    {113, 113, TrailMode::kDrift, 0, 4, 96, 48, 48, 0, 1, 3, 3, 0, 0, 0, {Keep, Add(15), Set(20), Keep, Add(16), Set(20)}},
    {114, 114, TrailMode::kSpiral, 0, 4, 96, 72, 48, 0, 0, 2, 2, 3, 0, 0, {Keep, Add(16), Add(16), Add(4), Add(16), Set(20)}},
    {115, 115, TrailMode::kDrift, 0, 1, 96, 0, 0, 1, 96, 2, 16, 3, 1, 0, {Keep, Add(11), Set(20), Keep, Add(11), Set(20)}},
    {116, 116, TrailMode::kDrift, kPulseGrow, 4, 2, 144, 48, -2, 2, 0, 0, 1, 4, 0, {Keep, Keep, Set(20), Add(5), Keep, Set(20)}},
    {117, 117, TrailMode::kDrift, 0, 4, 96, 18, 48, 1, 2, 2, 1, 5, 1, 0, {Keep, Add(16), Set(20), Keep, Add(16), Set(20)}},
    {118, 118, TrailMode::kDrift, 0, 4, 96, 72, 24, 0, 0, 4, 4, 3, 2, 0, {Keep, Add(16), Set(212), Add(5), Keep, Set(20)}},
};

// One look shared by items, with both spell bounds at 0. It stays out of kRows because there it
// would answer a search for spell 0, which has to come back empty. It has the same mode, track
// count, scale and angle rules as spell 1, but a length of 15 instead of 5, a startX of 72 instead
// of 36, and cell (6, 0) instead of (0, 1). The scale of 3 by 3 quarters means 0.75 in both
// directions.
constexpr TrailRow kItemRow =
    {0, 0, TrailMode::kSpiral, 0, 4, 15, 72, 48, 0, 0, 3, 3, 6, 0, 0, {Keep, Add(11), Set(20), Keep, Add(4), Set(212)}};

// A second look for spell 75, which already has a row in kRows. Placed after that row it would
// never be found, since the search stops at the first match; placed before, it would hide the
// ordinary one. The ordinary row spirals with length 10 and scale 4 by 4 quarters, or 1 by 1. This
// one drifts with length 96, a stepY of 16 and scale 8 by 4 quarters, or 2 by 1, and it leaves
// turnB on Keep where the other adds 11.
constexpr TrailRow kLateSpell75Row =
    {75, 75, TrailMode::kDrift, 0, 4, 96, 144, 24, 0, 16, 8, 4, 1, 3, 0, {Keep, Keep, Set(20), Keep, Add(11), Set(20)}};
// clang-format on

}  // namespace

// Looks the spell up by walking the rows from the top, so the cost is at most one pass over the
// table. The pointer leads into the constant table itself: the caller does not own it, must not
// free it and may hold on to it. Some rows have a scale of 0 by 0, such as spell 95; each of these
// carries kPulseShrink or kPulseGrow in its options, so the scale should not be read without them.
const TrailRow* FindTrailRow(int spell) {
    // Binding by reference matters here: with a copy, the address returned from the loop would
    // point at a local that is gone once the function ends.
    for (const TrailRow& row : kRows) {
        // Both bounds are inclusive, so one row can serve a run of spells: 28 and 29 both land on
        // the row {28, 29}, while the other rows have equal bounds and match a single number. The
        // ranges do not overlap, so the order of the rows does not affect the result. A new row
        // whose range overlapped an earlier one would lose the shared numbers to it.
        if (spell >= row.firstSpell && spell <= row.lastSpell) return &row;
    }
    // Reached for numbers in the gaps, such as 8 or 74, and also for negative numbers or those
    // above 118, so no range check is needed before the call. Callers have to test for null before
    // reading the row.
    return nullptr;
}

// Takes no item number, so the answer does not depend on which item is used. It returns a
// reference because, unlike the spell search, it cannot come back empty.
const TrailRow& ItemTrailRow() {
    return kItemRow;
}

// Does not decide when the later look applies: FindTrailRow(75) keeps returning the ordinary row,
// and the caller has to ask for this one explicitly at the point where it should take over. The
// reference is to constant data, so switching between the two rows needs no copying or clean-up.
const TrailRow& LateSpell75Row() {
    return kLateSpell75Row;
}

}  // namespace trails
