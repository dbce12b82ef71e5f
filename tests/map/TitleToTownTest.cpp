/*
 * Drives a real game by key presses from its start to the first map, then checks the scene's state
 * and after it the drawn frame. The order of the waits matters: the texture load ends and 60 more
 * frames pass before the confirm key is pressed, and 150 frames then follow before state and
 * pixels are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "state/MapSceneEntity.h"
#include "tests/input/Screenshot.h"

// The whole game from the title: a new game starts in the town with the town's music, and the town
// looks as it did when its picture was kept.
namespace {

TEST(TitleToTown, ANewGameStartsInTheTown) {
    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    // The limit of 200 frames keeps a load that never ends from hanging the test.
    for (int i = 0; i < 200 && g_pGame->pMapScene->textureLoadPending == 1; ++i) ASSERT_TRUE(harness.Step());
    ASSERT_TRUE(harness.Step(60));
    harness.HoldKeys({gamekey::kConfirm});
    ASSERT_TRUE(harness.Step(1));
    harness.HoldKeys({});
    ASSERT_TRUE(harness.Step(150));

    const MapSceneEntity* map = g_pGame->pMapScene;
    EXPECT_EQ(map->SceneId, scene::kMap);
    EXPECT_EQ(map->mapId, 901);
    EXPECT_EQ(map->mapObjects[0].worldX, 2208);
    EXPECT_EQ(map->mapObjects[0].worldY, 2736);
    EXPECT_EQ(g_pGame->pSystem->runtime.bgmTrack.load(), 6);
    EXPECT_EQ(map->mapHeader.fadeLevel, 0);

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    const std::string written = (testFolder / "town.png").string();
    // Written before the kept picture is read, so the frame can be looked at even when that
    // picture is missing.
    ASSERT_TRUE(screenshot::WritePng(written, rgba));
    std::vector<uint8_t> expected;
    ASSERT_TRUE(screenshot::ReadPng(std::string(SELVO_SOURCE_DIR) + "/tests/map/expected/town.png", expected))
        << "no kept picture; this frame is " << written;
    // Alpha is every fourth byte from index 3; it is forced to opaque so that what the frame holds
    // there has no say in the comparison.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    EXPECT_LE(screenshot::DifferingPixels(rgba, expected, 8), 200) << "compare " << written;
}

}  // namespace
