/*
 * Runs a started game whose graphics list names a picture that does not exist, and checks how the
 * staged texture load behaves while that step cannot finish. The fixture collects the platform's
 * messages, and the tests compare the global g_textureLoadStep with kMissingPictureStep to see
 * where the load stands. One test then supplies the picture and sees the load go on; the other
 * ends the game while the step is still failing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameHarness.h"
#include "media/CReSur.h"
#include "platform/Events.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "tests/app/RealGame.h"

namespace fs = std::filesystem;

namespace {

// A game whose graphics list names a picture that is not there, in a step the title loads.
class TitleTextureRetry : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
        ASSERT_TRUE(NameAMissingPicture(harness.GameFolder()));
        platform::SetMessageSink([this](const char16_t* caption, const char16_t* text) {
            messages.push_back(std::u16string(caption) + u": " + text);
        });
        // The step is a global that outlives the game object, so it is set back to 0 before the
        // start and again in TearDown.
        g_textureLoadStep = 0;
        ASSERT_TRUE(harness.Start());
    }
    void TearDown() override {
        harness.Quit();
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        platform::SetMessageSink(nullptr);
        g_textureLoadStep = 0;
    }

    GameHarness harness;
    std::vector<std::u16string> messages;
};

}  // namespace

TEST_F(TitleTextureRetry, AFailingStepSaysWhyOnceAndIsTriedAgainUntilItLoads) {
    ASSERT_TRUE(harness.Step(60));
    EXPECT_EQ(g_textureLoadStep, kMissingPictureStep);
    // Sixty frames have passed on the same step and there are still two messages, so the repeated
    // tries add none.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], u"Message: " + std::u16string(platform::FromUtf8(harness.GameFolder())) +
                               u"/data\\" + kMissingPictureName + u" ファイルが見つかりません");
    EXPECT_EQ(messages[1], u"Error: 失敗しました。4");

    // The picture arrives: the very next try loads it and the load goes on.
    fs::copy_file(harness.PathOf("data/grp/blank512.png"), harness.PathOf("data/grp/nothere0.png"));
    ASSERT_TRUE(harness.Step(2));
    EXPECT_GT(g_textureLoadStep, kMissingPictureStep);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(TitleTextureRetry, EscAndTheWindowsCloseEndTheGameWhileAStepFails) {
    struct Case {
        const char* what;
        void (*close)();
    };
    const Case cases[] = {
        {"Esc", [] { platform::PostKeyPress(0x1B, false); }},
        {"the window's close box", [] { platform::PostWindowClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has ended the game, so it starts again in the same folder with the load
        // back at step 0.
        if (!harness.Running()) {
            g_textureLoadStep = 0;
            ASSERT_TRUE(harness.Start());
        }
        ASSERT_TRUE(harness.Step(30));
        ASSERT_EQ(g_textureLoadStep, kMissingPictureStep);
        c.close();
        EXPECT_FALSE(harness.Step(2));
        EXPECT_EQ(harness.ExitCode(), 0);
        EXPECT_TRUE(harness.FileExists("Game.ini")) << "the normal exit wrote the settings";
        // Removed so that the next case's check can pass only on a file written in its own run.
        fs::remove(harness.PathOf("Game.ini"));
    }
}
