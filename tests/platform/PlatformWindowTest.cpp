/*
 * Checks that Japanese text survives a round trip through UTF-8, that backslash paths become slash
 * paths, and that a hidden window has its requested client size and is gone once destroyed.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/Window.h"

TEST(PlatformText, ConvertsJapaneseAndMapsBackslashes) {
    const std::u16string text = u"ファイルが見つかりません";
    EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(text)), text);
    EXPECT_EQ(platform::NativePath(u"data\\sys\\item0003.dat"), "data/sys/item0003.dat");
}

TEST(PlatformWindow, OpensAHiddenWindowHeadless) {
    ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
    int w = 0, h = 0;
    platform::GetClientSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    platform::DestroyMainWindow();
    EXPECT_FALSE(platform::HasMainWindow());
}
