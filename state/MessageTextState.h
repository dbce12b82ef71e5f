#pragma once

#include <cstdint>

// The message window's typewriter state.
struct MessageTextState {
    int32_t instantPage;
};
