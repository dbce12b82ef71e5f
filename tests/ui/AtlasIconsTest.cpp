// The item and spell icons that the field menu, the shop and the battle's lists all take from one table.
#include <gtest/gtest.h>

#include "state/ItemRecord.h"
#include "state/MagicRecord.h"
#include "ui/AtlasIcons.h"

namespace {

// Types 14 and 15 choose their column by iconKind; the other types are tried with kind 0. Columns
// step by 16, and 48 is the fallback: an empty entry, an unknown type and a kind without an icon
// of its own, such as 4 or 16 for type 14, all land there.
TEST(AtlasIcons, AnItemsIconFollowsItsTypeAndForAWeaponItsKind) {
    struct Case {
        const char* what;
        int type;
        int iconKind;
        int column;
    };
    // The same kind means different things under the two types: kind 2 gives column 80 for type 14
    // but 176 for type 15.
    const Case cases[] = {
        {"an empty entry", 0, 0, 48},           {"a kept thing", 1, 0, 240},
        {"a healing item", 2, 0, 64},           {"a full revival", 13, 0, 64},
        {"a party's revival", 19, 0, 64},       {"a party's healing", 20, 0, 64},
        {"a weapon of kind 2", 14, 2, 80},      {"a weapon of kind 7", 14, 7, 80},
        {"a weapon of kind 4", 14, 4, 48},      {"a weapon of kind 9", 14, 9, 96},
        {"a weapon of kind 11", 14, 11, 112},   {"a weapon of kind 12", 14, 12, 128},
        {"a weapon of kind 15", 14, 15, 144},   {"a weapon of kind 16", 14, 16, 48},
        {"equipment 15 of kind 1", 15, 1, 160}, {"equipment 15 of kind 2", 15, 2, 176},
        {"equipment 15 of kind 3", 15, 3, 48},  {"equipment 16", 16, 0, 192},
        {"equipment 17", 17, 0, 208},           {"equipment 18", 18, 0, 224},
        {"an unknown type", 21, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other fields stay zero, so the type and the kind alone decide the column.
        ItemRecord item{};
        item.type = c.type;
        item.iconKind = c.iconKind;
        EXPECT_EQ(ItemIconColumn(item), c.column);
    }
}

// Type 13 takes its group from attr, the other types from the type alone. The answer is -1 when no
// group fits: type 0, type 33, or type 13 with attribute 0 or 11.
TEST(AtlasIcons, ASpellsIconFollowsItsTypeAndForADamageSpellItsAttribute) {
    struct Case {
        const char* what;
        int type;
        int attr;
        int group;
    };
    // Groups do not follow the order of the attributes: 2 gives 3, 6 gives 9 and 9 gives 8.
    // Attributes 14 and 20 share group 2 with types 17 and 31.
    const Case cases[] = {
        {"no spell", 0, 0, -1},
        {"a heal", 1, 0, 0},
        {"a restore", 3, 0, 0},
        {"a cure", 4, 0, 1},
        {"a full revival", 12, 0, 1},
        {"a raising", 16, 0, 1},
        {"type 28", 28, 0, 1},
        {"a lowering", 17, 0, 2},
        {"type 31", 31, 0, 2},
        {"type 20", 20, 0, 10},
        {"the return", 27, 0, 10},
        {"type 32", 32, 0, 10},
        {"type 33", 33, 0, -1},
        {"damage of attribute 1", 13, 1, 13},
        {"damage of attribute 2", 13, 2, 3},
        {"damage of attribute 6", 13, 6, 9},
        {"damage of attribute 9", 13, 9, 8},
        {"damage of attribute 10", 13, 10, 7},
        {"damage of attribute 11", 13, 11, -1},
        {"damage of attribute 14", 13, 14, 2},
        {"damage of attribute 20", 13, 20, 2},
        {"damage of no attribute", 13, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MagicRecord spell{};
        spell.type = c.type;
        spell.attr = c.attr;
        EXPECT_EQ(SpellIconGroup(spell), c.group);
    }
}

}  // namespace
