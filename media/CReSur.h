#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class CDx_Gr;

// Texture slots: the staged load at start-up and the reloads of a map change.
class CReSur {
public:
    CReSur();
    virtual ~CReSur();

    bool Reload(int mode);
    bool ReloadLeaderSheet();
};

// The next step of the staged texture load: 0 at start, 96 when done; back to 0 after a lost device
// has been created again.
extern int32_t g_textureLoadStep;
