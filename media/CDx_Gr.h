#pragma once

#include <cstdint>
#include <vector>

class System;
class MapSceneEntity;

// The sprite renderer: the device, the 1280 x 720 back buffer, the texture slots and the sprite batch.
class CDx_Gr {
public:
    CDx_Gr();
    virtual ~CDx_Gr();

    void AttachGame();
    int CreateDevice();
    bool ReleaseDevice();
    int CheckDeviceLost();
    int Render();
    void LeaveFullscreen();

    // The last rendered back buffer as 1280 x 720 RGBA rows, top row first (tests and screenshots).
    bool ReadBackPixels(std::vector<uint8_t>& rgba);

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
};
