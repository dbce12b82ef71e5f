#pragma once

#include <cstdint>

// Open/close states, open progress and cursors of every menu window.
struct WindowState {
    int32_t messageState;
};
