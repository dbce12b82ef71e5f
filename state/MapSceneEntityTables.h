#pragma once

#include <cstdint>

// Built-in tables of the world state, kept apart from the logic so they can be checked line by line.
namespace worldtables {

// Spell-learning list of one of the characters 40 to 44: entry k is learnt at level[k].
struct LearnList {
    int32_t character;
    int32_t count;
    int32_t level[24];
    int32_t spell[24];
};
extern const LearnList kLearnLists[5];

extern const int32_t kObjectSheetTable[48];
extern const int32_t kMoveSpeedGroup[11];

// Rows of a battler sprite table drawn from a few distinct rows: letter 'A' + i names distinct row i.
struct SpriteTableSource {
    int32_t distinctRows[5][8];
    const char* rowLetters;  // 48 letters, one per table row
};
extern const SpriteTableSource kSpriteTables1to6[6];
extern const int32_t kSpriteTable7Row[8];
extern const int32_t kSpriteRowA[8];
extern const int32_t kSpriteRowB[8];

}  // namespace worldtables
