/*
 * Checks the 16-bit pictures CFontDX draws for text: single glyphs, atlas pages and the two ASCII
 * sheets. The tests draw into a BitmapImage in memory and measure it mostly through InkIn, which
 * reduces a rectangle to counts of inked texels and their bounding box, so they compare sizes,
 * positions and colours rather than exact glyph shapes. The fixture sets up a Game published
 * through g_pGame, with its data root and glyph list filled, before anything is drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/GlyphIndex.h"
#include "state/MapSceneEntity.h"

namespace {

// Reads the texel's two bytes low byte first, so bytes E0 03 give 0x03E0, full green. Nothing
// checks x and y here; callers keep them inside the picture.
uint16_t WordAt(const BitmapImage& picture, int x, int y) {
    const uint8_t* p = picture.Row(y) + 2 * x;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int Red(uint16_t w) {
    return (w >> 10) & 31;
}
int Green(uint16_t w) {
    return (w >> 5) & 31;
}
int Blue(uint16_t w) {
    return w & 31;
}
bool IsWhite(uint16_t w) {
    // The mask drops the top bit, so 0x7FFF and 0xFFFF both count as white.
    return (w & 0x7FFF) == 0x7FFF;
}
bool IsBlue(uint16_t w) {
    return Blue(w) >= 28 && Red(w) <= 3 && Green(w) <= 3;
}

// The inked (non-black, so opaque) texels of a rectangle of a 16-bit picture.
struct Ink {
    int count = 0;
    int grey = 0;  // inked but neither black nor full white: an anti-aliased edge
    // The bounds start inverted so the first inked texel sets all four. With no ink Width() gives
    // -1 - 1048576 + 1 = -1048576, so the bounds mean something only when count is above zero.
    int left = 1 << 20;
    int right = -1;
    int top = 1 << 20;
    int bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The rectangle is half-open and must lie inside the picture; the bounds come back in picture
// coordinates, not relative to x0 and y0.
Ink InkIn(const BitmapImage& picture, int x0, int y0, int w, int h) {
    Ink ink;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const uint16_t word = WordAt(picture, x, y);
            if ((word & 0x7FFF) == 0) continue;
            ++ink.count;
            if (!IsWhite(word)) ++ink.grey;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class GlyphTextures : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>();
        g_pGame = game.get();
        const std::u16string root = u"" SELVO_GAME_DIR "/data/";
        std::copy(root.begin(), root.end(), game->pSystem->runtime.dataRoot);
        for (int i = 0; i < kGlyphCodeCount; ++i) game->pMapScene->GlyphList[i] = GlyphCodeAt(i);
    }
    void TearDown() override {
        game->Release();
        // Cleared because the fixture frees the game soon after, and the global would otherwise
        // dangle.
        g_pGame = nullptr;
    }

    BitmapImage Glyph(char16_t c, int h, int w, int face) {
        BitmapImage picture;
        CFontDX().DrawGlyphTexture(picture, c, h, w, face);
        return picture;
    }

    std::unique_ptr<Game> game;
};

}  // namespace

TEST_F(GlyphTextures, KanjiIsMuchWiderThanALatinCapital) {
    const Ink kanji = InkIn(Glyph(u'漢', 26, 9, 1), 0, 0, 128, 128);
    const Ink capital = InkIn(Glyph(u'A', 26, 9, 1), 0, 0, 128, 128);
    ASSERT_GT(kanji.count, 0);
    ASSERT_GT(capital.count, 0);
    EXPECT_GT(kanji.Width(), capital.Width() + 5);
    EXPECT_GT(capital.Height(), capital.Width());
}

TEST_F(GlyphTextures, InkStaysInTheTopLeftCell) {
    struct Case {
        char16_t code;
        int height;
        int width;
        int face;
    };
    const Case cases[] = {
        {u'漢', 28, 11, 1}, {u'W', 28, 11, 1},  {u'g', 28, 11, 1}, {u'■', 34, 22, 0},
        {u'あ', 34, 22, 0}, {u'Ｗ', 20, 10, 0}, {u'鬱', 26, 9, 1}, {u'j', 26, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << static_cast<int>(c.code));
        const BitmapImage picture = Glyph(c.code, c.height, c.width, c.face);
        ASSERT_EQ(picture.width, 128);
        ASSERT_EQ(picture.height, 128);
        const Ink ink = InkIn(picture, 0, 0, 128, 128);
        EXPECT_GT(ink.count, 0);
        // Column and row 24 are the last allowed, which matches the 25 x 25 cells measured on the
        // atlas pages.
        EXPECT_LT(ink.right, 25);
        EXPECT_LT(ink.bottom, 25);
    }
}

TEST_F(GlyphTextures, ControlCodesAndSpacesGiveEmptyTextures) {
    const char16_t codes[] = {u'\r', u'\n', u'\t', u' ', 0, 0x3000};
    for (char16_t c : codes) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(InkIn(Glyph(c, 28, 11, 1), 0, 0, 128, 128).count, 0);
    }
}

TEST_F(GlyphTextures, AntiAliasedEdgesAreOpaqueGrey) {
    // Grey edge texels are not black, so they get the alpha bit like the white strokes.
    const Ink ink = InkIn(Glyph(u'あ', 26, 9, 1), 0, 0, 25, 25);
    EXPECT_GT(ink.grey, 0);
    // Fewer than the total means some texels are still full white, so the glyph is not all edge.
    EXPECT_LT(ink.grey, ink.count);
}

TEST_F(GlyphTextures, AtlasPagesHoldTheirCharactersInTheirCells) {
    struct Case {
        int page;
        char16_t code;
    };
    const Case cases[] = {{0, u'A'}, {0, u'ア'}, {1, u'一'}, {53, u'Ａ'}, {54, 0xFFE5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        BitmapImage picture;
        ASSERT_TRUE(CFontDX().DrawGlyphPage(picture, c.page, 26, 9, 1));
        // GlyphPlaceOf must agree with the drawer on both the slot, 424 plus the page, and the
        // cell's corner, so U+FF21 on page 53 belongs to slot 477.
        const GlyphPlace place = GlyphPlaceOf(c.code);
        ASSERT_EQ(place.slot, 424 + c.page);
        const Ink cell = InkIn(picture, place.x, place.y, 25, 25);
        EXPECT_GT(cell.count, 10);
        // Nothing lies outside the 500 x 500 grid.
        EXPECT_EQ(InkIn(picture, 500, 0, 12, 512).count, 0);
        EXPECT_EQ(InkIn(picture, 0, 500, 512, 12).count, 0);
    }
    // The space opens page 0 and stays empty; pages past the characters are blank.
    BitmapImage page0;
    ASSERT_TRUE(CFontDX().DrawGlyphPage(page0, 0, 26, 9, 1));
    EXPECT_EQ(InkIn(page0, 0, 0, 25, 25).count, 0);
    BitmapImage page60;
    ASSERT_TRUE(CFontDX().DrawGlyphPage(page60, 60, 26, 9, 1));
    EXPECT_EQ(InkIn(page60, 0, 0, 512, 512).count, 0);
}

TEST_F(GlyphTextures, OutlinedSheetHasBlueNextToWhite) {
    BitmapImage plain;
    BitmapImage outlined;
    ASSERT_TRUE(CFontDX().DrawAsciiSheet(plain, 1));
    ASSERT_TRUE(CFontDX().DrawAsciiSheet(outlined, 2));
    // The cells of 0x00..0x20 are empty in both.
    EXPECT_EQ(InkIn(plain, 0, 0, 512, 64).count, 0);
    // Two rows fewer than for the plain sheet: rows 62 and 63 border the cells starting at row 64,
    // where an outline may spill upward.
    EXPECT_EQ(InkIn(outlined, 0, 0, 512, 62).count, 0);
    EXPECT_EQ(InkIn(plain, 0, 64, 16, 32).count, 0);

    int whiteNextToBlue = 0;
    int bluePlain = 0;
    int whiteKept = 0;
    int whitePlain = 0;
    // The outermost texels are skipped because the loop also reads the four neighbours.
    for (int y = 1; y < 511; ++y) {
        for (int x = 1; x < 511; ++x) {
            const uint16_t p = WordAt(plain, x, y);
            const uint16_t o = WordAt(outlined, x, y);
            if (IsBlue(p)) ++bluePlain;
            if (IsWhite(p)) {
                ++whitePlain;
                // A fully white stroke of the plain sheet is white in the outlined one too: the
                // white drawing comes last and covers the blue.
                if (IsWhite(o)) ++whiteKept;
            }
            if (IsWhite(o) && (IsBlue(WordAt(outlined, x - 1, y)) || IsBlue(WordAt(outlined, x + 1, y)) ||
                               IsBlue(WordAt(outlined, x, y - 1)) || IsBlue(WordAt(outlined, x, y + 1)))) {
                ++whiteNextToBlue;
            }
        }
    }
    EXPECT_EQ(bluePlain, 0);
    // Without this floor a blank plain sheet would pass the next check as 0 == 0.
    EXPECT_GT(whitePlain, 1000);
    EXPECT_EQ(whiteKept, whitePlain);
    EXPECT_GT(whiteNextToBlue, 200);
    // 'A' sits in its 16 x 32 cell at (16, 128).
    EXPECT_GT(InkIn(plain, 16, 128, 16, 32).count, 20);
}

TEST_F(GlyphTextures, SheetsAndPagesNeedTheirKindsAndSlots) {
    BitmapImage picture;
    EXPECT_FALSE(CFontDX().DrawAsciiSheet(picture, 3));
    // Page 96 is one past the last, 95, and slot 423 below is one short of page 0's slot 424.
    EXPECT_FALSE(CFontDX().DrawGlyphPage(picture, 96, 26, 9, 1));
    EXPECT_FALSE(CFontDX().DrawGlyphPage(picture, -1, 26, 9, 1));
    EXPECT_FALSE(CFontDX().MakeGlyphPage(26, 9, 1, 423));
    EXPECT_FALSE(CFontDX().MakeGlyphTexture(528, nullptr, 28, 11, 1));
}
