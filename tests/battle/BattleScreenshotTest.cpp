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
#include "tests/input/Screenshot.h"
#include "tests/map/MapTestSupport.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

// The opening of a grassland battle of the sample world, its command window open for the leader.
TEST(BattleScreenshot, TheOpeningOfAGrasslandBattleLooksAsKept) {
    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
    ASSERT_NO_FATAL_FAILURE(battletest::StartOnGrassland(harness));
    MapSceneEntity* map = g_pGame->pMapScene;
    battletest::SwitchToFixedBattle(map);
    ASSERT_TRUE(harness.Step(30));
    EXPECT_EQ(map->windowState.menuState, battle::kMenuCommand)
        << "the command window waits for the leader's command";

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    const std::filesystem::path written = testFolder / "battle_opening.png";
    ASSERT_TRUE(screenshot::WritePng(written.string(), rgba));
    std::vector<uint8_t> expected;
    const std::string kept = std::string(SELVO_SOURCE_DIR) + "/tests/battle/expected/battle_opening.png";
    ASSERT_TRUE(screenshot::ReadPng(kept, expected)) << "no kept picture; this frame is " << written;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    EXPECT_LE(screenshot::DifferingPixels(rgba, expected, 8), 400) << "compare " << written;
}

}  // namespace
