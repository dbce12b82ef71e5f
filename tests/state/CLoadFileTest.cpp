/*
 * Feeds small UTF-16 files to the CLoadFile readers and inspects the tables they fill in a
 * MapSceneEntity. Three formats are covered: short lines with stored lengths, six-line records of
 * at most 800 units, and file name lists that own separate table ranges. Tests put marker values
 * into a table before loading, or rely on its zeroed start, to see which entries a reader touches.
 * The last tests cover missing files and the raw byte reader.
 */
#include <gtest/gtest.h>

#include <memory>

#include "state/CLoadFile.h"
#include "tests/state/StateTestSupport.h"

namespace {

using statetest::Utf16;

struct Readers {
    // The loader fills its tables through this pointer, so it must be set before a load. As map is
    // declared before loader, it is also destroyed after it.
    Readers() : map(std::make_unique<MapSceneEntity>()) { loader.pMapScene = map.get(); }
    std::unique_ptr<MapSceneEntity> map;
    CLoadFile loader;
};

std::u16string Slot(const char16_t* slot, int units) {
    // The caller gives the number of units, so a slot can be compared with its line end included
    // and needs no terminator.
    return std::u16string(slot, static_cast<size_t>(units));
}

TEST(ShortLineReader, FillsSlotsLineByLine) {
    struct Case {
        const char* name;
        std::u16string file;      // after the byte-order mark
        int entry;                // CharacterNames entry checked (W = 10)
        std::u16string slotHead;  // expected leading units of the slot
        int length;
    };
    // With W = 10 a slot holds 8 characters plus CR and LF, and the stored length leaves out the
    // line end. Longer lines are cut to 8 characters and the excess is dropped: after a line of 12
    // characters, entry 1 must still be the second line. The 9-character case checks the same just
    // one past the limit.
    const Case cases[] = {
        {"line of W-2 characters fills the slot", u"あいうえおかきく\r\n次\r\n", 0, u"あいうえおかきく\r\n",
         8},
        {"empty line stores length 0", u"\r\nあ\r\n", 0, u"\r\n", 0},
        {"entry after an empty line", u"\r\nあ\r\n", 1, u"あ\r\n", 1},
        {"overlong line keeps W-2 characters", u"あいうえおかきくけこさし\r\n次\r\n", 0,
         u"あいうえおかきく\r\n", 8},
        {"overlong line does not spill", u"あいうえおかきくけこさし\r\n次\r\n", 1, u"次\r\n", 1},
        {"line of W-1 characters", u"あいうえおかきくけ\r\n次\r\n", 1, u"次\r\n", 1},
        {"last line without line end", u"一\r\n二三", 1, u"二三\r\n", 2},
        {"a lone CR is part of the line", u"あ\rい\r\n", 0, u"あ\rい\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = statetest::FreshDir();
        statetest::WriteBytes(dir / "names.txt", Utf16(c.file));
        Readers r;
        ASSERT_TRUE(r.loader.LoadCharacterNames(statetest::U16(dir / "names.txt").c_str()));
        const auto& table = r.map->CharacterNames;
        // The line end is part of the expected slot even where the file has none: the final line
        // 二三 is stored with CR and LF added, yet its length is 2.
        EXPECT_EQ(Slot(table.text[c.entry], static_cast<int>(c.slotHead.size())), c.slotHead);
        EXPECT_EQ(table.length[c.entry], c.length);
    }
}

TEST(ShortLineReader, EntriesPastTheEndKeepTheirContents) {
    const auto dir = statetest::FreshDir();
    statetest::WriteBytes(dir / "sys.txt", Utf16(u"はい\r\nいいえ\r\n"));
    Readers r;
    auto& table = r.map->SystemTexts;
    // These markers differ from what the file would produce, so an entry that is overwritten or
    // cleared can be told from one left alone.
    for (int e = 0; e < 120; ++e) {
        table.text[e][0] = u'旧';
        table.length[e] = 77;
    }
    ASSERT_TRUE(r.loader.LoadSystemTexts(statetest::U16(dir / "sys.txt").c_str()));
    EXPECT_EQ(table.length[0], 77) << "entry 0 is not read";
    // The first line goes to entry 1, so はい gives length 2 there and いいえ gives length 3 in entry
    // 2.
    EXPECT_EQ(table.length[1], 2);
    EXPECT_EQ(table.length[2], 3);
    EXPECT_EQ(Slot(table.text[2], 5), u"いいえ\r\n");
    for (int e = 3; e < 120; ++e) {
        EXPECT_EQ(table.length[e], 77) << e;
        EXPECT_EQ(table.text[e][0], u'旧') << e;
    }
}

TEST(ShortLineReader, MonsterNamesReachMonster351AndKeepEntry352) {
    const auto dir = statetest::FreshDir();
    std::u16string file;
    // The file has one line more than the reader takes. Line n belongs to monster n, so reading on
    // too far would give entry 352 a length of 2.
    for (int n = 1; n <= 352; ++n) {
        file += u"魔物\r\n";
    }
    statetest::WriteBytes(dir / "mons.txt", Utf16(file));
    Readers r;
    ASSERT_TRUE(r.loader.LoadMonsterNames(statetest::U16(dir / "mons.txt").c_str()));
    EXPECT_EQ(r.map->MonsterNames.length[351], 2);
    EXPECT_EQ(r.map->MonsterNames.length[352], 0) << "the file fills monsters 1..351 only";
}

TEST(SixLineReader, RecordsEndAfterSixLinesOr800Units) {
    struct Case {
        const char* name;
        std::u16string file;  // after the byte-order mark and the two skipped units
        int record;
        std::u16string head;
    };
    const std::u16string longRun(900, u'あ');
    // A record ends at whichever limit comes first. In the third case 900 units without a line end
    // are split: record 0 takes 800, and record 1 starts with the remaining 100 followed by the
    // line end.
    const Case cases[] = {
        {"six lines make record 0", u"0000\r\n一\r\n二\r\n三\r\n四\r\n五\r\n0001\r\n", 0,
         u"0000\r\n一\r\n二\r\n三\r\n四\r\n五\r\n"},
        {"a seventh line starts the next record", u"0000\r\n一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n", 1,
         u"六\r\n"},
        {"800 units end a record", longRun + u"\r\n", 1, std::u16string(100, u'あ') + u"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = statetest::FreshDir();
        // The leading CR and LF are the two units that the reader skips before record 0.
        statetest::WriteBytes(dir / "talk.txt", Utf16(u"\r\n" + c.file));
        Readers r;
        ASSERT_TRUE(r.loader.LoadTalkTexts(statetest::U16(dir / "talk.txt").c_str()));
        EXPECT_EQ(Slot(r.map->TalkTexts[c.record], static_cast<int>(c.head.size())), c.head);
    }
    // The whole 800 units of the long record are taken.
    const auto dir = statetest::FreshDir("long");
    // Without a line end in the run, the unit count alone ends record 0.
    statetest::WriteBytes(dir / "talk.txt", Utf16(u"\r\n" + longRun));
    Readers r;
    ASSERT_TRUE(r.loader.LoadTalkTexts(statetest::U16(dir / "talk.txt").c_str()));
    EXPECT_EQ(Slot(r.map->TalkTexts[0], 800), std::u16string(800, u'あ'));
}

TEST(SixLineReader, ShortFileKeepsLaterRecords) {
    const auto dir = statetest::FreshDir();
    // After the skipped units come exactly six lines: the number, one text line and four empty
    // ones. Empty lines count, so this is one complete record and nothing is left for record 1.
    statetest::WriteBytes(dir / "item.txt", Utf16(u"\r\n0000\r\n一\r\n\r\n\r\n\r\n\r\n"));
    Readers r;
    r.map->ItemTexts[1][0] = u'旧';
    r.map->ItemTexts[304][0] = u'旧';
    ASSERT_TRUE(r.loader.LoadItemTexts(statetest::U16(dir / "item.txt").c_str()));
    // The four digits and their line end take units 0 to 5, so the text begins at unit 6.
    EXPECT_EQ(r.map->ItemTexts[0][6], u'一');
    EXPECT_EQ(r.map->ItemTexts[1][0], u'旧');
    EXPECT_EQ(r.map->ItemTexts[304][0], u'旧');
}

TEST(NameListReader, ReplacesLineEndsAndKeepsOlderNames) {
    const auto dir = statetest::FreshDir();
    statetest::WriteBytes(dir / "scn2.txt", Utf16(u"obj\\townsmen.png\r\nobj\\children.png\r\n"));
    Readers r;
    auto& table = r.map->ResourceNameTable;
    // The marked entries reach beyond both ends of the range 184 to 543 that this list owns. The
    // copy writes the 15 characters without a terminator; the strings end properly because the new
    // table is zeroed.
    for (int e = 180; e < 560; ++e) {
        std::u16string(u"old\\oldname.png").copy(table[e], 15);
    }
    ASSERT_TRUE(r.loader.LoadScenarioNames2(statetest::U16(dir / "scn2.txt").c_str()));
    EXPECT_EQ(std::u16string(table[183]), u"old\\oldname.png") << "before the range";
    EXPECT_EQ(std::u16string(table[184]), u"obj\\townsmen.png");
    // The name is 16 units long, so units 16 and 17 are where CR and LF stood in the line. Both
    // must become zero for the name to be usable as a string.
    EXPECT_EQ(table[184][16], 0);
    EXPECT_EQ(table[184][17], 0);
    EXPECT_EQ(std::u16string(table[185]), u"obj\\children.png");
    EXPECT_EQ(std::u16string(table[186]), u"old\\oldname.png") << "a short list leaves the rest";
    EXPECT_EQ(std::u16string(table[543]), u"old\\oldname.png");
}

TEST(NameListReader, EachListFillsItsOwnRange) {
    struct Case {
        const char* name;
        bool (CLoadFile::*reader)(const char16_t*);
        int first;
        int last;
        bool resources;  // ResourceNameTable, else the table checked below
    };
    const Case cases[] = {
        {"graphics", &CLoadFile::LoadGraphicNames, 0, 159, true},
        {"scenario images", &CLoadFile::LoadScenarioNames1, 160, 183, true},
        {"shared images", &CLoadFile::LoadScenarioNames2, 184, 543, true},
        {"scenario files", &CLoadFile::LoadScenarioFileList, 0, 959, false},
        {"sound files", &CLoadFile::LoadSoundFileList, 0, 959, false},
    };
    std::u16string file;
    // The list has 1000 lines, more than the largest range of 960 entries, so the readers have to
    // stop at the end of their range and not at the end of the file.
    for (int k = 0; k < 1000; ++k) {
        file += u"dat\\entry000.dat\r\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = statetest::FreshDir();
        statetest::WriteBytes(dir / "list.txt", Utf16(file));
        Readers r;
        ASSERT_TRUE((r.loader.*c.reader)(statetest::U16(dir / "list.txt").c_str()));
        FileNameTable& table = c.resources                                 ? r.map->ResourceNameTable
                               : c.reader == &CLoadFile::LoadSoundFileList ? r.map->SoundFileNames
                                                                           : r.map->ScenarioFileNames;
        for (int e = 0; e < kFileNameEntries; ++e) {
            // The names begin with d, so the first unit shows whether an entry was filled. For the
            // graphics list entry 159 must hold a name and entry 160 must still be zero.
            const bool inRange = e >= c.first && e <= c.last;
            EXPECT_EQ(table[e][0], inRange ? u'd' : 0) << e;
        }
    }
}

TEST(Readers, MissingFileShowsThePathAndFails) {
    struct Case {
        const char* name;
        bool (CLoadFile::*reader)(const char16_t*);
    };
    const Case cases[] = {
        {"character names", &CLoadFile::LoadCharacterNames},
        {"system texts", &CLoadFile::LoadSystemTexts},
        {"item names", &CLoadFile::LoadItemNames},
        {"magic names", &CLoadFile::LoadMagicNames},
        {"monster names", &CLoadFile::LoadMonsterNames},
        {"talk texts", &CLoadFile::LoadTalkTexts},
        {"item texts", &CLoadFile::LoadItemTexts},
        {"magic texts", &CLoadFile::LoadMagicTexts},
        {"graphics", &CLoadFile::LoadGraphicNames},
        {"scenario images", &CLoadFile::LoadScenarioNames1},
        {"shared images", &CLoadFile::LoadScenarioNames2},
        {"scenario files", &CLoadFile::LoadScenarioFileList},
        {"sound files", &CLoadFile::LoadSoundFileList},
    };
    const auto dir = statetest::FreshDir();
    // The path mixes both kinds of separator on purpose, to check that the message shows the
    // converted form.
    const std::u16string path = statetest::U16(dir) + u"/sys\\missing0.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Readers r;
        // Entry 1 is the first one the system text reader would write, so the marker shows that a
        // failed load leaves the table as it was.
        r.map->SystemTexts.length[1] = 5;
        // A new catcher in each round keeps the count of messages to the one reader under test.
        statetest::MessageCatcher catcher;
        EXPECT_FALSE((r.loader.*c.reader)(path.c_str()));
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].caption, u"Message");
        // The message names the file as it was opened, with one kind of separator.
        EXPECT_EQ(catcher.messages[0].text, statetest::NotFoundText(dir / "sys/missing0.txt"));
        EXPECT_EQ(r.map->SystemTexts.length[1], 5);
    }
}

TEST(Readers, ReadWholeFileReadsAtMostTheCount) {
    const auto dir = statetest::FreshDir();
    statetest::WriteBytes(dir / "table.dat", {1, 2, 3, 4, 5});
    Readers r;
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The count limits the read: three of the five bytes arrive and buffer[3] keeps its 9.
    EXPECT_TRUE(r.loader.ReadWholeFile(statetest::U16(dir / "table.dat").c_str(), buffer, 3));
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], 9);
    // Asking for 8 bytes from a file of 5 still succeeds, so a true result does not mean that the
    // buffer was filled.
    EXPECT_TRUE(r.loader.ReadWholeFile(statetest::U16(dir / "table.dat").c_str(), buffer, 8));
    EXPECT_EQ(buffer[4], 5);
    EXPECT_EQ(buffer[5], 9) << "a short file leaves the rest of the buffer";

    statetest::MessageCatcher catcher;
    const std::u16string missing = statetest::U16(dir) + u"/sys\\none.dat";
    EXPECT_FALSE(r.loader.ReadWholeFile(missing.c_str(), buffer, 8));
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0].text, statetest::NotFoundText(dir / "sys/none.dat"));
}

}  // namespace
