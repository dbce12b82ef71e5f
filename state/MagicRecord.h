#pragma once

#include <cstdint>

// One spell, indexed by spell id 0..120.
struct MagicRecord {
    int32_t index;
    int32_t targetKind;
    int32_t type;  // 1..32
    int32_t attr;  // attribute code
    int32_t power;
    int32_t mpCost;
    int32_t enCost;
};
static_assert(sizeof(MagicRecord) == 7 * 4);
