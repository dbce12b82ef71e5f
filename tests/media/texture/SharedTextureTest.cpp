// Slots made from the same source share one image, counted, and a slot asked again for what it shows
// keeps its image: memory grows with the distinct pictures, not with the slots, and a picture read
// again every frame is not made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/System.h"
#include "media/CFontDX.h"
#include "media/CLoadTex.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "tests/media/render/PngWriter.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::PictureFolderFixture;
using rendertest::PngImage;
using rendertest::texel16;

namespace {

class SharedTextures : public PictureFolderFixture {
protected:
    void SetUp() override {
        PictureFolderFixture::SetUp();
        if (HasFatalFailure()) return;
        CLoadTex::ForgetDecodedPictures();
    }
    void TearDown() override {
        CLoadTex::ForgetDecodedPictures();
        PictureFolderFixture::TearDown();
    }
    // A picture of one palette colour, written to the test folder.
    void Write(const std::string& name, png_color colour) {
        PngImage image;
        image.width = image.height = 512;
        image.bitDepth = 8;
        image.palette = {png_color{0, 0, 0}, colour};
        image.rows.assign(512, std::vector<uint8_t>(512, 1));
        ASSERT_TRUE(rendertest::writePng(path(name), image));
    }
    bool Load(int slot, const std::string& name) {
        return CLoadTex().LoadPng(slot, platform::FromUtf8(path(name)).c_str());
    }
    uint16_t TexelOf(int slot) {
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        if (!renderer->ReadTextureTexels16(slot, texels, &w, &h)) return 0;
        return texels[0];
    }
    platform::ImageMemory Images() const { return platform::DeviceImageMemory(renderer->device); }

    static constexpr png_color kRed{248, 0, 0};
    static constexpr png_color kGreen{0, 248, 0};
    static constexpr uint16_t kRedTexel = 0xFC00;
    static constexpr uint16_t kGreenTexel = 0x83E0;
};

TEST_F(SharedTextures, SlotsOfFilesWithTheSameBytesShareOneImage) {
    Write("a.png", kRed);
    Write("b.png", kRed);  // the same bytes under another name
    Write("c.png", kGreen);
    const int before = Images().layersUsed;
    for (int slot : {10, 11}) ASSERT_TRUE(Load(slot, "a.png"));
    ASSERT_TRUE(Load(12, "b.png"));
    ASSERT_TRUE(Load(13, "c.png"));
    EXPECT_EQ(Images().layersUsed - before, 2);
    for (int slot : {10, 11, 12}) EXPECT_EQ(TexelOf(slot), kRedTexel) << "slot " << slot;
    EXPECT_EQ(TexelOf(13), kGreenTexel);

    // Emptying some of them leaves the others as they were; the image goes with the last.
    renderer->ReleaseTexture(10);
    renderer->ReleaseTexture(12);
    EXPECT_FALSE(renderer->HasTexture(10));
    EXPECT_EQ(TexelOf(11), kRedTexel);
    EXPECT_EQ(Images().layersUsed - before, 2);
    renderer->ReleaseTexture(11);
    EXPECT_EQ(Images().layersUsed - before, 1);
    // A slot given another picture lets its old one go.
    ASSERT_TRUE(Load(13, "a.png"));
    EXPECT_EQ(TexelOf(13), kRedTexel);
    EXPECT_EQ(Images().layersUsed - before, 1);
    EXPECT_TRUE(messages.empty());
}

// A second image made from a source that is still on screen becomes the one shared from then on, and
// stays findable by its source when the first image goes with its last slot.
TEST_F(SharedTextures, ASourceMadeAgainIsSharedAfterItsFirstImageGoes) {
    const std::vector<uint16_t> red(512 * 512, kRedTexel), green(512 * 512, kGreenTexel);
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(10, 512, 512, red.data(), "picture"));
    ASSERT_TRUE(renderer->ShareTexture(11, "picture"));
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(12, 512, 512, green.data(), "picture"));
    renderer->ReleaseTexture(10);
    renderer->ReleaseTexture(11);
    // Another image takes the place the first one left.
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(14, 512, 512, red.data(), "other"));
    EXPECT_TRUE(renderer->HasTextureFrom("picture"));
    ASSERT_TRUE(renderer->ShareTexture(13, "picture"));
    EXPECT_EQ(TexelOf(13), kGreenTexel);
    EXPECT_EQ(TexelOf(14), kRedTexel);
}

// The leader's walking sheet is read on every map frame: while its file's bytes stay the same, the slot
// keeps its texture; rewritten, the file shows its new picture at the next frame; gone, its slot is
// emptied with the message of a missing file.
TEST_F(SharedTextures, TheLeaderSheetKeepsItsTextureWhileItsFileIsTheSame) {
    constexpr int kMember = 3;
    constexpr int kLeaderSlot = CReSur::kLeaderSheetSlot;
    MapSceneEntity* map = game->pMapScene;
    const std::u16string root = platform::FromUtf8(dir + "/");
    std::copy(root.begin(), root.end(), game->pSystem->runtime.dataRoot);
    std::copy_n(u"walk.png", 9, map->ResourceNameTable[CReSur::kWalkingSheetEntries + kMember]);
    map->partyCount = 1;
    map->roster[0] = kMember;
    map->characterAbsent[kMember] = 0;
    Write("walk.png", kRed);

    struct Frame {
        const char* what;
        int rewrite;  // 0 none, 1 green, 2 red again, 3 removed
        bool loads;
        uint16_t texel;  // 0: the slot is empty
        bool madeAnew;
    };
    const Frame frames[] = {
        {"the first frame", 0, true, kRedTexel, true},
        {"the next frame", 0, true, kRedTexel, false},
        {"and the next", 0, true, kRedTexel, false},
        {"the file rewritten", 1, true, kGreenTexel, true},
        {"the frame after", 0, true, kGreenTexel, false},
        {"the old picture back", 2, true, kRedTexel, true},
        {"the file gone", 3, false, 0, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.rewrite == 1) Write("walk.png", kGreen);
        if (f.rewrite == 2) Write("walk.png", kRed);
        if (f.rewrite == 3) {
            ASSERT_EQ(std::remove(path("walk.png").c_str()), 0);
        }
        const uint64_t made = Images().imagesMade;
        EXPECT_EQ(CReSur().ReloadLeaderSheet(), f.loads);
        EXPECT_EQ(Images().imagesMade - made, f.madeAnew ? 1u : 0u);
        EXPECT_EQ(renderer->HasTexture(kLeaderSlot), f.texel != 0);
        if (f.texel != 0) {
            EXPECT_EQ(TexelOf(kLeaderSlot), f.texel);
        }
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"Message|" + platform::FromUtf8(path("walk.png")) + u" ファイルが見つかりません");
}

// Glyph pages of the same codes (the empty pages at the end of the atlas) and message glyphs of the same
// character share one image; a glyph asked again for its own slot is not drawn again.
TEST_F(SharedTextures, GlyphsDrawnAlikeShareOneImage) {
    const std::u16string root = platform::FromUtf8(SELVO_GAME_DIR "/data/");
    std::copy(root.begin(), root.end(), game->pSystem->runtime.dataRoot);
    MapSceneEntity* map = game->pMapScene;
    std::fill_n(&map->GlyphList[kGlyphCellsPerPage * 60], kGlyphCellsPerPage * 10, u'\0');
    CFontDX fonts;
    const int before = Images().layersUsed;
    for (int page = 60; page < 70; ++page)
        ASSERT_TRUE(fonts.MakeGlyphPage(26, 9, 1, kGlyphAtlasFirstSlot + page)) << "page " << page;
    EXPECT_EQ(Images().layersUsed - before, 1);

    struct Glyph {
        int slot;
        char16_t character;
        bool madeAnew;
    };
    const Glyph glyphs[] = {
        {528, u'あ', true}, {529, u'あ', false}, {530, u'い', true}, {528, u'あ', false}, {529, u'い', false},
    };
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE("slot " + std::to_string(g.slot));
        const uint64_t made = Images().imagesMade;
        ASSERT_TRUE(fonts.MakeGlyphTexture(g.slot, &g.character, 26, 9, 1));
        EXPECT_EQ(Images().imagesMade - made, g.madeAnew ? 1u : 0u);
    }
    std::vector<uint16_t> a, b, i;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadTextureTexels16(528, a, &w, &h));
    EXPECT_EQ(w, 128);
    ASSERT_TRUE(renderer->ReadTextureTexels16(529, b, &w, &h));
    ASSERT_TRUE(renderer->ReadTextureTexels16(530, i, &w, &h));
    EXPECT_TRUE(a != b);  // slot 529 was given い
    EXPECT_TRUE(b == i);
    EXPECT_TRUE(messages.empty());
}

// The first storage of the common images is small, and the whole one is made only once the opening
// pictures fill it past the first title step: a game that ends at once never makes it.
TEST_F(SharedTextures, TheWholeFirstStorageIsMadeOnlyOnceTheOpeningOneFills) {
    std::vector<uint16_t> texels(512 * 512, texel16(1, 2, 3));
    for (int n = 0; n < 9; ++n) ASSERT_TRUE(renderer->CreateTextureFromTexels16(n, 512, 512, texels.data()));
    renderer->WaitForDrawing();
    const int opening = Images().layersMade;
    EXPECT_LT(opening, 128);
    EXPECT_GE(opening, 9);
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(9, 512, 512, texels.data()));
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(10, 512, 512, texels.data()));
    renderer->WaitForDrawing();
    ASSERT_TRUE(renderer->CreateTextureFromTexels16(11, 512, 512, texels.data()));
    EXPECT_EQ(Images().layersMade, 128);
    EXPECT_EQ(Images().layersUsed, 12);
}

// The arrays grow by chunks as images are made, keep every image through their growths, and use the
// places of released images again.
TEST_F(SharedTextures, ArraysGrowAsImagesAreMadeAndReusePlaces) {
    auto word = [](int n) { return texel16(n % 32, (n / 32) % 32, (n * 7) % 32); };
    auto make = [&](int slot, int n, int size) {
        std::vector<uint16_t> texels(static_cast<size_t>(size) * size, word(n));
        texels[static_cast<size_t>(size) * size - 1] = word(n + 1);  // the last texel tells a copy cut short
        return renderer->CreateTextureFromTexels16(slot, size, size, texels.data());
    };
    auto holds = [&](int slot, int n, int size) {
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        return renderer->ReadTextureTexels16(slot, texels, &w, &h) && w == size &&
               texels.front() == word(n) && texels.back() == word(n + 1);
    };
    // More pictures than the first storage holds, and glyphs among them.
    for (int n = 0; n < 200; ++n) ASSERT_TRUE(make(n, n, 512)) << n;
    for (int n = 0; n < 40; ++n) ASSERT_TRUE(make(528 + n, 1000 + n, 128)) << n;
    const platform::ImageMemory grown = Images();
    EXPECT_EQ(grown.arrays, 1);
    EXPECT_EQ(grown.layersUsed, 200 + 3);  // forty glyphs in three layers
    EXPECT_GE(grown.layersMade, grown.layersUsed);
    int wrong = 0;
    for (int n = 0; n < 200; ++n) wrong += !holds(n, n, 512);
    for (int n = 0; n < 40; ++n) wrong += !holds(528 + n, 1000 + n, 128);
    EXPECT_EQ(wrong, 0);

    // Released and made again: the array does not grow.
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 200; n += 2) renderer->ReleaseTexture(n);
        for (int n = 0; n < 40; n += 3) renderer->ReleaseTexture(528 + n);
        for (int n = 0; n < 200; n += 2) ASSERT_TRUE(make(n, 2000 + n + round, 512));
        for (int n = 0; n < 40; n += 3) ASSERT_TRUE(make(528 + n, 3000 + n + round, 128));
    }
    EXPECT_EQ(Images().layersMade, grown.layersMade);
    for (int n = 0; n < 200; ++n) wrong += !holds(n, n % 2 == 0 ? 2002 + n : n, 512);
    for (int n = 0; n < 40; ++n) wrong += !holds(528 + n, n % 3 == 0 ? 3002 + n : 1000 + n, 128);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
