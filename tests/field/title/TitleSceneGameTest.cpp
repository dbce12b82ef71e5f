/*
 * Runs the complete game in a folder of its own and steers it with held keys, from the staged
 * texture load through the title to the map scene or back to the title. A test makes the folder,
 * writes its saves, starts the harness, runs the loading to its end and only then presses keys.
 * Saves must be in place before the start, because they are read then. Results are read from the
 * live world through the global game pointer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "field/CTitleIcDX.h"
#include "platform/Message.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"
#include "tests/app/FakeClock.h"
#include "tests/state/GameIniRecord.h"
#include "tests/state/saves/SaveFixtures.h"

namespace {

// The whole game in a fresh folder, driven frame by frame through the title.
class TitleScene : public testing::Test {
protected:
    // For tests without saves of their own; the others make the folder and start the harness
    // separately, so that they can write files in between.
    void Start() {
        ASSERT_TRUE(MakeFolder());
        ASSERT_TRUE(harness.Start(&clock));
    }
    // Looked up on each call, because the game exists only once the harness has started and a test
    // may start it several times.
    MapSceneEntity& World() const { return *g_pGame->pMapScene; }
    WindowState& Windows() const { return World().windowState; }

    // Frames until the staged texture load has finished.
    void RunLoading(const std::vector<int>& keys = {}) {
        // The given keys stay down for the whole load, and the windows must not react to them. The
        // check is skipped on the step that finishes the load, since the windows may begin to move
        // from then on.
        harness.HoldKeys(keys);
        for (int i = 0; i < 200 && World().textureLoadPending == 1; ++i) {
            ASSERT_TRUE(harness.Step());
            if (World().textureLoadPending == 1) {
                EXPECT_EQ(Windows().memberState, 0);
                EXPECT_EQ(Windows().pageState, 0);
            }
        }
        ASSERT_EQ(World().textureLoadPending, 0);
        harness.HoldKeys({});
    }
    // Holds the key for the given frames and then runs one more without it, because the title acts
    // on the release as well. A press of 12 therefore takes 13 frames.
    void Press(int key, int frames = 1) {
        harness.HoldKeys({key});
        ASSERT_TRUE(harness.Step(frames));
        harness.HoldKeys({});
        ASSERT_TRUE(harness.Step());
    }
    // Frames until the map scene runs (or a limit).
    void RunUntilMap() {
        // Gives up after 300 frames without failing, so callers check the scene themselves.
        for (int i = 0; i < 300 && World().SceneId == scene::kTitle; ++i) ASSERT_TRUE(harness.Step());
    }

    // Play starts only on a map the map loader can load.
    bool MapLoads(int mapId) const { return LoadScenarioSet(mapId); }

    // A fresh game folder with sound off; frames run on a fake clock, without real waits.
    bool MakeFolder() {
        // The folder has to exist before the settings file can go into it; the && stops at the
        // first failure.
        return harness.MakeGameFolder(SELVO_GAME_DIR) && harness.WriteFile("Game.ini", SilentGameIni());
    }

    // Declared before the harness, which is given its address, so that it is destroyed after it.
    FakeClock clock;
    GameHarness harness;
};

TEST_F(TitleScene, NoInputWhileLoadingThenTheEntriesOpenByThemselves) {
    Start();
    RunLoading({gamekey::kConfirm, gamekey::kDown});
    ASSERT_TRUE(harness.Step(10));
    EXPECT_EQ(Windows().memberState, 4);
    // Down was held during the load, yet the cursor is still on the first entry.
    EXPECT_EQ(Windows().memberCursor, 0);
}

TEST_F(TitleScene, NewStartsOnMap901WithTheOpeningParty) {
    Start();
    if (!MapLoads(901)) GTEST_SKIP() << "map 901 cannot be loaded yet";
    RunLoading();
    ASSERT_TRUE(harness.Step(10));
    // Twelve frames are enough for the entry window to close, and the release that follows starts
    // the fade-out.
    Press(gamekey::kConfirm, 12);
    RunUntilMap();
    ASSERT_EQ(World().SceneId, scene::kMap);
    EXPECT_EQ(World().mapId, 901);
    EXPECT_EQ(World().previousMapId, 901);
    // The start is cell 46, 57: 46 * 48 = 2208 and 57 * 48 = 2736.
    EXPECT_EQ(World().mapObjects[0].worldX, 2208);
    EXPECT_EQ(World().mapObjects[0].worldY, 2736);
    EXPECT_EQ(World().gold, 1000);
    // The order matters and is not ascending: 44 stands before 43. Both are in the roster while
    // still marked absent.
    const int roster[5] = {40, 41, 42, 44, 43};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(World().roster[k], roster[k]);
    EXPECT_EQ(World().characterAbsent[43], 1);
    EXPECT_EQ(World().characterAbsent[44], 1);
    EXPECT_EQ(World().characterAbsent[40], 0);
    // Play starts covered; the title's last frame has already taken the first fade-in step.
    EXPECT_EQ(World().mapHeader.fadeLevel, 250);
    EXPECT_EQ(World().mapHeader.fadeInOn, 1);
    EXPECT_EQ(World().mapHeader.fadeOutOn, 0);
}

TEST_F(TitleScene, ContinueTakesTheSavedGame) {
    ASSERT_TRUE(MakeFolder());
    SaveSlotImage saved = savetest::ValidImage();
    saved.gold = 4242;
    saved.mapId = 901;
    saved.cellColumn = 40;
    saved.cellRow = 50;
    saved.eventVariables[100] = 9;
    // File numbers start at 1 and slot indexes at 0, so save0002.dat is saveSlots[1], the right
    // column of the first row.
    ASSERT_TRUE(harness.WriteFile("save0002.dat", savetest::Packed(saved)));
    ASSERT_TRUE(harness.Start(&clock));
    EXPECT_EQ(World().saveSlots[1].gold, 4242);  // read at start-up
    if (!MapLoads(901)) GTEST_SKIP() << "map 901 cannot be loaded yet";
    RunLoading();
    ASSERT_TRUE(harness.Step(10));
    Press(gamekey::kDown);         // Continue
    Press(gamekey::kConfirm, 12);  // the list opens
    Press(gamekey::kRight);        // right: slot 2
    Press(gamekey::kConfirm, 12);  // chosen; the windows close
    RunUntilMap();
    ASSERT_EQ(World().SceneId, scene::kMap);
    // Gold, cell and variable all differ from a new game's 1000 gold at cell 46, 57, so these
    // checks cannot pass by way of the New entry.
    EXPECT_EQ(World().gold, 4242);
    EXPECT_EQ(World().mapId, 901);
    EXPECT_EQ(World().mapObjects[0].worldX, 40 * 48);
    EXPECT_EQ(World().mapObjects[0].worldY, 50 * 48);
    EXPECT_EQ(World().EventVariables[100], 9);
    EXPECT_EQ(g_pGame->pSystem->GetRuntimeState()->playFramesLow, 216000u);
}

TEST_F(TitleScene, ASaveThatCannotBePlayedOnItsMapSaysSoOnceAndTheTitleOpensAgain) {
    struct Case {
        const char* what;
        int mapId, cellColumn, cellRow;
        const char16_t* message;  // the end of the one message
    } cases[] = {
        {"a map that cannot be loaded", 905, 46, 57, u"scn905_0.txt ファイルが見つかりません"},
        {"a column outside the map", 901, 2000, 57, u"save0001.dat セーブデータが壊れています"},
        {"a row outside the map", 901, 46, 2000, u"save0001.dat セーブデータが壊れています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(MakeFolder());
        // Takes away the scenario file the first case needs; it is repeated in each round because
        // the folder is made again.
        std::filesystem::remove(harness.PathOf("data/scn/scn905_0.txt"));
        SaveSlotImage saved = savetest::ValidImage();
        saved.mapId = c.mapId;
        saved.cellColumn = c.cellColumn;
        saved.cellRow = c.cellRow;
        ASSERT_TRUE(harness.WriteFile("save0001.dat", savetest::Packed(saved)));
        ASSERT_TRUE(harness.Start(&clock));
        std::vector<std::u16string> messages;
        // Set after the start, so only messages from the title onwards are counted. It holds a
        // reference to the local vector and is therefore replaced before the round ends.
        platform::SetMessageSink(
            [&messages](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
        RunLoading();
        ASSERT_TRUE(harness.Step(10));
        Press(gamekey::kDown);
        // The first confirm opens the list and the second picks slot 0, where the cursor starts.
        Press(gamekey::kConfirm, 12);
        Press(gamekey::kConfirm, 12);
        // Leaves time for the fade-out, the refusal and the fade back in, after which the title
        // must be uncovered with its entries open.
        ASSERT_TRUE(harness.Step(150));
        platform::SetMessageSink({});
        ASSERT_EQ(messages.size(), 1u);
        // Only the end is compared, so whatever text comes before it does not matter. The size is
        // checked first, because the unsigned subtraction would wrap on a shorter message.
        const std::u16string end = c.message;
        ASSERT_GE(messages[0].size(), end.size());
        EXPECT_EQ(messages[0].substr(messages[0].size() - end.size()), end);
        EXPECT_EQ(World().SceneId, scene::kTitle);
        EXPECT_EQ(Windows().memberState, 4);
        EXPECT_EQ(World().mapHeader.fadeLevel, 0);
        // Ends this game so that the next case can start the same harness again.
        EXPECT_EQ(harness.Quit(), 0);
    }
}

TEST_F(TitleScene, TheEndPictureLeadsBackToAFreshTitle) {
    Start();
    RunLoading();
    // The map scene's switch on an end request.
    World().gold = 300;
    World().mapId = 917;
    World().SceneId = scene::kEndPicture;
    World().mapHeader.fadeLevel = 255;
    World().mapHeader.fadeInOn = 1;
    CTitleIcDX::RestartAnimation();
    // 363 frames must still show the end picture, and the one after them, the 364th, makes the
    // switch.
    ASSERT_TRUE(harness.Step(2 * 182 - 1));
    EXPECT_EQ(World().SceneId, scene::kEndPicture);
    ASSERT_TRUE(harness.Step());
    EXPECT_EQ(World().SceneId, scene::kTitle);
    EXPECT_EQ(World().gold, 0);
    EXPECT_EQ(World().mapId, 0);
    // Sixty frames cover both the fade from 255 down to 0 and the opening of the entry window.
    ASSERT_TRUE(harness.Step(60));
    EXPECT_EQ(Windows().memberState, 4);  // the title opens its entries again
    EXPECT_EQ(World().mapHeader.fadeLevel, 0);
}

TEST_F(TitleScene, DamagedSavesStartUpAndCannotBeContinued) {
    ASSERT_TRUE(MakeFolder());
    std::vector<uint8_t> roster200 = savetest::Packed(savetest::ValidImage());
    roster200[30715] = 200;
    // Three kinds of damage: a file filled with one value, one of 1000 bytes that is too short to
    // reach the roster byte changed above, and a full-length one with only that byte wrong.
    ASSERT_TRUE(harness.WriteFile("save0001.dat", std::vector<uint8_t>(65536, 0xFF)));
    ASSERT_TRUE(harness.WriteFile("save0002.dat", std::vector<uint8_t>(1000, 0x33)));
    ASSERT_TRUE(harness.WriteFile("save0003.dat", roster200));
    ASSERT_TRUE(harness.Start(&clock));
    RunLoading();
    ASSERT_TRUE(harness.Step(10));
    Press(gamekey::kDown);
    Press(gamekey::kConfirm, 12);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        Press(gamekey::kConfirm, 20);
        EXPECT_EQ(World().saveFileFound, 0);
        EXPECT_EQ(World().SceneId, scene::kTitle);
        EXPECT_EQ(Windows().pageState, 4);
        // Walks the cursor through slots 0, 1 and 2: right to slot 1, then left and down to row 1,
        // column 0. Without the left step, down would land on slot 3.
        Press(slot == 1 ? gamekey::kLeft : gamekey::kRight);
        if (slot == 1) Press(gamekey::kDown);
    }
    // Neither the start-up nor the three tries may have put anything from the files into the
    // world.
    EXPECT_EQ(World().gold, 0);
    EXPECT_EQ(harness.Quit(), 0);
}

}  // namespace
