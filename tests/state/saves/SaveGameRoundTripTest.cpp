/*
 * Takes a whole game through the save file and back. One world is filled with known values and
 * written, and a second world reads the file into its slot image and then applies that image to
 * its live fields. The comparison covers what must survive, what the format shortens and what a
 * load must leave alone. Two further tests check that a damaged slot changes nothing when applied,
 * and that a failed write does not touch the slot's image in memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/System.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "tests/state/saves/SaveFixtures.h"

namespace fs = std::filesystem;

namespace {

// A world and its settings object with a loader over them, as the game has at run time.
struct LiveGame {
    std::unique_ptr<MapSceneEntity> world = std::make_unique<MapSceneEntity>();
    System system;
    // Holds plain pointers to the two members above. Being declared last, it is destroyed first,
    // while they still exist.
    CLoadFile loader;
    LiveGame() {
        loader.pMapScene = world.get();
        loader.pSystem = &system;
    }
};

// A game in progress, with the values the file format shortens.
void FillPlayedGame(LiveGame& game) {
    MapSceneEntity& w = *game.world;
    for (int c = 0; c < 48; ++c) {
        CharacterRecord& ch = w.characters[c];
        ch.level = 1 + c;
        ch.exp = 1000 * c + 7;
        ch.expNext = 50 + c;
        ch.hp = 100 + c;
        ch.en = 30 + c;
        ch.mp = 40 + c;
        for (int g = 0; g < 4; ++g) ch.growth[g] = 2 + g + c % 5;
        ch.hitRate = 90;
        ch.evade = 10 + c % 7;
        ch.magicRate = 80;
        ch.magicEvade = 5;
        ch.critRate = 3;
        // Sets one of the seven ailments per character, moving along with c, so a shifted index
        // shows up in the comparison.
        ch.ailments[c % 7] = 1;
        ch.weaponItem = c % 304;
        for (int a = 0; a < 4; ++a) ch.armourItems[a] = (c + 50 * a) % 304;
        ch.backRow = c % 2;
        ch.learnt = c % 10;
        ch.listOffset = c % 3;
        // Fills all 120 places with ids from 0 to 120, wrapping round: character 2 has id 120 at
        // place 118 and id 0 at place 119.
        for (int k = 0; k < 120; ++k) w.SpellList[c][k].spellId = (c + k) % 121;
        w.spellCount[c] = c % 100;
    }
    w.characters[40].level = 300;  // kept as its low byte, 44
    for (int e = 0; e < 400; ++e) {
        // Ids run from 1 to 303 and start again, so entry 303 holds id 1. Since it is not 0, the
        // test can tell that this entry was not carried over.
        w.InventoryList[e].itemId = 1 + e % 303;
        w.inventoryQuantity[e] = 1 + e % 99;
    }
    w.inventoryCount = 400;
    w.mapId = 905;
    // Deliberately not on a cell edge: the file keeps cells of 48 pixels, so the offset of 22
    // pixels in x and 1 in y is lost.
    w.mapObjects[0].worldX = 2230;
    w.mapObjects[0].worldY = 2737;
    const int roster[5] = {40, 41, 42, 44, 43};
    for (int k = 0; k < 5; ++k) w.roster[k] = roster[k];
    w.characterAbsent[44] = 1;
    w.gold = 123456;
    // With the low half at 0 the whole count sits in the high half, so a file that kept just 32
    // bits would bring back 0.
    game.system.runtime.playFramesLow = 0;
    game.system.runtime.playFramesHigh = 1u << 8;  // 2 to the power 40 frames
    for (int v = 0; v < 2048; ++v) w.EventVariables[v] = v * 3 - 1000;
    w.EventVariables[0] = 0;
}

TEST(SaveGame, WritingAndContinuingRestoresEverySavedField) {
    fs::path file;
    savetest::TempFolder folder;
    file = folder.path() / "save0006.dat";
    LiveGame played;
    FillPlayedGame(played);
    ASSERT_TRUE(played.loader.WriteSaveFile(savetest::GamePath(file).c_str(), 5));
    // Writing also refreshes the slot's image in memory, so the slot can be used without reading
    // the file again.
    EXPECT_EQ(played.world->saveSlots[5].usable, 1);
    EXPECT_EQ(fs::file_size(file), 65536u);

    LiveGame resumed;
    // Fields that are not saved keep what the resumed game had.
    resumed.world->characters[3].maxHp = 999;
    // Entry 350 lies past the 303 that the file holds, so loading must not clear it.
    resumed.world->InventoryList[350].itemId = 77;
    // Part of the same record as spellId, which is restored; position must be left alone.
    resumed.world->SpellList[2][0].position = 5;
    resumed.world->mapObjects[1].worldX = 480;
    resumed.world->windowSkin = 4;
    ASSERT_TRUE(resumed.loader.ReadSaveFile(savetest::GamePath(file).c_str(), 5));
    // Loading takes two steps: ReadSaveFile fills saveSlots[5], and this call copies that image
    // into the live world.
    resumed.loader.ApplySaveSlot(5);

    const MapSceneEntity& a = *played.world;
    const MapSceneEntity& b = *resumed.world;
    for (int c = 0; c < 48; ++c) {
        SCOPED_TRACE(c);
        const CharacterRecord& x = a.characters[c];
        const CharacterRecord& y = b.characters[c];
        EXPECT_EQ(y.level, c == 40 ? 44 : x.level);
        EXPECT_EQ(y.exp, x.exp);
        EXPECT_EQ(y.expNext, x.expNext);
        EXPECT_EQ(y.hp, x.hp);
        EXPECT_EQ(y.en, x.en);
        EXPECT_EQ(y.mp, x.mp);
        for (int g = 0; g < 4; ++g) EXPECT_EQ(y.growth[g], x.growth[g]);
        EXPECT_EQ(y.hitRate, x.hitRate);
        EXPECT_EQ(y.evade, x.evade);
        EXPECT_EQ(y.magicRate, x.magicRate);
        EXPECT_EQ(y.magicEvade, x.magicEvade);
        EXPECT_EQ(y.critRate, x.critRate);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(y.ailments[i], x.ailments[i]);
        EXPECT_EQ(y.weaponItem, x.weaponItem);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(y.armourItems[i], x.armourItems[i]);
        EXPECT_EQ(y.backRow, x.backRow);
        EXPECT_EQ(y.learnt, x.learnt);
        EXPECT_EQ(y.listOffset, x.listOffset);
        for (int k = 0; k < 120; ++k) EXPECT_EQ(b.SpellList[c][k].spellId, a.SpellList[c][k].spellId);
        EXPECT_EQ(b.spellCount[c], a.spellCount[c]);
    }
    for (int e = 0; e < 303; ++e) {
        EXPECT_EQ(b.InventoryList[e].itemId, a.InventoryList[e].itemId);
        EXPECT_EQ(b.inventoryQuantity[e], a.inventoryQuantity[e]);
    }
    EXPECT_EQ(b.InventoryList[303].itemId, 0);  // only the leading 303 entries are kept
    // The count comes back as 400 although just 303 entries do; it is not cut down to match.
    EXPECT_EQ(b.inventoryCount, 400);
    EXPECT_EQ(b.mapId, 905);
    // 2230 / 48 is 46 in whole cells, and 46 * 48 = 2208. In the same way 2737 gives cell 57 and
    // 2736.
    EXPECT_EQ(b.mapObjects[0].worldX, 2208);
    EXPECT_EQ(b.mapObjects[0].worldY, 2736);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(b.roster[k], a.roster[k]);
    for (int c = 0; c < 48; ++c) EXPECT_EQ(b.characterAbsent[c], a.characterAbsent[c]);
    EXPECT_EQ(b.gold, 123456);
    EXPECT_EQ(resumed.system.runtime.playFramesLow, 0u);
    EXPECT_EQ(resumed.system.runtime.playFramesHigh, 1u << 8);
    for (int v = 0; v < 2048; ++v) EXPECT_EQ(b.EventVariables[v], a.EventVariables[v]);

    EXPECT_EQ(b.characters[3].maxHp, 999);
    EXPECT_EQ(b.InventoryList[350].itemId, 77);
    EXPECT_EQ(b.SpellList[2][0].position, 5);
    EXPECT_EQ(b.mapObjects[1].worldX, 480);
    EXPECT_EQ(b.windowSkin, 4);
}

// The read itself succeeds and marks the slot unusable; applying it must then do nothing. The
// world's gold of 5 differs from the file's 1,000, so even a partial copy of the image would show.
TEST(SaveGame, ADamagedSlotIsNeverContinued) {
    savetest::TempFolder folder;
    const fs::path file = folder.path() / "save0001.dat";
    std::vector<uint8_t> bytes = savetest::Packed(savetest::ValidImage());
    bytes[30715] = 200;  // roster slot 0
    savetest::WriteBytes(file, bytes);
    LiveGame game;
    game.world->gold = 5;
    game.world->roster[0] = 40;
    ASSERT_TRUE(game.loader.ReadSaveFile(savetest::GamePath(file).c_str(), 0));
    EXPECT_EQ(game.world->saveSlots[0].usable, 0);
    game.loader.ApplySaveSlot(0);
    EXPECT_EQ(game.world->gold, 5);
    EXPECT_EQ(game.world->roster[0], 40);
}

TEST(SaveGame, AFailedSaveKeepsTheSlotsImage) {
    savetest::TempFolder folder;
    const fs::path file = folder.path() / "missing" / "save0002.dat";
    LiveGame game;
    FillPlayedGame(game);
    // Gold 1,000 and map 901 stand apart from the played game's 123,456 and 905, so the checks
    // below show which of the two the slot holds after the failed write.
    game.world->saveSlots[1] = savetest::ValidImage();
    // Swallows the failure message, which is not under test here. The sink is reset straight after
    // the call so that later tests do not inherit it.
    platform::SetMessageSink([](const char16_t*, const char16_t*) {});
    EXPECT_FALSE(game.loader.WriteSaveFile(savetest::GamePath(file).c_str(), 1));
    platform::SetMessageSink({});
    EXPECT_EQ(game.world->saveSlots[1].gold, 1000);
    EXPECT_EQ(game.world->saveSlots[1].mapId, 901);
}

}  // namespace
