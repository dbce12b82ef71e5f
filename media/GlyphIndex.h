#pragma once

#include <cstdint>

// The glyph index: every UTF-16 code the game can show has one place in the glyph atlas. The codes
// of these ranges are numbered in this order, 21,728 in all:
//     0x0020..0x007F   0..95         0x31F0..0x31FF   480..495
//     0x2160..0x217F   96..127       0x4E00..0x9FFF   496..21487
//     0x25A0..0x25FF   128..223      0xFF00..0xFFEF   21488..21727
//     0x3000..0x30FF   224..479
// Index i is cell i mod 400 of atlas page i / 400, the page in texture slot 424 + page, the cell
// 25 pixels square in rows of 20. A code outside every range takes index 0, the space.

constexpr int kGlyphCodeCount = 21728;
constexpr int kGlyphPageCount = 96;
constexpr int kGlyphCellsPerPage = 400;
constexpr int kGlyphCellsPerRow = 20;
constexpr int kGlyphCellSize = 25;
constexpr int kGlyphAtlasFirstSlot = 424;

// The index of a code, 0 for a code outside every range.
int GlyphIndexOf(char16_t code);

// The code at an index, 0 past the last one.
char16_t GlyphCodeAt(int index);

// Where a code's cell lies: the texture slot of its page and the cell's top-left pixel there.
struct GlyphPlace {
    int32_t slot;
    int32_t x;
    int32_t y;
};
GlyphPlace GlyphPlaceOf(char16_t code);
