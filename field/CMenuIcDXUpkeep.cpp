#include "app/Game.h"
#include "field/CMenuIcDX.h"
#include "state/AttributeCode.h"
#include "state/MapSceneEntity.h"

namespace {

constexpr int32_t kMostExp = 999999999;
constexpr int32_t kMostQuantity = 99;

// The Shell sort of the inventory and the spell lists: gaps 1, 4, 13, 40, ... from the smallest that is
// not below a third of the count, down to 1. An element moves down only while its key is strictly
// smaller, so equal keys keep their order within a pass.
template <class Key, class Swap>
void ShellSort(int count, Key key, Swap swapDown) {
    int gap = 1;
    while (gap < count / 3) gap = 3 * gap + 1;
    for (; gap >= 1; gap /= 3) {
        for (int i = gap; i < count; ++i) {
            for (int j = i; j >= gap && key(j) < key(j - gap); j -= gap) swapDown(j, j - gap);
        }
    }
}

}  // namespace

void CMenuIcDX::SortInventory() {
    MapSceneEntity* map = pMapScene;
    int count = map->inventoryCount;
    if (count > kInventoryCapacity) count = kInventoryCapacity;
    for (int k = 0; k < count; ++k) map->InventoryList[k].position = k;
    ShellSort(
        count, [map](int k) { return map->InventoryList[k].itemId; },
        [map](int a, int b) {
            std::swap(map->InventoryList[a], map->InventoryList[b]);
            std::swap(map->inventoryQuantity[a], map->inventoryQuantity[b]);
        });
}

void CMenuIcDX::UpkeepParty() {
    MapSceneEntity* map = pMapScene;
    // The inventory in id order.
    SortInventory();

    // Every spell list in id order, each spell once.
    for (int c = 0; c < kCharacterCount; ++c) {
        SpellListEntry* list = map->SpellList[c];
        int32_t& count = map->spellCount[c];
        if (count > kSpellListCapacity) count = kSpellListCapacity;
        if (count < 0) count = 0;
        for (int k = 0; k < count; ++k) list[k].position = k;
        ShellSort(
            count, [list](int k) { return list[k].spellId; },
            [list](int a, int b) { std::swap(list[a], list[b]); });
        for (int k = 1; k < count;) {
            if (list[k].spellId != list[k - 1].spellId) {
                ++k;
                continue;
            }
            for (int j = k - 1; j + 1 < count; ++j) list[j] = list[j + 1];
            list[count - 1] = SpellListEntry{0, 0};
            --count;
        }
    }

    const int slots = map->partyCount < kPartySlotCount ? map->partyCount : kPartySlotCount;
    auto forEachMember = [&](auto step) {
        for (int s = 0; s < slots; ++s) {
            const int c = map->roster[s];
            if (c >= 0 && c < kCharacterCount) step(c, map->characters[c]);
        }
    };
    // HP, MP and EN inside their maxima; the fallen are left as they are.
    forEachMember([](int, CharacterRecord& ch) {
        if (ch.hp <= 0) return;
        if (ch.hp > ch.maxHp) ch.hp = ch.maxHp;
        ch.ailments[kAilmentDown] = ch.hp == 0 ? 1 : 0;
        if (ch.mp > ch.maxMp) ch.mp = ch.maxMp;
        if (ch.en > ch.maxEn) ch.en = ch.maxEn;
    });
    // Levels from experience; a level never falls.
    forEachMember([map](int, CharacterRecord& ch) {
        for (int level = 1; level <= kMaxLevel; ++level) {
            if (ch.exp >= map->expTotal[level] && ch.level < level) ch.level = level;
        }
        if (ch.level < 1) ch.level = 1;
    });
    // Spells due at the new level.
    forEachMember([map](int c, CharacterRecord&) { map->LearnSpells(c); });
    // Statistics of the level and the equipment.
    forEachMember([map](int c, CharacterRecord&) { map->DeriveStatistics(c); });
    // Quantities and experience stay inside their caps.
    for (int k = 0; k < kItemCount; ++k) {
        if (map->inventoryQuantity[k] > kMostQuantity - 1) map->inventoryQuantity[k] = kMostQuantity;
    }
    for (CharacterRecord& ch : map->characters) {
        if (ch.exp > kMostExp) ch.exp = kMostExp;
        if (ch.expNext < 0) ch.expNext = 0;
    }
}
