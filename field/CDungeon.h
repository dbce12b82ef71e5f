#pragma once

class System;
class MapSceneEntity;
class CXa2;

// The settings that belong to a map id: random encounters, the battle backdrop group and the music
// track. A per-frame object: copies its pointers from the game root and keeps no state of its own.
class CDungeon {
public:
    CDungeon();
    virtual ~CDungeon();

    // Applies the settings of map m once it has been entered; maps without settings change nothing
    // and leave mapChanged set. Returns 1.
    int ApplyMapSettings(int m);
    // Starts track t from its beginning when the track changed or a restart is pending; fades the map in.
    int RestartBgm(int t);

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    CXa2* pSound = nullptr;
};
