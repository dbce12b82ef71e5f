/*
 * Presses confirm on the save page against a temporary folder and checks the file written, the
 * slot's image in memory, the messages shown and the portraits drawn afterwards. SetUp puts the
 * page in state 4 with a party of five, and SaveWithConfirm sets the confirm bit and runs one call
 * of the save step. A press that has been acted on is marked in the input's consumedBits, so a
 * second save needs a call with the button up in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "tests/field/title/SpriteBatchSupport.h"
#include "tests/state/saves/SaveFixtures.h"

namespace fs = std::filesystem;

namespace {

// The save page open on a game under way, with saves going to a folder of the test.
class SavePage : public titletest::BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        world = game->pMapScene;
        world->partyCount = 5;
        const int roster[5] = {40, 41, 42, 44, 43};
        for (int k = 0; k < 5; ++k) world->roster[k] = roster[k];
        world->mapId = 903;
        world->gold = 2500;
        // 480 is ten map cells of 48, which the first test finds again as cellColumn 10 in the
        // saved image.
        world->mapObjects[0].worldX = 480;
        world->mapObjects[0].worldY = 960;
        world->windowState.pageState = 4;
        SetFolder(savetest::GamePath(folder.path()) + u"/");
        platform::SetMessageSink([this](const char16_t* caption, const char16_t* text) {
            captions.emplace_back(caption);
            texts.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it is taken away before the vectors it writes to are
        // gone.
        platform::SetMessageSink({});
        BatchFixture::TearDown();
    }
    void SetFolder(const std::u16string& exeDir) {
        char16_t* target = game->pSystem->GetRuntimeState()->exeDir;
        // copy returns how many characters it wrote, at most 519, so the terminator lands right
        // behind them. A shorter path set later therefore cuts off the rest of a longer one.
        target[exeDir.copy(target, 519)] = u'\0';
    }
    // A result of 1 does not mean that a file was written: a held press and an inactive page give
    // 1 too. The call whose write fails gives 0.
    int SaveWithConfirm(bool held) {
        game->pSystem->GetInput()->buttonBits = held ? 1 : 0;
        return CMenuIcDX().SaveToSlotUnderCursor();
    }

    savetest::TempFolder folder;
    MapSceneEntity* world = nullptr;
    std::vector<std::u16string> captions;
    std::vector<std::u16string> texts;
};

TEST_F(SavePage, SlotSixWritesSave0006OncePerPress) {
    // Two slots a row: row 2, column 1 is slot 2 * 2 + 1 = 5 counted from 0, while file names
    // count from 1, hence save0006.dat.
    world->windowState.listRow = 2;
    world->windowState.listColumn = 1;
    EXPECT_EQ(SaveWithConfirm(true), 1);
    const fs::path file = folder.path() / "save0006.dat";
    ASSERT_EQ(fs::file_size(file), 65536u);
    EXPECT_EQ(world->saveSlots[5].gold, 2500);
    EXPECT_EQ(world->saveSlots[5].cellColumn, 10);
    EXPECT_EQ(game->pSystem->GetInput()->consumedBits & kConfirmActedOn, 1);

    // With the file gone, finding it again later proves a new write.
    fs::remove(file);
    EXPECT_EQ(SaveWithConfirm(true), 1);  // the same press saves nothing more
    EXPECT_FALSE(fs::exists(file));
    SaveWithConfirm(false);
    EXPECT_EQ(SaveWithConfirm(true), 1);  // a new press saves again
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(texts.empty());
}

TEST_F(SavePage, TheNextFrameShowsTheNewGameInTheSlot) {
    SaveSlotImage older = savetest::ValidImage();
    older.characterAbsent[41] = 1;
    savetest::WriteBytes(folder.path() / "save0001.dat", savetest::Packed(older));
    // The older save lacks character 41 and the game under way lacks 43, so the portraits tell
    // which of the two is shown.
    world->characterAbsent[43] = 1;
    ASSERT_EQ(SaveWithConfirm(true), 1);
    CMenuIcDX().DrawSaveSlotList();
    std::vector<int> portraits;
    for (const titletest::Quad& q : Queued()) {
        if (q.texture == 131 && q.y == 4) portraits.push_back(q.x);
    }
    // A portrait keeps the place of its roster position, 496 + 48 * k: 44 at position 3 stands at
    // 640, and 43 at position 4 would stand at 688.
    EXPECT_EQ(portraits, (std::vector<int>{496, 544, 592, 640}));  // 40, 41, 42 and 44
}

TEST_F(SavePage, AFailedSaveSaysSoTwiceOncePerPressAndCanBeRetried) {
    // This subfolder is not created, so the save file cannot be opened for writing.
    SetFolder(savetest::GamePath(folder.path() / "gone") + u"/");
    EXPECT_EQ(SaveWithConfirm(true), 0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(captions[0], u"Message");
    EXPECT_EQ(texts[0], savetest::GamePath(folder.path() / "gone" / "save0001.dat") + u" 書き込めません。");
    EXPECT_EQ(captions[1], u"Error");
    EXPECT_EQ(texts[1], u"書き込みに失敗しました。");
    for (int held = 0; held < 5; ++held) EXPECT_EQ(SaveWithConfirm(true), 1);
    EXPECT_EQ(texts.size(), 2u) << "the held press tries no more";

    SetFolder(savetest::GamePath(folder.path()) + u"/");
    // The failed attempt used the press up, so holding it writes nothing even now that the folder
    // exists.
    EXPECT_EQ(SaveWithConfirm(true), 1);
    EXPECT_FALSE(fs::exists(folder.path() / "save0001.dat"));
    SaveWithConfirm(false);
    EXPECT_EQ(SaveWithConfirm(true), 1);  // a new press
    EXPECT_TRUE(fs::exists(folder.path() / "save0001.dat"));
}

TEST_F(SavePage, NothingIsSavedWhileThePageIsNotActive) {
    // Each of the two calls lacks one condition: first the page is not in state 4, then the button
    // is up.
    world->windowState.pageState = 2;
    EXPECT_EQ(SaveWithConfirm(true), 1);
    world->windowState.pageState = 4;
    EXPECT_EQ(SaveWithConfirm(false), 1);
    EXPECT_FALSE(fs::exists(folder.path() / "save0001.dat"));
}

}  // namespace
