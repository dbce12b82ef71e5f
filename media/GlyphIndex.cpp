/*
 * Maps codes to atlas indices and back by walking the same range table, so reordering it moves
 * glyphs in both directions.
 */
#include "media/GlyphIndex.h"

namespace {

struct CodeRange {
    char16_t first;
    char16_t last;
};

constexpr CodeRange kGlyphRanges[] = {
    {0x0020, 0x007F}, {0x2160, 0x217F}, {0x25A0, 0x25FF}, {0x3000, 0x30FF},
    {0x31F0, 0x31FF}, {0x4E00, 0x9FFF}, {0xFF00, 0xFFEF},
};

}  // namespace

int GlyphIndexOf(char16_t code) {
    int base = 0;
    for (const CodeRange& r : kGlyphRanges) {
        if (code >= r.first && code <= r.last) return base + (code - r.first);
        base += r.last - r.first + 1;
    }
    return 0;
}

char16_t GlyphCodeAt(int index) {
    // A negative index would pass the first range's test below.
    if (index < 0) return 0;
    for (const CodeRange& r : kGlyphRanges) {
        const int count = r.last - r.first + 1;
        if (index < count) return static_cast<char16_t>(r.first + index);
        index -= count;
    }
    return 0;
}

// 0x4E00 has index 496: page 1, cell 96, so slot 425, x 25 * 16 = 400 and y 25 * 4 = 100.
GlyphPlace GlyphPlaceOf(char16_t code) {
    const int index = GlyphIndexOf(code);
    const int cell = index % kGlyphCellsPerPage;
    return {kGlyphAtlasFirstSlot + index / kGlyphCellsPerPage, kGlyphCellSize * (cell % kGlyphCellsPerRow),
            kGlyphCellSize * (cell / kGlyphCellsPerRow)};
}
