#pragma once

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;

// The map objects and the screen overlays every scene ends its frame with. A per-frame object that
// copies the pointers it needs from the game root and keeps no state of its own.
class CObjectIcDX {
public:
    CObjectIcDX();
    virtual ~CObjectIcDX();

    // The whole screen covered at the fade level's opacity: 0 leaves the picture, 255 hides it.
    void DrawFade();
    // Opaque bands around the play area: outside battle they leave a 16-px bar at each side.
    void DrawBorders();
    // A line of four numbers above the visible screen.
    void DrawDebugValues();

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
};
