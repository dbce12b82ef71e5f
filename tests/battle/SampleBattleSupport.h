#pragma once

#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "field/Menu.h"
#include "field/WindowStateMachine.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "tests/map/MapTestSupport.h"

// Whole-game battles of the sample world: a fresh game on the grassland, switched into a battle against a
// fixed formation.
namespace battletest {

// The pulses, key repeats and texture step are the game's globals: a picture starts them over.
inline void ResetDrawingGlobals() {
    g_cursorColour = 0xBFFFFFFF;
    g_memberCursorColour = 0xBFFFFFFF;
    window::g_verticalRepeat = {};
    window::g_horizontalRepeat = {};
    g_textureLoadStep = 0;
}

// A fresh game in a fresh folder, standing on the grassland (map 900) after its opening frames.
inline void StartOnGrassland(GameHarness& harness) {
    ResetDrawingGlobals();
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
