/*
 * Builds bitmaps in memory, turns them into textures through the renderer and reads the texels
 * back, to check the conversion for each bit depth, the transparent colour and the lifetime of
 * texture slots. Black in 16-bit and 32-bit bitmaps and index 0 in palette bitmaps come out
 * transparent. A slot number ties the steps together: it is given at creation and used again to
 * read, query or release the texture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::RendererFixture;

namespace {

using BitmapTextures = RendererFixture;

TEST_F(BitmapTextures, ThirtyTwoBitPixelsKeepTheirByteOrderAndBlackIsKeyedOut) {
    BitmapImage bitmap;
    bitmap.Allocate(3, 2, 32);
    // The fourth byte is not taken as alpha: a black pixel with 77 there is still keyed out, and a
    // coloured one with 0 becomes opaque.
    const uint8_t pixels[2][3][4] = {{{10, 20, 30, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}},
                                     {{255, 255, 255, 0}, {0, 0, 0, 77}, {1, 0, 0, 0}}};
    for (int y = 0; y < 2; ++y) std::memcpy(bitmap.Row(y), pixels[y], 12);
    ASSERT_EQ(renderer->CreateTextureFromDib32(9, &bitmap, 3, 2), 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadTextureTexels32(9, rgba, &w, &h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // Keyed pixels read back as 255, 0, 255 with alpha 0. Only exact black is keyed, so {0, 0, 1}
    // stays and gets alpha 255.
    const std::vector<uint8_t> expected = {10,  20,  30,  255, 0,   0, 1,   255, 255, 0, 255, 0,
                                           255, 255, 255, 255, 255, 0, 255, 0,   1,   0, 0,   255};
    EXPECT_EQ(rgba, expected);
}

TEST_F(BitmapTextures, SixteenBitPixelsGetTheAlphaBitUnlessBlack) {
    BitmapImage bitmap;
    bitmap.Allocate(3, 1, 16);  // rows padded to 8 bytes
    const uint16_t words[3] = {0x0001, 0x0000, 0x7FFF};
    for (int x = 0; x < 3; ++x) {
        bitmap.Row(0)[x * 2] = static_cast<uint8_t>(words[x] & 0xFF);
        bitmap.Row(0)[x * 2 + 1] = static_cast<uint8_t>(words[x] >> 8);
    }
    ASSERT_EQ(bitmap.stride, 8);
    ASSERT_EQ(renderer->CreateTextureFromDib16(11, &bitmap, 3, 1), 1);
    std::vector<uint16_t> texels;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadTextureTexels16(11, texels, &w, &h));
    // The top bit is the alpha: 0x0001 becomes 0x8001 and 0x7FFF becomes 0xFFFF, while black stays
    // 0x0000.
    EXPECT_EQ(texels, (std::vector<uint16_t>{0x8001, 0x0000, 0xFFFF}));
}

TEST_F(BitmapTextures, PaletteBitmapsMakeIndexZeroTransparent) {
    BitmapImage bitmap;
    bitmap.Allocate(512, 512, 8);
    bitmap.palette[0][0] = 200;  // a visible colour, transparent all the same
    const uint8_t c[3] = {10, 20, 30};
    std::memcpy(bitmap.palette[1], c, 3);
    bitmap.palette[2][0] = bitmap.palette[2][1] = bitmap.palette[2][2] = 255;
    for (int y = 0; y < 512; ++y) {
        // Row 0 begins 0, 1, 2 and row 1 begins 2, 0, 1, so a repeated or shifted row would show
        // as wrong texels.
        for (int x = 0; x < 512; ++x) bitmap.Row(y)[x] = static_cast<uint8_t>((x + 2 * y) % 3);
    }
    ASSERT_EQ(renderer->CreateTextureFromDib8To16(12, &bitmap), 1);
    ASSERT_EQ(renderer->CreateTextureFromDib8(13, &bitmap), 1);
    std::vector<uint16_t> texels;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadTextureTexels16(12, texels, &w, &h));
    ASSERT_TRUE(renderer->ReadTextureTexels32(13, rgba, &w, &h));
    // Each colour keeps its top 5 bits below the alpha bit: 10, 20, 30 become 1, 2, 3, and 0x8000
    // | 1 << 10 | 2 << 5 | 3 is 0x8443. Index 0 gives 0x7C1F, with the alpha bit clear, whatever
    // its palette colour.
    const uint16_t words[3] = {0x7C1F, 0x8443, 0xFFFF};
    const uint8_t bytes[3][4] = {{255, 0, 255, 0}, {10, 20, 30, 255}, {255, 255, 255, 255}};
    int wrong = 0;
    // Mismatches are counted and checked once, since a check per texel could print over half a
    // million failures.
    for (int i = 0; i < 512 * 512; ++i) {
        const int index = (i % 512 + 2 * (i / 512)) % 3;
        wrong += texels[i] != words[index];
        wrong += std::memcmp(&rgba[static_cast<size_t>(i) * 4], bytes[index], 4) != 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(BitmapTextures, UnreadableBitmapsLeaveTheSlotEmpty) {
    BitmapImage small;
    small.Allocate(256, 512, 8);
    BitmapImage wrongDepth;
    wrongDepth.Allocate(512, 512, 16);
    BitmapImage shortBuffer;
    shortBuffer.Allocate(4, 4, 32);
    // 4 x 4 pixels of 4 bytes need 64 bytes; the 10 left do not fill even the first row of 16.
    shortBuffer.pixels.resize(10);
    struct Case {
        const char* name;
        int result;
    };
    // All five calls run while this table is built, so the HasTexture check in the loop looks at
    // slot 14 after the whole set.
    const Case cases[] = {
        {"a palette bitmap below 512 x 512", renderer->CreateTextureFromDib8To16(14, &small)},
        {"a 16-bit bitmap as a palette one", renderer->CreateTextureFromDib8(14, &wrongDepth)},
        {"pixels missing", renderer->CreateTextureFromDib32(14, &shortBuffer, 4, 4)},
        {"larger than the bitmap", renderer->CreateTextureFromDib16(14, &wrongDepth, 600, 20)},
        {"no bitmap", renderer->CreateTextureFromDib8To16(14, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, 0);
        EXPECT_FALSE(renderer->HasTexture(14));
    }
}

TEST_F(BitmapTextures, SlotsAreReleasedSinglyOrByRangeAndWithTheDevice) {
    const uint16_t texel = 0xFFFF;
    for (int slot : {100, 101, 102, 103, 1567})
        ASSERT_TRUE(renderer->CreateTextureFromTexels16(slot, 1, 1, &texel));
    // 1567 is the highest slot accepted; the numbers just past either end are refused.
    EXPECT_FALSE(renderer->CreateTextureFromTexels16(1568, 1, 1, &texel));
    EXPECT_FALSE(renderer->CreateTextureFromTexels16(-1, 1, 1, &texel));
    renderer->ReleaseTexture(100);
    // The range includes its last slot: 102 is released and 103 stays.
    renderer->ReleaseTextures(101, 102);
    EXPECT_FALSE(renderer->HasTexture(100));
    EXPECT_FALSE(renderer->HasTexture(102));
    EXPECT_TRUE(renderer->HasTexture(103));
    EXPECT_EQ(renderer->CheckDeviceLost(), 0);

    // Re-creating the device inside the same renderer: the textures go with the old one.
    EXPECT_TRUE(renderer->ReleaseDevice());
    EXPECT_FALSE(renderer->HasTexture(103));
    EXPECT_FALSE(renderer->HasTexture(1567));
    // Slot 5 is a valid number, but no texture can be made between ReleaseDevice and the next
    // CreateDevice.
    EXPECT_FALSE(renderer->CreateTextureFromTexels16(5, 1, 1, &texel));
    ASSERT_EQ(renderer->CreateDevice(), 1);
    renderer->ClearSprites();
    // The new device keeps its frames as the old one did; an empty frame is black.
    std::vector<uint8_t> rgba = frame();
    ASSERT_FALSE(rgba.empty());
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
    EXPECT_EQ(rgba[3], 255);
}

}  // namespace
