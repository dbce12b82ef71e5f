#pragma once

#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "state/MapSceneEntity.h"
#include "tests/map/MapTestSupport.h"
#include "tests/title/FreshPictures.h"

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

// The map scene hands over to a battle against formation 1 on the grassland backdrop, with no fade; a
// fixed formation, so nothing depends on the draw.
inline void SwitchToFixedBattle(MapSceneEntity* map) {
    map->battleKind = 0;
    map->formationId = 1;
    map->backdropGroup = 1;
    map->battleSetUpDone = 0;
    map->mapHeader.fadeLevel = 0;
    map->mapHeader.fadeInOn = 0;
    map->mapHeader.fadeOutOn = 0;
    map->SceneId = scene::kBattle;
}

}  // namespace battletest
