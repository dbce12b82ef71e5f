#pragma once

#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "state/MapSceneEntity.h"
#include "tests/battle/BattleScenes.h"
#include "tests/field/map/MapTestSupport.h"
#include "tests/field/title/FreshPictures.h"

// Whole-game battles of the sample world: a fresh game on the grassland, switched into a battle against a
// fixed formation.
namespace battletest {

// A fresh game in a fresh folder, standing on the grassland (map 900) after its opening frames; the pictures
// and repeats that run on from earlier games of the process start over.
inline void StartOnGrassland(GameHarness& harness) {
    titletest::RestartProcessPictures();
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    ASSERT_TRUE(maptest::EnterMap(900, 10, 10));
    ASSERT_TRUE(g_pGame->LoadCharacterBaseStats());
    ASSERT_TRUE(harness.Step(40));
    ASSERT_EQ(g_pGame->pMapScene->SceneId, scene::kMap);
}

}  // namespace battletest
