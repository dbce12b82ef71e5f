#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "tests/render/PngWriter.h"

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
    map->SceneId = 4;
    return true;
}

inline bool SaveScreenshot(const std::string& path, const std::vector<uint8_t>& rgba) {
    rendertest::PngImage image;
    image.width = 1280;
    image.height = 720;
    image.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < 720; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 1280; ++x) {
            const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * 1280 + x) * 4;
            row.insert(row.end(), {p[0], p[1], p[2]});
        }
        image.rows.push_back(std::move(row));
    }
    return rendertest::writePng(path, image);
}

}  // namespace maptest
