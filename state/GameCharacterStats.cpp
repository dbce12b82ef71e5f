/*
 * Fills the table of playable characters from the statistics file and works out the values that
 * depend on level, growth and equipment. Loading goes from file bytes to the raw
 * CharacterBaseStats rows, then to the character records, and ends with the party members'
 * experience and spells. After a saved game only the derived part runs again. Item amounts and the
 * experience totals are read from the map scene, so those tables must be filled first.
 */
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "state/CLoadFile.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"

namespace {

// 48 characters at 256 bytes each.
constexpr size_t kStatsFileBytes = 12288;

// The amount of an item (its attack or defence bonus); an id outside the item table adds nothing.
int32_t ItemAmount(const MapSceneEntity* map, int32_t itemId) {
    return itemId >= 0 && itemId < kItemCount ? map->items[itemId].amount : 0;
}

// Statistics are 32-bit values taken as the file gives them: products and sums wrap around as they
// do in 32-bit arithmetic instead of overflowing.
int32_t Mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Experience still needed for the next level; there is none past level 99.
int32_t ExpToNextLevel(const MapSceneEntity* map, const CharacterRecord& character) {
    const int32_t next = character.level + 1;
    // Both ends are checked because next is used as an index into expTotal.
    if (character.level < 0 || next >= kExpTableLength) {
        return 0;
    }
    // With the totals built as 2 x i x i per step, expTotal[6] is 110, so a level 5 character with
    // 60 experience needs 50 more.
    return Add(map->expTotal[next], Mul(-1, character.exp));
}

}  // namespace

bool Game::LoadCharacterBaseStats() {
    MapSceneEntity* map = pMapScene;
    const std::u16string path = std::u16string(pSystem->runtime.dataRoot) + u"sys\\stat0002.dat";
    std::vector<uint8_t> file(kStatsFileBytes, 0);
    CLoadFile loader;
    loader.pSystem = pSystem;
    loader.pMapScene = map;
    if (!loader.ReadWholeFile(path.c_str(), file.data(), file.size())) {
        return false;
    }
    for (int i = 0; i < kCharacterCount; ++i) {
        const uint8_t* record = file.data() + static_cast<size_t>(i) * datafile::kRecordBytes;
        // Only the first 64 bytes of each 256-byte record are used, as sixteen 32-bit values.
        for (int v = 0; v < 16; ++v) {
            map->CharacterBaseStats[i][v] = datafile::ReadI32le(record + 4 * v);
        }
    }
    for (int i = 0; i < kCharacterCount; ++i) {
        const int32_t* s = map->CharacterBaseStats[i];
        CharacterRecord& c = map->characters[i];
        c.level = s[0];
        c.exp = s[1];
        for (int g = 0; g < 4; ++g) {
            c.growth[g] = s[2 + g];
        }
        c.weaponItem = s[6];
        for (int a = 0; a < 4; ++a) {
            c.armourItems[a] = s[7 + a];
        }
        // Level, growth and equipment must be set before this call, which reads them. The current
        // hp, en and mp come after it because they start at the maxima it works out.
        map->DeriveStatistics(i);
        c.hp = c.maxHp;
        c.en = c.maxEn;
        c.mp = c.maxMp;
        c.evade = s[11];
        c.hitRate = s[12];
        c.magicEvade = s[13];
        c.magicRate = s[14];
        c.critRate = s[15];
        for (int32_t& ailment : c.ailments) {
            ailment = 0;
        }
    }
    // A separate pass for the party: only its members get expNext and learnt spells here. The
    // second bound keeps a large partyCount from running past the roster.
    for (int slot = 0; slot < map->partyCount && slot < kPartySlotCount; ++slot) {
        const int32_t id = map->roster[slot];
        if (id < 0 || id >= kCharacterCount) {
            continue;
        }
        CharacterRecord& c = map->characters[id];
        c.expNext = ExpToNextLevel(map, c);
        map->LearnSpells(id);
    }
    return true;
}

// Derived statistics after a saved game was applied; hp, en, mp and expNext keep their values.
void Game::RecalcCharacters() {
    MapSceneEntity* map = pMapScene;
    for (int i = 0; i < kCharacterCount; ++i) {
        map->DeriveStatistics(i);
    }
    for (int slot = 0; slot < map->partyCount && slot < kPartySlotCount; ++slot) {
        map->LearnSpells(map->roster[slot]);
    }
}

void MapSceneEntity::DeriveStatistics(int characterId) {
    if (characterId < 0 || characterId >= kCharacterCount) {
        return;
    }
    CharacterRecord& c = characters[characterId];
    for (int g = 0; g < 4; ++g) {
        c.baseStats[g] = Mul(c.level, c.growth[g]);
    }
    const int32_t vitality = c.baseStats[kStatVitality];
    const int32_t magicBase = c.baseStats[kStatMagic];
    c.maxHp = Mul(4, vitality);
    // Whole-number division drops the remainder: level 10 with vitality growth 3 gives vitality
    // 30, so maxHp is 120 and maxEn is 7.
    c.maxEn = vitality / 4;
    c.maxMp = magicBase / 4;
    c.pow = Add(c.baseStats[kStatAttack], ItemAmount(this, c.weaponItem));
    c.def = vitality;
    for (const int32_t armour : c.armourItems) {
        // The sum starts at vitality and is rebuilt on each call, so repeated calls do not pile up
        // armour bonuses.
        c.def = Add(c.def, ItemAmount(this, armour));
    }
    c.mgcPow = c.mgcDef = magicBase;
}
