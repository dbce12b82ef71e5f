/*
 * Queues sprites, reads the frame back as RGBA bytes and compares single pixels with colours
 * computed from the texels. Sprites blend in queue order, so a test clears the queue, lays down
 * what belongs underneath, adds its sprites and then takes the frame. Blends and transparency are
 * checked with batched and one-call-per-sprite drawing alike, and a large mixed scene must give
 * identical bytes both ways. The last test does without the fixture and expects device creation to
 * fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/render/RenderTestSupport.h"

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
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the textures would be created on a renderer that was never set up.
        if (HasFatalFailure()) return;
        solidTexture(kBackgroundSlot, texel16(kBack[0], kBack[1], kBack[2]));
        solidTexture(kTexelSlot, texel16(kTexel[0], kTexel[1], kTexel[2]));
    }
    // Must be queued before the sprites under test, which blend with what lies beneath. Stretching
    // the 512 x 512 source over the screen does not show in a solid colour.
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
    // Alpha is cleared to 0 as well, while a drawn pixel reads back 255.
    for (size_t i = 0; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], 0) << "byte " << i;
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
    // A factor is colour / 256 times alpha / 256, so white at alpha 128 weighs 0.498 and leaves
    // 0.502 of the background. Opaque white is the exception: the texel is expected unscaled.
    const double half = 255.0 / 256.0 * 128.0 / 256.0;  // white at alpha 128
    const double red = 255.0 / 256.0 * 255.0 / 256.0;   // 0.992
    // Effect mode: texel x (1 - factor) + screen x screen; factor of (64, 128, 192) at alpha 255.
    const double f[3] = {64.0 / 256 * 255 / 256, 128.0 / 256 * 255 / 256, 192.0 / 256 * 255 / 256};
    // In effect mode the colour darkens the texel: 0xFF4080C0 gives factors 0.249, 0.498 and
    // 0.747, so red keeps 0.751 of the texel and blue 0.253. The background is multiplied by
    // itself, hence d * d / 255.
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
            // (200, 150) is the middle of the sprite; (50, 50) lies outside it and must show the
            // bare background.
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
        // All three passes cover the same area, so the opaque half ends as the last one, while the
        // transparent half must let the background through under every tint.
        for (uint32_t argb : {0xFFFFFFFFu, 0x80FFFFFFu, 0xFF00FF00u}) {
            SpriteRequest r = sprite(0, 200, 512, 200, 3, argb);
            renderer->QueueSprite(&r);
        }
        // Slots 700 and 701 hold no texture. The second sprite uses effect mode, where even a
        // blank texel would leave the background squared, so the exact comparison below shows that
        // nothing was drawn.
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
        // The index adds 1 for the right half and 2 for the bottom half.
        for (int x = 0; x < 512; ++x) texels[y * 512 + x] = quarter[(y >= 256 ? 2 : 0) + (x >= 256 ? 1 : 0)];
    }
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(4, 512, 512, texels.data()));
    struct Case {
        int flip;
        int topLeft;  // the quarter that appears at the top left of the quad
    };
    // Flip 1 mirrors left to right, 2 top to bottom and 3 both. Flip 5 draws upright although its
    // lowest bit is set, so the value is not read as a bit mask.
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
        // One 8 x 8 block in five is transparent, and the pattern shifts with the slot, so drawing
        // from a wrong texture changes pixels.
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
        // The slot changes every seven sprites and the colour every three (n = 14 uses slot 12 and
        // colour 4), which leaves runs a batch can join. The sprites overlap, so drawing them out
        // of order would change the picture.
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
    // The statistics describe the last frame, so the count is saved before the batched frame
    // replaces it.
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

TEST(RendererDevice, MissingShaderFilesGiveMinusOne) {
    char folder[] = "/tmp/selvo-noshaders-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
    CDx_Gr* renderer = new CDx_Gr();
    // The working directory is now an empty folder, so no shader file is found by a relative path.
    // ReleaseDevice must still succeed after the failed creation.
    EXPECT_EQ(renderer->CreateDevice(), -1);
    EXPECT_EQ(renderer->device, nullptr);
    EXPECT_TRUE(renderer->ReleaseDevice());
    delete renderer;
    platform::DestroyMainWindow();
    rmdir(folder);
}

}  // namespace
