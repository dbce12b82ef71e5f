#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "battle/BattleCodes.h"
#include "media/CReSur.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "tests/battle/SampleBattleSupport.h"
#include "tests/field/map/MapTestSupport.h"
#include "tests/media/render/BothPaths.h"
#include "tests/media/render/Screenshot.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

// A grassland battle of the sample world in which the leader casts a mist over every enemy: the spirals of
// the spell mid-flight, at the end of its fourth phase.
TEST(TrailScreenshot, AMistSpiralsOverEveryEnemy) {
    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
    ASSERT_NO_FATAL_FAILURE(battletest::StartOnGrassland(harness));
    MapSceneEntity* map = g_pGame->pMapScene;
    BattleSceneEntity* b = g_pGame->pBattleScene;
    battletest::SwitchToFixedBattle(map);
    ASSERT_TRUE(harness.Step(30));
    ASSERT_EQ(map->windowState.menuState, battle::kMenuCommand)
        << "the command window waits for the leader's command";

    BattleTurnBlock& t = *b->GetTurn();
    battletest::OrderMistOverEveryEnemy(map, b);
    ASSERT_TRUE(battletest::StepToTheMidstOfTheMist(harness, t));
    ASSERT_EQ(t.actor, 0);
    ASSERT_EQ(t.phase, 3);
    EXPECT_EQ(b->trailLasting.trailColour, 0x7EFFFFFFu);

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(rgba, (testFolder / "battle_trail.png").string(),
                                          screenshot::KeptPicture("tests/battle/expected/battle_trail.png"),
                                          8, 400));
    // Drawn by one call per sprite, the frame is the same to the last pixel.
    EXPECT_EQ(rendertest::BytesDifferingFromOneCallPerSprite(g_pGame->pRenderer), 0u);
    // The window is given the picture the offscreen back buffer of another client size holds.
    EXPECT_LE(rendertest::PixelsDifferingFromTheOffscreenBackBuffer(g_pGame->pRenderer),
              rendertest::kPixelsOnAnEdgeOrBorder);
}

}  // namespace
