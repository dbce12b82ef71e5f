/*
 * Runs the game in a prepared folder and checks how it answers window and keyboard events, and
 * what it leaves in its settings file. The events are posted through the platform layer and take
 * effect in the frames that Step runs afterwards, so each check follows a Step. Step returns false
 * once the game has ended, and Quit ends it from outside and returns the exit code. Files are
 * compared only after the end, when the settings have been written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "platform/Events.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "tests/state/GameIniRecord.h"

namespace {

// SetUp prepares the folder and a Game.ini but does not start the game, so a test can still
// replace the file before calling Start.
class WindowEvents : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.MakeGameFolder(SELVO_GAME_DIR));
        ASSERT_TRUE(harness_.WriteFile("Game.ini", SilentGameIni()));
    }
    // Looked up on each call, and valid only while the game runs: g_pGame is null after the end.
    System* Sys() const { return g_pGame->pSystem; }
    GameHarness harness_;
};

}  // namespace

TEST_F(WindowEvents, ResizesKeepTheClientAtSixteenByNine) {
    struct Case {
        const char* what;
        int width, height;
        int keptWidth, keptHeight;
    };
    // The order matters, as each case starts from the size the one before it kept. The request
    // 1600 x 720 appears twice: coming from 1280 x 720 the width changed, so the height becomes
    // 1600 * 9 / 16 = 900; coming from 1600 x 900 the height changed, so the width becomes 720 *
    // 16 / 9 = 1280.
    const Case cases[] = {
        {"right border of 1280 x 720 to 1600", 1600, 720, 1600, 900},
        {"bottom border to 720", 1600, 720, 1280, 720},
        {"corner mostly downward", 1300, 900, 1600, 900},
        {"corner mostly rightward", 1920, 910, 1920, 1080},
    };
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PostWindowResize(c.width, c.height);
        ASSERT_TRUE(harness_.Step(2));
        int w = 0, h = 0;
        platform::GetWindowSize(&w, &h);
        EXPECT_EQ(w, c.keptWidth);
        EXPECT_EQ(h, c.keptHeight);
    }
}

TEST_F(WindowEvents, AltEnterTwiceReturnsToTheFramedWindow) {
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(1));
    // 0x0D is the Enter key, and the second argument says that Alt is down.
    platform::PostKeyPress(0x0D, true);
    ASSERT_TRUE(harness_.Step(1));
    // Fullscreen is stored as -1 for on and 0 for off, in the display state and in the option
    // value alike.
    EXPECT_EQ(Sys()->display.fullscreen, -1);
    EXPECT_EQ(Sys()->display.optionValues[0], -1);
    // The request is back at 0 after the frame that carried it out, so the next frame does not
    // toggle again.
    EXPECT_EQ(Sys()->display.fullscreenToggleRequest, 0);
    EXPECT_TRUE(platform::IsDesktopFullscreen());
    platform::PostKeyPress(0x0D, true);
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->display.fullscreen, 0);
    EXPECT_EQ(Sys()->display.optionValues[0], 0);
    EXPECT_FALSE(platform::IsDesktopFullscreen());
    int w = 0, h = 0;
    platform::GetWindowSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Enter without Alt is an ordinary key.
    platform::PostKeyPress(0x0D, false);
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->display.fullscreen, 0);
}

TEST_F(WindowEvents, FullscreenByteSwitchesOnTheOpeningFrame) {
    std::vector<uint8_t> ini = SilentGameIni();
    ini[2] = 1;
    ASSERT_TRUE(harness_.WriteFile("Game.ini", ini));
    ASSERT_TRUE(harness_.Start());
    EXPECT_EQ(Sys()->display.fullscreen, 0) << "the window is created framed";
    EXPECT_FALSE(platform::IsDesktopFullscreen());
    // The switch to fullscreen happens in the first frame and not in Start, hence the checks on
    // both sides of this step.
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->display.fullscreen, -1);
    EXPECT_EQ(Sys()->display.optionValues[0], -1);
    EXPECT_TRUE(platform::IsDesktopFullscreen());
    EXPECT_EQ(harness_.Quit(), 0);
    // The running state holds -1 for fullscreen, yet the file must still hold the 1 it came with.
    EXPECT_EQ(harness_.ReadFile("Game.ini")[2], 1) << "byte 2 keeps the value read";
}

TEST_F(WindowEvents, FocusSetsWindowActive) {
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(1));
    platform::PostFocusChange(false);
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->runtime.windowActive, 0);
    platform::PostFocusChange(true);
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->runtime.windowActive, 1);
}

TEST_F(WindowEvents, EscEndsAtOnceWithTheSettingsWritten) {
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(3));
    platform::PostKeyPress(0x1B, false);
    EXPECT_FALSE(harness_.Step(1)) << "the frame that sees Esc is the last";
    EXPECT_EQ(harness_.ExitCode(), 0);
    // The written file must equal, byte for byte, the one SetUp put there.
    EXPECT_EQ(harness_.ReadFile("Game.ini"), SilentGameIni());
    // The bytes are a UTF-16 little-endian byte order mark followed by the text data\.
    EXPECT_EQ(harness_.ReadFile("dir.txt"),
              (std::vector<uint8_t>{0xFF, 0xFE, 'd', 0, 'a', 0, 't', 0, 'a', 0, '\\', 0}));
    EXPECT_FALSE(platform::HasMainWindow());
    EXPECT_EQ(g_pGame, nullptr);
}

// The device keeps a hidden window of its own for making textures on another thread, so the main
// window is not the last one: closing it must end the game all the same.
TEST_F(WindowEvents, TheCloseBoxEndsTheGameWithTheSettingsWritten) {
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(3));
    platform::PostWindowClose();
    EXPECT_FALSE(harness_.Step(1)) << "the frame that sees the close is the last";
    EXPECT_EQ(harness_.ExitCode(), 0);
    EXPECT_EQ(harness_.ReadFile("Game.ini"), SilentGameIni());
    EXPECT_FALSE(platform::HasMainWindow());
}

TEST_F(WindowEvents, UnknownGameIniBytesSurviveARun) {
    std::vector<uint8_t> ini = DefaultGameIni();
    const int unknown[] = {0, 1, 4, 9, 10, 11, 12, 13, 14, 15};
    // Each of these bytes gets its own value, from 0x90 in byte 0 to 0x99 in byte 15, so a lost or
    // swapped byte shows in the comparison.
    for (int i = 0; i < 10; ++i) ini[unknown[i]] = static_cast<uint8_t>(0x90 + i);
    ini[21] = 0;  // no sound in this run
    ini[24] = 1;
    ini[34] = 12;
    ASSERT_TRUE(harness_.WriteFile("Game.ini", ini));
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(5));
    EXPECT_EQ(harness_.Quit(), 0);
    EXPECT_EQ(harness_.ReadFile("Game.ini"), ini);
}

TEST_F(WindowEvents, ASettingsFileThatCannotBeWrittenIsReported) {
    std::vector<std::u16string> messages;
    // The sink replaces the message display and joins caption and text with a colon, which is the
    // form compared below.
    platform::SetMessageSink([&](const char16_t* caption, const char16_t* text) {
        messages.push_back(std::u16string(caption) + u": " + text);
    });
    ASSERT_TRUE(harness_.Start());
    ASSERT_TRUE(harness_.Step(1));
    // A folder where the file should go cannot be replaced by a file.
    std::filesystem::remove(harness_.PathOf("Game.ini"));
    // The file is removed first because a folder cannot be created under a name that a file still
    // holds.
    std::filesystem::create_directory(harness_.PathOf("Game.ini"));
    EXPECT_EQ(harness_.Quit(), 0);
    // The sink refers to the local messages vector, so it is taken out before that goes out of
    // scope.
    platform::SetMessageSink(nullptr);
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"Error: ini書き込みに失敗しました。"}));
    EXPECT_EQ(g_pGame, nullptr) << "everything is released all the same";
}
