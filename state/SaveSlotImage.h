#pragma once

#include <cstdint>

// The unpacked image of one save file.
struct SaveSlotImage {
    int32_t present;
};
