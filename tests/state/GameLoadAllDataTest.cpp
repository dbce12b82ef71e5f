/*
 * Runs the full data load against generated sample files and checks what ends up in the map
 * entity. SampleData makes the files once, a GameHolder opens a game on a folder, and LoadAll puts
 * the game into a quiet state before calling LoadAllData. Two tests read the shared folder as it
 * is and look at loaded records and computed tables. The other two work on a private copy from
 * CopyTables, because they shorten or delete files: one expects zero records, the other a failed
 * load with exact messages.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <filesystem>

#include "state/CLoadFile.h"
#include "tests/state/StateTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A data folder written by the sample-data maker, shared by the tests of one process.
const fs::path& SampleData() {
    // The static local runs the lambda on the first call only, so later tests in the process reuse
    // the folder and must not change it. The check inside is an EXPECT because an ASSERT returns
    // without a value and cannot stand in a lambda that returns a path.
    static const fs::path dir = [] {
        fs::path d = statetest::FreshDir("sample") / "data";
        EXPECT_TRUE(statetest::RunMkdata(d));
        return d;
    }();
    return dir;
}

// A copy of the sample tables and lists (not the pictures and sounds) in dir.
void CopyTables(const fs::path& dir) {
    // Starting from nothing brings back a file that an earlier round removed, so the same dir can
    // serve many cases.
    fs::remove_all(dir);
    // This makes dir itself as well as grp. The recursive copies below create sys and scn but need
    // their parent to exist, and the single-file copy needs grp to exist.
    fs::create_directories(dir / "grp");
    fs::copy(SampleData() / "sys", dir / "sys", fs::copy_options::recursive);
    fs::copy(SampleData() / "scn", dir / "scn", fs::copy_options::recursive);
    fs::copy(SampleData() / "grp" / "grp_0003.txt", dir / "grp" / "grp_0003.txt");
}

// Loading with sound off and nobody in the party, so the texture step has nothing to load.
bool LoadAll(statetest::GameHolder& holder) {
    // These three values must be set before the load. A new map starts with partyCount 5 and
    // textureLoadPending 1, which would give the texture step work to do.
    holder.game->pSystem->runtime.soundMode = 0;
    holder.map()->partyCount = 0;
    holder.map()->textureLoadPending = 0;
    return holder.game->LoadAllData();
}

TEST(LoadAllData, SampleDataLoadsWithoutAMessage) {
    statetest::GameHolder holder(SampleData());
    statetest::MessageCatcher catcher;
    ASSERT_TRUE(LoadAll(holder));
    EXPECT_TRUE(catcher.messages.empty());
    MapSceneEntity* map = holder.map();

    // The index field repeats the record's position in the array, so a table read at a wrong
    // offset shows up here as well as in the type.
    EXPECT_EQ(map->items[21].index, 21);
    EXPECT_EQ(map->items[21].type, 14);
    EXPECT_GT(map->items[21].amount, 0);
    EXPECT_EQ(map->items[300].type, 1);
    EXPECT_EQ(map->items[300].discardRule, 2);
    EXPECT_EQ(map->items[303].index, 303);
    EXPECT_EQ(map->magic[9].type, 27) << "the return spell";
    EXPECT_EQ(map->magic[120].index, 120);
    // Names are stored with a separate length, so the string is built from that count and does not
    // depend on a terminating zero.
    EXPECT_EQ(std::u16string(map->ItemNames.text[1], map->ItemNames.length[1]), u"薬草");
    EXPECT_EQ(std::u16string(map->CharacterNames.text[40], map->CharacterNames.length[40]), u"リオン");
    EXPECT_EQ(std::u16string(map->SystemTexts.text[16], map->SystemTexts.length[16]), u"はい");
    EXPECT_EQ(std::u16string(map->MonsterNames.text[81], map->MonsterNames.length[81]), u"洞窟の主");
    EXPECT_EQ(std::u16string(map->TalkTexts[1], 6), u"0001\r\n");
    // The entries come from three lists laid end to end: 160 names from grp_0003.txt, 24 from
    // scn000_1.txt and 240 from scn000_2.txt. Entry 160 is therefore the first name of the second
    // list, 301 lies in the third, and 160 + 24 + 240 = 424 is the first entry left empty.
    EXPECT_EQ(std::u16string(map->ResourceNameTable[6]), u"grp\\ascii_wh.png");
    EXPECT_EQ(std::u16string(map->ResourceNameTable[160]), u"til\\field_00.png");
    EXPECT_EQ(std::u16string(map->ResourceNameTable[301]), u"bat\\bossfoes.png");
    EXPECT_EQ(map->ResourceNameTable[424][0], 0) << "the glyph pages' entries stay empty";
    EXPECT_EQ(map->mapId, 0);
    EXPECT_EQ(holder.game->pSystem->runtime.bgmTrack, 0);
}

TEST(LoadAllData, ComputesExperienceTotalsMonsterStatisticsTurnTablesAndTheGlyphList) {
    statetest::GameHolder holder(SampleData());
    ASSERT_TRUE(LoadAll(holder));
    MapSceneEntity* map = holder.map();

    EXPECT_EQ(map->expTotal[0], 0);
    // The total for level n is the sum of 2*k*k for k from 1 to n - 1. Level 2 gives 2, and level
    // 5 gives 2 * (1 + 4 + 9 + 16) = 60.
    EXPECT_EQ(map->expTotal[2], 2);
    EXPECT_EQ(map->expTotal[5], 60);
    EXPECT_EQ(map->expTotal[99], 637098);
    for (int n : {0, 1, 6, 99, 100}) {
        // For 100 the expected value is the total at 99 plus one more step, 637098 + 19602 =
        // 656700, so the test does not read expTotal at 100.
        EXPECT_EQ(holder.game->SumExpTable(n), n < 100 ? map->expTotal[n] : 637098 + 2 * 99 * 99) << n;
    }

    // Monster numbers start at 1 and the array at 0, so monster 81 is element 80. Its maxEn is
    // worked out in whole numbers: 30 * 33 / 2 = 495.
    const MonsterRecord& m81 = map->monsterStats[80];
    EXPECT_EQ(m81.level, 30);
    EXPECT_EQ(m81.maxHp, 60000);
    EXPECT_EQ(m81.hp, 60000);
    EXPECT_EQ(m81.attackPower, 1800);
    EXPECT_EQ(m81.magicPower, 600);
    EXPECT_EQ(m81.maxEn, 30 * 33 / 2);
    EXPECT_EQ(m81.maxMp, 600);
    EXPECT_EQ(m81.defence, 990);
    EXPECT_EQ(m81.expReward, 3200);
    EXPECT_EQ(m81.weakAttr, 1);
    // Monster 86 has an empty base record, and its computed statistics must come out as zero too.
    const MonsterRecord& m86 = map->monsterStats[85];
    EXPECT_EQ(m86.level, 0);
    EXPECT_EQ(m86.maxHp, 0);
    EXPECT_EQ(m86.hitRate, 0);

    EXPECT_DOUBLE_EQ(map->cosTable[0], 1.0);
    // A full turn is 256 steps, so 64 is a quarter turn, 128 a half and 192 three quarters. The
    // tolerance is there because multiples of pi are not exact in a double.
    EXPECT_NEAR(map->sinTable[64], 1.0, 1e-12);
    EXPECT_NEAR(map->cosTable[128], -1.0, 1e-12);
    EXPECT_NEAR(map->sinTable[192], -1.0, 1e-12);

    // 21,728 codes in the order of the glyph atlas, the rest zero.
    EXPECT_EQ(map->GlyphList[0], 0x20);
    // The first 96 entries run without a gap from 0x20 to 0x7F, and the next code jumps to 0x2160.
    EXPECT_EQ(map->GlyphList[95], 0x7F);
    EXPECT_EQ(map->GlyphList[96], 0x2160);
    EXPECT_EQ(map->GlyphList[21727], 0xFFEF);
    EXPECT_EQ(map->GlyphList[21728], 0);
}

TEST(LoadAllData, ShortItemTableLeavesZeroRecords) {
    const fs::path dir = statetest::FreshDir();
    CopyTables(dir);
    std::vector<uint8_t> items = statetest::ReadBytes(dir / "sys" / "item0003.dat");
    // Keeps records 0 to 21 at 256 bytes each, 5632 bytes in all, so item 22 is the first one the
    // file no longer covers.
    items.resize(22 * 256);
    statetest::WriteBytes(dir / "sys" / "item0003.dat", items);
    statetest::GameHolder holder(dir);
    ASSERT_TRUE(LoadAll(holder));
    EXPECT_EQ(holder.map()->items[21].type, 14);
    // The index is set even for a record the file does not reach, while its other checked fields
    // stay zero.
    EXPECT_EQ(holder.map()->items[22].index, 22);
    EXPECT_EQ(holder.map()->items[22].type, 0);
    EXPECT_EQ(holder.map()->items[22].amount, 0);
}

TEST(LoadAllData, MissingFilesStopWithTheirMessages) {
    struct Case {
        const char* file;       // relative to the data folder
        const char16_t* extra;  // the loader's own message after "not found", or null
    };
    const Case cases[] = {
        {"sys/item0003.dat", nullptr},
        {"sys/magi0001.dat", nullptr},
        {"sys/item0001.txt", nullptr},
        {"sys/magi0001.txt", nullptr},
        {"scn/talk0000.txt", nullptr},
        {"grp/grp_0003.txt", u"失敗しました。1"},
        {"scn/scn000_1.txt", u"失敗しました。2"},
        {"scn/scn000_2.txt", u"失敗しました。3"},
        {"sys/item0000.txt", nullptr},
        {"sys/magi0000.txt", nullptr},
        {"sys/mons0000.txt", nullptr},
        {"sys/sys_0000.txt", nullptr},
        {"sys/name0003.txt", nullptr},
    };
    const fs::path dir = statetest::FreshDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The copy must come before the removal: it restores the file deleted in the previous
        // round, so that exactly one is missing in each case.
        CopyTables(dir);
        fs::remove(dir / c.file);
        statetest::GameHolder holder(dir);
        statetest::MessageCatcher catcher;
        EXPECT_FALSE(LoadAll(holder));
        // The whole message list is compared, so a load that went on after the missing file and
        // reported something else would fail the case as well.
        std::vector<statetest::Message> expected = {{u"Message", statetest::NotFoundText(dir / c.file)}};
        if (c.extra) {
            expected.push_back({u"Error", c.extra});
        }
        EXPECT_EQ(catcher.messages, expected);
    }
}

}  // namespace
