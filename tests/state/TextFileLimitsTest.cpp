#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "state/CLoadFile.h"
#include "tests/state/StateTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct TextReader {
    const char* name;
    bool (CLoadFile::*read)(const char16_t*);
};

const TextReader kTextReaders[] = {
    {"character names", &CLoadFile::LoadCharacterNames}, {"system texts", &CLoadFile::LoadSystemTexts},
    {"item names", &CLoadFile::LoadItemNames},           {"magic names", &CLoadFile::LoadMagicNames},
    {"monster names", &CLoadFile::LoadMonsterNames},     {"talk texts", &CLoadFile::LoadTalkTexts},
    {"item texts", &CLoadFile::LoadItemTexts},           {"magic texts", &CLoadFile::LoadMagicTexts},
    {"graphics", &CLoadFile::LoadGraphicNames},          {"scenario images", &CLoadFile::LoadScenarioNames1},
    {"shared images", &CLoadFile::LoadScenarioNames2},   {"scenario files", &CLoadFile::LoadScenarioFileList},
    {"sound files", &CLoadFile::LoadSoundFileList},
};

// Larger than any text table can take, many times over (the largest, the talk texts, takes 3.2 MB).
constexpr size_t kFarTooLarge = 64u << 20;

}  // namespace

// A folder in place of a text file is a missing file; a file far larger than its table, or a link to an
// endless device, is refused with a message after a bounded read; the tables keep what they held.
TEST(TextFileLimits, FoldersAreMissingAndFilesPastTheLimitAreRefused) {
    const fs::path dir = statetest::FreshDir();
    fs::create_directories(dir / "folder.txt");
    std::vector<uint8_t> large = statetest::Utf16(u"grp\\blank512.png\r\n");
    large.resize(kFarTooLarge, 'x');
    statetest::WriteBytes(dir / "large.txt", large);
    fs::create_symlink("/dev/zero", dir / "endless.txt");
    struct Case {
        const char* what;
        const char* file;
        const char16_t* message;
    };
    const Case cases[] = {
        {"a folder", "folder.txt", u"ファイルが見つかりません"},
        {"a file far too large", "large.txt", u"ファイルが大きすぎます"},
        {"a link to an endless device", "endless.txt", u"ファイルが大きすぎます"},
    };
    for (const Case& c : cases) {
        for (const TextReader& reader : kTextReaders) {
            SCOPED_TRACE(std::string(c.what) + ", " + reader.name);
            auto map = std::make_unique<MapSceneEntity>();
            CLoadFile loader;
            loader.pMapScene = map.get();
            map->SystemTexts.length[1] = 5;
            map->ResourceNameTable[0][0] = u'k';
            statetest::MessageCatcher catcher;
            const std::u16string path = statetest::U16(dir / c.file);
            EXPECT_FALSE((loader.*reader.read)(path.c_str()));
            ASSERT_EQ(catcher.messages.size(), 1u);
            EXPECT_EQ(catcher.messages[0].caption, u"Message");
            EXPECT_EQ(catcher.messages[0].text, path + u" " + c.message);
            EXPECT_EQ(map->SystemTexts.length[1], 5);
            EXPECT_EQ(map->ResourceNameTable[0][0], u'k');
        }
    }
}

// A data name keeps its backslashes; the message for a file too large shows the path that was opened, with
// one kind of separator, as the message for a missing file does.
TEST(TextFileLimits, TheTooLargeMessageShowsThePathThatWasOpened) {
    const fs::path dir = statetest::FreshDir();
    fs::create_directories(dir / "sub");
    std::vector<uint8_t> large = statetest::Utf16(u"grp\\blank512.png\r\n");
    large.resize(kFarTooLarge, 'x');
    statetest::WriteBytes(dir / "sub" / "large.txt", large);
    auto map = std::make_unique<MapSceneEntity>();
    CLoadFile loader;
    loader.pMapScene = map.get();
    statetest::MessageCatcher catcher;
    const std::u16string name = statetest::U16(dir) + u"/sub\\large.txt";
    EXPECT_FALSE(loader.LoadGraphicNames(name.c_str()));
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0].text,
              statetest::U16(dir / "sub" / "large.txt") + u" ファイルが大きすぎます");
}

// Within the limit a file is read as ever: junk after the lines a table takes changes nothing.
TEST(TextFileLimits, JunkAfterTheUsedLinesWithinTheLimitIsHarmless) {
    const fs::path dir = statetest::FreshDir();
    std::vector<uint8_t> list = statetest::Utf16(u"grp\\blank512.png\r\ngrp\\other000.png\r\n");
    list.resize(list.size() + (512u << 10), 'x');
    statetest::WriteBytes(dir / "grp.txt", list);
    auto map = std::make_unique<MapSceneEntity>();
    CLoadFile loader;
    loader.pMapScene = map.get();
    statetest::MessageCatcher catcher;
    EXPECT_TRUE(loader.LoadGraphicNames(statetest::U16(dir / "grp.txt").c_str()));
    EXPECT_TRUE(catcher.messages.empty());
    EXPECT_EQ(std::u16string(map->ResourceNameTable[1]), u"grp\\other000.png");
}
