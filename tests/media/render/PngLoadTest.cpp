/*
 * Writes small PNG files into the test's picture folder, loads them into texture slots with
 * CLoadTex and compares the 16-bit texels read back from the renderer with values worked out from
 * the source image. paletteImage builds the pictures and expectedTexel states the conversion, so
 * the tests for depth and for size share one rule. The failure tests look instead at the messages
 * the fixture collects and at whether the slot got a texture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "media/CLoadTex.h"
#include "platform/Text.h"
#include "tests/media/render/PngWriter.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::PictureFolderFixture;
using rendertest::PngImage;
using rendertest::writePng;

namespace {

class PngLoad : public PictureFolderFixture {
protected:
    // Each call uses a loader of its own, so no loader state passes from one picture to the next;
    // what stays is the texture in the renderer's slot.
    bool load(int slot, const std::string& file) {
        CLoadTex loader;
        return loader.LoadPng(slot, platform::FromUtf8(file).c_str());
    }
};

// A palette image whose entry 0 is a visible colour, entry 1 (10, 20, 30) and, beyond one bit, the last
// white.
PngImage paletteImage(int bitDepth, int width = 512, int height = 512) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = bitDepth;
    const int entries = 1 << bitDepth;
    image.palette.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        // The cast keeps only the low byte of i * 7: entry 37 gives 259, stored as 3.
        image.palette[i] = png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                                     static_cast<png_byte>(i * 3 % 256)};
    }
    // Index 0 must come out transparent whatever its palette colour, so a visible colour here
    // would show up as a wrong texel if it were converted like the others.
    image.palette[0] = png_color{200, 100, 50};
    image.palette[1] = png_color{10, 20, 30};
    // With one bit there are two entries and the last is entry 1, which has to keep (10, 20, 30).
    if (entries > 2) image.palette[entries - 1] = png_color{255, 255, 255};
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>((x / 16 + y / 32 * 3 + x * y) % entries);
        image.rows.push_back(row);
    }
    return image;
}

// Index 0 becomes 0x7C1F, which has the top (alpha) bit clear. Any other index sets that bit and
// keeps the upper five bits of each channel: (10, 20, 30) gives 1, 2, 3, so 0x8000 + 0x0400 +
// 0x0040 + 0x0003 = 0x8443.
uint16_t expectedTexel(const PngImage& image, int index) {
    if (index == 0) return 0x7C1F;
    const png_color& c = image.palette[index];
    return static_cast<uint16_t>(0x8000 | ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3));
}

TEST_F(PngLoad, PaletteImagesOfEveryDepthGiveTheirTexels) {
    for (int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE("bit depth " + std::to_string(depth));
        const PngImage image = paletteImage(depth);
        const std::string file = path("palette.png");
        ASSERT_TRUE(writePng(file, image));
        ASSERT_TRUE(load(20 + depth, file));
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadTextureTexels16(20 + depth, texels, &w, &h));
        ASSERT_EQ(w, 512);
        ASSERT_EQ(h, 512);
        // Mismatches are counted, so a bad conversion gives one failure instead of up to 262,144.
        int wrong = 0;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x)
                wrong += texels[y * 512 + x] != expectedTexel(image, image.rows[y][x]);
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(expectedTexel(image, 1), 0x8443);
        if (depth > 1) {
            EXPECT_EQ(expectedTexel(image, (1 << depth) - 1), 0xFFFF);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PngLoad, FailuresShowThePathAndTheirText) {
    PngImage deep;  // 16 bits a channel
    deep.width = deep.height = 4;
    deep.colourType = PNG_COLOR_TYPE_RGB;
    deep.bitDepth = 16;
    // Four pixels of three samples, two bytes each: 24 bytes a row.
    deep.rows.assign(4, std::vector<uint8_t>(4 * 6, 0x40));
    PngImage grey;
    grey.width = grey.height = 4;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.rows.assign(4, std::vector<uint8_t>(4, 0x80));
    PngImage rgba;
    rgba.width = rgba.height = 4;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows.assign(4, std::vector<uint8_t>(16, 0x80));
    ASSERT_TRUE(writePng(path("deep.png"), deep));
    ASSERT_TRUE(writePng(path("grey.png"), grey));
    ASSERT_TRUE(writePng(path("rgba.png"), rgba));
    // The first half of a whole palette image.
    ASSERT_TRUE(writePng(path("whole.png"), paletteImage(8)));
    {
        // The inner block closes both streams, so the shortened file is fully written before the
        // loader opens it.
        std::ifstream in(path("whole.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(path("truncated.png"), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    }
    struct Case {
        const char* file;
        const char16_t* text;
    };
    const Case cases[] = {
        {"missing.png", u"ファイルが見つかりません"},
        {"deep.png", u"色数が多すぎます"},
        {"grey.png", u"このパレットタイプには対応していません"},
        {"rgba.png", u"このパレットタイプには対応していません"},
        {"truncated.png", u"PNGデータが壊れています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, messages of earlier cases would count towards the single one expected
        // here.
        messages.clear();
        EXPECT_FALSE(load(30, path(c.file)));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], u"Message|" + platform::FromUtf8(path(c.file)) + u" " + c.text);
        // All the cases share slot 30, so a texture left behind by one would also fail those after
        // it.
        EXPECT_FALSE(renderer->HasTexture(30));
    }
}

TEST_F(PngLoad, AnOversizedImageKeepsItsTopLeftAndASmallOneIsPadded) {
    struct Case {
        int width;
        int height;
    };
    // Too large both ways, too wide by a single column but far too tall, and too small both ways.
    const Case cases[] = {{700, 600}, {513, 2000}, {256, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PngImage image = paletteImage(8, c.width, c.height);
        ASSERT_TRUE(writePng(path("sized.png"), image));
        ASSERT_TRUE(load(40, path("sized.png")));
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadTextureTexels16(40, texels, &w, &h));
        ASSERT_EQ(w, 512);
        ASSERT_EQ(h, 512);
        int wrong = 0;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                // The size test comes first because the image has no row or column to index beyond
                // its own size; there the texel must be the transparent 0x7C1F.
                const uint16_t want =
                    (x < c.width && y < c.height) ? expectedTexel(image, image.rows[y][x]) : 0x7C1F;
                wrong += texels[y * 512 + x] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_TRUE(messages.empty());
}

// Success from LoadPng does not mean that the slot holds a texture: an 8-bit RGB file returns true
// without a message and leaves the slot empty, while the grey and RGBA files above fail with a
// message.
TEST_F(PngLoad, ATrueColourImageIsReadButGivesNoTexture) {
    PngImage rgb;
    rgb.width = rgb.height = 8;
    rgb.colourType = PNG_COLOR_TYPE_RGB;
    rgb.rows.assign(8, std::vector<uint8_t>(24, 0x80));
    ASSERT_TRUE(writePng(path("rgb.png"), rgb));
    EXPECT_TRUE(load(50, path("rgb.png")));
    EXPECT_FALSE(renderer->HasTexture(50));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
