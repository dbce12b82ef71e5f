#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CLoadTex.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "tests/media/render/PngWriter.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::PngImage;
using rendertest::RendererFixture;

namespace {

// The staged load with the game's own loader and glyph drawer, which prepare each step one frame
// ahead: whatever changes between the preparing and the step (a file, the font choice), the step
// shows what is there when it runs. A folder of 40 one-colour pictures and the shipped font.
class PreparedSteps : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        char folder[] = "/tmp/selvo-steps-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        ASSERT_EQ(symlink(SELVO_GAME_DIR "/data/VLGothic", (dir + "/VLGothic").c_str()), 0);
        CReSur::SetSlotSources({});
        platform::SetMessageSink([this](const char16_t* caption, const char16_t* text) {
            messages.push_back(std::u16string(caption) + u"|" + text);
        });
        const std::u16string root = platform::FromUtf8(dir + "/");
        std::copy(root.begin(), root.end(), game->pSystem->runtime.dataRoot);
        game->pSystem->runtime.fontFace = 1;
        for (int i = 0; i < kGlyphCodeCount; ++i) game->pMapScene->GlyphList[i] = GlyphCodeAt(i);
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(WritePicture(i, Colour(i)));
            const std::u16string name = platform::FromUtf8(Name(i));
            std::copy(name.begin(), name.end(), game->pMapScene->ResourceNameTable[i]);
        }
        game->pMapScene->textureLoadPending = 1;
        game->pMapScene->partyCount = 0;
        g_textureLoadStep = 0;
        CLoadTex::ForgetDecodedPictures();
    }
    void TearDown() override {
        CLoadTex::ForgetDecodedPictures();
        platform::SetMessageSink({});
        g_textureLoadStep = 0;
        if (!dir.empty()) {
            const std::string command = "rm -rf '" + dir + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        RendererFixture::TearDown();
    }

    static std::string Name(int i) { return "pic" + std::to_string(i) + ".png"; }
    // Palette entry 1 of picture i, as its texel word.
    static uint16_t Colour(int i) { return rendertest::texel16(i % 32, (i * 7) % 32, 31 - i % 32); }
    bool WritePicture(int i, uint16_t word) {
        PngImage image;
        image.width = image.height = 512;
        image.bitDepth = 8;
        image.palette = {png_color{0, 0, 0}, png_color{static_cast<png_byte>(((word >> 10) & 31) << 3),
                                                       static_cast<png_byte>(((word >> 5) & 31) << 3),
                                                       static_cast<png_byte>((word & 31) << 3)}};
        image.rows.assign(512, std::vector<uint8_t>(512, 1));
        return rendertest::writePng(dir + "/" + Name(i), image);
    }
    uint16_t TexelOf(int slot) {
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        if (!renderer->ReadTextureTexels16(slot, texels, &w, &h)) return 0;
        return texels[0];
    }
    // The page drawn directly with this font, as texture texels.
    std::vector<uint16_t> PageTexels(int page, int height, int width, int face) {
        BitmapImage picture;
        EXPECT_TRUE(CFontDX().DrawGlyphPage(picture, page, height, width, face));
        return TexelsOf(picture);
    }
    // An ASCII sheet (1 white, 2 outlined) drawn directly, as texture texels.
    std::vector<uint16_t> SheetTexels(int kind) {
        BitmapImage picture;
        EXPECT_TRUE(CFontDX().DrawAsciiSheet(picture, kind));
        return TexelsOf(picture);
    }
    static std::vector<uint16_t> TexelsOf(const BitmapImage& picture) {
        std::vector<uint16_t> texels;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                const uint8_t* p = picture.Row(y) + 2 * x;
                const auto word = static_cast<uint16_t>(p[0] | (p[1] << 8));
                texels.push_back(word == 0 ? 0 : static_cast<uint16_t>(word | 0x8000));
            }
        }
        return texels;
    }
    std::vector<uint16_t> SlotTexels(int slot) {
        std::vector<uint16_t> texels;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadTextureTexels16(slot, texels, &w, &h));
        return texels;
    }

    std::string dir;
    std::vector<std::u16string> messages;
};

TEST_F(PreparedSteps, EachStepShowsWhatIsThereWhenItRuns) {
    struct Case {
        const char* what;
        int step;
        int changedPicture;  // rewritten in another colour just before the step; -1: none
        int fontFace;        // the font choice for the step
    };
    const Case cases[] = {
        {"the first step, prepared by none", 0, -1, 1},
        {"a step prepared by the one before", 1, -1, 1},
        {"a picture rewritten after its step was prepared", 2, 23, 1},
        {"the font choice changed after the page was prepared", 3, -1, 0},
    };
    struct Font {
        int height, width, face;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.changedPicture >= 0) {
            ASSERT_TRUE(WritePicture(c.changedPicture, rendertest::texel16(3, 3, 3)));
        }
        game->pSystem->runtime.fontFace = c.fontFace;
        ASSERT_EQ(g_textureLoadStep, c.step);
        ASSERT_TRUE(CReSur().Reload(0));
        for (int slot = 10 * c.step; slot < 10 * c.step + 10; ++slot) {
            if (c.step == 0 && (slot == 6 || slot == 7)) continue;  // the ASCII sheets
            const uint16_t want = slot == c.changedPicture ? rendertest::texel16(3, 3, 3) : Colour(slot);
            EXPECT_EQ(TexelOf(slot), want) << "slot " << slot;
        }
        const Font font = c.fontFace == 1 ? Font{26, 9, 1} : Font{28, 18, 0};
        EXPECT_TRUE(SlotTexels(424 + c.step) == PageTexels(c.step, font.height, font.width, font.face));
        if (c.step == 0) {
            EXPECT_TRUE(SlotTexels(6) == SheetTexels(1));
            EXPECT_TRUE(SlotTexels(7) == SheetTexels(2));
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The opening step is prepared ahead from the graphics list as the start-up reads its settings; the
// step shows what the slots' names name when it runs, whether the names read later are those or not.
TEST_F(PreparedSteps, TheOpeningStepPreparedAheadShowsWhatTheSlotsNameWhenItRuns) {
    auto name = [](int i) {
        return u"ahead_pic_" + std::u16string{char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)} + u".png";
    };
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(WritePicture(20 + i, Colour(20 + i)));
        ASSERT_EQ(
            std::rename((dir + "/" + Name(20 + i)).c_str(), (dir + "/" + platform::ToUtf8(name(i))).c_str()),
            0);
    }
    // The graphics list names pictures 0..9 for slots 0..9.
    std::vector<uint8_t> list{0xFF, 0xFE};
    for (int i = 0; i < 10; ++i) {
        for (char16_t unit : name(i) + u"\r\n") {
            list.push_back(static_cast<uint8_t>(unit & 0xFF));
            list.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/grp'").c_str()), 0);
    FILE* file = std::fopen((dir + "/grp/grp_0003.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(list.data(), 1, list.size(), file), list.size());
    std::fclose(file);

    struct Case {
        const char* what;
        int firstNamed;  // the slots' names when the list is read later: pictures firstNamed..+9
    };
    const Case cases[] = {{"the names read later are the list's", 0},
                          {"the names read later are others", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->ReleaseTextures(0, CDx_Gr::kTextureSlots - 1);
        CLoadTex::ForgetDecodedPictures();
        g_textureLoadStep = 0;
        CReSur().PrepareOpeningStepAhead();
        for (int slot = 0; slot < 10; ++slot) {
            const std::u16string named = name(c.firstNamed + slot);
            std::fill_n(game->pMapScene->ResourceNameTable[slot], kFileNameUnits, u'\0');
            std::copy(named.begin(), named.end(), game->pMapScene->ResourceNameTable[slot]);
        }
        CReSur().PrepareOpeningStep();
        ASSERT_TRUE(CReSur().Reload(0));
        for (int slot = 0; slot < 10; ++slot) {
            if (slot == 6 || slot == 7) continue;  // the ASCII sheets
            EXPECT_EQ(TexelOf(slot), Colour(20 + c.firstNamed + slot)) << "slot " << slot;
        }
        EXPECT_TRUE(SlotTexels(424) == PageTexels(0, 26, 9, 1));
        EXPECT_TRUE(SlotTexels(6) == SheetTexels(1));
        EXPECT_TRUE(SlotTexels(7) == SheetTexels(2));
    }
    EXPECT_TRUE(messages.empty());
}

// Slots that name one file each show its picture, and emptying one leaves the others as they were.
TEST_F(PreparedSteps, SlotsNamingOneFileEachShowItsPicture) {
    for (int slot : {11, 12, 15, 19}) {
        const std::u16string name = platform::FromUtf8(Name(10));
        std::fill_n(game->pMapScene->ResourceNameTable[slot], kFileNameUnits, u'\0');
        std::copy(name.begin(), name.end(), game->pMapScene->ResourceNameTable[slot]);
    }
    ASSERT_TRUE(CReSur().Reload(0));  // step 0, which prepares step 1
    ASSERT_TRUE(CReSur().Reload(0));
    auto want = [](int slot) {
        return slot == 11 || slot == 12 || slot == 15 || slot == 19 ? Colour(10) : Colour(slot);
    };
    for (int slot = 10; slot < 20; ++slot) EXPECT_EQ(TexelOf(slot), want(slot)) << "slot " << slot;
    // Emptying one of them leaves the others as they were.
    renderer->ReleaseTexture(10);
    renderer->ReleaseTexture(12);
    for (int slot : {11, 13, 15, 19}) EXPECT_EQ(TexelOf(slot), want(slot)) << "slot " << slot;
    EXPECT_TRUE(messages.empty());
}

// A device made anew while a step is prepared (as after a reset) still gets the whole step, made from
// the pictures and the page prepared.
TEST_F(PreparedSteps, ADeviceMadeAnewWhileAStepIsPreparedStillGetsTheStep) {
    ASSERT_TRUE(CReSur().Reload(0));  // step 0, which prepares step 1
    renderer->ReleaseDevice();
    ASSERT_EQ(renderer->CreateDevice(), 1);
    ASSERT_TRUE(CReSur().Reload(0));
    EXPECT_EQ(g_textureLoadStep, 2);
    for (int slot = 10; slot < 20; ++slot) EXPECT_EQ(TexelOf(slot), Colour(slot)) << "slot " << slot;
    EXPECT_TRUE(SlotTexels(425) == PageTexels(1, 26, 9, 1));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PreparedSteps, AFileGoneAfterItsStepWasPreparedFailsTheStepUntilItIsBack) {
    ASSERT_TRUE(CReSur().Reload(0));  // step 0, which prepares step 1
    ASSERT_EQ(std::remove((dir + "/" + Name(12)).c_str()), 0);
    EXPECT_FALSE(CReSur().Reload(0));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              u"Message|" + platform::FromUtf8(dir + "/" + Name(12)) + u" ファイルが見つかりません");
    EXPECT_EQ(g_textureLoadStep, 1);
    EXPECT_EQ(TexelOf(11), Colour(11));
    EXPECT_FALSE(renderer->HasTexture(12));
    EXPECT_FALSE(renderer->HasTexture(425));
    // Tried again with the file back: the whole step loads.
    ASSERT_TRUE(WritePicture(12, Colour(12)));
    messages.clear();
    EXPECT_TRUE(CReSur().Reload(0));
    EXPECT_EQ(g_textureLoadStep, 2);
    for (int slot = 10; slot < 20; ++slot) EXPECT_EQ(TexelOf(slot), Colour(slot)) << "slot " << slot;
    EXPECT_TRUE(renderer->HasTexture(425));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
