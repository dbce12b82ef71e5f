#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"

namespace {

const std::u16string kDataRoot = u"" SELVO_GAME_DIR "/data/";

// A sample picture as the game sees it: its header and its pixels as RGBA (index 0 transparent).
struct Picture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool ReadPicture(const std::u16string& name, Picture& p) {
    const std::string path = platform::NativePath(kDataRoot + name);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    p.width = png_get_image_width(png, info);
    p.height = png_get_image_height(png, info);
    p.bitDepth = png_get_bit_depth(png, info);
    p.colourType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    std::vector<png_bytep> rows(p.height);
    for (png_uint_32 y = 0; y < p.height; ++y) rows[y] = p.rgba.data() + static_cast<size_t>(y) * p.width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

class SampleImages : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        std::copy(kDataRoot.begin(), kDataRoot.end(), game->pSystem->runtime.dataRoot);
        game->pSystem->runtime.fontFace = 1;
        CLoadFile loader;
        ASSERT_TRUE(loader.LoadGraphicNames((kDataRoot + u"grp\\grp_0003.txt").c_str()));
        ASSERT_TRUE(loader.LoadScenarioNames1((kDataRoot + u"scn\\scn000_1.txt").c_str()));
        ASSERT_TRUE(loader.LoadScenarioNames2((kDataRoot + u"scn\\scn000_2.txt").c_str()));
    }
    void TearDown() override {
        g_textureLoadStep = 0;
        RendererFixture::TearDown();
    }
    std::u16string Name(int slot) const { return game->pMapScene->ResourceNameTable[slot]; }
    Picture Slot(int slot) {
        Picture p;
        EXPECT_TRUE(ReadPicture(Name(slot), p)) << platform::ToUtf8(Name(slot));
        return p;
    }
};

bool Transparent(const uint8_t* px) {
    return px[3] == 0;
}
bool Opaque(const uint8_t* px, int r, int g, int b) {
    return px[3] == 255 && px[0] == r && px[1] == g && px[2] == b;
}

}  // namespace

TEST_F(SampleImages, EveryListSlotNamesAPalettePictureOfTheGamesSize) {
    std::set<std::u16string> seen;
    for (int slot = 0; slot < CReSur::kListSlots; ++slot) {
        const std::u16string name = Name(slot);
        SCOPED_TRACE(testing::Message() << "slot " << slot << " " << platform::ToUtf8(name));
        ASSERT_FALSE(name.empty());
        EXPECT_NE(name, u"null0000.png");
        if (!seen.insert(name).second) continue;
        Picture p;
        ASSERT_TRUE(ReadPicture(name, p));
        EXPECT_EQ(p.width, 512u);
        EXPECT_EQ(p.height, 512u);
        EXPECT_EQ(p.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(p.bitDepth, 8);
    }
    // The entries past the list slots stay empty.
    for (int entry = CReSur::kListSlots; entry < 544; ++entry) {
        ASSERT_EQ(game->pMapScene->ResourceNameTable[entry][0], u'\0') << entry;
    }
    // And the whole staged load goes through with the game's own loaders.
    game->pMapScene->textureLoadPending = 1;
    g_textureLoadStep = 0;
    for (int call = 0; call <= CReSur::kStagedSteps; ++call) ASSERT_TRUE(CReSur().Reload(0)) << call;
    EXPECT_EQ(game->pMapScene->textureLoadPending, 0);
    for (int slot = 0; slot < 424 + 96; ++slot) EXPECT_TRUE(renderer->HasTexture(slot)) << slot;
}

TEST_F(SampleImages, PicturesHaveTheLayoutTheScenesRead) {
    // The title backdrop repeats every 256 rows, so its two stacked copies meet without a seam.
    const Picture backdrop = Slot(0);
    for (int x = 0; x < 512; ++x) {
        ASSERT_EQ(std::memcmp(backdrop.At(x, 0), backdrop.At(x, 256), 4), 0) << x;
        ASSERT_FALSE(Transparent(backdrop.At(x, 0)));
        ASSERT_FALSE(Transparent(backdrop.At(x, 255)));
    }
    // The title sheet: logo, entries and loading label hold ink; the loading picture fills its half.
    const Picture sheet = Slot(2);
    struct Area {
        const char* what;
        int x, y, w, h;
    };
    const Area inked[] = {{"logo", 0, 0, 160, 48},
                          {"New", 160, 0, 96, 32},
                          {"Continue", 160, 32, 96, 32},
                          {"loading label", 256, 0, 256, 44},
                          {"end picture", 0, 0, 416, 240}};
    for (const Area& a : inked) {
        SCOPED_TRACE(a.what);
        const Picture& p = std::string(a.what) == "end picture" ? Slot(3) : sheet;
        int count = 0;
        for (int y = a.y; y < a.y + a.h; ++y) {
            for (int x = a.x; x < a.x + a.w; ++x) count += Transparent(p.At(x, y)) ? 0 : 1;
        }
        EXPECT_GT(count, a.w * a.h / 20);
    }
    for (int y = 256; y < 512; y += 7) {
        for (int x = 0; x < 512; x += 7) ASSERT_FALSE(Transparent(sheet.At(x, y))) << x << "," << y;
    }
    // The system atlas: the fade cell is opaque black and the cell beside it plain white.
    const Picture atlas = Slot(120);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_TRUE(Opaque(atlas.At(32 + x, y), 0, 0, 0));
            ASSERT_TRUE(Opaque(atlas.At(48 + x, y), 255, 255, 255));
        }
    }
    // Each window skin and both cursor skins: an opaque fill, and a border tile whose edges are
    // opaque and whose centre matches across each edge piece.
    const Picture skins = Slot(5);
    for (int s = 0; s < 12; ++s) {
        SCOPED_TRACE(s);
        const int k = 16 * s;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) ASSERT_FALSE(Transparent(skins.At(k + x, y)));
        }
        for (int i = 0; i < 4; ++i) {
            // The top edge piece (4, 16) is stretched sideways: its columns are alike.
            EXPECT_EQ(std::memcmp(skins.At(k + 4, 16 + i), skins.At(k + 7, 16 + i), 4), 0);
            // The left edge piece (0, 20) is stretched downward: its rows are alike.
            EXPECT_EQ(std::memcmp(skins.At(k + i, 20), skins.At(k + i, 23), 4), 0);
            EXPECT_FALSE(Transparent(skins.At(k + 4 + i, 16)));
        }
    }
    // Portraits: every character's 32 x 80 cell holds a figure.
    const Picture portraits = Slot(131);
    for (int c = 0; c < 48; ++c) {
        int count = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 32; ++x)
                count += Transparent(portraits.At((c % 8) * 32 + x, (c / 8) * 80 + y)) ? 0 : 1;
        }
        EXPECT_GT(count, 400) << "character " << c;
    }
}
