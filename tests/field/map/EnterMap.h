#pragma once

// Without the test framework, so that the benchmarks of the running game can set their scenes up the
// same way.
#include "app/Game.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"

namespace maptest {

// Puts a started game on a map as a new game does: the new-game world, the player at (x, y) facing
// down, the map loaded and its settings pending. Runs the staged texture load to its end first.
inline bool EnterMap(int mapId, int x, int y) {
    MapSceneEntity* map = g_pGame->pMapScene;
    CReSur textures;
    for (int step = 0; step < 200 && map->textureLoadPending != 0; ++step) {
        if (!textures.Reload(0)) return false;
    }
    map->ResetForNewGame();
    map->partyCount = 5;
    map->mapObjects[0].worldX = x;
    map->mapObjects[0].worldY = y;
    map->mapObjects[0].facing = 10;
    map->mapId = mapId;
    map->previousMapId = mapId;
    map->mapChanged = 1;
    map->objectsResetPending = 1;
    map->playerControl = 1;
    map->eventWaitFrames = 30;
    map->innWaitFrames = 51;
    if (!LoadScenarioSet(mapId)) return false;
    map->mapHeader.fadeLevel = 255;
    map->mapHeader.fadeInOn = 1;
    map->SceneId = scene::kMap;
    return true;
}

}  // namespace maptest
