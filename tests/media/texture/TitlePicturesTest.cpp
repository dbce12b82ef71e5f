#include <gtest/gtest.h>

#include <string>

#include "../render/RenderTestSupport.h"
#include "media/CFontDX.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "state/CLoadFile.h"
#include "tests/media/render/Screenshot.h"

namespace {

// The sample data folder's pictures through the real loaders and the renderer, drawn as the
// title draws them, compared with screenshots a person has looked at.
class TitlePictures : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        System* system = game->pSystem;
        const std::u16string root = u"" SELVO_GAME_DIR "/data/";
        std::copy(root.begin(), root.end(), system->runtime.dataRoot);
        system->runtime.fontFace = 1;
        CLoadFile loader;
        ASSERT_TRUE(loader.LoadGraphicNames((root + u"grp\\grp_0003.txt").c_str()));
        ASSERT_TRUE(loader.LoadScenarioNames1((root + u"scn\\scn000_1.txt").c_str()));
        ASSERT_TRUE(loader.LoadScenarioNames2((root + u"scn\\scn000_2.txt").c_str()));
        for (int i = 0; i < kGlyphCodeCount; ++i) game->pMapScene->GlyphList[i] = GlyphCodeAt(i);
        game->pMapScene->textureLoadPending = 1;
        game->pMapScene->partyCount = 0;
        g_textureLoadStep = 0;
    }
    void TearDown() override {
        g_textureLoadStep = 0;
        RendererFixture::TearDown();
    }

    void Queue(int slot, int sx, int sy, int sw, int sh, int x, int y, int w, int h) {
        SpriteRequest r = rendertest::sprite(x, y, w, h, slot);
        r.srcX = sx;
        r.srcY = sy;
        r.srcW = sw;
        r.srcH = sh;
        ASSERT_GE(renderer->QueueSprite(&r), 0);
    }

    // Renders the queued sprites, keeps the result next to the build and compares it with the
    // expected picture of that name.
    void ExpectScreen(const std::string& name) {
        EXPECT_TRUE(screenshot::LooksLikeKept(
            frame(), std::string(SELVO_GAME_DIR) + "/../" + name + ".actual.png",
            screenshot::KeptPicture("tests/media/texture/expected/" + name + ".png"), 8, 1280 * 720 / 1000));
    }
};

}  // namespace

TEST_F(TitlePictures, TheLoadingPictureLooksAsKept) {
    ASSERT_TRUE(CReSur().Reload(0));
    ASSERT_TRUE(renderer->HasTexture(2));
    renderer->ClearSprites();
    Queue(2, 0, 256, 512, 256, 0, 0, 1536, 768);
    Queue(2, 256, 0, 256, 44, 400, 241, 768, 132);
    ExpectScreen("loading");
}

TEST_F(TitlePictures, TitleBackdropLogoAndEntries) {
    ASSERT_TRUE(CReSur().Reload(0));
    ASSERT_TRUE(renderer->HasTexture(0));
    renderer->ClearSprites();
    // The backdrop scrolled 3 rows down, tiled above itself, then the logo and the two entries
    // with New chosen and lifted by a pulse of 8.
    Queue(0, 0, 0, 512, 256, 16, 3, 1536, 768);
    Queue(0, 0, 0, 512, 256, 16, 3 - 768, 1536, 768);
    Queue(2, 0, 0, 160, 48, 413, 144, 480, 144);
    Queue(2, 160, 0, 96, 32, 512, 457 + 8, 288, 96);
    Queue(2, 160, 32, 96, 32, 512, 561, 288, 96);
    ExpectScreen("title");
}

TEST_F(TitlePictures, StepZeroPutsTheAsciiSheetsOverTheirPictures) {
    ASSERT_TRUE(CReSur().Reload(0));
    for (int slot = 0; slot <= 9; ++slot) EXPECT_TRUE(renderer->HasTexture(slot)) << slot;
    EXPECT_TRUE(renderer->HasTexture(424));
    EXPECT_FALSE(renderer->HasTexture(425));
    // Slots 6 and 7 hold the drawn sheets, not the pictures the list names for them: every texel is
    // the sheet's word, with the alpha bit wherever it is not black.
    for (int kind = 1; kind <= 2; ++kind) {
        SCOPED_TRACE(kind);
        BitmapImage sheet;
        ASSERT_TRUE(CFontDX().DrawAsciiSheet(sheet, kind));
        std::vector<uint16_t> texels;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(renderer->ReadTextureTexels16(5 + kind, texels, &w, &h));
        ASSERT_EQ(w, 512);
        ASSERT_EQ(h, 512);
        int mismatches = 0;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                const uint8_t* p = sheet.Row(y) + 2 * x;
                const auto word = static_cast<uint16_t>(p[0] | (p[1] << 8));
                const uint16_t want = word == 0 ? 0 : static_cast<uint16_t>(word | 0x8000);
                if (texels[static_cast<size_t>(y) * 512 + x] != want) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // Text from the white sheet: "Selvo 123" at 10 pixels a character on black, as the game draws
    // numbers; its grey edges are opaque (no black shows through the anti-aliasing).
    renderer->ClearSprites();
    const char text[] = "Selvo 123";
    for (int i = 0; text[i] != 0; ++i) {
        const int c = text[i];
        Queue(6, (c % 16) * 16, (c / 16) * 32, 16, 32, 100 + 10 * i, 100, 16, 32);
    }
    const std::vector<uint8_t> rgba = frame();
    int white = 0;
    int grey = 0;
    for (int y = 100; y < 132; ++y) {
        for (int x = 100; x < 200; ++x) {
            const uint8_t* p = pixel(rgba, x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
            if (p[0] >= 248) ++white;
            if (p[0] > 8 && p[0] < 248) ++grey;
        }
    }
    EXPECT_GT(white, 60);
    EXPECT_GT(grey, 20);
}

TEST_F(TitlePictures, MessageGlyphsAreSmallTexturesInTheirSlots) {
    const char16_t kanji = u'剣';
    ASSERT_TRUE(CFontDX().MakeGlyphTexture(528, &kanji, 28, 11, 1));
    ASSERT_TRUE(CFontDX().MakeGlyphTexture(529, u"\n", 28, 11, 1));
    EXPECT_TRUE(renderer->HasTexture(528));
    renderer->ClearSprites();
    solidTexture(1000, rendertest::texel16(31, 0, 0));
    Queue(1000, 0, 0, 64, 64, 0, 0, 300, 300);
    Queue(528, 0, 0, 25, 25, 50, 50, 25, 25);
    Queue(529, 0, 0, 25, 25, 100, 50, 25, 25);
    const std::vector<uint8_t> rgba = frame();
    int inked = 0;
    for (int y = 50; y < 75; ++y) {
        for (int x = 50; x < 75; ++x) {
            const uint8_t* p = pixel(rgba, x, y);
            // Red shows through the transparent texels only; inked texels are opaque grey or white.
            if (!(p[0] >= 248 && p[1] == 0 && p[2] == 0)) {
                ++inked;
                EXPECT_EQ(p[0], p[1]);
            }
        }
    }
    EXPECT_GT(inked, 40);
    // The line feed drew nothing: only red.
    for (int y = 50; y < 75; ++y) {
        for (int x = 100; x < 125; ++x) ASSERT_EQ(pixel(rgba, x, y)[1], 0);
    }
    CReSur().ReleaseSlots(528, 1327);
    EXPECT_FALSE(renderer->HasTexture(528));
}
