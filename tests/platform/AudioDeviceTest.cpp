#include <gtest/gtest.h>

#include "platform/AudioDevice.h"

namespace {

using platform::AudioOpenResult;

// An output opened ahead is the one the later opening takes: the same result as a plain opening, one
// device, and nothing of it left once closed, whether or not the opening was ever taken.
TEST(AudioOpenedAhead, IsTakenByTheOpeningOrClosedWithTheOutput) {
    const AudioOpenResult plain = platform::OpenAudio();
    platform::CloseAudio();
    ASSERT_FALSE(platform::AudioIsOpen());

    struct Case {
        const char* what;
        bool taken;
    };
    const Case cases[] = {{"taken by the opening", true}, {"never taken", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::OpenAudioAhead();
        if (c.taken) {
            EXPECT_EQ(platform::OpenAudio(), plain);
            EXPECT_EQ(platform::AudioIsOpen(), plain == AudioOpenResult::Opened);
            // A second opening finds the output open.
            if (plain == AudioOpenResult::Opened) {
                EXPECT_EQ(platform::OpenAudio(), AudioOpenResult::Opened);
            }
        }
        platform::CloseAudio();
        EXPECT_FALSE(platform::AudioIsOpen());
        // What was opened ahead and closed is not handed to a later opening.
        EXPECT_EQ(platform::OpenAudio(), plain);
        EXPECT_EQ(platform::AudioIsOpen(), plain == AudioOpenResult::Opened);
        platform::CloseAudio();
    }
}

}  // namespace
