/*
 * Builds a small scenario, number 950, in a fresh folder and loads it through LoadScenarioSet and
 * CanLoadScenarioSet. SetUp writes the name lists and empty object page and formation files, but
 * no map file, so a test has to call WriteMap before it loads. The tests then damage, shorten,
 * fill or remove single files and read the result from the map scene and from the messages caught
 * during the load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/CReSur.h"
#include "state/CLoadFile.h"
#include "tests/state/StateTestSupport.h"

// Map loading from files built in the test: the map file's size checks, short files, the object
// pages and start cells, and the formation table's bounds.
namespace {

using statetest::FreshDir;
using statetest::WriteBytes;

// Low byte first: 353 (0x0161) is stored as 61 01, and -1 as FF FF. The vector must already reach
// past at + 1, since nothing here grows it.
void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    // The cast to unsigned comes before the shift so that negative sizes give plain two's
    // complement bytes: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// A name list of 16-character names.
std::vector<uint8_t> NameList(const std::vector<std::u16string>& names) {
    std::u16string text;
    // Every name ends with a line break, the last one too.
    for (const std::u16string& n : names) text += n + u"\r\n";
    return statetest::Utf16(text);
}

class LoadMap : public ::testing::Test {
protected:
    void SetUp() override {
        // The lists name pictures that are never written to the folder; this source answers true
        // to every request in place of a real load.
        CReSur::SetSlotSources({[](int, const char16_t*) { return true; }, {}, {}});
        dir = FreshDir();
        holder = std::make_unique<statetest::GameHolder>(dir);
        map = holder->map();
        // The order matters: the map file, the eight object pages 0 to 7, then the formations. The
        // map file is later expected as entry 0 of ScenarioFileNames.
        std::vector<std::u16string> list = {u"map\\testmp_m.dat"};
        for (int p = 0; p < 8; ++p) list.push_back(u"map\\testmp_" + std::u16string(1, u'0' + p) + u".dat");
        list.push_back(u"map\\testmp_f.dat");
        WriteBytes(dir / "scn/scn950_0.txt", NameList(list));
        WriteBytes(dir / "scn/scn950_1.txt", NameList({u"til\\testtile.png"}));
        WriteBytes(dir / "scn/scn000_2.txt", NameList({u"obj\\testobjs.png"}));
        // Empty files are enough for a load to succeed, whereas a missing one makes it fail.
        for (int p = 0; p < 8; ++p) WriteBytes(dir / ("map/testmp_" + std::to_string(p) + ".dat"), {});
        WriteBytes(dir / "map/testmp_f.dat", {});
    }
    void TearDown() override {
        // One test also calls TearDown and SetUp by hand between its cases, so this has to leave
        // the fixture ready for another SetUp.
        holder.reset();
        CReSur::SetSlotSources({});
    }
    // A map file of the given size with the first cells of every plane as given.
    static std::vector<uint8_t> MapFile(int32_t width, int32_t height, size_t cellBytes) {
        // The header takes 20 bytes, with the width at byte 8 and the height at byte 12, and the
        // cells follow as zeros. A complete map needs 38 bytes a cell, 19 planes of 16 bits; a
        // smaller cellBytes makes a short file.
        std::vector<uint8_t> b(20 + cellBytes, 0);
        Put32(b, 8, width);
        Put32(b, 12, height);
        return b;
    }
    void WriteMap(const std::vector<uint8_t>& bytes) { WriteBytes(dir / "map/testmp_m.dat", bytes); }

    std::filesystem::path dir;
    std::unique_ptr<statetest::GameHolder> holder;
    MapSceneEntity* map = nullptr;
};

TEST_F(LoadMap, BadSizesLeaveNoBufferAndSayWhy) {
    // 70000 x 70000 is 4,900,000,000, which wraps to 605,032,704 in 32 bits. That is positive
    // again, so a sign check on the wrapped product would not catch it.
    const struct {
        const char* what;
        int32_t width, height;
        bool loads;
    } sizes[] = {
        {"negative width", -5, 10, false},
        {"negative height", 10, -1, false},
        {"a product past 32 bits", 70000, 70000, false},
        {"too wide", 5000, 20, false},
        {"empty", 0, 0, true},
        {"ordinary", 12, 9, true},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        statetest::MessageCatcher messages;
        WriteMap(MapFile(s.width, s.height, 0));
        EXPECT_EQ(LoadScenarioSet(950), s.loads);
        if (s.loads) {
            // Holds for the 0 x 0 map too: an empty map still gets a buffer, and a null pointer
            // marks a refused one.
            EXPECT_NE(map->mapHeader.mapCells, nullptr);
            EXPECT_EQ(map->mapHeader.mapWidth, s.width);
            EXPECT_TRUE(messages.messages.empty());
        } else {
            EXPECT_EQ(map->mapHeader.mapCells, nullptr);
            EXPECT_EQ(map->mapHeader.mapWidth, 0);
            EXPECT_EQ(messages.messages.size(), 1u);
        }
        CLoadFile().FreeMapData();
    }
}

TEST_F(LoadMap, AShortFileLeavesTheRestZeroAndTheOldBufferGoes) {
    // A first map full of ones, then a 4 x 3 map whose file ends after five cells.
    std::vector<uint8_t> full = MapFile(6, 5, 6 * 5 * 38);
    // Every cell of the first map becomes 0x0101, so anything left over from it would show up as
    // 257 in the second.
    std::fill(full.begin() + 20, full.end(), 0x01);
    WriteMap(full);
    ASSERT_TRUE(LoadScenarioSet(950));
    // Ten bytes hold five cells, 100 to 104: the whole first row of four and one cell of the
    // second.
    std::vector<uint8_t> shortFile = MapFile(4, 3, 10);
    for (int i = 0; i < 5; ++i) Put16(shortFile, 20 + 2 * i, 100 + i);
    WriteMap(shortFile);
    ASSERT_TRUE(LoadScenarioSet(950));
    const uint16_t* cells = map->mapHeader.mapCells;
    // Covers all 19 planes: 228 values, of which 223 lie past the end of the file and must read
    // zero.
    for (int i = 0; i < 4 * 3 * 19; ++i) EXPECT_EQ(cells[i], i < 5 ? 100 + i : 0) << i;
}

TEST_F(LoadMap, StartCellsPlaceObjectsAndUnmarkedOnesLeaveTheMap) {
    constexpr int w = 30, h = 20;
    std::vector<uint8_t> file = MapFile(w, h, static_cast<size_t>(w) * h * 38);
    auto mark = [&](int c, int r, int object) {
        // Plane 18 holds the start cells, row by row, as object number plus one, so that 0 means
        // no object. mark(5, 3, 1) writes 2 at cell 18 * 600 + 3 * 30 + 5 = 10895, which is byte
        // 21810.
        Put16(file, 20 + 2 * (static_cast<size_t>(18) * w * h + static_cast<size_t>(r) * w + c), object + 1);
    };
    mark(5, 3, 1);
    mark(2, 7, 2);
    mark(9, 4, 2);  // marked twice: the earlier cell in row order wins
    // The very last cell of the file.
    mark(29, 19, 254);
    WriteMap(file);
    map->mapObjects[0].worldX = 48 * 10;
    map->mapObjects[0].worldY = 48 * 10;
    ASSERT_TRUE(LoadScenarioSet(950));
    // A cell is 48 units wide, so the mark at (5, 3) becomes (240, 144). Objects without a mark go
    // to (0, 0) with fixedMotion set.
    const struct {
        int object;
        int x, y, fixedMotion;
    } want[] = {{1, 240, 144, 0}, {2, 432, 192, 0}, {254, 48 * 29, 48 * 19, 0}, {3, 0, 0, 1}, {100, 0, 0, 1}};
    for (const auto& o : want) {
        SCOPED_TRACE(testing::Message() << "object " << o.object);
        EXPECT_EQ(map->mapObjects[o.object].worldX, o.x);
        EXPECT_EQ(map->mapObjects[o.object].worldY, o.y);
        EXPECT_EQ(map->mapObjects[o.object].fixedMotion, o.fixedMotion);
    }
}

TEST_F(LoadMap, PagesFillTheObjectsAndFormationsStayInTheirTables) {
    WriteMap(MapFile(28, 17, 28 * 17 * 38));
    // One record of 256 bytes for each object; object 7 starts at byte 1792.
    std::vector<uint8_t> page(255 * 256, 0);
    // The facing is stored in tens: the 3 in the third byte is read as 30.
    const uint8_t record[9] = {190, 1, 3, 1, 1, 1, 1, 5, 2};
    std::copy(record, record + 9, page.begin() + 7 * 256);
    WriteBytes(dir / "map/testmp_3.dat", page);

    // Records of 256 bytes again, one a formation. Within a record the monsters start at byte 0,
    // the textures at byte 16 and the flag is at byte 80.
    std::vector<uint8_t> formations(200 * 256, 0);
    const int monsters[6] = {1, 352, 353, -1, 0, 17};
    const int textures[6] = {5, 0, 127, 128, -1, 3};
    for (int s = 0; s < 6; ++s) {
        Put16(formations, 10 * 256 + 2 * s, monsters[s]);
        Put16(formations, 10 * 256 + 16 + 2 * s, textures[s]);
    }
    Put16(formations, 10 * 256 + 80, 2);
    WriteBytes(dir / "map/testmp_f.dat", formations);
    ASSERT_TRUE(LoadScenarioSet(950));

    const ObjectPage& p = map->mapObjects[7].pages[3];
    EXPECT_EQ(p.sheet, 190);
    EXPECT_EQ(p.flat, 1);
    EXPECT_EQ(p.pageFacing, 30);
    EXPECT_EQ(p.motionKind, 1);
    EXPECT_EQ(p.animMode, 5);
    EXPECT_EQ(p.triggerKind, 2);
    EXPECT_EQ(map->mapObjects[7].facing, 0);  // the last page read (7) faces up
    // Page 2 comes from an empty file, so the record written for page 3 must not appear here.
    EXPECT_EQ(map->mapObjects[7].pages[2].sheet, 0);

    // 352 is the highest monster number kept; 353 and -1 both become 0.
    const int wantMonsters[6] = {1, 352, 0, 0, 0, 17};
    // Values outside the enemy sheets (296..423) name no sheet.
    const int wantTextures[6] = {301, 296, 423, kNoEnemySheet, kNoEnemySheet, 299};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(testing::Message() << "slot " << s);
        EXPECT_EQ(map->formationMonsters[10][s], wantMonsters[s]);
        EXPECT_EQ(map->formationTexture[10][s], wantTextures[s]);
    }
    EXPECT_EQ(map->formationFlag[10], 2);
}

TEST_F(LoadMap, MissingFilesSayWhichAndAMissingMapFreesTheCells) {
    WriteMap(MapFile(28, 17, 0));
    ASSERT_TRUE(LoadScenarioSet(950));
    ASSERT_NE(map->mapHeader.mapCells, nullptr);
    std::filesystem::remove(dir / "map/testmp_m.dat");
    statetest::MessageCatcher messages;
    EXPECT_FALSE(LoadScenarioSet(950));
    EXPECT_EQ(map->mapHeader.mapCells, nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, u"Message");
    EXPECT_NE(messages.messages[0].text.find(u"testmp_m.dat ファイルが見つかりません"), std::u16string::npos);
}

TEST_F(LoadMap, AMissingFileIsNamedAsItWasOpenedAndTheCheckBeforeAMapChangeKeepsTheCurrentMap) {
    // Each missing file gives one message with the path that was opened, written with one kind of
    // separator. The check made before leaving a map reports the same file and changes nothing.
    const char* files[] = {"scn/scn950_0.txt", "map/testmp_m.dat", "map/testmp_3.dat",
                           "scn/scn950_1.txt", "scn/scn000_2.txt", "map/testmp_f.dat"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // The case before has removed a file, and the framework runs SetUp only once a test, so
        // each file gets a new folder and a new game by hand.
        TearDown();
        SetUp();
        WriteMap(MapFile(28, 17, 0));
        ASSERT_TRUE(LoadScenarioSet(950));
        ASSERT_TRUE(CanLoadScenarioSet(950));
        // Kept to show that the check leaves the very same buffer in place, not an equal copy.
        const uint16_t* cells = map->mapHeader.mapCells;
        std::filesystem::remove(dir / file);
        const std::u16string expected = statetest::NotFoundText(dir / file);
        {
            // Ends with this block, so that the catcher for the real load below counts its own
            // message only.
            statetest::MessageCatcher messages;
            EXPECT_FALSE(CanLoadScenarioSet(950));
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, expected);
            EXPECT_EQ(map->mapHeader.mapCells, cells);
            EXPECT_EQ(map->mapHeader.mapWidth, 28);
            EXPECT_EQ(std::u16string(map->ScenarioFileNames[0]), u"map\\testmp_m.dat");
        }
        statetest::MessageCatcher messages;
        EXPECT_FALSE(LoadScenarioSet(950));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, expected);
    }
}

TEST_F(LoadMap, TheCheckBeforeAMapChangeRefusesAMapFileOfBadSize) {
    WriteMap(MapFile(28, 17, 0));
    ASSERT_TRUE(LoadScenarioSet(950));
    WriteMap(MapFile(5000, 20, 0));
    statetest::MessageCatcher messages;
    EXPECT_FALSE(CanLoadScenarioSet(950));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              statetest::U16(dir / "map/testmp_m.dat") + u" マップの大きさが正しくありません");
    // The refused size belongs to the file on disk; the cells of the 28 x 17 map loaded before
    // stay.
    EXPECT_NE(map->mapHeader.mapCells, nullptr);
}

}  // namespace
