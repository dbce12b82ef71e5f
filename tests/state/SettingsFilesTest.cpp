/*
 * Checks how CLoadFile turns the 40-byte Game.ini record and the UTF-16 dir.txt into live
 * settings, and how it writes them back. Each test gets a temp folder, a System and a loader whose
 * pSystem points at it; it puts raw bytes or no file in the folder, runs a reader, looks at the
 * System's fields, and often runs the writer and compares bytes. DefaultGameIni is the baseline
 * record, so a case names just the bytes it changes. Reading and writing with one loader matters
 * where bytes without a live setting have to come through unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/System.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "tests/state/GameIniRecord.h"

namespace fs = std::filesystem;

namespace {

// loader_ holds a plain pointer to system_, so system_ is declared first and outlives it. Tests
// that loop over cases make their own pair and share just the folder.
class SettingsFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = platform::MakeTempFolder("selvo-settings-");
        // With an empty folder_, Path would name files in the root of the file system. A fatal
        // failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_FALSE(folder_.empty());
        loader_.pSystem = &system_;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::u16string Path(const char* name) const { return platform::FromUtf8(folder_ + "/" + name); }
    // Opening the stream truncates, so a shorter file written over a longer one leaves no tail.
    // Binary mode keeps bytes such as 0x0A as they are.
    void Write(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(folder_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty vector, so a missing file shows up as a
    // failed comparison.
    std::vector<uint8_t> Read(const char* name) const {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder_;
    System system_;
    CLoadFile loader_;
};

// Builds the file image of a dir.txt: the byte-order mark FF FE, then each UTF-16 unit low byte
// first. For example デ (U+30C7) becomes C7 30. Empty text still gives the two mark bytes.
std::vector<uint8_t> DirTxt(const std::u16string& text) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace

TEST_F(SettingsFiles, MissingGameIniGivesEveryDefault) {
    // A missing Game.ini counts as success and yields defaults, whereas ReadDirTxt returns false
    // for a missing file.
    ASSERT_TRUE(loader_.ReadGameIni(Path("Game.ini").c_str()));
    const DisplaySettings& d = *system_.GetDisplay();
    const RuntimeState& r = *system_.GetRuntimeState();
    const InputState& in = *system_.GetInput();
    EXPECT_EQ(d.vsync, 1);
    EXPECT_EQ(r.dataDirRelative, 1);
    EXPECT_EQ(in.configuredMode, 1);
    EXPECT_EQ(d.timerMode, 0);
    EXPECT_EQ(d.framePattern, 1);
    EXPECT_EQ(r.frameSkip, 0);
    EXPECT_EQ(r.soundMode, 2);
    EXPECT_EQ(r.fontFace, 1);
    EXPECT_EQ(r.fontSmoothing, 1);
    EXPECT_EQ(r.bgmVolume, 0);
    EXPECT_EQ(r.seVolume, 0);
    EXPECT_EQ(d.fullscreen, 0);
    EXPECT_EQ(d.fullscreenToggleRequest, 0);
    EXPECT_FLOAT_EQ(r.texelInset, 1e-6f);
    // Some entries mirror other settings, as later cases show: 3 is the frame skip, 4 the music
    // step, and 6 to 9 the first four pad map entries. Their zeros here must agree with frameSkip,
    // bgmVolume and padMap.
    const int32_t expectedOptions[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.optionValues[i], expectedOptions[i]) << "option " << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(in.padMap[i], 0);
    // Written back, the defaults make the default record.
    ASSERT_TRUE(loader_.WriteGameIni(Path("Game.ini").c_str()));
    EXPECT_EQ(Read("Game.ini"), DefaultGameIni());
}

// The game folder ships a settings file in which only the two volumes and the pad buttons differ from a
// missing file's defaults, so a new player hears the game and a pad gives confirm, cancel, menu and the
// page key a button each (A, B, X, Y); the maker never overwrites a player's own settings.
TEST_F(SettingsFiles, TheShippedSettingsAreTheDefaultsWithTheVolumesHalfUpAndAButtonEach) {
    // The command goes through a shell; the single quotes keep a folder path with spaces in one
    // argument.
    const std::string command =
        std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata --settings '" + folder_ + "/Game.ini'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<uint8_t> expected = DefaultGameIni();
    // Volume bytes count steps of 500: step 10 gives the 5000 expected below, and step 20 the full
    // 10000.
    expected[34] = 10;
    expected[35] = 10;
    // Bytes 24 to 33 are the ten pad map entries; the first four get the values 0 to 3.
    for (int k = 0; k < 4; ++k) expected[24 + k] = static_cast<uint8_t>(k);
    EXPECT_EQ(Read("Game.ini"), expected);
    ASSERT_TRUE(loader_.ReadGameIni(Path("Game.ini").c_str()));
    EXPECT_EQ(system_.runtime.bgmVolume, 5000);
    EXPECT_EQ(system_.runtime.seVolume, 5000);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(system_.input.padMap[k], k) << "a button of its own";
        EXPECT_EQ(system_.display.optionValues[6 + k], k) << "as the options page shows it";
    }

    // The second run meets a file that differs from the shipped one by a single byte. The maker
    // must still exit with 0 and leave that byte at 20, not put 10 back.
    std::vector<uint8_t> own = expected;
    own[34] = 20;
    Write("Game.ini", own);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Read("Game.ini"), own);
}

// Each row changes one byte of the default record and names the field it should drive, so a
// failure points at one byte's rule. Several rows share a byte because it feeds two fields, or
// because values in and out of range are treated differently.
TEST_F(SettingsFiles, GameIniBytesDeriveTheLiveSettings) {
    struct Case {
        const char* what;
        int byte;
        uint8_t value;
        // std::function lets a row hold either a helper's capturing lambda or one written in
        // place.
        std::function<int(const System&)> field;
        int expected;
    };
    // Takes a pointer to a member of whatever type and returns a reader for it; the int() cast
    // gives fields of different widths one common type to compare.
    auto display = [](auto member) { return [member](const System& s) { return int(s.display.*member); }; };
    auto runtime = [](auto member) { return [member](const System& s) { return int(s.runtime.*member); }; };
    // Out-of-range bytes fall back or are clamped, depending on the setting: timer byte 7 gives
    // mode 0, pattern byte 5 gives 1, and music step 200 is held at 20, hence 20 * 500 = 10000.
    // On/off bytes turn any tested non-zero value into 1, as vsync byte 5 shows.
    const Case cases[] = {
        {"sound byte 1 selects Ogg Vorbis", 21, 1, runtime(&RuntimeState::soundMode), 2},
        {"sound byte 2 selects Ogg Vorbis", 21, 2, runtime(&RuntimeState::soundMode), 2},
        {"sound byte 0 is off", 21, 0, runtime(&RuntimeState::soundMode), 0},
        {"sound byte 3 changes nothing", 21, 3, runtime(&RuntimeState::soundMode), 0},
        {"timer byte 7 leaves mode 0", 18, 7, display(&DisplaySettings::timerMode), 0},
        {"timer byte 3", 18, 3, display(&DisplaySettings::timerMode), 3},
        {"pattern byte 5 leaves pattern 1", 19, 5, display(&DisplaySettings::framePattern), 1},
        {"pattern byte 2", 19, 2, display(&DisplaySettings::framePattern), 2},
        {"fullscreen byte 1 asks for the toggle", 2, 1, display(&DisplaySettings::fullscreenToggleRequest),
         1},
        {"fullscreen byte 1 starts windowed", 2, 1, display(&DisplaySettings::fullscreen), 0},
        {"fullscreen byte 2 asks nothing", 2, 2, display(&DisplaySettings::fullscreenToggleRequest), 0},
        {"vsync byte 0", 3, 0, display(&DisplaySettings::vsync), 0},
        {"vsync byte 5", 3, 5, display(&DisplaySettings::vsync), 1},
        {"relative folder byte 0", 16, 0, runtime(&RuntimeState::dataDirRelative), 0},
        {"input byte 2 is keyboard only", 17, 2, [](const System& s) { return int(s.input.configuredMode); },
         0},
        {"frame skip byte 9", 20, 9, runtime(&RuntimeState::frameSkip), 1},
        {"frame skip byte 9 on the options page", 20, 9,
         [](const System& s) { return s.display.optionValues[3]; }, 1},
        {"font byte 0 still gives face 1", 22, 0, runtime(&RuntimeState::fontFace), 1},
        {"smoothing byte 0", 23, 0, runtime(&RuntimeState::fontSmoothing), 0},
        {"music step 20", 34, 20, runtime(&RuntimeState::bgmVolume), 10000},
        {"music step 20 on the options page", 34, 20,
         [](const System& s) { return s.display.optionValues[4]; }, 20},
        {"music step 200 is clamped", 34, 200, runtime(&RuntimeState::bgmVolume), 10000},
        {"effect step 3", 35, 3, runtime(&RuntimeState::seVolume), 1500},
        {"pad map entry 1", 25, 3, [](const System& s) { return s.display.optionValues[7]; }, 3},
        {"pad map entry 9 kept", 33, 7, [](const System& s) { return int(s.input.padMap[9]); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new System and loader for each row, so no result can be left over from an earlier one.
        System system;
        CLoadFile loader;
        loader.pSystem = &system;
        std::vector<uint8_t> record = DefaultGameIni();
        record[c.byte] = c.value;
        Write("Game.ini", record);
        ASSERT_TRUE(loader.ReadGameIni(Path("Game.ini").c_str()));
        EXPECT_EQ(c.field(system), c.expected);
    }
}

// A short file is not treated like a missing one. Byte 3 is present and turns vsync on, but bytes
// 5 to 8, 16 and 21 lie past the end and count as zero, so the inset is 0, the folder flag 0 and
// the sound off, where a missing file gives 1e-6, 1 and 2.
TEST_F(SettingsFiles, ShortGameIniCountsMissingBytesAsZero) {
    Write("Game.ini", {0, 1, 0, 1});
    ASSERT_TRUE(loader_.ReadGameIni(Path("Game.ini").c_str()));
    EXPECT_EQ(system_.GetRuntimeState()->soundMode, 0);
    EXPECT_EQ(system_.GetRuntimeState()->dataDirRelative, 0);
    EXPECT_EQ(system_.GetDisplay()->vsync, 1);
    EXPECT_EQ(system_.GetRuntimeState()->texelInset, 0.0f);
}

TEST_F(SettingsFiles, BytesWithoutASettingSurviveAWrite) {
    std::vector<uint8_t> record = DefaultGameIni();
    // These bytes drive no live field, so the writer can get them back just from the record the
    // loader read. Giving each its own value, 0xA0 to 0xA9, makes a swap visible.
    const int unknown[] = {0, 1, 4, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 10; ++i) record[unknown[i]] = static_cast<uint8_t>(0xA0 + i);
    record[2] = 7;      // no fullscreen value: kept as read
    record[16] = 0x42;  // any non-zero
    record[17] = 0x33;
    // Pattern 9 is out of range and 0x42 at byte 16 becomes a plain 1 when live, so neither could
    // be rebuilt from the settings. The write has to keep the byte as read while its setting is
    // unchanged.
    record[19] = 9;
    record[21] = 0x55;
    record[23] = 0x66;
    // Read as a little-endian float this is 0x38563412, about 5e-5: an ordinary finite value, so
    // it must come back bit for bit.
    const uint8_t inset[4] = {0x12, 0x34, 0x56, 0x38};
    for (int i = 0; i < 4; ++i) record[5 + i] = inset[i];
    for (int i = 0; i < 10; ++i) record[24 + i] = static_cast<uint8_t>(i * 3);
    record[34] = 20;
    record[35] = 7;
    // Copied before bytes 36 to 39 are filled with 0xEE, so this is the file the write should
    // produce, with the default record's zeros there.
    std::vector<uint8_t> unused = record;
    for (int i = 36; i < 40; ++i) record[i] = 0xEE;
    Write("Game.ini", record);
    ASSERT_TRUE(loader_.ReadGameIni(Path("Game.ini").c_str()));
    ASSERT_TRUE(loader_.WriteGameIni(Path("Game.ini").c_str()));
    // Bytes 36..39 are never read and are written as zero.
    EXPECT_EQ(Read("Game.ini"), unused);
}

TEST_F(SettingsFiles, WritingTakesTheLiveSettings) {
    // No file exists yet, so this read fills in the defaults that the changes below start from.
    ASSERT_TRUE(loader_.ReadGameIni(Path("Game.ini").c_str()));
    system_.display.vsync = 0;
    system_.display.timerMode = 2;
    system_.display.fullscreen = -1;  // the run's fullscreen choice does not carry over
    system_.runtime.frameSkip = 1;
    system_.runtime.bgmVolume = 10000;
    system_.runtime.seVolume = 2500;
    system_.input.padMap[0] = 2;
    ASSERT_TRUE(loader_.WriteGameIni(Path("Game.ini").c_str()));
    const std::vector<uint8_t> bytes = Read("Game.ini");
    ASSERT_EQ(bytes.size(), 40u);
    // Byte 2 keeps its default 0 although fullscreen is now -1. The volumes are divided back into
    // steps: 10000 / 500 = 20 and 2500 / 500 = 5.
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[24], 2);
    EXPECT_EQ(bytes[34], 20);
    EXPECT_EQ(bytes[35], 5);
}

TEST_F(SettingsFiles, AWriterThatCannotWriteSaysSoAndKeepsTheOldFile) {
    const std::u16string missingFolder = platform::FromUtf8(folder_ + "/no-such-folder/Game.ini");
    EXPECT_FALSE(loader_.WriteGameIni(missingFolder.c_str()));
    EXPECT_FALSE(loader_.WriteDirTxt(platform::FromUtf8(folder_ + "/no-such-folder/dir.txt").c_str()));
    // A file that cannot be replaced (here a folder of that name) stays what it was.
    fs::create_directory(folder_ + "/Game.ini");
    EXPECT_FALSE(loader_.WriteGameIni(Path("Game.ini").c_str()));
    EXPECT_TRUE(fs::is_directory(folder_ + "/Game.ini"));
    // The one entry is the Game.ini folder itself. A partly written temporary file, or a newly
    // made no-such-folder, would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no leftovers";
}

// A longer text is cut, not refused: with 81 characters the read still returns true and the last
// one is dropped. The limit counts UTF-16 units, so line ends use it up too.
TEST_F(SettingsFiles, DirTxtKeepsAtMostEightyCharacters) {
    struct Case {
        const char* what;
        std::u16string file;
        std::u16string read;
    };
    const std::u16string eighty(80, u'x');
    const Case cases[] = {
        {"the usual folder", u"data\\", u"data\\"}, {"80 characters", eighty, eighty},
        {"81 characters", eighty + u"y", eighty},   {"a line end is kept", u"data\\\r\n", u"data\\\r\n"},
        {"Japanese", u"データ\\", u"データ\\"},     {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        System system;
        CLoadFile loader;
        loader.pSystem = &system;
        Write("dir.txt", DirTxt(c.file));
        ASSERT_TRUE(loader.ReadDirTxt(Path("dir.txt").c_str()));
        EXPECT_EQ(std::u16string(system.runtime.dataDirText), c.read);
        EXPECT_EQ(std::u16string(system.dataDirSetting), c.read);
        // The writer puts out the text as held, so a cut name is written back with 80 characters
        // and the file no longer matches the one read.
        ASSERT_TRUE(loader.WriteDirTxt(Path("again.txt").c_str()));
        EXPECT_EQ(Read("again.txt"), DirTxt(c.read));
    }
}

TEST_F(SettingsFiles, MissingDirTxtIsReported) {
    // Though the read reports failure, the setting still names the usual folder, so a caller has a
    // usable value.
    EXPECT_FALSE(loader_.ReadDirTxt(Path("dir.txt").c_str()));
    EXPECT_EQ(std::u16string(system_.dataDirSetting), u"data\\");
}
