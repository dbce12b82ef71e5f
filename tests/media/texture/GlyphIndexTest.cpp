#include <gtest/gtest.h>

#include "media/GlyphIndex.h"

TEST(GlyphIndex, RangeBoundariesAndCells) {
    struct Case {
        char16_t code;
        int index;
        int slot;
        int x;
        int y;
    };
    const Case cases[] = {
        {0x0020, 0, 424, 0, 0},          // the space opens the atlas
        {0x0041, 33, 424, 325, 25},      // 'A'
        {0x007F, 95, 424, 375, 100},     // last of the ASCII range
        {0x0080, 0, 424, 0, 0},          // past it: the space
        {0x00E9, 0, 424, 0, 0},          // e acute is not in the atlas
        {0x215F, 0, 424, 0, 0},          // just before the roman numerals
        {0x2160, 96, 424, 400, 100},     // roman numeral one
        {0x217F, 127, 424, 175, 150},    // last roman numeral
        {0x2180, 0, 424, 0, 0},          // past them
        {0x25A0, 128, 424, 200, 150},    // the black square
        {0x25FF, 223, 424, 75, 275},     // last geometric shape
        {0x3000, 224, 424, 100, 275},    // the ideographic space
        {0x30A2, 386, 424, 150, 475},    // katakana A
        {0x30FF, 479, 425, 475, 75},     // last katakana
        {0x31F0, 480, 425, 0, 100},      // small katakana extension
        {0x31FF, 495, 425, 375, 100},    // its end
        {0x4DFF, 0, 424, 0, 0},          // just before the ideographs
        {0x4E00, 496, 425, 400, 100},    // the ideograph for one
        {0x9FFF, 21487, 477, 175, 350},  // last ideograph
        {0xA000, 0, 424, 0, 0},          // past them
        {0xFEFF, 0, 424, 0, 0},          // just before the full-width forms
        {0xFF00, 21488, 477, 200, 350},  // first full-width form
        {0xFF21, 21521, 477, 25, 400},   // full-width capital A
        {0xFFEF, 21727, 478, 175, 150},  // last full-width form
        {0xFFF0, 0, 424, 0, 0},          // specials: the space
        {0xFFFF, 0, 424, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << static_cast<int>(c.code));
        EXPECT_EQ(GlyphIndexOf(c.code), c.index);
        const GlyphPlace place = GlyphPlaceOf(c.code);
        EXPECT_EQ(place.slot, c.slot);
        EXPECT_EQ(place.x, c.x);
        EXPECT_EQ(place.y, c.y);
    }
}

TEST(GlyphIndex, CodeAtIsTheInverseOverTheWholeAtlas) {
    int count = 0;
    for (int i = 0; i < kGlyphCodeCount; ++i) {
        const char16_t code = GlyphCodeAt(i);
        ASSERT_NE(code, 0) << "index " << i;
        ASSERT_EQ(GlyphIndexOf(code), i) << "index " << i;
        ++count;
    }
    EXPECT_EQ(count, 21728);
    EXPECT_EQ(GlyphCodeAt(kGlyphCodeCount), 0);
    EXPECT_EQ(GlyphCodeAt(-1), 0);
    // Page 55 and beyond hold no characters.
    EXPECT_EQ(GlyphCodeAt(55 * 400), 0);
    EXPECT_NE(GlyphCodeAt(54 * 400), 0);
}
