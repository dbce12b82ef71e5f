/*
 * Checks how the loop start and length of a music track are read from its .sli text. The first
 * test hands bytes straight to ParseLoopPoints. The second goes through CLoadSnd, which reads a
 * file and stores the two numbers in the game's runtime state under the track's index, or shows a
 * message when the file is not there.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/System.h"
#include "media/CLoadSnd.h"
#include "platform/Message.h"
#include "tests/media/sound/SoundFixtures.h"

using namespace soundtest;

TEST(LoopPoints, ReadsTheValuesOfASliFile) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t start, length;
    };
    auto ascii = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The line after the loop start is skipped unread, so the length counts only when at least one
    // other line stands between the two: with LoopLength=9 directly below LoopStart=5 the result
    // is 5 and 0. A line that does not match leaves just its own value at 0.
    const Case cases[] = {
        {"UTF-16 with byte-order mark and CR LF", Utf16File("LoopStart=1000\n\nLoopLength=5000\n\n"), 1000,
         5000},
        {"comments before each value",
         Utf16File(";track 4\n;in frames\nLoopStart=12\n\n;the loop\nLoopLength=34\n\n"), 12, 34},
        {"no LoopLength line", Utf16File("LoopStart=77\n\n"), 77, 0},
        {"the line after the loop start is passed over", Utf16File("LoopStart=5\nLoopLength=9\n"), 5, 0},
        {"a value that does not match stays 0", Utf16File("LoopStart=abc\n\nLoopLength=10\n"), 0, 10},
        {"a key that does not match stays 0", Utf16File("Start=3\n\nLoopLength=10\n"), 0, 10},
        {"plain text without byte-order mark", ascii("LoopStart=3\r\n\r\nLoopLength=4\r\n\r\n"), 3, 4},
        {"values up to 2^32 - 1", Utf16File("LoopStart=4294967295\n\nLoopLength=2147483648\n"), 4294967295u,
         2147483648u},
        {"an empty file", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopPoints points = ParseLoopPoints(c.bytes.data(), static_cast<unsigned long>(c.bytes.size()));
        EXPECT_EQ(points.start, c.start);
        EXPECT_EQ(points.length, c.length);
    }
}

TEST(LoopPoints, LoadLoopPointsFillsTheTrackAndReportsAMissingFile) {
    g_pGame = new Game();
    const std::filesystem::path dir = TempDir("sli");
    WriteBytes(dir / "a.ogg.sli", Utf16File(";x\nLoopStart=441\n\nLoopLength=88200\n\n"));
    CLoadSnd loader;
    EXPECT_TRUE(loader.LoadLoopPoints(GamePath(dir / "a.ogg.sli").c_str(), 12));
    EXPECT_EQ(g_pGame->pSystem->runtime.loopStart[12], 441);
    EXPECT_EQ(g_pGame->pSystem->runtime.loopLength[12], 88200);

    std::u16string caption, text;
    platform::SetMessageSink([&](const char16_t* c, const char16_t* t) {
        caption = c;
        text = t;
    });
    const std::u16string missing = GamePath(dir / "none.ogg.sli");
    EXPECT_FALSE(loader.LoadLoopPoints(missing.c_str(), 13));
    EXPECT_EQ(caption, u"Message");
    EXPECT_EQ(text, missing + u" ファイルが見つかりません");
    // The sink holds references to the local strings, so it must be taken out before they go out
    // of scope.
    platform::SetMessageSink(nullptr);
    std::filesystem::remove_all(dir);
    g_pGame->Release();
    delete g_pGame;
    g_pGame = nullptr;
}
