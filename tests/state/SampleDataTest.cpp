/*
 * Checks that the generated sample data is repeatable, well formed and complete enough to play
 * with. The first tests read the files directly: TextOf turns a file into UTF-16 units and LinesOf
 * splits those into lines. The tests on the SampleWorld fixture load everything through the game,
 * start a new game and then follow references between tables, such as from shops and monsters to
 * items or from learn lists to spells. The last one goes back to the text files and compares their
 * characters with the loaded glyph list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "state/CLoadFile.h"
#include "tests/state/StateTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Returns paths relative to dir, so the lists of two different folders can be compared directly.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), dir));
        }
    }
    // A directory iterator gives no fixed order. Without sorting, two equal folders could yield
    // different lists.
    std::sort(files.begin(), files.end());
    return files;
}

// The units of a UTF-16 file after its byte-order mark.
std::u16string TextOf(const fs::path& path) {
    const std::vector<uint8_t> bytes = statetest::ReadBytes(path);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::u16string text;
    // The low byte comes first: 0x42 0x30 becomes 0x3042. The condition at + 1 < size leaves out a
    // single odd byte at the end.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        text.push_back(static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return text;
}

// Splits at CR LF and drops the line ends. A text that ends in CR LF gives no extra empty line,
// and an empty text gives no lines.
std::vector<std::u16string> LinesOf(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(u"\r\n", at);
        EXPECT_NE(end, std::u16string::npos) << "every line ends in CR LF";
        if (end == std::u16string::npos) {
            // Without leaving here, npos + 2 would wrap round to 1 and the loop would start again
            // near the beginning of the text.
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// All tests of the process share this folder, so they only read it. The test that needs a second
// set generates it elsewhere.
const fs::path& SampleData() {
    static const fs::path dir = [] {
        fs::path d = statetest::FreshDir("sample") / "data";
        EXPECT_TRUE(statetest::RunMkdata(d));
        return d;
    }();
    return dir;
}

TEST(SampleData, GeneratingTwiceGivesIdenticalFiles) {
    const fs::path second = statetest::FreshDir();
    ASSERT_TRUE(statetest::RunMkdata(second));
    const auto files = FilesUnder(SampleData());
    // The file lists must match before the contents are compared, since the loop opens each path
    // in both folders.
    ASSERT_EQ(files, FilesUnder(second));
    // Two empty folders would also be equal, and this rules that out.
    EXPECT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(statetest::ReadBytes(SampleData() / file), statetest::ReadBytes(second / file));
    }
}

TEST(SampleData, TalkRecordsOfTheEventsAreWellFormed) {
    const std::u16string text = TextOf(SampleData() / "scn" / "talk0000.txt");
    ASSERT_EQ(text.substr(0, 2), u"\r\n") << "two units before the first record";
    const std::vector<std::u16string> lines = LinesOf(text.substr(2));
    std::vector<int> used;
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 57, 58}) {
        used.push_back(id);
    }
    for (int id = 18; id <= 29; ++id) {
        used.push_back(id);
    }
    for (int id = 70; id <= 100; ++id) {
        used.push_back(id);
    }
    for (const int id : used) {
        SCOPED_TRACE(id);
        // The last line of a record is 6 * id + 5, so talk 100 needs at least 606 lines. The
        // ASSERT stops before the indexing below would run past the end.
        ASSERT_GE(lines.size(), static_cast<size_t>(6 * id + 6));
        const std::u16string& header = lines[6 * id];
        EXPECT_EQ(header.size(), 4u);
        // Pads the number to four digits: 7 gives 0007, 57 gives 0057 and 100 gives 0100.
        EXPECT_EQ(header, platform::FromUtf8((id < 10 ? "000" : id < 100 ? "00" : "0") + std::to_string(id)));
        EXPECT_FALSE(lines[6 * id + 1].empty()) << "a talk says something";
        size_t units = 0;
        for (int k = 0; k < 6; ++k) {
            // Adds 2 for the CR LF that LinesOf removed. The sum may not exceed 800 units, the
            // length read from a loaded record below.
            units += lines[6 * id + k].size() + 2;
        }
        EXPECT_LE(units, 800u);
    }

    // Through the real reader, record i holds talk message i.
    statetest::GameHolder holder;
    // The loader is not given a map, yet its records appear in the holder's map, so the holder has
    // to exist before the load.
    CLoadFile loader;
    ASSERT_TRUE(loader.LoadTalkTexts(statetest::U16(SampleData() / "scn" / "talk0000.txt").c_str()));
    for (const int id : used) {
        const std::u16string record(holder.map()->TalkTexts[id], 800);
        EXPECT_EQ(record.substr(0, 6), lines[6 * id] + u"\r\n") << id;
    }
}

TEST(SampleData, NameListsNameOnePictureEach) {
    struct Case {
        const char* file;
        size_t lines;
    };
    // The line counts are exact because the lists fill one table one after the other. A missing
    // line would shift every later picture to a wrong number.
    const Case cases[] = {
        {"grp/grp_0003.txt", 160},
        {"scn/scn000_1.txt", 24},
        {"scn/scn000_2.txt", 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::u16string> lines = LinesOf(TextOf(SampleData() / c.file));
        EXPECT_EQ(lines.size(), c.lines);
        for (const std::u16string& name : lines) {
            // A name is a three-letter folder, a backslash, eight characters and the ending, 3 + 1
            // + 8 + 4 = 16 units, as in grp\ascii_wh.png.
            EXPECT_EQ(name.size(), 16u) << platform::ToUtf8(name);
            EXPECT_EQ(name.substr(12), u".png");
            EXPECT_EQ(name[3], u'\\');
            EXPECT_NE(name, u"null0000.png");
        }
    }
}

// Gives each test its own loaded game at the start of a new game, so a test may change the map
// without affecting the next.
class SampleWorld : public testing::Test {
protected:
    void SetUp() override {
        holder = std::make_unique<statetest::GameHolder>(SampleData());
        // Sound, party and texture flag are set before the load so that it plays and draws
        // nothing. The new game below sets partyCount back to 5 and the flag to 1.
        holder->game->pSystem->runtime.soundMode = 0;
        map()->partyCount = 0;
        map()->textureLoadPending = 0;
        ASSERT_TRUE(holder->game->LoadAllData());
        // The order is fixed: a reset clears the base statistics and spell counts, so the
        // characters are loaded after it. The item, spell and monster tables from the load above
        // survive the reset.
        map()->ResetForNewGame();
        ASSERT_TRUE(holder->game->LoadCharacterBaseStats());
    }
    MapSceneEntity* map() { return holder->map(); }
    std::u16string ItemName(int id) {
        return {map()->ItemNames.text[id], size_t(map()->ItemNames.length[id])};
    }
    std::unique_ptr<statetest::GameHolder> holder;
};

TEST_F(SampleWorld, ItemsHandedOutByShopsChestsBossesAndMonstersExist) {
    const int handedOut[] = {// shops
                             21, 22, 23, 31, 32, 33, 41, 42, 43, 51, 52, 53, 61, 62, 63, 71, 72, 73, 81, 82,
                             83, 91, 92, 93, 101, 102, 103, 24, 25, 26, 34, 35, 36, 44, 45, 46, 54, 55, 56,
                             64, 65, 66, 74, 75, 76, 84, 85, 86, 94, 95, 96, 104, 105, 106, 1, 2, 3, 6, 7, 8,
                             9, 15, 17, 19,
                             // chests and bosses
                             23, 33, 75, 87, 29, 69, 118, 108, 98, 78, 39, 49, 59, 147, 30,
                             // key items
                             300, 301, 302, 303};
    for (const int id : handedOut) {
        SCOPED_TRACE(id);
        EXPECT_NE(map()->items[id].type, 0);
        EXPECT_FALSE(ItemName(id).empty());
        // Unit 6 is a carriage return when the description line is empty.
        EXPECT_NE(map()->ItemTexts[id + 1][6], u'\r') << "a description (record id + 1)";
        if (id < 300) {
            EXPECT_GT(map()->items[id].price, 0);
        }
    }
    for (int n = 1; n <= 85; ++n) {
        // Monster n is element n - 1, and the item it drops must have a record with a type.
        const int drop = map()->monsterStats[n - 1].dropItem;
        EXPECT_NE(map()->items[drop].type, 0) << "drop of monster " << n;
    }
    for (int id = 300; id <= 303; ++id) {
        EXPECT_EQ(map()->items[id].type, 1);
        EXPECT_EQ(map()->items[id].discardRule, 2);
        EXPECT_EQ(map()->items[id].shopFlag, 2);
    }
    // Every usable type and every equipment slot, equipment of different strengths.
    std::set<int> types;
    // A set keeps each strength once, so its size is the number of different weapon strengths and
    // not of weapons.
    std::set<int> weaponAmounts;
    for (const ItemRecord& item : map()->items) {
        types.insert(item.type);
        if (item.type == 14) {
            weaponAmounts.insert(item.amount);
        }
    }
    for (int type : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        EXPECT_TRUE(types.count(type)) << "item type " << type;
    }
    EXPECT_GT(weaponAmounts.size(), 20u);
}

TEST_F(SampleWorld, SpellsOfTheLearnListsAndMonstersExist) {
    // Four ids are given directly and the learn lists of characters 40 to 44 add theirs. The set
    // drops spells that several characters learn.
    std::set<int> spells = {43, 47, 51, 55};
    for (int c = 40; c <= 44; ++c) {
        // Spell id 0 marks the end of a learn list.
        for (int k = 0; map()->characters[c].learnSpell[k] != 0; ++k) {
            spells.insert(map()->characters[c].learnSpell[k]);
        }
    }
    for (const int id : spells) {
        SCOPED_TRACE(id);
        EXPECT_NE(map()->magic[id].type, 0);
        EXPECT_GT(map()->MagicNames.length[id], 0);
    }
    bool returnSpell = false;
    for (int id : {4, 5, 6, 9, 77, 78, 109}) {
        // One match among the listed ids is enough here; the check after the loop then pins the
        // spell to id 9.
        returnSpell = returnSpell || map()->magic[id].type == 27;
    }
    EXPECT_TRUE(returnSpell) << "the return spell sits at an id that always targets the whole party";
    EXPECT_EQ(map()->magic[9].type, 27);
    std::set<int> types;
    for (const MagicRecord& spell : map()->magic) {
        types.insert(spell.type);
    }
    for (int type = 1; type <= 32; ++type) {
        if (type == 2 || type == 26) {
            continue;  // no spell kind of the game uses these
        }
        EXPECT_TRUE(types.count(type)) << "spell type " << type;
    }
}

// A spell that brings an ailment does nothing else: with a power it would also strike for full damage,
// and the battle would show a miss over a target it hurt whenever the ailment did not land.
TEST_F(SampleWorld, AilmentSpellsCarryNoPower) {
    constexpr int kDamage = 13;
    constexpr int kFirstAilmentCode = 14;
    int ailmentSpells = 0;
    for (const MagicRecord& spell : map()->magic) {
        // Only type 13 with an attr of 14 or more counts as an ailment spell. Type 13 with a lower
        // attr may have a power.
        if (spell.type != kDamage || spell.attr < kFirstAilmentCode) continue;
        SCOPED_TRACE(spell.index);
        ++ailmentSpells;
        EXPECT_EQ(spell.power, 0);
    }
    // Fixes the number found, so the test cannot pass by matching no spell at all. Adding an
    // ailment spell to the sample data means raising it.
    EXPECT_EQ(ailmentSpells, 6);
}

TEST_F(SampleWorld, TheOpeningPartyHasSensibleStatistics) {
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        const int id = map()->roster[slot];
        SCOPED_TRACE(id);
        const CharacterRecord& c = map()->characters[id];
        EXPECT_GE(c.level, 1);
        EXPECT_GT(c.maxHp, 0);
        EXPECT_EQ(c.hp, c.maxHp);
        EXPECT_GT(c.pow, 0);
        EXPECT_GT(c.def, 0);
        EXPECT_GT(c.hitRate, 50);
        EXPECT_NE(c.weaponItem, 0);
        EXPECT_EQ(map()->items[c.weaponItem].type, 14);
        EXPECT_EQ(map()->items[c.weaponItem].cannotEquip[id], 0) << "can hold its own weapon";
        // Experience starts exactly at the total for the level, so a character at level 5 would
        // have 60.
        EXPECT_EQ(c.exp, map()->expTotal[c.level]);
        EXPECT_GT(c.expNext, 0);
        EXPECT_GT(map()->CharacterNames.length[id], 0);
        int reached = 0;
        // Counts the entries up to the character's level and stops at the first one above it,
        // which relies on lists sorted by level. Character 42's first entry needs level 3, so at
        // level 2 the count would be 0.
        while (c.learnSpell[reached] != 0 && c.learnLevel[reached] <= c.level) {
            ++reached;
        }
        EXPECT_EQ(map()->spellCount[id], reached) << "the spells of the levels reached";
    }
}

}  // namespace

namespace {

// Every character the sample texts show has a glyph: it is one of the codes of the glyph list.
TEST_F(SampleWorld, EveryTextCharacterHasAGlyph) {
    // Takes just the 21,728 codes in use. The zeros behind them stay out, so a zero unit in a text
    // would count as missing.
    const std::set<char16_t> glyphs(map()->GlyphList, map()->GlyphList + 21728);
    const char* files[] = {"sys/item0000.txt", "sys/magi0000.txt", "sys/mons0000.txt", "sys/sys_0000.txt",
                           "sys/name0003.txt", "sys/item0001.txt", "sys/magi0001.txt", "scn/talk0000.txt"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        for (const char16_t c : TextOf(SampleData() / file)) {
            // Line ends are control characters below 0x20, where the glyph list starts, and are
            // never drawn as glyphs.
            if (c != u'\r' && c != u'\n') {
                EXPECT_TRUE(glyphs.count(c)) << "U+" << std::hex << static_cast<int>(c);
            }
        }
    }
}

}  // namespace
