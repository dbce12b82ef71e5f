/*
 * Plays the field menu, the shop, saving and quitting end to end, with the real scenes running
 * behind them. Each test goes through the title to the map, writes what it needs straight into the
 * world's fields and then sends key presses through the harness. Results are read back from the
 * window states, the saved file or the rendered pixels. The world is reached through the global
 * game pointer, and only once the harness has started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "field/CTitleIcDX.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "tests/field/title/FreshPictures.h"
#include "tests/media/render/Screenshot.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

// The whole game from a new game on map 901, driven frame by frame with held keys.
class FieldMenuGame : public testing::Test {
protected:
    void SetUp() override { titletest::RestartProcessPictures(); }
    MapSceneEntity& World() const { return *g_pGame->pMapScene; }
    WindowState& Windows() const { return World().windowState; }
    // Holds the key for the given frames, then steps one frame with nothing held. The released
    // frame lets a window leave its waiting state and makes the next Press count as a new one.
    void Press(int key, int frames = 1) {
        harness.HoldKeys({key});
        ASSERT_TRUE(harness.Step(frames));
        harness.HoldKeys({});
        ASSERT_TRUE(harness.Step());
    }
    // Title, New, then the map once its fade-in is over.
    void StartOnTheMap() {
        ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
        ASSERT_TRUE(harness.Start());
        if (!LoadScenarioSet(901)) GTEST_SKIP() << "map 901 cannot be loaded";
        for (int i = 0; i < 200 && World().textureLoadPending == 1; ++i) ASSERT_TRUE(harness.Step());
        ASSERT_TRUE(harness.Step(10));
        Press(gamekey::kConfirm, 12);
        // The limit of 300 frames turns a scene change that never comes into a failure at the next
        // check instead of an endless loop.
        for (int i = 0; i < 300 && World().SceneId == scene::kTitle; ++i) ASSERT_TRUE(harness.Step());
        ASSERT_EQ(World().SceneId, scene::kMap);
        ASSERT_TRUE(harness.Step(60));
    }

    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
};

TEST_F(FieldMenuGame, TheMenuKeyOpensTheItemsPageAndCancelClosesItAgain) {
    StartOnTheMap();
    // A few things to carry: the list shows them in id order.
    const int carried[][2] = {{5, 1}, {1, 12}, {3, 2}, {2, 7}};
    for (int k = 0; k < 4; ++k) {
        // An id and its quantity sit in parallel arrays under the same index, so both are filled
        // for each k. The ids go in as 5, 1, 3, 2 and the menu has to sort them itself.
        World().InventoryList[k] = {k, carried[k][0]};
        World().inventoryQuantity[k] = carried[k][1];
    }
    World().inventoryCount = 4;
    // Twelve frames cover the nine an opening takes; state 4, open and idle, comes only after the
    // key is released.
    Press(gamekey::kMenu, 12);
    ASSERT_EQ(Windows().menuState, 4);
    EXPECT_EQ(Windows().messageState, -1);
    Press(gamekey::kConfirm, 12);
    ASSERT_EQ(Windows().pageState, 4);
    EXPECT_EQ(World().InventoryList[0].itemId, 1);
    EXPECT_EQ(World().InventoryList[3].itemId, 5);
    ASSERT_TRUE(harness.Step(40));  // the description types itself

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(
        rgba, (testFolder / "field_menu_items.png").string(),
        screenshot::KeptPicture("tests/field/menu/expected/field_menu_items.png"), 8, 200));

    // One long cancel closes just the page; the command window needs a second press.
    Press(gamekey::kCancel, 12);
    EXPECT_EQ(Windows().pageState, 0);
    EXPECT_EQ(Windows().menuState, 4);
    Press(gamekey::kCancel, 12);
    EXPECT_EQ(Windows().menuState, 0);
    EXPECT_EQ(Windows().messageState, 0);
}

TEST_F(FieldMenuGame, TheShopsBuyListWithTheParty) {
    StartOnTheMap();
    World().shopItems[0] = 1;
    World().shopItems[1] = 2;
    World().shopItems[2] = 3;
    World().shopItemCount = 3;
    World().shopActive = 1;  // as the shopkeeper's event starts it
    ASSERT_TRUE(harness.Step(10));
    ASSERT_EQ(Windows().shopState, 4);
    Press(gamekey::kConfirm, 12);  // buy: the amount
    Press(gamekey::kConfirm, 12);  // one: the list
    ASSERT_EQ(World().shopMode, 3);
    ASSERT_TRUE(harness.Step(60));

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(
        rgba, (testFolder / "shop_buy_list.png").string(),
        screenshot::KeptPicture("tests/field/menu/expected/shop_buy_list.png"), 8, 200));
}

TEST_F(FieldMenuGame, SavingFromTheMenuWritesTheFirstSlot) {
    StartOnTheMap();
    ASSERT_FALSE(harness.FileExists("save0001.dat"));
    World().gold = 4321;
    Press(gamekey::kMenu, 12);
    // Each press is one frame and a release, so it moves the cursor by one: eight presses reach
    // command 8.
    for (int k = 0; k < 8; ++k) Press(gamekey::kDown);
    ASSERT_EQ(Windows().menuCursor, 8);
    Press(gamekey::kConfirm, 12);
    ASSERT_EQ(Windows().pageState, 4);
    Press(gamekey::kConfirm);
    const std::vector<uint8_t> file = harness.ReadFile("save0001.dat");
    EXPECT_EQ(file.size(), 65536u);
    EXPECT_EQ(World().saveSlots[0].gold, 4321);
    EXPECT_EQ(Windows().pageState, 4);  // the page stays open
}

TEST_F(FieldMenuGame, QuitYesFadesOutAndReturnsToTheTitleWithoutSaving) {
    StartOnTheMap();
    Press(gamekey::kMenu, 12);
    for (int k = 0; k < 7; ++k) Press(gamekey::kDown);
    ASSERT_EQ(Windows().menuCursor, 7);
    Press(gamekey::kConfirm, 12);
    // The yes or no question runs on the member list's state and starts on no, so one down is
    // needed before the confirm.
    ASSERT_EQ(Windows().memberState, 4);
    Press(gamekey::kDown);
    Press(gamekey::kConfirm);
    for (int i = 0; i < 40 && World().SceneId == scene::kMap; ++i) ASSERT_TRUE(harness.Step());
    EXPECT_EQ(World().SceneId, scene::kTitle);
    EXPECT_EQ(World().mapId, 0);
    EXPECT_FALSE(harness.FileExists("save0001.dat"));
}

}  // namespace
