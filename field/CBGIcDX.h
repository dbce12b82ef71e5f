#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class CDx_Gr;

// What the tile layers carry from one pass to the next. No reset of the game clears it: the animation runs
// on as the process runs, and the lower pass sets the camera cell before the upper one reads it;
// ResetTileLayerLatches starts it over for a picture that must not depend on the frames before it.
struct TileLayerLatches {
    int32_t animSlow;  // 0..47, +1 a frame, advanced once per map frame by the lower pass
    int32_t animFast;  // 0..47, +4 a frame
    // The camera cell at which this frame's lower pass began; the upper pass starts there too.
    int32_t startColumn;
    int32_t startRow;
    int32_t rowStart;  // its index in the map's cells
};
extern TileLayerLatches g_tileLayerLatches;

void ResetTileLayerLatches();

// The map's tile layers under and over the map objects, and the camera that follows the player.
// A per-frame object: copies its pointers from the game root and keeps no state of its own.
class CBGIcDX {
public:
    CBGIcDX();
    virtual ~CBGIcDX();

    // Pass 0 queues layers 0..9 (under the objects), pass 1 layers 10..16 (over them).
    void DrawMapLayers(int pass);
    // The camera step for the player's next cell step; only while the player is at rest.
    void FollowPlayer();
    // Puts one object on the screen from the player's world position.
    void PlaceObjectInView(int object);

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
};
