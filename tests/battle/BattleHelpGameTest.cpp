#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/GameMain.h"
#include "app/System.h"
#include "battle/BattleCodes.h"
#include "media/CReSur.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "media/SoundEffectId.h"
#include "platform/AudioDevice.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "tests/battle/SampleBattleSupport.h"
#include "tests/field/map/MapTestSupport.h"
#include "tests/media/render/Screenshot.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

// The battle help window in the whole game on the sample world: its key sequence with its sounds, the
// sample descriptions it types, and its picture.
namespace {

constexpr int kKeyConfirm = 'Z';
constexpr int kKeyCancel = 'X';
constexpr int kKeyMenu = 'A';
constexpr int kKeyDown = 0x28;

class BattleHelpGame : public ::testing::Test {
protected:
    void SetUp() override {
        testFolder = std::filesystem::current_path();
        StartBattle();
    }

    // A fresh game in a fresh folder, at the opening of a grassland battle with the leader's command
    // window open: three items in the inventory, two spells in the leader's list.
    void StartBattle() {
        harness.reset();  // one game at a time
        harness = std::make_unique<GameHarness>();
        cursorSounds = 0;
        cursorStartsSeen = 0;
        ASSERT_NO_FATAL_FAILURE(battletest::StartOnGrassland(*harness));
        map = g_pGame->pMapScene;
        map->inventoryCount = 3;
        map->InventoryList[0] = {0, 1};
        map->InventoryList[1] = {1, 2};
        map->InventoryList[2] = {2, 3};
        map->inventoryQuantity[0] = 3;
        map->inventoryQuantity[1] = 1;
        map->inventoryQuantity[2] = 2;
        const int leader = map->roster[0];
        map->SpellList[leader][0] = {0, 1};
        map->SpellList[leader][1] = {1, 11};
        map->spellCount[leader] = 2;
        map->characters[leader].mp = map->characters[leader].maxMp = 30;
        battletest::SwitchToFixedBattle(map);
        ASSERT_TRUE(Frames(30));
        ASSERT_EQ(map->windowState.menuState, battle::kMenuCommand)
            << "the command window waits for the leader's command";
    }

    // One battle frame as the main loop runs it, without drawing; then the cursor sounds it started.
    bool Frames(int n) {
        Game* game = g_pGame;
        for (int i = 0; i < n; ++i) {
            game->pInput->Update();
            RunScene(game, map->SceneId);
            game->pSound->RearmSeVoices();
            // Each start is counted, however short the effect plays on a busy machine.
            const int starts = platform::VoiceStarts(game->pSound->seVoices[SeCursor]);
            if (starts > cursorStartsSeen) cursorSounds += starts - cursorStartsSeen;
            cursorStartsSeen = starts;
        }
        return map->SceneId == scene::kBattle;
    }
    bool Hold(const std::vector<int>& keys, int frames) {
        harness->HoldKeys(keys);
        const bool ok = Frames(frames);
        harness->HoldKeys({});
        return ok;
    }
    // The leader's item list (command 3) or spell list (command 1), open and active.
    void OpenList(int command) {
        for (int k = 0; k < command; ++k) {
            ASSERT_TRUE(Hold({kKeyDown}, 1));
            ASSERT_TRUE(Frames(1));
        }
        ASSERT_EQ(map->windowState.memberCursor, command);
        ASSERT_TRUE(Hold({kKeyConfirm}, 1));
        ASSERT_TRUE(Frames(12));
        ASSERT_EQ(map->windowState.menuState, battle::kMenuList);
        ASSERT_EQ(map->windowState.pageState, 4);
    }
    std::u16string Typed() const {
        const int n = map->messageTextState.glyphCount;
        return std::u16string(map->MessageDisplayBuffer, map->MessageDisplayBuffer + n);
    }

    std::filesystem::path testFolder;
    std::unique_ptr<GameHarness> harness;
    MapSceneEntity* map = nullptr;
    int cursorSounds = 0;
    int cursorStartsSeen = 0;
};

TEST_F(BattleHelpGame, TheHelpWindowOpensAndClosesByItsKeysWithItsSounds) {
    ASSERT_TRUE(g_pGame->pSound->SoundOn());
    struct Step {
        std::vector<int> keys;
        int frames;
        int confirmState;  // after the frames
        int menuState;
        int sounds;  // cursor sounds since the list stood open
    };
    struct Script {
        const char* name;
        std::vector<Step> steps;
    };
    const Script scripts[] = {
        {"the menu button opens it, its release makes it active, the menu button closes it",
         {{{kKeyMenu}, 1, 1, 10, 1},
          {{kKeyMenu}, 8, 2, 10, 1},
          {{}, 1, 4, 10, 1},
          {{kKeyMenu}, 1, 8, 10, 2},
          {{kKeyMenu}, 8, 16, 10, 2},
          {{}, 1, 0, 10, 2}}},
        {"cancel closes it and leaves the list open; the next cancel closes the list",
         {{{kKeyMenu}, 9, 2, 10, 1},
          {{}, 1, 4, 10, 1},
          {{kKeyCancel}, 9, 16, 10, 2},
          {{}, 1, 0, 10, 2},
          {{kKeyCancel}, 1, 0, 11, 3}}},
        {"held on, the menu button keeps it opened but not active", {{{kKeyMenu}, 40, 2, 10, 1}}},
        {"a confirm while it is open picks nothing",
         {{{kKeyMenu}, 9, 2, 10, 1}, {{}, 1, 4, 10, 1}, {{kKeyConfirm}, 3, 4, 10, 1}, {{}, 1, 4, 10, 1}}},
        {"it does not open while a target is chosen",
         {{{kKeyConfirm}, 1, 0, 15, 0}, {{}, 2, 0, 4, 0}, {{kKeyMenu}, 12, 0, 4, 0}}},
        {"it does not open over a closing list",
         {{{kKeyCancel}, 1, 0, 11, 1}, {{kKeyMenu}, 12, 0, 5, 1}, {{}, 1, 0, 5, 1}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        if (&script != &scripts[0]) StartBattle();  // every script from a fresh battle
        OpenList(3);
        cursorSounds = 0;
        int stepNumber = 0;
        for (const Step& step : script.steps) {
            SCOPED_TRACE("step " + std::to_string(stepNumber++));
            ASSERT_TRUE(Hold(step.keys, step.frames));
            EXPECT_EQ(map->windowState.confirmState, step.confirmState);
            EXPECT_EQ(map->windowState.menuState, step.menuState);
            EXPECT_EQ(cursorSounds, step.sounds);
        }
    }
}

TEST_F(BattleHelpGame, TheHelpTypesTheSampleDescriptionOfTheEntryUnderTheCursor) {
    struct Case {
        const char* name;
        int command;
        std::u16string page;  // the description and its effect line
    };
    const Case cases[] = {
        {"an item", 3, u"傷に効く草。ＨＰを少し回復する。\r\nＨＰ回復量　８０\r\n"},
        {"a spell", 1, u"光で傷を癒す。ＨＰを回復する。\r\n消費ＭＰ　２\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) StartBattle();
        OpenList(c.command);
        ASSERT_TRUE(Hold({kKeyMenu}, 9));
        ASSERT_TRUE(Frames(80));
        EXPECT_EQ(map->messageTextState.pageComplete, 1);
        EXPECT_EQ(Typed(), c.page + u"\r\n\r\n\r\n");
    }
}

TEST_F(BattleHelpGame, TheItemListWithItsHelpWindowLooksAsKept) {
    OpenList(3);
    ASSERT_TRUE(Hold({kKeyMenu}, 9));
    // Part of the page typed: the description and the start of its effect line.
    ASSERT_TRUE(Frames(22));
    ASSERT_EQ(map->windowState.confirmState, 4);
    ASSERT_EQ(map->messageTextState.pageComplete, 0);
    ASSERT_TRUE(harness->Step(1));

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness->ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(
        rgba, (testFolder / "battle_item_help.png").string(),
        screenshot::KeptPicture("tests/battle/expected/battle_item_help.png"), 8, 400));
}

}  // namespace
