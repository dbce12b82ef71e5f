/*
 * Tests reading a save slot file, writing one and naming it. The read tests look at two separate
 * answers: the return value tells whether a file was there, and the image's usable flag whether
 * its contents passed the checks. The write tests compare the bytes on disk, the messages raised
 * and what else is left in the folder. Making a save fail can mean changing a process-wide limit,
 * so the order of prepare, save and undo matters.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "state/SaveSlotImage.h"
#include "tests/state/StateTestSupport.h"
#include "tests/state/saves/SaveFixtures.h"

namespace fs = std::filesystem;
using savetest::GamePath;
using savetest::Packed;
using savetest::ReadBytes;
using savetest::TempFolder;
using savetest::ValidImage;
using savetest::WriteBytes;
using statetest::MessageCatcher;

namespace {

// Changes a fresh valid image and packs it, so a row's verdict can be put down to the changed
// fields alone.
std::vector<uint8_t> BytesOf(std::function<void(SaveSlotImage&)> change) {
    SaveSlotImage image = ValidImage();
    change(image);
    return Packed(image);
}

TEST(SaveFileRead, DamagedOrForeignFilesAreReadButNotUsable) {
    std::vector<uint8_t> allFF(kSaveFileSize, 0xFF);
    std::vector<uint8_t> truncated = Packed(ValidImage());
    truncated.resize(30000);  // the map id and the party are cut off
    std::vector<uint8_t> roster200 = Packed(ValidImage());
    // Roster ids take one byte each from offset 30715, so this is the third member; ids from 48 up
    // are no character.
    roster200[30715 + 2] = 200;
    std::vector<uint8_t> longer = Packed(ValidImage());
    longer.resize(70000, 0xFF);  // bytes past 65,536 are never read
    std::vector<uint8_t> beforeTheRoster = Packed(ValidImage());
    beforeTheRoster.resize(30715);  // the cell is there, the party is not
    std::vector<uint8_t> oneByteShort = Packed(ValidImage());
    oneByteShort.resize(kSaveFileSize - 1);
    constexpr int32_t kMostHp = 4 * 99 * 255;  // level 99, a growth of 255
    // Whole-number division: 25,245 / 4 gives 6,311, so 6,312 is the first EN or MP value the rows
    // expect to be refused.
    constexpr int32_t kMostEnOrMp = 99 * 255 / 4;

    // Each row pairs a file's bytes with the verdict expected. Several sit just past a limit: 48
    // for a roster id, 100 for a level, 304 for an item, 121 for a spell, maps 899 and 918 on
    // either side of the range. The huge cell row is refused because a cell is 48 pixels high, and
    // 0x7FFFFFFF * 48 does not fit in 32 bits.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool usable;
    } cases[] = {
        {"valid", Packed(ValidImage()), true},
        {"longer than a save", longer, true},
        {"level 300 stored as its low byte 44", BytesOf([](SaveSlotImage& i) { i.characters[3].level = 44; }),
         true},
        {"inventory of 400 entries", BytesOf([](SaveSlotImage& i) { i.inventoryCount = 400; }), true},
        {"all bytes 0xFF", allFF, false},
        {"empty file", {}, false},
        {"truncated", truncated, false},
        {"roster id 200", roster200, false},
        {"roster id 48", BytesOf([](SaveSlotImage& i) { i.roster[4] = 48; }), false},
        {"level 100", BytesOf([](SaveSlotImage& i) { i.characters[0].level = 100; }), false},
        {"inventory count above the table", BytesOf([](SaveSlotImage& i) { i.inventoryCount = 5001; }),
         false},
        {"negative inventory count", BytesOf([](SaveSlotImage& i) { i.inventoryCount = -1; }), false},
        {"spell count above the table", BytesOf([](SaveSlotImage& i) { i.characters[9].spellCount = 5001; }),
         false},
        {"negative list offset", BytesOf([](SaveSlotImage& i) { i.characters[41].listOffset = -3; }), false},
        {"learnt past the learn list", BytesOf([](SaveSlotImage& i) { i.characters[41].learnt = 121; }),
         false},
        {"map id below the scenario's maps", BytesOf([](SaveSlotImage& i) { i.mapId = 899; }), false},
        {"map id above the scenario's maps", BytesOf([](SaveSlotImage& i) { i.mapId = 918; }), false},
        {"item id 304", BytesOf([](SaveSlotImage& i) { i.inventoryItems[302] = 304; }), false},
        {"negative weapon", BytesOf([](SaveSlotImage& i) { i.characters[1].weaponItem = -1; }), false},
        {"armour id 304", BytesOf([](SaveSlotImage& i) { i.characters[1].armourItems[3] = 304; }), false},
        {"spell id 121", BytesOf([](SaveSlotImage& i) { i.characters[2].spellIds[119] = 121; }), false},
        {"negative cell column", BytesOf([](SaveSlotImage& i) { i.cellColumn = -1; }), false},
        {"cell row whose pixels overflow", BytesOf([](SaveSlotImage& i) { i.cellRow = 0x7FFFFFFF; }), false},
        {"cut off after the cell", beforeTheRoster, false},
        {"one byte short", oneByteShort, false},
        {"negative gold", BytesOf([](SaveSlotImage& i) { i.gold = -5; }), false},
        {"gold at the top of the purse", BytesOf([](SaveSlotImage& i) { i.gold = INT32_MAX; }), true},
        {"a fallen member's HP", BytesOf([](SaveSlotImage& i) { i.characters[40].hp = 0; }), true},
        {"negative HP", BytesOf([](SaveSlotImage& i) { i.characters[40].hp = -1; }), false},
        {"HP of the lowest integer", BytesOf([](SaveSlotImage& i) { i.characters[7].hp = INT32_MIN; }),
         false},
        {"the most HP there can be", BytesOf([](SaveSlotImage& i) { i.characters[7].hp = kMostHp; }), true},
        {"HP past that", BytesOf([](SaveSlotImage& i) { i.characters[7].hp = kMostHp + 1; }), false},
        {"the most EN and MP",
         BytesOf([](SaveSlotImage& i) { i.characters[2].en = i.characters[2].mp = kMostEnOrMp; }), true},
        {"EN past the most", BytesOf([](SaveSlotImage& i) { i.characters[2].en = kMostEnOrMp + 1; }), false},
        {"negative EN", BytesOf([](SaveSlotImage& i) { i.characters[2].en = -3; }), false},
        {"MP past the most", BytesOf([](SaveSlotImage& i) { i.characters[2].mp = kMostEnOrMp + 1; }), false},
        {"negative MP", BytesOf([](SaveSlotImage& i) { i.characters[2].mp = INT32_MIN; }), false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one file name. WriteBytes truncates, so a short row does not keep the
        // tail of a longer one before it.
        const fs::path file = folder.path() / "save0003.dat";
        WriteBytes(file, c.bytes);
        SaveSlotImage image{};
        MessageCatcher messages;
        // True for damaged rows too, even the empty file: damage shows in usable alone, without a
        // message to the player.
        EXPECT_TRUE(ReadSaveSlotImage(GamePath(file).c_str(), image));
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(image.usable, c.usable ? 1 : 0);
    }
}

TEST(SaveFileRead, AMissingFileKeepsTheImageAndSaysSo) {
    TempFolder folder;
    const fs::path file = folder.path() / "save0004.dat";
    SaveSlotImage image = ValidImage();
    // ValidImage does not set usable, so it is raised here; otherwise a read that cleared it could
    // go unnoticed.
    image.usable = 1;
    MessageCatcher messages;
    EXPECT_FALSE(ReadSaveSlotImage(GamePath(file).c_str(), image));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, u"Message");
    EXPECT_EQ(messages.messages[0].text, GamePath(file) + u" ファイルが見つかりません");
    EXPECT_EQ(image.usable, 1);
    EXPECT_EQ(image.gold, 1000);
}

TEST(SaveFileWrite, ReplacesAnOlderSaveWholeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "save0006.dat";
    WriteBytes(file, std::vector<uint8_t>(100, 0xAA));
    SaveSlotImage image = ValidImage();
    SaveSlotImage written{};
    // The third argument receives the image as saved. The test never sets usable on `image`, yet
    // `written` must have it at 1.
    ASSERT_TRUE(WriteSaveSlotImage(GamePath(file).c_str(), image, &written));
    EXPECT_EQ(ReadBytes(file), Packed(image));
    EXPECT_EQ(written.usable, 1);
    EXPECT_EQ(written.gold, 1000);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// True when this process can still create files in a folder whose write bits are off (root).
bool WritesIgnorePermissions(const fs::path& folder) {
    // Permission bits do not tell whether this process is bound by them, so the answer comes from
    // trying to create a file.
    const fs::path probe = folder / "probe";
    FILE* f = fopen(probe.c_str(), "wb");
    if (f == nullptr) return false;
    fclose(f);
    fs::remove(probe);
    return true;
}

struct FailedSave {
    const char* name;
    // Prepares the folder and returns the save's path; sets `skip` when the case cannot be made here.
    std::function<fs::path(const fs::path& folder, bool& skip)> prepare;
    // Takes back what outlives the temporary folder, such as a process limit. It is not run for a
    // skipped case, so a case that sets `skip` must need no undo.
    std::function<void()> undo;
};

TEST(SaveFileWrite, AFailedSaveLeavesTheOldFileAndSaysSoOnce) {
    const std::vector<uint8_t> oldBytes = Packed(ValidImage());
    rlimit savedLimit{};
    getrlimit(RLIMIT_FSIZE, &savedLimit);
    const FailedSave cases[] = {
        {"the path is a folder",
         [](const fs::path& folder, bool&) {
             // A file cannot be renamed over a folder. The file inside shows afterwards that the
             // folder was not emptied to make room for the save.
             fs::create_directory(folder / "save0001.dat");
             WriteBytes(folder / "save0001.dat" / "inside", std::vector<uint8_t>(10, 7));
             return folder / "save0001.dat";
         },
         [] {}},
        {"the folder does not exist",
         [](const fs::path& folder, bool&) { return folder / "gone" / "save0001.dat"; }, [] {}},
        {"the folder is read-only",
         [&oldBytes](const fs::path& folder, bool& skip) {
             WriteBytes(folder / "save0001.dat", oldBytes);
             // Without the write bit the old save can still be read, but no entry can be created,
             // renamed or removed in the folder.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             skip = WritesIgnorePermissions(folder);
             return folder / "save0001.dat";
         },
         [] {}},
        {"the disk takes only part of the file",
         [&oldBytes](const fs::path& folder, bool&) {
             WriteBytes(folder / "save0001.dat", oldBytes);
             // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit
             // fails with an error that the save code can report.
             std::signal(SIGXFSZ, SIG_IGN);
             // 4,096 bytes is far short of the 65,536 a save needs, so the write breaks off part
             // way.
             rlimit small{4096, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
             return folder / "save0001.dat";
         },
         [&savedLimit] { setrlimit(RLIMIT_FSIZE, &savedLimit); }},
    };
    SaveSlotImage newer = ValidImage();
    newer.gold = 777;
    for (const FailedSave& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        bool skip = false;
        const fs::path file = c.prepare(folder.path(), skip);
        if (skip) {
            fs::permissions(folder.path(), fs::perms::owner_all);
            continue;
        }
        // Taken before the save: true for the read-only and size limit cases, false where the path
        // is a folder or its parent is missing.
        const bool existed = fs::is_regular_file(file);
        MessageCatcher messages;
        const bool saved = WriteSaveSlotImage(GamePath(file).c_str(), newer);
        // The limit is lifted before the checks, because a failing ASSERT_EQ leaves the test and
        // would keep it in force for later tests.
        c.undo();
        fs::permissions(folder.path(), fs::perms::owner_all);
        EXPECT_FALSE(saved);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, u"Message");
        EXPECT_EQ(messages.messages[0].text, GamePath(file) + u" 書き込めません。");
        if (existed) {
            EXPECT_EQ(ReadBytes(file), oldBytes);
        }
        if (fs::is_directory(file)) {
            EXPECT_EQ(ReadBytes(file / "inside").size(), 10u);
        }
        // A leftover such as save0001.dat.tmp has the extension .tmp and is caught here.
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            EXPECT_EQ(entry.path().extension(), ".dat") << entry.path();
        }
    }
}

}  // namespace

namespace {

// Slots count from 0 and files from 1, padded to four digits: slot 15 becomes save0016.dat. The
// folder is passed with its closing slash.
TEST(SaveFileNames, SlotNIsFileNPlusOneInTheGivenFolder) {
    struct Case {
        int slot;
        const char16_t* path;
    } cases[] = {{0, u"/game/save0001.dat"}, {5, u"/game/save0006.dat"}, {15, u"/game/save0016.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(SaveSlotPath(u"/game/", c.slot), c.path);
    }
}

}  // namespace
