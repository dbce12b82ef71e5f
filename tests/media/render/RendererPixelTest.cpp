#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/media/render/BothPaths.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::expand5;
using rendertest::RendererFixture;
using rendertest::sprite;
using rendertest::texel16;

namespace {

constexpr int kBackgroundSlot = 1;
constexpr int kTexelSlot = 2;
// Every channel different, so that a swap of channels shows.
constexpr int kBack[3] = {8, 16, 24};   // 5-bit background
constexpr int kTexel[3] = {31, 20, 4};  // 5-bit sprite texel

class RendererPixels : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        solidTexture(kBackgroundSlot, texel16(kBack[0], kBack[1], kBack[2]));
        solidTexture(kTexelSlot, texel16(kTexel[0], kTexel[1], kTexel[2]));
    }
    void queueBackground() {
        SpriteRequest r = sprite(0, 0, 1280, 720, kBackgroundSlot);
        r.srcW = 512;
        r.srcH = 512;
        renderer->QueueSprite(&r);
    }
};

TEST_F(RendererPixels, AnEmptyBatchClearsToBlack) {
    renderer->ClearSprites();
    const std::vector<uint8_t> rgba = frame();
    ASSERT_EQ(rgba.size(), 1280u * 720u * 4u);
    // Every pixel black; the picture the window is given is opaque.
    for (size_t i = 0; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], i % 4 == 3 ? 255 : 0) << "byte " << i;
}

TEST_F(RendererPixels, BlendModesAndColoursGiveTheirBlends) {
    struct Case {
        const char* name;
        uint32_t argb;
        int mode;
        double expected[3];  // 0..255
    };
    double t[3], d[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = expand5(kTexel[c]);
        d[c] = expand5(kBack[c]);
    }
    const double half = 255.0 / 256.0 * 128.0 / 256.0;  // white at alpha 128
    const double red = 255.0 / 256.0 * 255.0 / 256.0;   // 0.992
    // Effect mode: texel x (1 - factor) + screen x screen; factor of (64, 128, 192) at alpha 255.
    const double f[3] = {64.0 / 256 * 255 / 256, 128.0 / 256 * 255 / 256, 192.0 / 256 * 255 / 256};
    const Case cases[] = {
        {"white opaque draws the texel", 0xFFFFFFFF, 0, {t[0], t[1], t[2]}},
        {"white at alpha 128 is half transparent",
         0x80FFFFFF,
         0,
         {t[0] * half + d[0] * (1 - half), t[1] * half + d[1] * (1 - half), t[2] * half + d[2] * (1 - half)}},
        {"opaque red keeps only the red, scaled by 0.992", 0xFFFF0000, 0, {t[0] * red, 0, 0}},
        {"effect mode",
         0xFF4080C0,
         1,
         {t[0] * (1 - f[0]) + d[0] * d[0] / 255, t[1] * (1 - f[1]) + d[1] * d[1] / 255,
          t[2] * (1 - f[2]) + d[2] * d[2] / 255}},
        {"any other mode draws the texel whatever the colour", 0x10203040, 7, {t[0], t[1], t[2]}},
    };
    for (bool batched : {true, false}) {
        renderer->SetBatchedDrawing(batched);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (batched ? " (batched)" : " (one call per sprite)"));
            renderer->ClearSprites();
            queueBackground();
            SpriteRequest r = sprite(100, 100, 200, 100, kTexelSlot, c.argb, c.mode);
            renderer->QueueSprite(&r);
            const std::vector<uint8_t> rgba = frame();
            const uint8_t* inside = pixel(rgba, 200, 150);
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(inside[ch], c.expected[ch], 1.0) << "channel " << ch;
                EXPECT_NEAR(pixel(rgba, 50, 50)[ch], d[ch], 0.5) << "background, channel " << ch;
            }
            EXPECT_EQ(inside[3], 255);
        }
    }
}

TEST_F(RendererPixels, TransparentTexelsAndEmptySlotsLeaveTheBackground) {
    // Left half transparent (a visible colour with the alpha bit clear), right half opaque.
    std::vector<uint16_t> texels(512 * 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x)
            texels[y * 512 + x] = x < 256 ? 0x7C1F : texel16(kTexel[0], kTexel[1], kTexel[2]);
    }
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(3, 512, 512, texels.data()));
    EXPECT_FALSE(renderer->HasTexture(700));
    for (bool batched : {true, false}) {
        SCOPED_TRACE(batched ? "batched" : "one call per sprite");
        renderer->SetBatchedDrawing(batched);
        renderer->ClearSprites();
        queueBackground();
        for (uint32_t argb : {0xFFFFFFFFu, 0x80FFFFFFu, 0xFF00FF00u}) {
            SpriteRequest r = sprite(0, 200, 512, 200, 3, argb);
            renderer->QueueSprite(&r);
        }
        SpriteRequest empty = sprite(600, 200, 300, 300, 700, 0xFFFFFFFF);
        renderer->QueueSprite(&empty);
        SpriteRequest emptyEffect = sprite(600, 200, 300, 300, 701, 0xFF808080, 1);
        renderer->QueueSprite(&emptyEffect);
        const std::vector<uint8_t> rgba = frame();
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(pixel(rgba, 100, 300)[ch], expand5(kBack[ch])) << "transparent texel, channel " << ch;
            EXPECT_EQ(pixel(rgba, 700, 300)[ch], expand5(kBack[ch])) << "empty slot, channel " << ch;
        }
        // The last opaque pass was green at full alpha: only green survives.
        EXPECT_EQ(pixel(rgba, 400, 300)[0], 0);
        EXPECT_NEAR(pixel(rgba, 400, 300)[1], expand5(kTexel[1]) * 255.0 / 256 * 255 / 256, 1.0);
    }
}

TEST_F(RendererPixels, TheTextureIsUprightAndFlipsMirrorIt) {
    // A texture whose top-left quarter is red, top-right green, bottom-left blue, bottom-right white.
    std::vector<uint16_t> texels(512 * 512);
    const uint16_t quarter[4] = {texel16(31, 0, 0), texel16(0, 31, 0), texel16(0, 0, 31),
                                 texel16(31, 31, 31)};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) texels[y * 512 + x] = quarter[(y >= 256 ? 2 : 0) + (x >= 256 ? 1 : 0)];
    }
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(4, 512, 512, texels.data()));
    struct Case {
        int flip;
        int topLeft;  // the quarter that appears at the top left of the quad
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flip " + std::to_string(c.flip));
        renderer->ClearSprites();
        SpriteRequest r = sprite(100, 50, 512, 512, 4);
        r.flip = c.flip;
        renderer->QueueSprite(&r);
        const std::vector<uint8_t> rgba = frame();
        const uint8_t* p = pixel(rgba, 150, 100);
        const uint16_t w = quarter[c.topLeft];
        EXPECT_EQ(p[0], expand5((w >> 10) & 31));
        EXPECT_EQ(p[1], expand5((w >> 5) & 31));
        EXPECT_EQ(p[2], expand5(w & 31));
    }
}

TEST_F(RendererPixels, BatchedDrawingGivesTheSamePixelsWithFewerCalls) {
    // Twenty textures, mixed colours, modes and rotations, overlapping.
    for (int slot = 10; slot < 30; ++slot) {
        std::vector<uint16_t> texels(512 * 512);
        for (int i = 0; i < 512 * 512; ++i) {
            const int x = i % 512, y = i / 512;
            texels[i] = ((x / 8 + y / 8 + slot) % 5 == 0)
                            ? 0
                            : texel16((slot * 3 + x) & 31, (y + slot) & 31, (x ^ y) & 31);
        }
        ASSERT_TRUE(renderer->CreateTextureFromTexels16(slot, 512, 512, texels.data()));
    }
    auto queueScene = [&] {
        renderer->ClearSprites();
        for (int n = 0; n < 600; ++n) {
            const uint32_t colours[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFFFF0000,
                                        0xC0408020, 0xFF20A0F0, 0x40FFFFFF};
            SpriteRequest r = sprite((n * 37) % 1200, (n * 53) % 680, 40 + n % 90, 30 + n % 70,
                                     10 + (n / 7) % 22, colours[(n / 3) % 6], (n % 11 == 0) ? 1 : 0);
            r.srcX = n % 300;
            r.srcY = (n * 7) % 300;
            if (n % 13 == 0) {
                r.angleZ = n % 256;
                r.pivotX = r.w / 2.0f;
                r.pivotY = r.h / 2.0f;
            }
            renderer->QueueSprite(&r);
        }
    };
    renderer->SetBatchedDrawing(false);
    queueScene();
    const std::vector<uint8_t> single = frame();
    const uint32_t singleCalls = renderer->lastFrameStats.drawCalls;
    renderer->SetBatchedDrawing(true);
    queueScene();
    const std::vector<uint8_t> batched = frame();
    const uint32_t batchedCalls = renderer->lastFrameStats.drawCalls;
    EXPECT_EQ(singleCalls, 600u);
    EXPECT_LT(batchedCalls, singleCalls / 2);
    ASSERT_EQ(single.size(), batched.size());
    size_t differing = 0;
    for (size_t i = 0; i < single.size(); ++i) differing += single[i] != batched[i];
    EXPECT_EQ(differing, 0u);
}

// Whole frames of 14,969 sprites, as the game queues them at most: the batched path gives the pixels of
// one call per sprite, and ends a draw only where the blend state must change, whatever the mix of
// images; images of other sizes among them are drawn too, only with a draw of their own.
class FullBatches : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int slot = 0; slot < kSheets; ++slot) {
            std::vector<uint16_t> sheet(512 * 512);
            for (int i = 0; i < 512 * 512; ++i) {
                const int x = i % 512, y = i / 512;
                sheet[i] =
                    ((x ^ y) & 7) == 0 ? 0 : texel16((x + slot) & 31, (y / 4) & 31, (x * y + slot) & 31);
            }
            ASSERT_TRUE(renderer->CreateTextureFromTexels16(kFirstSheet + slot, 512, 512, sheet.data()));
        }
        for (int slot = kFirstGlyph; slot < kFirstGlyph + kGlyphs; ++slot) {
            std::vector<uint16_t> glyph(128 * 128);
            for (int i = 0; i < 128 * 128; ++i) glyph[i] = GlyphTexel(slot, i % 128, i / 128);
            ASSERT_TRUE(renderer->CreateTextureFromTexels16(slot, 128, 128, glyph.data()));
        }
        std::vector<uint16_t> odd(kOddWidth * kOddHeight);
        for (int i = 0; i < kOddWidth * kOddHeight; ++i)
            odd[i] = OddTexel(kOddSlot, i % kOddWidth, i / kOddWidth);
        ASSERT_TRUE(renderer->CreateTextureFromTexels16(kOddSlot, kOddWidth, kOddHeight, odd.data()));
        std::vector<uint8_t> rgba(512 * 512 * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = i % 4 == 3 ? ((i / 4) % 9 == 0 ? 0 : 255) : static_cast<uint8_t>(i * 13);
        ASSERT_TRUE(renderer->CreateTextureFromTexels32(kRgbaSlot, 512, 512, rgba.data()));
    }

    static constexpr int kSheets = 12;
    static constexpr int kFirstSheet = 10;
    static constexpr int kGlyphs = 32;
    static constexpr int kFirstGlyph = CDx_Gr::kFirstGlyphSlot;
    // Below the message glyphs a texel coordinate is 1/512: 8 of them make a texel of this image across,
    // 16 down.
    static constexpr int kOddSlot = 300;
    static constexpr int kOddWidth = 64;
    static constexpr int kOddHeight = 32;
    static constexpr int kRgbaSlot = 601;  // 512 x 512, 8 bits a channel
    // Every fifth texel of a glyph is transparent.
    static uint16_t GlyphTexel(int slot, int x, int y) {
        if ((x * 3 + y + slot) % 5 == 0) return 0;
        return texel16((x + slot) & 31, (y * 3) & 31, slot & 31);
    }
    static uint16_t OddTexel(int, int x, int y) { return texel16(x % 32, y % 32, (x + y) % 32); }

    static SpriteRequest Tile(uint32_t n) {
        SpriteRequest r =
            sprite(static_cast<int>(n * 32 % 1280), static_cast<int>((n * 32 / 1280 * 24) % 720), 32, 32,
                   kFirstSheet + static_cast<int>(n % 4));
        r.srcX = static_cast<int>(n % 16) * 32;
        r.srcY = static_cast<int>(n / 16 % 16) * 32;
        return r;
    }
    // A map's two tile layers, each from one sheet.
    void QueueTiles() {
        renderer->ClearSprites();
        for (uint32_t n = 0; n < CDx_Gr::kSpriteLimit; ++n) {
            SpriteRequest r = Tile(n);
            r.texture = kFirstSheet + (n < CDx_Gr::kSpriteLimit / 2 ? 0 : 1);
            renderer->QueueSprite(&r);
        }
    }
    // Tiles from four sheets, characters from eight more, every 8th sprite a message glyph, every 64th
    // half transparent, every 200th an effect, every 300th turned, and a fade over all; with `others`,
    // every 50th sprite shows one of the images of other sizes, wider than the image (it wraps).
    void QueueMixed(bool others) {
        renderer->ClearSprites();
        for (uint32_t n = 0; n + 1 < CDx_Gr::kSpriteLimit; ++n) {
            SpriteRequest r = Tile(n);
            if (n % 8 == 0) {
                r.texture = kFirstGlyph + static_cast<int>(n / 8 % kGlyphs);
                r.w = r.h = r.srcW = r.srcH = 25;
                r.srcX = r.srcY = 0;
            } else if (n % 3 == 0) {
                r.texture = kFirstSheet + 4 + static_cast<int>(n / 3 % 8);
            }
            if (others && n % 50 == 1) {
                r.texture = n % 100 == 1 ? kOddSlot : kRgbaSlot;
                r.srcX = -7;
                r.srcW = r.w = 90;
            }
            if (n % 64 == 0) r.argb = 0x80FFFFFF;
            if (n % 200 == 0) {
                r.blendMode = 1;
                r.argb = 0xFF806040;
            }
            if (n % 300 == 0) {
                r.angleZ = static_cast<int>(n % 256);
                r.pivotX = r.pivotY = 16.0f;
            }
            renderer->QueueSprite(&r);
        }
        SpriteRequest fade = sprite(0, 0, 1280, 720, kFirstSheet);
        fade.argb = 0x40000000;
        renderer->QueueSprite(&fade);
    }
};

TEST_F(FullBatches, BothPathsGiveTheSamePixelsAndDrawsEndOnlyWhereTheBlendChanges) {
    struct Case {
        const char* what;
        std::function<void()> queue;
        bool otherSizes;
    };
    const Case cases[] = {
        {"the tile batch", [this] { QueueTiles(); }, false},
        {"the mixed batch", [this] { QueueMixed(false); }, false},
        {"the mixed batch with images of other sizes", [this] { QueueMixed(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.queue();
        EXPECT_EQ(rendertest::BytesDifferingFromOneCallPerSprite(renderer), 0u);
        const platform::FrameStats stats = renderer->lastFrameStats;
        EXPECT_GE(stats.blendChanges, 1u);
        if (c.otherSizes) {
            EXPECT_GT(stats.drawCalls, stats.blendChanges);
        } else {
            EXPECT_EQ(stats.drawCalls, stats.blendChanges);
        }
    }
}

// A client area of the virtual screen's size is drawn into directly; one of any other size gets the
// offscreen back buffer. Both hold the same picture: to the pixel where every sample lies inside its
// texel and off the slanted edges; the images of other sizes are sampled at 1/128 of a 512-texel
// image, every sample on a texel border.
TEST_F(FullBatches, TheWindowGetsThePictureOfTheOffscreenBackBuffer) {
    struct Case {
        const char* what;
        std::function<void()> queue;
        size_t mostDiffering;
    };
    const Case cases[] = {
        {"the tile batch", [this] { QueueTiles(); }, 0},
        {"the mixed batch", [this] { QueueMixed(false); }, 0},
        {"the mixed batch with images of other sizes", [this] { QueueMixed(true); },
         rendertest::kPixelsOnAnEdgeOrBorder},
    };
    for (const Case& c : cases) {
        c.queue();
        for (bool batched : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one call per sprite"));
            renderer->SetBatchedDrawing(batched);
            EXPECT_LE(rendertest::PixelsDifferingFromTheOffscreenBackBuffer(renderer), c.mostDiffering);
        }
        renderer->SetBatchedDrawing(true);
    }
}

// The images of both common sizes, and of another size, each show their own texels, wrapping past
// their edges as textures of their own would.
TEST_F(FullBatches, EachImageShowsItsOwnTexelsAndWrapsAtItsOwnEdges) {
    struct Case {
        const char* what;
        int slot;
        int width;  // the image's size
        int height;
        int unitsX;  // source units to a texel
        int unitsY;
        uint16_t (*texel)(int slot, int x, int y);
    };
    const Case cases[] = {
        {"a message glyph", kFirstGlyph + 5, 128, 128, 1, 1, GlyphTexel},
        {"a glyph in a cell further on", kFirstGlyph + 22, 128, 128, 1, 1, GlyphTexel},
        {"an image of another size", kOddSlot, kOddWidth, kOddHeight, 512 / kOddWidth, 512 / kOddHeight,
         OddTexel},
    };
    for (bool batched : {true, false}) {
        renderer->SetBatchedDrawing(batched);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batched ? " (batched)" : " (one call per sprite)"));
            // Every texel of the image, and those wrapped in from past its right and bottom edges.
            renderer->ClearSprites();
            SpriteRequest r = sprite(100, 100, c.width + 9, c.height + 5, c.slot);
            r.srcX = 3 * c.unitsX;
            r.srcY = 2 * c.unitsY;
            r.srcW = (c.width + 9) * c.unitsX;
            r.srcH = (c.height + 5) * c.unitsY;
            renderer->QueueSprite(&r);
            const std::vector<uint8_t> rgba = frame();
            int wrong = 0;
            for (int y = 0; y < c.height + 5; ++y) {
                for (int x = 0; x < c.width + 9; ++x) {
                    const uint16_t t = c.texel(c.slot, (x + 3) % c.width, (y + 2) % c.height);
                    const int want[3] = {t == 0 ? 0 : expand5((t >> 10) & 31),
                                         t == 0 ? 0 : expand5((t >> 5) & 31), t == 0 ? 0 : expand5(t & 31)};
                    const uint8_t* p = pixel(rgba, 100 + x, 100 + y);
                    wrong += p[0] != want[0] || p[1] != want[1] || p[2] != want[2];
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Where sprites overlap much, the batched path draws those whose pixels do not depend on what lies
// under them first, the latest first, and the others after them in queue order; where they overlap
// little, all in queue order with blending off for the first kind. Each case mixes the kinds where that
// could show a pixel the queue order does not give, and the cases take the two ways in turn.
TEST_F(FullBatches, SpritesDrawnOutOfQueueOrderGiveThePixelsOfTheQueueOrder) {
    constexpr int kPartialSlot = 602;  // 32-bit texels, some of them drawn at partial alpha
    std::vector<uint8_t> rgba(512 * 512 * 4);
    for (int i = 0; i < 512 * 512; ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(i * 7);
        rgba[i * 4 + 1] = static_cast<uint8_t>(i / 512 * 3);
        rgba[i * 4 + 2] = static_cast<uint8_t>(i % 512);
        rgba[i * 4 + 3] = static_cast<uint8_t>(i % 3 == 0 ? 0 : (i % 3 == 1 ? 255 : 128 + i % 127));
    }
    ASSERT_TRUE(renderer->CreateTextureFromTexels32(kPartialSlot, 512, 512, rgba.data()));
    // Frames of 31 x 31 solid texels with a transparent border to the right and below, and a sheet
    // solid but for its first column, which a source past its right edge wraps into.
    constexpr int kFramesSlot = 603;
    constexpr int kEdgeSlot = 604;
    std::vector<uint16_t> frames(512 * 512), edge(512 * 512);
    for (int i = 0; i < 512 * 512; ++i) {
        const int x = i % 512, y = i / 512;
        // Transparent texels keep a colour, so that one drawn shows.
        constexpr uint16_t kTransparentMagenta = 0x7C1F;
        frames[i] = x % 32 == 31 || y % 32 == 31 ? kTransparentMagenta
                                                 : texel16(x / 16 & 31, y / 16 & 31, (x + y) & 31);
        edge[i] = x == 0 ? kTransparentMagenta : texel16(x & 31, (y / 2) & 31, 9);
    }
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(kFramesSlot, 512, 512, frames.data()));
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(kEdgeSlot, 512, 512, edge.data()));
    auto queue = [this](SpriteRequest r) { renderer->QueueSprite(&r); };
    auto sheet = [](int x, int y, int w, int h, int n, uint32_t argb = 0xFFFFFFFF, int mode = 0) {
        SpriteRequest r = sprite(x, y, w, h, kFirstSheet + n % kSheets, argb, mode);
        r.srcX = n * 37 % 400;
        r.srcY = n * 53 % 400;
        return r;
    };
    struct Case {
        const char* what;
        std::function<void()> queue;
    };
    const Case cases[] = {
        {"turned and scaled sprites over and under opaque ones",
         [&] {
             for (int n = 0; n < 300; ++n) {
                 const uint32_t colours[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFF20A0F0, 0xC0FFFFFF};
                 SpriteRequest r = sheet(n * 41 % 1200, n * 29 % 660, 40 + n % 60, 30 + n % 50, n,
                                         colours[n % 4], n % 9 == 0 ? 1 : 0);
                 r.angleZ = n * 11 % 256;
                 r.scaleX = n % 2 == 0 ? 1.5f : 0.75f;
                 r.scaleY = n % 3 == 0 ? 2.25f : 1.0f;
                 r.pivotX = r.w / 2.0f;
                 r.pivotY = r.h / 3.0f;
                 queue(r);
             }
         }},
        {"source rectangles that wrap past the image's edges, and flips",
         [&] {
             for (int n = 0; n < 200; ++n) {
                 SpriteRequest r =
                     n % 4 == 0 ? sprite(n * 53 % 1100, n * 31 % 600, 150, 120, kFirstGlyph + n % kGlyphs)
                                : sheet(n * 53 % 1100, n * 31 % 600, 300, 200, n);
                 r.srcX = -(n * 13 % 300);
                 r.srcY = n % 3 == 0 ? -(n % 40) : 500;
                 r.srcW = n % 4 == 0 ? 200 : 700;
                 r.srcH = n % 4 == 0 ? 170 : 600;
                 r.flip = n % 4;
                 if (n % 5 == 0) r.argb = 0x90FFFFFF;
                 queue(r);
             }
         }},
        {"texels of partial alpha drawn as the normal blend, between opaque sprites",
         [&] {
             queue(sheet(0, 0, 1280, 720, 0));
             for (int n = 0; n < 60; ++n) {
                 SpriteRequest r = sprite(n * 97 % 1100, n * 61 % 560, 180, 160, kPartialSlot);
                 r.srcX = n * 5;
                 queue(r);
                 if (n % 3 == 0) queue(sheet(n * 97 % 1100 + 40, n * 61 % 560 + 30, 90, 70, n));
             }
         }},
        {"effects, half-transparent and coloured sprites between opaque ones",
         [&] {
             for (int n = 0; n < 400; ++n) {
                 const uint32_t colours[] = {0xFFFFFFFF, 0xFF806040, 0x60FFFFFF, 0xFFFFFFFF, 0x00FFFFFF};
                 queue(sheet(n * 67 % 1200, n * 43 % 650, 64 + n % 40, 48 + n % 30, n, colours[n % 5],
                             n % 7 == 0 ? 1 : 0));
             }
             SpriteRequest fade = sprite(0, 0, 1280, 720, kFirstSheet, 0x50000000);
             queue(fade);
         }},
        {"sprites covered only in part, or seen through a later sprite's transparent texels",
         [&] {
             for (int n = 0; n < 100; ++n) {
                 queue(sheet(n * 12, n * 7, 200, 150, n, n % 2 == 0 ? 0xFFFFFFFF : 0x80FFFFFF));
                 queue(sheet(n * 12 + 100, n * 7 + 75, 200, 150, n + 1));
                 queue(sheet(n * 12 + 50, n * 7 + 30, 100, 80, n + 2, 0xFF404080));
             }
         }},
        {"solid sources next to transparent texels, turned, scaled, flipped or wrapping",
         [&] {
             for (int n = 0; n < 240; ++n) {
                 SpriteRequest r = sprite(n * 89 % 1180, n * 47 % 640, 62 + n % 5, 62 + n % 7,
                                          n % 6 == 5 ? kEdgeSlot : kFramesSlot);
                 r.srcX = n % 6 == 5 ? 500 : n % 15 * 32;
                 r.srcY = n / 15 % 15 * 32;
                 r.srcW = r.srcH = n % 6 == 5 ? 20 : 31 + n % 2;
                 r.flip = n % 4;
                 if (n % 3 == 1) {
                     r.angleZ = n * 7 % 256;
                     r.pivotX = r.pivotY = 30.0f;
                 }
                 if (n % 5 == 2) r.scaleX = r.scaleY = 1.37f;
                 if (n % 7 == 3) r.argb = 0x80FFFFFF;
                 queue(r);
             }
         }},
        {"a sprite turned about its upright axis past the far plane (drawn in queue order)",
         [&] {
             queue(sheet(0, 0, 1280, 720, 3));
             SpriteRequest r = sheet(0, 200, 1280, 300, 5);
             r.scaleX = 3.0f;
             r.angleY = 216;
             queue(r);
             queue(sheet(300, 300, 200, 200, 6, 0x80FFFFFF));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->ClearSprites();
        c.queue();
        EXPECT_EQ(rendertest::BytesDifferingFromOneCallPerSprite(renderer), 0u);
    }
}

// Small solid sprites among others of the same blend share their draws (only a large run of them gets
// a draw of its own), so that the draws still end only where the blend state must change.
TEST_F(FullBatches, ScatteredSolidSpritesAddNoDraws) {
    constexpr int kSolidSlot = 605;
    std::vector<uint16_t> solid(512 * 512);
    for (int i = 0; i < 512 * 512; ++i) solid[i] = texel16(i % 31, i / 512 % 31, 7);
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(kSolidSlot, 512, 512, solid.data()));
    renderer->ClearSprites();
    for (int n = 0; n < 400; ++n) {
        SpriteRequest r = sprite(n * 64 % 1280, n * 64 / 1280 * 40 % 700, 24, 24,
                                 n % 2 == 0 ? kSolidSlot : kFirstSheet + n % kSheets);
        r.srcX = n % 16 * 32;
        renderer->QueueSprite(&r);
    }
    EXPECT_EQ(rendertest::BytesDifferingFromOneCallPerSprite(renderer), 0u);
    EXPECT_EQ(renderer->lastFrameStats.drawCalls, 1u);
    EXPECT_EQ(renderer->lastFrameStats.blendChanges, 1u);
}

TEST(RendererDevice, MissingShaderFilesGiveMinusOne) {
    char folder[] = "/tmp/selvo-noshaders-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
    CDx_Gr* renderer = new CDx_Gr();
    EXPECT_EQ(renderer->CreateDevice(), -1);
    EXPECT_EQ(renderer->device, nullptr);
    EXPECT_TRUE(renderer->ReleaseDevice());
    delete renderer;
    platform::DestroyMainWindow();
    rmdir(folder);
}

}  // namespace
