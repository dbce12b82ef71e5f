// A picture loaded again is taken from the pictures remembered only when its file has the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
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

class RememberedPicture : public PictureFolderFixture {
protected:
    bool load(int slot, const std::string& file) {
        renderer->ReleaseTexture(slot);
        return CLoadTex().LoadPng(slot, platform::FromUtf8(file).c_str());
    }
    // The texel at (x, y) of the slot, or 1 (never a loaded texel) when the slot is empty.
    uint32_t texelAt(int slot, int x, int y) {
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        if (!renderer->ReadTextureTexels16(slot, texels, &w, &h) || w != 512 || h != 512) return 1;
        return texels[static_cast<size_t>(y) * 512 + x];
    }
};

// A picture of one palette colour (index 1 everywhere, index 0 in the given corner box).
PngImage plainPicture(png_color colour, int width = 512, int height = 512, int box = 0) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = 8;
    image.palette = {png_color{0, 0, 0}, colour};
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(width), 1);
        for (int x = 0; x < box && y < box; ++x) row[x] = 0;
        image.rows.push_back(row);
    }
    return image;
}

TEST_F(RememberedPicture, EachLoadShowsWhatItsFileHoldsNow) {
    const png_color red{248, 0, 0};
    const png_color green{0, 248, 0};
    constexpr uint32_t kRed = 0xFC00;
    constexpr uint32_t kGreen = 0x83E0;
    constexpr uint32_t kClear = 0x7C1F;
    struct Step {
        const char* what;
        const char* file;
        PngImage image;  // written to the file first when it has a size
        bool damage;     // the file is cut short after writing
        bool loads;
        uint32_t topLeft;
        uint32_t bottomRight;
    };
    const Step steps[] = {
        {"a red picture", "a.png", plainPicture(red), false, true, kRed, kRed},
        {"the same file again", "a.png", {}, false, true, kRed, kRed},
        {"the file rewritten green", "a.png", plainPicture(green), false, true, kGreen, kGreen},
        {"the red bytes under another name", "b.png", plainPicture(red), false, true, kRed, kRed},
        // Decoded into the bitmap a full picture used before: what it does not cover is cleared.
        {"a smaller picture is padded", "c.png", plainPicture(green, 100, 60), false, true, kGreen, kClear},
        {"a corner of index 0", "d.png", plainPicture(red, 512, 512, 8), false, true, kClear, kRed},
        {"the red picture cut short", "b.png", plainPicture(red), true, false, 1, 1},
        {"the green file once more", "a.png", {}, false, true, kGreen, kGreen},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (std::string(step.file) == "c.png") CLoadTex::ForgetDecodedPictures();
        if (step.image.width > 0) {
            ASSERT_TRUE(writePng(path(step.file), step.image));
            if (step.damage) {
                ASSERT_EQ(truncate(path(step.file).c_str(), 120), 0);
            }
        }
        EXPECT_EQ(load(30, path(step.file)), step.loads);
        EXPECT_EQ(texelAt(30, 0, 0), step.topLeft);
        EXPECT_EQ(texelAt(30, 511, 511), step.bottomRight);
    }
    ASSERT_EQ(messages.size(), 1u);
}

}  // namespace
