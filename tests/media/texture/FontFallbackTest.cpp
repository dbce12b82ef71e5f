// The font: every text is drawn with the shipped font file, or, when that is missing or cannot be
// read as a font, with the system's copy of the same face; with neither, the start-up ends with the
// missing-file message instead of a game without any text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "platform/Message.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSystemFont = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder for the test, and the system's fonts as the game looks for them: the XDG data folders
// name a folder of the test's own, with or without a copy of the face.
class FontFallback : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("selvo-font-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "share");
        setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "share").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        fs::remove_all(dir);
    }
    fs::path SystemCopy() const { return dir / "share" / "fonts" / "vlgothic" / "VL-Gothic-Regular.ttf"; }
    void InstallSystemCopy() const { WriteBytes(SystemCopy(), ReadBytes(kSystemFont)); }

    fs::path dir;
};

struct DamagedFont {
    const char* name;
    bool present;
    size_t keptBytes;  // the file cut to this many bytes (0: whole)
    bool garbage;      // bytes that are no font at all
};

const DamagedFont kDamage[] = {
    {"no font file", false, 0, false},
    {"a file that is no font", true, 0, true},
    {"a font cut inside its glyph table", true, 2000000, false},
};

void WriteShippedFont(const fs::path& dataRoot, const DamagedFont& damage) {
    const fs::path file = dataRoot / "VLGothic" / "VL-Gothic-Regular.ttf";
    fs::remove(file);
    if (!damage.present) return;
    std::vector<uint8_t> bytes = ReadBytes(kSystemFont);
    if (damage.garbage) bytes.assign(1000, 0x11);
    if (damage.keptBytes != 0) bytes.resize(damage.keptBytes);
    WriteBytes(file, bytes);
}

TEST_F(FontFallback, AMissingOrDamagedShippedFontDrawsWithTheSystemCopyOfItsFace) {
    InstallSystemCopy();
    const fs::path intact = dir / "intact";
    WriteBytes(intact / "VLGothic" / "VL-Gothic-Regular.ttf", ReadBytes(kSystemFont));
    const std::u16string intactRoot = platform::FromUtf8(intact.string() + "/");
    EXPECT_EQ(CFontDX::FontFileFor(intactRoot), CFontDX::ShippedFontFile(intactRoot));
    BitmapImage expected;
    ASSERT_TRUE(CFontDX::DrawAsciiSheetWith(expected, 1, intactRoot));
    ASSERT_TRUE(
        std::any_of(expected.pixels.begin(), expected.pixels.end(), [](uint8_t b) { return b != 0; }));

    for (const DamagedFont& damage : kDamage) {
        SCOPED_TRACE(damage.name);
        const fs::path data = dir / damage.name;
        WriteShippedFont(data, damage);
        const std::u16string root = platform::FromUtf8(data.string() + "/");
        EXPECT_EQ(CFontDX::FontFileFor(root), platform::FromUtf8(SystemCopy().string()));
        BitmapImage sheet;
        ASSERT_TRUE(CFontDX::DrawAsciiSheetWith(sheet, 1, root));
        EXPECT_TRUE(sheet.pixels == expected.pixels);
    }
}

TEST_F(FontFallback, TheStartUpEndsWithTheMissingFileMessageOnlyWhenTheSystemHasNoCopyOfTheFace) {
    for (const bool systemCopy : {false, true}) {
        for (const DamagedFont& damage : kDamage) {
            SCOPED_TRACE(std::string(damage.name) + (systemCopy ? ", the system has the face" : ""));
            if (systemCopy) InstallSystemCopy();
            std::vector<std::u16string> messages;
            platform::SetMessageSink([&](const char16_t* caption, const char16_t* text) {
                messages.push_back(std::u16string(caption) + u": " + text);
            });
            GameHarness harness;
            ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
            WriteShippedFont(harness.PathOf("data"), damage);
            const bool started = harness.Start();
            if (started) harness.Quit();
            platform::SetMessageSink(nullptr);
            EXPECT_EQ(started, systemCopy);
            if (systemCopy) {
                EXPECT_TRUE(messages.empty());
                continue;
            }
            EXPECT_EQ(harness.ExitCode(), 0);
            ASSERT_EQ(messages.size(), 1u);
            const std::u16string folder = platform::FromUtf8(harness.GameFolder());
            EXPECT_EQ(messages[0].substr(0, 9 + folder.size()), u"Message: " + folder);
            const std::u16string tail = u"/data/VLGothic/VL-Gothic-Regular.ttf ファイルが見つかりません";
            EXPECT_TRUE(messages[0].ends_with(tail)) << platform::ToUtf8(messages[0]);
        }
    }
}

}  // namespace
