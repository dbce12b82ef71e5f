/*
 * Shared ground for the field map tests: a game root with a map built in memory, and helpers that
 * read results back. A test builds a map first, then moves the other objects away, places the
 * player and sets the held keys, and runs the scene or a drawing class. QueuedSprites then turns
 * the renderer's vertices back into pixel positions, so drawing can be checked without a device.
 * SaveScreenshot serves tests that do read real frames.
 */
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
#include "tests/field/map/EnterMap.h"
#include "tests/media/render/PngWriter.h"

namespace maptest {

// Writes a 1280 x 720 frame as an RGB picture, dropping every fourth byte. The buffer must hold
// all 3,686,400 bytes, as its size is not checked.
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

#include "field/CBGIcDX.h"
#include "field/CObjectIcDX.h"
#include "media/CDx_Gr.h"

namespace maptest {

// The game root without a window or device, with a map built in code: every tile layer empty,
// collision values from rows of text ('#' 1, '2' 2, anything else 0). No picture is ever loaded.
class FieldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CReSur::SetSlotSources({[](int, const char16_t*) { return true; }, {}, {}});
        game = new Game();
        g_pGame = game;
        map = game->pMapScene;
        map->ResetForNewGame();
        map->SceneId = scene::kMap;
        map->playerControl = 1;
    }
    void TearDown() override {
        // BuildMap allocated the cells with new[], so they are freed here, and the pointer is
        // cleared before Release can meet it.
        delete[] map->mapHeader.mapCells;
        map->mapHeader.mapCells = nullptr;
        game->Release();
        delete game;
        g_pGame = nullptr;
        CReSur::SetSlotSources({});
    }

    void BuildMap(const std::vector<std::string>& rows) {
        const int h = static_cast<int>(rows.size());
        // The first row sets the width, so there must be at least one row and none may be shorter
        // than the first.
        const int w = static_cast<int>(rows[0].size());
        delete[] map->mapHeader.mapCells;
        map->mapHeader.mapWidth = w;
        map->mapHeader.mapHeight = h;
        // The parentheses zero all 19 layers, which leaves every tile layer empty; only layer 17
        // is filled below.
        map->mapHeader.mapCells = new uint16_t[static_cast<size_t>(19) * w * h]();
        // Cell works out its index from mapWidth and mapHeight, so both have to be set by now. A
        // row "#.2" gives 1, 0, 2.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) Cell(17, c, r) = rows[r][c] == '#' ? 1 : rows[r][c] == '2' ? 2 : 0;
    }
    // An open map of w x h cells with walls around.
    void BuildOpenMap(int w, int h) {
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (int c = 0; c < w; ++c) rows[0][c] = rows[h - 1][c] = '#';
        for (int r = 0; r < h; ++r) rows[r][0] = rows[r][w - 1] = '#';
        BuildMap(rows);
    }
    uint16_t& Cell(int layer, int c, int r) {
        // Layers lie one after another, each row by row. On a 12 x 10 map, layer 17 at (5, 4) is
        // 17 * 120 + 4 * 12 + 5 = 2093. Nothing checks the range, and the reference dies with the
        // next BuildMap.
        const size_t plane = static_cast<size_t>(map->mapHeader.mapWidth) * map->mapHeader.mapHeight;
        return map->mapHeader.mapCells[layer * plane + static_cast<size_t>(r) * map->mapHeader.mapWidth + c];
    }

    MapObject& Object(int n) { return map->mapObjects[n]; }
    ObjectPage& Page(int n) { return map->mapObjects[n].pages[0]; }
    // Every object but the player off the map and out of the way, the player at rest on a cell.
    void PlaceAllAway() {
        for (int n = 1; n < kMapObjectCount; ++n) {
            Object(n).fixedMotion = 1;
            Object(n).worldX = -10000;
            Object(n).worldY = -10000;
            Page(n).triggerKind = 1;
        }
    }
    void PutPlayer(int c, int r) {
        MapObject& p = Object(0);
        p.worldX = 48 * c;
        p.worldY = 48 * r;
        // Progress 48 with profile index 65 is the state of rest between steps.
        p.stepProgress = 48;
        p.profileIndex = 65;
        p.motionMode = 0;
        p.dirX = p.dirY = 0;
        // Comes last, so that the screen position follows from the cell just set.
        CBGIcDX().PlaceObjectInView(0);
    }
    // Unlike PutPlayer this takes world units, 48 to a cell, and leaves the screen position alone;
    // a test that needs it calls PlaceObjectInView afterwards.
    void PutPerson(int n, int x, int y, int dirX = 0, int dirY = 0) {
        MapObject& o = Object(n);
        o.fixedMotion = 1;
        o.worldX = x;
        o.worldY = y;
        o.dirX = dirX;
        o.dirY = dirY;
        Page(n).triggerKind = 0;
    }
    // The keys stay held until the next call, and Hold(0) lets go of the buttons as well.
    void Hold(int dirBits, int buttonBits = 0) {
        game->pSystem->input.dirBits = dirBits;
        game->pSystem->input.buttonBits = buttonBits;
    }

    Game* game = nullptr;
    MapSceneEntity* map = nullptr;
};

}  // namespace maptest

#include <cmath>

namespace maptest {

// A sprite of the renderer's batch read back: texture, colour, top-left corner and source corner.
struct Queued {
    int texture;
    uint32_t colour;
    int x;
    int y;
    int srcX;
    int srcY;
};

inline std::vector<Queued> QueuedSprites() {
    const CDx_Gr* r = g_pGame->pRenderer;
    std::vector<Queued> out;
    for (uint32_t i = 0; i < r->spriteCount; ++i) {
        // Each sprite has four vertices, and the second is its top-left corner.
        const SpriteVertex& topLeft = r->spriteVertices[static_cast<size_t>(i) * 4 + 1];
        const int k = r->spriteTexture[i] < CDx_Gr::kFirstGlyphSlot ? 512 : 128;
        // Undoes the renderer's scaling to the range -1 to 1: x = -0.96875 gives (-1240 + 1280) /
        // 2 = 20, and y is turned over because it grows upwards there. The 0.01 keeps a source
        // coordinate that comes out as 15.9999 from being floored to 15.
        out.push_back({r->spriteTexture[i], r->spriteColour[i],
                       static_cast<int>(std::lround((topLeft.x * 1280.0f + 1280.0f) / 2.0f)),
                       static_cast<int>(std::lround((720.0f - topLeft.y / 0.00138888f) / 2.0f)),
                       static_cast<int>(std::floor(topLeft.u * k + 0.01f)),
                       static_cast<int>(std::floor(topLeft.v * k + 0.01f))});
    }
    return out;
}

}  // namespace maptest
