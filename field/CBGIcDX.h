#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class CDx_Gr;

// Tile animation counters, advanced once per map frame by the lower pass.
extern int32_t g_tileAnimSlow;  // 0..47, +1 a frame
extern int32_t g_tileAnimFast;  // 0..47, +4 a frame
// The cell index at which this frame's lower pass began; the upper pass starts there too.
extern int32_t g_tileRowStart;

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
