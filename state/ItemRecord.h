#pragma once

#include <cstdint>

// One item, indexed by item id 0..303.
struct ItemRecord {
    int32_t index;
    int32_t targetKind;
    int32_t type;
    int32_t weaponCell;  // weapon sprite cell n: column n mod 8, row n / 8
    int32_t iconKind;    // for a weapon also its hit-effect cell
    int32_t attackAttr;
    int32_t weakAttr;
    int32_t resistAttr;
    int32_t immuneAttr;
    int32_t discardRule;  // 2 = cannot be discarded
    int32_t shopFlag;
    int32_t consumable;  // 1 = used up when used
    int32_t amount;      // effect amount, or the attack or defence bonus of equipment
    int32_t price;
    int32_t cannotEquip[48];  // per character id: 1 = cannot equip
};
static_assert(sizeof(ItemRecord) == 62 * 4);
