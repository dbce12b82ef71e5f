#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "state/MapSceneEntity.h"
#include "tests/media/render/Screenshot.h"

// The whole game from the title: a new game starts in the town with the town's music, and the town
// looks as it did when its picture was kept.
namespace {

TEST(TitleToTown, ANewGameStartsInTheTown) {
    const std::filesystem::path testFolder = std::filesystem::current_path();
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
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
    EXPECT_TRUE(screenshot::LooksLikeKept(rgba, (testFolder / "town.png").string(),
                                          screenshot::KeptPicture("tests/field/map/expected/town.png"), 8,
                                          200));
}

}  // namespace
