/*
 * Runs the whole game through the harness into a battle and compares the frame it renders with a
 * kept picture. The sample world has to be running before its map scene can hand over to the
 * battle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "battle/BattleCodes.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "tests/battle/SampleBattleSupport.h"
#include "tests/field/map/MapTestSupport.h"
#include "tests/media/render/Screenshot.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

// The opening of a grassland battle of the sample world, its command window open for the leader.
TEST(BattleScreenshot, TheOpeningOfAGrasslandBattleLooksAsKept) {
    // Taken before the game starts, so the place of battle_opening.png does not depend on what the
    // game does to the current directory.
    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
    // A fatal assertion inside the helper only returns from the helper; this wrapper ends the test
    // too.
    ASSERT_NO_FATAL_FAILURE(battletest::StartOnGrassland(harness));
    MapSceneEntity* map = g_pGame->pMapScene;
    battletest::SwitchToFixedBattle(map);
    ASSERT_TRUE(harness.Step(30));
    EXPECT_EQ(map->windowState.menuState, battle::kMenuCommand)
        << "the command window waits for the leader's command";

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(rgba, (testFolder / "battle_opening.png").string(),
                                          screenshot::KeptPicture("tests/battle/expected/battle_opening.png"),
                                          8, 400));
}

}  // namespace
