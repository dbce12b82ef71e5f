#pragma once

#include <cstdint>

#include "state/MessageTextState.h"
#include "state/SaveSlotImage.h"
#include "state/WindowState.h"

// The current map's size and cell buffer, the screen-fade state and the end request.
struct MapHeader {
    uint16_t* mapCells;
    uint8_t fadeLevel;  // 0 clear .. 255 black
    int32_t fadeOutOn;
    int32_t fadeInOn;
};

// The whole world state in one object of fixed layout.
class MapSceneEntity {
public:
    MapSceneEntity();
    virtual ~MapSceneEntity();

    void Init();

    double cosTable[256]{};  // cos(k pi / 128): angles in 1/256 of a turn
    double sinTable[256]{};
    MapHeader mapHeader{};
    MessageTextState messageTextState{};
    int32_t SceneId = 0;
    int32_t textureLoadPending = 0;
};
