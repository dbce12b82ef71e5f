#pragma once

#include <cstdint>

// The current map's size and cell buffer, the screen-fade state and the end request.
struct MapHeader {
    int32_t mapWidth;
    int32_t mapHeight;
    uint16_t* mapCells;  // 19 planes of width x height; owned here, null when no map is loaded
    uint8_t fadeLevel;   // 0 clear .. 255 black
    int32_t cursorPulse;
    int32_t fadeOutOn;
    int32_t fadeInOn;
    int32_t endRequest;  // 1 end picture, 2 back to the title
};
