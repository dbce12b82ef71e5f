#pragma once

#include <cstdint>

#include "state/MonsterRecord.h"

// The built-in monster values: monsters 1 to 85 are defined, the rest stay zero.
namespace monstertables {

constexpr int kDefinedMonsterCount = 85;

struct DefinedMonster {
    int32_t number;
    int32_t level;
    int32_t growth[4];
    int32_t weakAttr;
    int32_t expReward;
    int32_t goldReward;
    int32_t dropItem;
    int32_t dropPercent;
    int32_t hp;
    char actionTable;  // 'A'..'E'
};

extern const DefinedMonster kDefinedMonsters[kDefinedMonsterCount];
extern const MonsterActionRecord kActionTables[5];

}  // namespace monstertables
