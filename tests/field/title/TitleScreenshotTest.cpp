#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "field/CTitleIcDX.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"
#include "tests/app/FakeClock.h"
#include "tests/field/title/FreshPictures.h"
#include "tests/media/render/BothPaths.h"
#include "tests/media/render/Screenshot.h"
#include "tests/state/GameIniRecord.h"
#include "tests/state/saves/SaveFixtures.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

// The frame now on screen against its kept picture; the frame is also written next to the tests,
// so a changed picture can be looked at.
void ExpectScreen(const GameHarness& harness, const std::filesystem::path& folder, const std::string& name) {
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(harness.ReadPixels(rgba));
    EXPECT_TRUE(screenshot::LooksLikeKept(
        rgba, (folder / (name + ".png")).string(),
        screenshot::KeptPicture("tests/field/title/expected/" + name + ".png"), 8, 200));
}

class TitleScreenshot : public testing::Test {
protected:
    void SetUp() override { titletest::RestartProcessPictures(); }
    void Press(int key, int frames = 1) {
        harness.HoldKeys({key});
        ASSERT_TRUE(harness.Step(frames));
        harness.HoldKeys({});
        ASSERT_TRUE(harness.Step());
    }
    // Frames are written beside the built game folder, where a changed picture can be looked at.
    const std::filesystem::path testFolder = std::filesystem::path(SELVO_GAME_DIR).parent_path();
    // A fresh game folder with sound off; frames run on a fake clock, without real waits.
    bool MakeFolder() {
        return harness.MakeGameFolder(SELVO_GAME_DIR) && harness.WriteFile("Game.ini", SilentGameIni());
    }

    FakeClock clock;
    GameHarness harness;
};

TEST_F(TitleScreenshot, TheTitleAndTheContinueListWithTwoSaves) {
    ASSERT_TRUE(MakeFolder());
    SaveSlotImage first = savetest::ValidImage();  // 1 hour, three members present
    ASSERT_TRUE(harness.WriteFile("save0001.dat", savetest::Packed(first)));
    SaveSlotImage later = savetest::ValidImage();
    later.characterAbsent[43] = 0;
    later.characterAbsent[44] = 0;
    later.playFramesLow = 216000 * 25 + 3600 * 7 + 60 * 42;
    ASSERT_TRUE(harness.WriteFile("save0004.dat", savetest::Packed(later)));
    ASSERT_TRUE(harness.Start(&clock));
    for (int i = 0; i < 200 && g_pGame->pMapScene->textureLoadPending == 1; ++i) ASSERT_TRUE(harness.Step());
    ASSERT_TRUE(harness.Step(60));  // the fade-in of the start is over
    ExpectScreen(harness, testFolder, "title_screen");
    // Drawn by one call per sprite, the frame is the same to the last pixel.
    EXPECT_EQ(rendertest::BytesDifferingFromOneCallPerSprite(g_pGame->pRenderer), 0u);

    Press(gamekey::kDown);
    Press(gamekey::kConfirm, 12);
    Press(gamekey::kDown);
    Press(gamekey::kRight);
    ASSERT_TRUE(harness.Step(2));
    ExpectScreen(harness, testFolder, "title_continue_list");
    // The window is given the picture the offscreen back buffer of another client size holds.
    EXPECT_EQ(rendertest::PixelsDifferingFromTheOffscreenBackBuffer(g_pGame->pRenderer), 0u);
}

}  // namespace
