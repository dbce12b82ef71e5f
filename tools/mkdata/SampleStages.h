#pragma once

// The stages of the sample world as a player who fights the encounters on the way meets them: where the
// party is, which battles it meets, the level it has reached and what it wears there. The maker stands
// the fixture saves at these levels, the whole-game player buys and wears these kits, and the balance
// table of tools/WORLD.md is worked out from them.
namespace mkdata {

constexpr int kStageMembers = 5;
// The five playable characters, in the order of a stage's levels and kits.
inline constexpr int kStageCharacters[kStageMembers] = {40, 41, 42, 43, 44};

// What one member wears: the weapon and the four armour slots (shield, helmet, body, accessory); 0 none.
struct Kit {
    int weapon;
    int armour[4];
};

struct Stage {
    const char* name;
    const char* maps;
    // The first of the stage's three random formations, or the boss's formation.
    int formation;
    bool boss;
    // Levels of characters 40..44; 0 when the character has not joined yet.
    int level[kStageMembers];
    Kit kit[kStageMembers];
};

inline constexpr Stage kStages[] = {
    {"the grassland and the forest",
     "900, 906",
     0,
     false,
     {1, 1, 1, 0, 0},
     {{22, {71, 81, 92, 0}},
      {42, {0, 81, 91, 0}},
      {52, {0, 81, 91, 0}},
      {32, {72, 82, 92, 0}},
      {62, {0, 82, 92, 0}}}},
    {"the cave, first floor",
     "910",
     16,
     false,
     {3, 3, 3, 0, 0},
     {{23, {71, 81, 92, 0}},
      {42, {0, 81, 91, 0}},
      {52, {0, 81, 91, 0}},
      {32, {72, 82, 92, 0}},
      {62, {0, 82, 92, 0}}}},
    {"the cave, second floor",
     "911",
     32,
     false,
     {5, 5, 5, 0, 0},
     {{23, {71, 81, 92, 0}},
      {42, {0, 81, 91, 0}},
      {52, {0, 81, 91, 0}},
      {33, {75, 82, 92, 0}},
      {62, {0, 82, 92, 0}}}},
    {"the way back and down again, five strong",
     "910, 911",
     32,
     false,
     {7, 7, 7, 7, 7},
     {{24, {71, 81, 94, 0}},
      {42, {0, 81, 91, 0}},
      {52, {0, 81, 91, 0}},
      {33, {75, 82, 92, 0}},
      {64, {0, 82, 92, 0}}}},
    {"the cave, third floor",
     "912",
     48,
     false,
     {9, 9, 9, 9, 9},
     {{24, {71, 81, 94, 0}},
      {42, {0, 81, 91, 0}},
      {52, {0, 81, 91, 0}},
      {33, {75, 87, 92, 0}},
      {64, {0, 82, 92, 0}}}},
    {"the cave, fourth floor",
     "913",
     64,
     false,
     {12, 12, 12, 12, 12},
     {{24, {71, 81, 96, 0}},
      {42, {0, 81, 95, 0}},
      {52, {0, 81, 95, 0}},
      {36, {75, 87, 96, 0}},
      {64, {0, 86, 94, 0}}}},
    {"the cave's lord",
     "913",
     80,
     true,
     {14, 14, 14, 14, 14},
     {{29, {71, 81, 96, 0}},
      {42, {0, 81, 95, 0}},
      {52, {0, 81, 95, 0}},
      {36, {75, 87, 96, 0}},
      {69, {0, 86, 94, 0}}}},
    {"the grassland and the pass again",
     "900, 917",
     0,
     false,
     {20, 20, 20, 20, 20},
     {{29, {71, 81, 96, 0}},
      {42, {0, 81, 95, 0}},
      {52, {0, 81, 95, 0}},
      {36, {75, 87, 96, 0}},
      {69, {0, 86, 94, 0}}}},
    {"the tower, first floor",
     "914",
     48,
     false,
     {20, 20, 20, 20, 20},
     {{29, {71, 81, 96, 0}},
      {42, {0, 81, 95, 0}},
      {52, {0, 81, 95, 0}},
      {36, {75, 87, 96, 0}},
      {69, {0, 86, 94, 108}}}},
    {"the tower, second and third floors",
     "915, 916",
     64,
     false,
     {21, 21, 21, 21, 21},
     {{29, {78, 81, 96, 0}},
      {42, {0, 81, 95, 0}},
      {52, {0, 81, 95, 0}},
      {36, {75, 87, 96, 0}},
      {69, {0, 86, 98, 108}}}},
    {"the demon lord",
     "916",
     81,
     true,
     {22, 22, 22, 22, 22},
     {{29, {78, 81, 96, 0}},
      {49, {0, 81, 95, 0}},
      {59, {0, 81, 95, 0}},
      {39, {75, 87, 96, 0}},
      {69, {0, 86, 98, 108}}}},
};

}  // namespace mkdata
