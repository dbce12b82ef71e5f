#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/CLoadTex.h"
#include "platform/Text.h"
#include "tests/media/render/PngWriter.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::PictureFolderFixture;
using rendertest::PngImage;
using rendertest::RendererFixture;
using rendertest::texel16;

namespace {

class TextureReuse : public RendererFixture {
protected:
    std::vector<uint16_t> read(int slot, int* w, int* h) {
        std::vector<uint16_t> texels;
        EXPECT_TRUE(renderer->ReadTextureTexels16(slot, texels, w, h));
        return texels;
    }
};

// Slots are emptied and filled again all the time (every staged step, the leader's sheet every map
// frame): whatever image a new texture is made in, it holds exactly its own texels, at its own size,
// and no other slot changes.
TEST_F(TextureReuse, ANewTextureHoldsOnlyItsOwnTexelsWhateverWasReleasedBefore) {
    struct Step {
        const char* what;
        int slot;
        int size;       // 0: release the slot
        uint16_t word;  // the texture's one texel value
    };
    const Step steps[] = {
        {"a page", 424, 512, texel16(31, 0, 0)},
        {"a message glyph", 528, 128, texel16(0, 31, 0)},
        {"the glyph released", 528, 0, 0},
        {"the page released", 424, 0, 0},
        {"a glyph after both", 529, 128, texel16(0, 0, 31)},
        {"a page after both", 425, 512, texel16(31, 31, 0)},
        {"the same slot again", 425, 512, texel16(1, 2, 3)},
        {"a third page", 426, 512, texel16(4, 5, 6)},
    };
    struct Held {
        int slot;
        int size;
        uint16_t word;
    };
    std::vector<Held> held;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::erase_if(held, [&](const Held& h) { return h.slot == step.slot; });
        if (step.size == 0) {
            renderer->ReleaseTexture(step.slot);
        } else {
            solidTexture(step.slot, step.word, step.size);
            held.push_back({step.slot, step.size, step.word});
        }
        for (const Held& h : held) {
            SCOPED_TRACE("slot " + std::to_string(h.slot));
            int w = 0, ht = 0;
            const std::vector<uint16_t> texels = read(h.slot, &w, &ht);
            ASSERT_EQ(w, h.size);
            ASSERT_EQ(ht, h.size);
            EXPECT_EQ(std::count(texels.begin(), texels.end(), h.word), static_cast<long>(texels.size()));
        }
    }
    EXPECT_FALSE(renderer->HasTexture(424));
    EXPECT_FALSE(renderer->HasTexture(528));
}

// The image data of a picture is checked by the CRC of its chunks: a changed byte anywhere in it is
// a damaged picture, not a picture with other pixels.
class DamagedPicture : public PictureFolderFixture {};

// The offset of the first byte of the first image data chunk's data, or 0.
size_t imageDataStart(const std::string& bytes) {
    size_t at = 8;  // past the signature
    while (at + 8 <= bytes.size()) {
        const auto length = static_cast<size_t>(
            (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
            (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]));
        if (bytes.compare(at + 4, 4, "IDAT") == 0) return at + 8;
        at += 12 + length;
    }
    return 0;
}

TEST_F(DamagedPicture, AChangedByteOfTheImageDataIsDamage) {
    PngImage image;
    image.width = image.height = 512;
    image.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
        image.palette[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 40};
    }
    for (int y = 0; y < 512; ++y) {
        std::vector<uint8_t> row(512);
        for (int x = 0; x < 512; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 13 + x * y) % 256);
        image.rows.push_back(row);
    }
    const std::string whole = dir + "/picture.png";
    ASSERT_TRUE(rendertest::writePng(whole, image));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t start = imageDataStart(bytes);
    ASSERT_GT(start, 0u);

    struct Case {
        const char* what;
        size_t offset;  // from the start of the image data
    };
    const Case cases[] = {
        {"a byte of the compressed stream's header", 1},
        {"a byte in the middle of the pixels", 2000},
        {"the last byte of the first chunk", 0},  // found below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        size_t at = start + c.offset;
        if (c.offset == 0) {
            const auto length = static_cast<size_t>((static_cast<uint8_t>(bytes[start - 8]) << 24) |
                                                    (static_cast<uint8_t>(bytes[start - 7]) << 16) |
                                                    (static_cast<uint8_t>(bytes[start - 6]) << 8) |
                                                    static_cast<uint8_t>(bytes[start - 5]));
            at = start + length - 1;
        }
        ASSERT_LT(at, damaged.size());
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        const std::string file = dir + "/damaged.png";
        std::ofstream(file, std::ios::binary)
            .write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        messages.clear();
        CLoadTex::ForgetDecodedPictures();
        EXPECT_FALSE(CLoadTex().LoadPng(60, platform::FromUtf8(file).c_str()));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], u"Message|" + platform::FromUtf8(file) + u" PNGデータが壊れています");
        EXPECT_FALSE(renderer->HasTexture(60));
    }
    // The undamaged file still loads.
    messages.clear();
    EXPECT_TRUE(CLoadTex().LoadPng(60, platform::FromUtf8(whole).c_str()));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
