/*
 * Draws the tile planes of the current map as sprite quads in two passes, and works out the camera
 * cell from which they start. FollowPlayer decides on each axis whether the next step slides the
 * map or moves the player across the screen, and DrawMapLayers turns that choice and the step's
 * progress into a pixel shift. The lower pass must run first in a frame, because it stores the
 * start cell in the global latches that the upper pass reads. PlaceObjectInView derives the camera
 * afresh from the player's position instead of relying on the stored one.
 */
#include "field/CBGIcDX.h"

#include "app/Game.h"
#include "app/System.h"
#include "media/CSetVerTex.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"

TileLayerLatches g_tileLayerLatches{};

void ResetTileLayerLatches() {
    g_tileLayerLatches = TileLayerLatches{};
}

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kHalf = 0x7FFFFFFF;

struct LayerStyle {
    int texture;
    uint32_t colour;
    bool animated;
};

// Indexed by layer number, which is also the plane's number in the map's cells, so the order of
// the rows matters. The animated layers are 1, 5 and 11.
constexpr LayerStyle kLayers[17] = {
    {160, kOpaque, false}, {161, kOpaque, true},  {163, kHalf, false},   {162, kOpaque, false},
    {160, kOpaque, false}, {161, kOpaque, true},  {163, kHalf, false},   {162, kOpaque, false},
    {163, kHalf, false},   {163, kHalf, false},   {164, kOpaque, false}, {165, kOpaque, true},
    {167, kHalf, false},   {166, kOpaque, false}, {167, kHalf, false},   {167, kHalf, false},
    {167, kHalf, false},
};

}  // namespace

CBGIcDX::CBGIcDX()
    : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pRenderer(g_pGame->pRenderer) {}

CBGIcDX::~CBGIcDX() = default;

void CBGIcDX::DrawMapLayers(int pass) {
    const MapHeader& header = pMapScene->mapHeader;
    const MapObject& player = pMapScene->mapObjects[0];
    const int width = header.mapWidth;
    const int height = header.mapHeight;
    const int areaWidth = pSystem->display.areaWidth;
    const int areaHeight = pSystem->display.areaHeight;

    // With scrollsX at 0 the shift stays at one cell however far the step has come, so the map
    // stands still while the player moves. The constant cell starts the window a cell early, which
    // leaves tiles ready to slide in.
    const int sx = player.dirX * player.scrollsX * player.stepProgress + kCellPixels;
    const int sy = player.dirY * player.scrollsY * player.stepProgress + kCellPixels;
    if (pass == 0) {
        g_tileLayerLatches.startColumn = player.cameraX / kCellPixels;
        g_tileLayerLatches.startRow = player.cameraY / kCellPixels;
        g_tileLayerLatches.rowStart = g_tileLayerLatches.startRow * width + g_tileLayerLatches.startColumn;
    }

    if (header.mapCells != nullptr) {
        CSetVerTex sprites;
        const int firstLayer = pass == 0 ? 0 : 10;
        const int lastLayer = pass == 0 ? 9 : 16;
        const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (int layer = firstLayer; layer <= lastLayer; ++layer) {
            const LayerStyle& style = kLayers[layer];
            // The planes lie one after another, each width x height cells, row by row.
            const uint16_t* cells = header.mapCells + static_cast<size_t>(layer) * plane;
            int row = g_tileLayerLatches.startRow;
            // Two cells more than the area are covered: at 720 pixels and 48-pixel cells, y0 runs
            // from 0 to 768, which is 17 rows.
            for (int y0 = 0; y0 < areaHeight + 2 * kCellPixels; y0 += kCellPixels, ++row) {
                if (row < 0 || row >= height) continue;
                int column = g_tileLayerLatches.startColumn;
                for (int x0 = 0; x0 < areaWidth + 2 * kCellPixels; x0 += kCellPixels, ++column) {
                    // Only cells inside the map: a window hanging over an edge draws nothing there.
                    if (column < 0 || column >= width) continue;
                    int value = cells[static_cast<size_t>(row) * static_cast<size_t>(width) + column];
                    // Zero means an empty cell and is tested before the animation offset, which
                    // would otherwise turn it into a visible tile.
                    if (value == 0) continue;
                    if (style.animated) {
                        // The offset is 0..3 and moves the source to the right by that many
                        // 16-pixel tiles. The slow counter holds a picture for 12 frames, the fast
                        // one for 3. Values from 2048 up, texture rows 8 and below, take the fast
                        // one.
                        value += value < 2048 ? g_tileLayerLatches.animSlow / 12
                                              : g_tileLayerLatches.animFast / 12;
                    }
                    // The low byte is the texture column and the rest the row: 0x0102 reads from x
                    // 32, y 16.
                    const SpriteRequest r = SpriteQuadRequest(x0 - sx + 16, y0 - sy, kCellPixels, kCellPixels,
                                                              (value & 0xFF) * 16, (value >> 8) * 16, 16, 16,
                                                              style.colour, style.texture);
                    sprites.Set(&r);
                }
            }
        }
    }

    // Advanced even when the map has no cells, and before the upper pass, so layer 11 already
    // shows the new counters in the same frame.
    if (pass == 0) {
        g_tileLayerLatches.animSlow = (g_tileLayerLatches.animSlow + 1) % 48;
        g_tileLayerLatches.animFast = (g_tileLayerLatches.animFast + 4) % 48;
    }
}

void CBGIcDX::FollowPlayer() {
    MapObject& p = pMapScene->mapObjects[0];
    const int half = pSystem->display.areaWidth / 2;
    const int vh = pSystem->display.areaHeight / 2;
    const bool rowsOdd = (pSystem->display.areaHeight / kCellPixels) % 2 == 1;
    const int W = pMapScene->mapHeader.mapWidth * kCellPixels;
    const int H = pMapScene->mapHeader.mapHeight * kCellPixels;

    p.screenStepX = 0;
    p.screenStepY = 0;
    p.scrollsX = 1;
    p.scrollsY = 1;

    // Near a side edge cameraX is left as it was. With an area 1280 wide, half is 640, so the
    // player walks on a still map from worldX 592 leftwards.
    if (p.worldX <= half - kCellPixels || p.worldX >= W - half - kCellPixels) {
        p.screenStepX = p.speed;
        p.scrollsX = 0;
    } else if ((p.worldX == half && p.dirX == -1) ||
               (p.worldX + 2 * kCellPixels == W - half && p.dirX == 1)) {
        p.screenStepX = p.speed;
        p.scrollsX = 0;
        p.cameraX = p.worldX - half;
    } else {
        p.cameraX = p.worldX - half;
    }

    // For 720 pixels there are 15 rows and vh is 360. On a map 2400 high the camera then follows
    // for worldY between 336 and 2016, both excluded, which is rows 8 to 41.
    const int m = rowsOdd ? 24 : kCellPixels;
    if (vh - m < p.worldY && p.worldY < H - vh - m) {
        // The outermost following rows, when the step leads towards the edge: in that example 384
        // going up and 1968 going down. The camera is still stored, but the player moves instead
        // of the map.
        if ((p.worldY == vh + (rowsOdd ? 24 : 0) && p.dirY == -1) ||
            (p.worldY + (rowsOdd ? 72 : 96) == H - vh && p.dirY == 1)) {
            p.screenStepY = p.speed;
            p.scrollsY = 0;
        }
        p.cameraY = p.worldY - vh;
    } else {
        p.scrollsY = 0;
        p.screenStepY = p.speed;
    }
}

void CBGIcDX::PlaceObjectInView(int object) {
    if (object < 0 || object >= kMapObjectCount) return;
    const MapObject& p = pMapScene->mapObjects[0];
    MapObject& o = pMapScene->mapObjects[object];
    const int areaWidth = pSystem->display.areaWidth;
    const int areaHeight = pSystem->display.areaHeight;
    const int half = areaWidth / 2;
    const int vh = areaHeight / 2;
    const bool rowsOdd = (areaHeight / kCellPixels) % 2 == 1;
    const int W = pMapScene->mapHeader.mapWidth * kCellPixels;
    const int H = pMapScene->mapHeader.mapHeight * kCellPixels;
    const int px = p.worldX;
    const int py = p.worldY;

    int cameraX = 0;
    if (px > half) {
        cameraX = px < W - half - kCellPixels ? px - half : W - areaWidth - 2 * kCellPixels;
    }
    int cameraY = 0;
    if (rowsOdd) {
        cameraY = 24;
        // In the middle this is 24 less than FollowPlayer's camera, yet falls in the same cell:
        // for py 480 it gives 96 and FollowPlayer 120, both row 2.
        if (py > vh) {
            cameraY = py < H - kCellPixels - vh ? py - vh - 24 : H - kCellPixels - areaHeight - 24;
        }
    } else if (py > vh) {
        cameraY = py < H - vh ? py - vh : H - areaHeight - 2 * kCellPixels;
    }
    // The tiles start at the camera's whole cell, so the screen position is taken from that cell too:
    // a placed object then stands on its tile exactly as one that walked there (the edge values of an
    // odd number of rows are half a cell off the cell grid).
    o.screenX = o.worldX - cameraX / kCellPixels * kCellPixels;
    o.screenY = o.worldY - cameraY / kCellPixels * kCellPixels;
    o.cameraX = cameraX;
    o.cameraY = cameraY;
}
