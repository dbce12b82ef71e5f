#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Message.h"

namespace {

// Messages of a thread that holds them wait, in their order, until they are shown where the holder
// says; another thread's messages meanwhile are shown at once, and nothing is held once it stops.
TEST(HeldMessages, WaitInTheirOrderUntilShownAndOnlyOnTheHoldingThread) {
    std::vector<std::u16string> shown;
    platform::SetMessageSink([&shown](const char16_t* caption, const char16_t* text) {
        shown.push_back(std::u16string(caption) + u"|" + text);
    });
    platform::HeldMessages held;
    std::thread holder([&held] {
        held.HoldOnThisThread();
        platform::ShowMessage(u"Message", u"first");
        platform::ShowMessage(u"Error", u"second");
        held.StopHolding();
    });
    holder.join();
    platform::ShowMessage(u"Message", u"from here");
    EXPECT_EQ(shown, std::vector<std::u16string>{u"Message|from here"});
    held.ShowHeld();
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Message|from here", u"Message|first", u"Error|second"}));
    held.ShowHeld();
    EXPECT_EQ(shown.size(), 3u);

    // Held on this thread and stopped: a later message is shown at once.
    held.HoldOnThisThread();
    platform::ShowMessage(u"Message", u"held");
    held.StopHolding();
    platform::ShowMessage(u"Message", u"not held");
    EXPECT_EQ(shown.back(), u"Message|not held");
    held.ShowHeld();
    EXPECT_EQ(shown.back(), u"Message|held");
    platform::SetMessageSink({});
}

}  // namespace
