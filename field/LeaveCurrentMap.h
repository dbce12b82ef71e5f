#pragma once

#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

class System;

// Leaving the current map: the next map frame sets the objects up again and takes the map as changed,
// and the map's cells are freed now.
inline void LeaveCurrentMap(MapSceneEntity* map, System* system) {
    map->objectsResetPending = 1;
    map->mapChanged = 1;
    CLoadFile loader;
    loader.pMapScene = map;
    loader.pSystem = system;
    loader.FreeMapData();
}
