/*
 * Holds the constant numbers that MapSceneEntity copies into its own arrays at start-up and, for
 * the move speeds, at every world reset. The header must be included here, because its extern
 * declarations give these constants external linkage; a constexpr variable would otherwise be
 * local to this source.
 */
#include "state/MapSceneEntityTables.h"

namespace worldtables {

// Levels must not fall within a list, since LearnSpells stops at the first level not reached.
// Character 41 fills all 24 places, so a longer list needs larger arrays in LearnList.
constexpr LearnList kLearnLists[5] = {
    {40, 7, {1, 2, 4, 7, 9, 10, 11}, {1, 11, 2, 7, 3, 17, 9}},
    {41,
     24,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     {47, 43, 59, 11, 35, 12, 48, 44, 60, 13, 34, 14, 33, 15, 16, 24, 17, 31, 49, 61, 45, 39, 32, 40}},
    {42,
     15,
     {3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21},
     {19, 27, 20, 21, 28, 22, 36, 37, 38, 29, 23, 41, 42, 25, 18}},
    {43, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 51, 89, 2, 35, 52, 34, 33, 3, 80, 53}},
    {44, 2, {1, 1}, {17, 30}},
};

// Two equal runs of 24, each value held for three entries, swinging 4, 6, 8, 6, 4, 2, 0, 2.
constexpr int32_t kObjectSheetTable[48] = {
    4, 4, 4, 6, 6, 6, 8, 8, 8, 6, 6, 6, 4, 4, 4, 2, 2, 2, 0, 0, 0, 2, 2, 2,
    4, 4, 4, 6, 6, 6, 8, 8, 8, 6, 6, 6, 4, 4, 4, 2, 2, 2, 0, 0, 0, 2, 2, 2,
};

// Written six times: entries 0..64 sum to 48, one diagonal step of 48 px.
constexpr int32_t kMoveSpeedGroup[11] = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0};

// Tables with fewer than five distinct rows leave the others zero, so a letter beyond the written
// rows would select zeros.
constexpr SpriteTableSource kSpriteTables1to6[6] = {
    {{{54, 54, 54, 54, 6, -42, -34, -34},
      {56, 56, 56, 56, 10, -32, -32, -32},
      {52, 52, 52, 52, 14, -35, -30, -30},
      {54, 54, 54, 54, 6, -44, -34, -34},
      {54, 54, 54, 54, 6, -34, -33, -33}},
     "ABACAAABDDBEABDBABABDDBBACBEABDBACBEABDBABABAAAA"},
    {{{-42, -42, -42, -42, -70, -8, 44, 44},
      {-32, -32, -32, -32, -62, -4, 34, 34},
      {-18, -18, -18, -18, -60, 7, 48, 48},
      {-45, -45, -45, -45, -73, -12, 48, 48},
      {-39, -39, -39, -39, -67, -2, 47, 47}},
     "ABACAAABDDBEABABABBABBAAACBEABABACBEABABABABAAAA"},
    {{{-8, -8, -8, -8, -14, -26, -36, -36}}, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
    {{{-8, -8, -8, -8, -11, 4, 4, 4},
      {-2, -2, -2, -2, -5, 8, 8, 8},
      {-11, -11, -11, -11, -14, 1, 1, 1},
      {-5, -5, -5, -5, -8, 9, 9, 9}},
     "ABAAAAABCCBDABBABABABBAAACBDABBAACBDABBAABABAAAA"},
    {{{10, 10, 10, 10, 10, 6, 6, 6}, {8, 8, 8, 8, 8, 8, 8, 8}},
     "ABAAAAABAABAABABABBBAABBAABAABABAABAABABABABAAAA"},
    {{{-2, -2, -2, -2, -2, -2, -2, -2}, {0, 0, 0, 0, 0, 0, 0, 0}, {-5, -5, -5, -5, -5, -5, -5, -5}},
     "ABAAAAABCCBBABABABBABBBBAABBABABAABBABABABABAAAA"},
};

// One row serves all 48 rows of table 7.
constexpr int32_t kSpriteTable7Row[8] = {-22, -22, -22, -22, 26, 74, 66, 66};
constexpr int32_t kSpriteRowA[8] = {32, 32, 32, 32, 0, 208, 176, 176};
constexpr int32_t kSpriteRowB[8] = {224, 224, 224, 224, 0, 48, 80, 80};

}  // namespace worldtables
