#pragma once

#include <cstdint>

#include "state/MessageTextState.h"
#include "state/SaveSlotImage.h"
#include "state/WindowState.h"

// The current map's size and cell buffer, the screen-fade state and the end request.
struct MapHeader {
    uint16_t* mapCells;
};

// The whole world state in one object of fixed layout.
class MapSceneEntity {
public:
    MapSceneEntity();
    virtual ~MapSceneEntity();

    void Init();

    SaveSlotImage saveSlots[16]{};
    MapHeader mapHeader{};
    MessageTextState messageTextState{};
    int32_t SceneId = 0;
    int32_t textureLoadPending = 0;
};
