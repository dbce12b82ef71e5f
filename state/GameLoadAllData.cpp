/*
 * Loads the tables, texts, sounds and names that the game shares between maps, and starts the
 * texture loading. Fixed 256-byte records become item and spell records, while the experience,
 * angle and monster tables are computed. Nearly everything lands in the one map scene object,
 * which the later steps and other routines read. The steps run in a fixed order, and the first one
 * that fails ends the load with false, leaving the tables filled so far in place.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CLoadSnd.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"

namespace {

using datafile::kRecordBytes;
constexpr size_t kTableFileLimit = 524288;

std::u16string DataPath(const System* system, const char16_t* name) {
    // The name is appended as it stands, so a non-empty dataRoot must end with its own separator.
    return std::u16string(system->runtime.dataRoot) + name;
}

void ShowError(const char16_t* text) {
    platform::ShowMessage(u"Error", text);
}

void FillTrigTables(MapSceneEntity* map) {
    for (int k = 0; k < kTrigTableLength; ++k) {
        // One step is 1/256 of a full turn: index 64 is a quarter turn, where the sine is 1 and
        // the cosine is practically 0.
        const double angle = k * std::numbers::pi / 128.0;
        map->cosTable[k] = std::cos(angle);
        map->sinTable[k] = std::sin(angle);
    }
}

void BuildItemRecords(MapSceneEntity* map, const std::vector<uint8_t>& file) {
    for (int i = 0; i < kItemCount; ++i) {
        const uint8_t* r = file.data() + static_cast<size_t>(i) * kRecordBytes;
        ItemRecord& item = map->items[i];
        item.index = i;
        // Bytes 64 to 74 are single unsigned values, so each of these fields lies in 0..255. Only
        // amount and price are 32-bit and can be negative.
        item.targetKind = r[64];
        item.type = r[65];
        item.weaponCell = r[66];
        item.iconKind = r[67];
        item.attackAttr = r[68];
        item.weakAttr = r[69];
        item.resistAttr = r[70];
        item.immuneAttr = r[71];
        item.discardRule = r[72];
        item.shopFlag = r[73];
        item.consumable = r[74];
        item.amount = datafile::ReadI32le(r + 80);
        item.price = datafile::ReadI32le(r + 84);
        for (int k = 0; k < kCharacterCount; ++k) {
            // One byte per character id, from offset 96; with 48 characters the last is byte 143,
            // well inside the record.
            item.cannotEquip[k] = r[96 + k];
        }
    }
}

void BuildMagicRecords(MapSceneEntity* map, const std::vector<uint8_t>& file) {
    for (int i = 0; i < kMagicCount; ++i) {
        const uint8_t* r = file.data() + static_cast<size_t>(i) * kRecordBytes;
        MagicRecord& spell = map->magic[i];
        spell.index = i;
        spell.targetKind = r[64];
        spell.type = r[65];
        spell.attr = r[66];
        // Power and both costs come from one byte each, so none can exceed 255.
        spell.power = r[67];
        spell.mpCost = r[68];
        spell.enCost = r[69];
    }
}

// expTotal[L] is the total experience at which level L is reached.
void FillExpTable(MapSceneEntity* map) {
    int32_t total = 0;
    for (int i = 0; i < kExpTableLength; ++i) {
        map->expStep[i] = 2 * i * i;
        // The total is stored before this level's step is added, so entry L holds the steps below
        // L. The steps run 0, 2, 8, 18 and the totals 0, 0, 2, 10, 28: level 2 is reached at 2
        // experience, level 3 at 10.
        map->expTotal[i] = total;
        total += map->expStep[i];
    }
}

void DeriveMonsterStats(MapSceneEntity* map) {
    for (int n = 0; n < kMonsterCount; ++n) {
        // The monsterBase rows must be filled before this runs; the results are copies and do not
        // follow later changes to them.
        const MonsterBaseRecord& b = map->monsterBase[n];
        MonsterRecord& m = map->monsterStats[n];
        const int32_t level = b.level;
        m.level = level;
        m.maxHp = m.hp = b.hp;
        // The product is taken before halving, so only the final half is lost: level 5 with growth
        // 3 gives 15 / 2 = 7. Characters differ here, getting a quarter of the product for both en
        // and mp.
        m.maxEn = m.en = level * b.growth[2] / 2;
        m.maxMp = m.mp = level * b.growth[3];
        for (int g = 0; g < 4; ++g) {
            m.base[g] = b.growth[g];
            m.stats[g] = level * b.growth[g];
        }
        m.attackPower = level * b.growth[0];
        m.defence = level * b.growth[2];
        m.evade = b.evade;
        m.hitRate = b.hitRate;
        m.magicPower = m.magicDefence = level * b.growth[3];
        m.magicEvade = b.magicEvade;
        m.magicRate = b.magicRate;
        m.critRate = b.critRate;
        m.attackAttr = b.attackAttr;
        m.weakAttr = b.weakAttr;
        m.resistAttr = b.resistAttr;
        m.immuneAttr = b.immuneAttr;
        m.expReward = b.expReward;
        m.goldReward = b.goldReward;
        m.dropItem = b.dropItem;
        m.dropPercent = b.dropPercent;
    }
}

// Position p of the list is glyph index p of the glyph atlas, 400 codes per page; past the last code
// the list holds 0.
void FillGlyphList(MapSceneEntity* map) {
    int p = 0;
    for (char16_t& unit : map->GlyphList) unit = GlyphCodeAt(p++);
}

bool ReadRecordFile(const System* system, const char16_t* name, std::vector<uint8_t>& file) {
    // Every call resets the buffer to the same size, all zero. The record builders can therefore
    // index at fixed offsets whatever the file's length, and nothing from the item file shows
    // through when the spell file is read into the same vector.
    file.assign(kTableFileLimit, 0);
    return CLoadFile().ReadWholeFile(DataPath(system, name).c_str(), file.data(), file.size());
}

}  // namespace

bool Game::LoadAllData() {
    MapSceneEntity* map = pMapScene;
    CLoadFile loader;
    loader.pSystem = pSystem;
    loader.pMapScene = map;
    auto path = [this](const char16_t* name) { return DataPath(pSystem, name); };

    FillTrigTables(map);

    std::vector<uint8_t> file;
    if (!ReadRecordFile(pSystem, u"sys\\item0003.dat", file)) {
        return false;
    }
    BuildItemRecords(map, file);
    if (!ReadRecordFile(pSystem, u"sys\\magi0001.dat", file)) {
        return false;
    }
    BuildMagicRecords(map, file);

    FillExpTable(map);

    if (!loader.LoadItemTexts(path(u"sys\\item0001.txt").c_str()) ||
        !loader.LoadMagicTexts(path(u"sys\\magi0001.txt").c_str())) {
        return false;
    }

    DeriveMonsterStats(map);

    const int32_t soundMode = pSystem->runtime.soundMode;
    // With sound off, or after an earlier sound failure, the step is skipped and loading goes on.
    // Once it is tried, a failure ends the whole load.
    if (pSystem->runtime.soundFailed == 0 && (soundMode == 1 || soundMode == 2)) {
        if (!CLoadSnd().LoadAllSounds()) {
            return false;
        }
    }

    // Map data is released and both map ids go back to 0, so no earlier map or music track counts
    // as current after the load.
    loader.FreeMapData();
    pSystem->runtime.bgmTrack = 0;
    map->mapId = 0;
    map->previousMapId = 0;

    if (!loader.LoadTalkTexts(path(u"scn\\talk0000.txt").c_str())) {
        return false;
    }
    if (!loader.LoadGraphicNames(path(kGraphicNameList).c_str())) {
        // The digit at the end of the message, 1 to 4, tells which step failed: graphic names, the
        // two scenario lists in turn, or the texture reload. The other failures return false
        // without a message from this routine.
        ShowError(u"失敗しました。1");
        return false;
    }
    // The glyph list is built from the game's own code ranges; with it and the graphics list in place,
    // the opening texture step is prepared while the other lists are read.
    FillGlyphList(map);
    CReSur().PrepareOpeningStep();
    if (!loader.LoadScenarioNames1(path(u"scn\\scn000_1.txt").c_str())) {
        ShowError(u"失敗しました。2");
        return false;
    }
    if (!loader.LoadScenarioNames2(path(u"scn\\scn000_2.txt").c_str())) {
        ShowError(u"失敗しました。3");
        return false;
    }
    // The lists load from left to right and the chain stops at the first failure, so later lists
    // are then not read.
    if (!loader.LoadItemNames(path(u"sys\\item0000.txt").c_str()) ||
        !loader.LoadMagicNames(path(u"sys\\magi0000.txt").c_str()) ||
        !loader.LoadMonsterNames(path(u"sys\\mons0000.txt").c_str()) ||
        !loader.LoadSystemTexts(path(u"sys\\sys_0000.txt").c_str()) ||
        !loader.LoadCharacterNames(path(u"sys\\name0003.txt").c_str())) {
        return false;
    }

    if (!CReSur().Reload(0)) {
        ShowError(u"失敗しました。4");
        return false;
    }
    return true;
}

// Adds the steps of entries 0 to count - 1, which for a count inside the table equals
// expTotal[count]: a count of 4 gives 0 + 2 + 8 + 18 = 28. Zero or a negative count gives 0, and a
// larger count stops at the table's end. FillExpTable must have run first.
int Game::SumExpTable(int count) {
    int32_t sum = 0;
    for (int i = 0; i < count && i < kExpTableLength; ++i) {
        sum += pMapScene->expStep[i];
    }
    return sum;
}
