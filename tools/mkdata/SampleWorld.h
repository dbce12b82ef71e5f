#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sample world's content: what every item, spell, monster, character and text line is.
// tools/WORLD.md describes the same design in prose.
namespace mkdata {

struct ItemDef {
    int id;
    std::u16string name;  // at most 10 characters
    int type;             // 1 key item, 2..13 one member, 14 weapon, 15..18 armour, 19..20 party
    int targetKind;       // 1 one member, 2 all members
    int weaponCell;
    int iconKind;
    int attackAttr;
    int weakAttr;
    int resistAttr;
    int immuneAttr;
    int discardRule;  // 2 = cannot be discarded
    int saleClass;    // 1 sellable, 2 not
    int consumable;
    int amount;
    int price;
    uint64_t cannotEquip;  // bit k: character k cannot equip it
    std::u16string description;
    std::u16string effectLine;
};

struct SpellDef {
    int id;
    std::u16string name;
    int type;
    int attr;
    int power;
    int mpCost;
    int enCost;
    int targetKind;
    std::u16string description;
};

struct CharacterDef {
    int id;
    std::u16string name;  // at most 8 characters
    int32_t stats[16];    // the leading 16 ints of the statistics record
};

struct TalkDef {
    int id;
    std::u16string lines[5];
};

std::vector<ItemDef> SampleItems();
std::vector<SpellDef> SampleSpells();
std::vector<CharacterDef> SampleCharacters();
std::vector<std::u16string> SampleMonsterNames();  // entry n = monster number n, 0 unused
std::vector<std::u16string> SampleSystemTexts();   // entry n = line n, 0 unused
std::vector<TalkDef> SampleTalks();
// Pictures named by the graphics list (160), the start-up tileset list (24) and the shared list (240).
std::vector<std::u16string> SampleGraphicNames();
std::vector<std::u16string> SampleTilesetNames();
std::vector<std::u16string> SampleSharedImageNames();

}  // namespace mkdata
