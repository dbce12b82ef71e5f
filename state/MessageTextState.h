#pragma once

#include <cstdint>

// The message window's typewriter state.
struct MessageTextState {
    int32_t instantPage;
    int32_t helpText;    // item or spell description shown by the field menu's help text; reset to 1
    int32_t glyphWidth;  // horizontal advance and drawn size of a character: 25
    int32_t lineHeight;  // line advance and drawn height of a character: 25
};
