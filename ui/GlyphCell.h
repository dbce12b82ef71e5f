#pragma once

#include <cstdint>

// In/out record of the glyph lookup: a UTF-16 code in; its cell in the glyph atlas out.
struct GlyphCell {
    uint16_t code;
    int32_t srcX;  // the cell's top-left pixel within the atlas page
    int32_t srcY;
    int32_t slot;  // texture slot of the page
};
