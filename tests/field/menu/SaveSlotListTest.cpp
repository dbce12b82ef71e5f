#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "media/CDx_Gr.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotCache.h"
#include "tests/field/title/SpriteBatchSupport.h"
#include "tests/state/saves/SaveFixtures.h"

namespace fs = std::filesystem;

namespace {

// The slot lists over a folder of save files, read back from the sprite batch.
class SlotList : public titletest::BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        world = game->pMapScene;
        world->partyCount = 5;
        const std::u16string exeDir = savetest::GamePath(folder.path()) + u"/";
        exeDir.copy(game->pSystem->GetRuntimeState()->exeDir, exeDir.size());
        platform::SetMessageSink(
            [this](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
    }
    void TearDown() override {
        platform::SetMessageSink({});
        BatchFixture::TearDown();
    }

    fs::path SaveFile(int slot) const { return folder.path() / platform::ToUtf8(SaveSlotPath(u"", slot)); }
    void WriteSave(int slot, const SaveSlotImage& image) const {
        savetest::WriteBytes(SaveFile(slot), savetest::Packed(image));
    }

    // One frame of the list as the pages draw it: the labels and portraits, then the times.
    void DrawList() {
        game->pRenderer->ClearSprites();
        CMenuIcDX menu;
        menu.DrawSaveSlotList();
        menu.DrawSaveSlotTimes();
    }

    // The ASCII text queued at a row of the screen, from the sheet cells of its quads.
    std::string AsciiAt(int x, int y) const {
        const CDx_Gr& r = *game->pRenderer;
        std::string text;
        const std::vector<titletest::Quad> quads = Queued();
        for (size_t i = 0; i < quads.size(); ++i) {
            if (quads[i].texture != 6 || quads[i].y != y || quads[i].x < x || quads[i].x >= x + 200) continue;
            const SpriteVertex& tl = r.spriteVertices[4 * i + 1];
            const int column = static_cast<int>(std::lround(tl.u * 512)) / 16;
            const int row = static_cast<int>(std::lround(tl.v * 512)) / 32;
            text += static_cast<char>(16 * row + column);
        }
        return text;
    }

    // The portrait quads of a slot's row, as their x positions.
    std::vector<int> PortraitsAt(int y) const {
        std::vector<int> xs;
        for (const titletest::Quad& q : Queued()) {
            if (q.texture == 131 && q.y == y) xs.push_back(q.x);
        }
        return xs;
    }

    savetest::TempFolder folder;
    MapSceneEntity* world = nullptr;
    std::vector<std::u16string> messages;
};

TEST_F(SlotList, PlayTimeShowsHoursMinutesAndSecondsRightAligned) {
    struct Case {
        uint32_t low;
        uint32_t high;
        const char* shown;
    } cases[] = {
        {0, 0, "   0: 0: 0"},
        {216000, 0, "   1: 0: 0"},
        {215999, 0, "   0:59:59"},
        {216000 * 12 + 3600 * 34 + 60 * 56 + 59, 0, "  12:34:56"},
        {0, 1, "9999:59:59"},
        {2147483648u, 0, "9942: 3:14"},  // the low word is a count of frames, never negative
        {216000u * 10000, 0, "9999:59:59"},
        {0xFFFFFFFFu, 0, "9999:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SaveSlotImage image = savetest::ValidImage();
        image.playFramesLow = c.low;
        image.playFramesHigh = c.high;
        WriteSave(5, image);  // row 2, right column
        DrawList();
        EXPECT_EQ(AsciiAt(754, 240), c.shown);
    }
}

TEST_F(SlotList, PortraitsShowThePresentMembersOfEachSave) {
    SaveSlotImage image = savetest::ValidImage();  // 40, 41, 42 present; 44 and 43 away
    WriteSave(0, image);
    image.characterAbsent[44] = 0;
    WriteSave(1, image);
    DrawList();
    EXPECT_EQ(PortraitsAt(4), (std::vector<int>{496, 544, 592, 936, 984, 1032, 1080}));
    EXPECT_EQ(AsciiAt(314, 60), "   1: 0: 0");
    EXPECT_EQ(AsciiAt(754, 60), "   1: 0: 0");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SlotList, TheListFollowsTheDiskFromFrameToFrame) {
    SaveSlotImage image = savetest::ValidImage();
    WriteSave(4, image);
    DrawList();
    EXPECT_EQ(PortraitsAt(184).size(), 3u);
    image.characterAbsent[41] = 1;
    image.playFramesLow = 216000 * 2;
    WriteSave(4, image);
    DrawList();
    EXPECT_EQ(PortraitsAt(184), (std::vector<int>{496, 592}));
    EXPECT_EQ(AsciiAt(314, 240), "   2: 0: 0");
    fs::remove(SaveFile(4));
    DrawList();
    EXPECT_TRUE(PortraitsAt(184).empty());
    EXPECT_EQ(AsciiAt(314, 240), "");
}

TEST_F(SlotList, ATakenFileIsReadAgainOnlyWhenItChanged) {
    // A save from an earlier session: its file was last changed an hour ago.
    auto writeOld = [this](int slot, const SaveSlotImage& image, int hoursAgo) {
        WriteSave(slot, image);
        fs::last_write_time(SaveFile(slot), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    };
    SaveSlotImage image = savetest::ValidImage();
    writeOld(4, image, 1);
    writeOld(6, image, 1);
    const uint64_t before = SaveSlotListFileReads();
    for (int frame = 0; frame < 5; ++frame) DrawList();
    EXPECT_EQ(SaveSlotListFileReads(), before + 2);
    // What is shown comes from the file, whatever became of the slot's image since it was read.
    world->saveSlots[4] = SaveSlotImage{};
    DrawList();
    EXPECT_EQ(PortraitsAt(184).size(), 3u);
    EXPECT_EQ(AsciiAt(314, 240), "   1: 0: 0");
    EXPECT_EQ(world->saveSlots[4].playFramesLow, image.playFramesLow);
    EXPECT_EQ(SaveSlotListFileReads(), before + 2);

    // A file changed in place, with the same size and an old time of its own, is read again once.
    image.characterAbsent[41] = 1;
    writeOld(4, image, 2);
    DrawList();
    DrawList();
    EXPECT_EQ(PortraitsAt(184), (std::vector<int>{496, 592}));
    EXPECT_EQ(SaveSlotListFileReads(), before + 3);

    // A file changed a moment ago may change again within the same tick of the file system's clock:
    // it is read on every frame until its time is old enough to tell.
    WriteSave(6, image);
    DrawList();
    DrawList();
    EXPECT_EQ(SaveSlotListFileReads(), before + 5);
    EXPECT_EQ(PortraitsAt(274), (std::vector<int>{496, 592}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SlotList, ADamagedSaveShowsItsLabelOnly) {
    std::vector<uint8_t> bytes = savetest::Packed(savetest::ValidImage());
    bytes[30715] = 200;  // roster slot 0 names no character
    savetest::WriteBytes(SaveFile(7), bytes);
    savetest::WriteBytes(SaveFile(8), std::vector<uint8_t>(65536, 0xFF));
    savetest::WriteBytes(SaveFile(9), std::vector<uint8_t>(10, 1));
    DrawList();
    EXPECT_TRUE(PortraitsAt(274).empty());
    EXPECT_TRUE(PortraitsAt(364).empty());
    EXPECT_EQ(AsciiAt(754, 330), "");
    EXPECT_EQ(AsciiAt(314, 420), "");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
