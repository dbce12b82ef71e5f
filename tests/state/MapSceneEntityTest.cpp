/*
 * Checks the values a MapSceneEntity is built with and what its reset methods clear, keep or
 * rewrite. The kBlocks table drives the reset tests: it pairs a way to find a block of memory in a
 * map with what a world reset does to that block. FillAll marks the blocks with a sentinel byte
 * and gives other fields odd values, the method under test runs, and ExpectWorldReset or a loop
 * over the table inspects the result. A separate test compares the world variables byte for byte,
 * and the last one covers the file paths built from a map number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>

#include "state/MapSceneEntity.h"

namespace {

// Any non-zero byte works as long as no cleared block can contain it. A 32-bit field filled with
// it reads 0x5A5A5A5A, which is unlike the defaults checked here.
constexpr uint8_t kSentinel = 0x5A;

// A view of raw memory inside a map. It owns nothing and is valid only while that map lives.
struct Block {
    void* data;
    size_t size;
};

// Taking the member by reference keeps its array type, so sizeof gives the size of the whole
// array. Passed by value, an array would decay to a pointer and only 8 bytes or so would be
// covered. Padding inside the member counts as part of the block.
template <typename T>
Block BlockOf(T& member) {
    return {static_cast<void*>(&member), sizeof member};
}

// Looks at single bytes, so one leftover byte in a large table is enough to fail. An empty block
// would pass.
bool AllBytes(const Block& block, uint8_t value) {
    const auto* p = static_cast<const uint8_t*>(block.data);
    return std::all_of(p, p + block.size, [value](uint8_t b) { return b == value; });
}

// Cleared means all bytes are zero, and Untouched means the sentinel is still there. A block that
// a reset fills with other values fits neither, which is why characters, map objects and message
// state are checked field by field.
enum class After { Cleared, Untouched };

// When a field is added to the entity, a row here puts it under the world reset, new game and
// window state tests at once.
struct BlockCase {
    const char* name;
    // A function and not an address, because each test builds its own map and the block has to be
    // found in that one.
    std::function<Block(MapSceneEntity&)> block;
    After afterReset;
};

// Every block with what a world reset does to it; blocks that a reset rewrites with defaults
// are checked on their own below.
const BlockCase kBlocks[] = {
    {"save-slot images", [](MapSceneEntity& m) { return BlockOf(m.saveSlots); }, After::Cleared},
    {"monster statistics", [](MapSceneEntity& m) { return BlockOf(m.monsterStats); }, After::Untouched},
    {"window state", [](MapSceneEntity& m) { return BlockOf(m.windowState); }, After::Cleared},
    {"message display buffer", [](MapSceneEntity& m) { return BlockOf(m.MessageDisplayBuffer); },
     After::Untouched},
    {"glyph list", [](MapSceneEntity& m) { return BlockOf(m.GlyphList); }, After::Untouched},
    {"system texts", [](MapSceneEntity& m) { return BlockOf(m.SystemTexts); }, After::Untouched},
    {"character names", [](MapSceneEntity& m) { return BlockOf(m.CharacterNames); }, After::Untouched},
    {"item names", [](MapSceneEntity& m) { return BlockOf(m.ItemNames); }, After::Untouched},
    {"inventory", [](MapSceneEntity& m) { return BlockOf(m.InventoryList); }, After::Cleared},
    {"inventory count", [](MapSceneEntity& m) { return BlockOf(m.inventoryCount); }, After::Cleared},
    {"inventory quantities", [](MapSceneEntity& m) { return BlockOf(m.inventoryQuantity); }, After::Cleared},
    {"item records", [](MapSceneEntity& m) { return BlockOf(m.items); }, After::Untouched},
    {"magic names", [](MapSceneEntity& m) { return BlockOf(m.MagicNames); }, After::Untouched},
    {"spell lists", [](MapSceneEntity& m) { return BlockOf(m.SpellList); }, After::Cleared},
    {"spell counts", [](MapSceneEntity& m) { return BlockOf(m.spellCount); }, After::Cleared},
    {"magic records", [](MapSceneEntity& m) { return BlockOf(m.magic); }, After::Untouched},
    {"monster names", [](MapSceneEntity& m) { return BlockOf(m.MonsterNames); }, After::Untouched},
    {"experience steps", [](MapSceneEntity& m) { return BlockOf(m.expStep); }, After::Untouched},
    {"experience totals", [](MapSceneEntity& m) { return BlockOf(m.expTotal); }, After::Untouched},
    {"talk texts", [](MapSceneEntity& m) { return BlockOf(m.TalkTexts); }, After::Untouched},
    {"item texts", [](MapSceneEntity& m) { return BlockOf(m.ItemTexts); }, After::Untouched},
    {"magic texts", [](MapSceneEntity& m) { return BlockOf(m.MagicTexts); }, After::Untouched},
    {"cos table", [](MapSceneEntity& m) { return BlockOf(m.cosTable); }, After::Untouched},
    {"sin table", [](MapSceneEntity& m) { return BlockOf(m.sinTable); }, After::Untouched},
    {"sound file names", [](MapSceneEntity& m) { return BlockOf(m.SoundFileNames); }, After::Untouched},
    {"scenario file names", [](MapSceneEntity& m) { return BlockOf(m.ScenarioFileNames); }, After::Untouched},
    {"loaded texture names", [](MapSceneEntity& m) { return BlockOf(m.LoadedTextureNames); },
     After::Untouched},
    {"resource names", [](MapSceneEntity& m) { return BlockOf(m.ResourceNameTable); }, After::Untouched},
    {"object sheet table", [](MapSceneEntity& m) { return BlockOf(m.ObjectSheetTable); }, After::Untouched},
    {"battler sprite tables", [](MapSceneEntity& m) { return BlockOf(m.BattlerSpriteTables); },
     After::Untouched},
    {"map header", [](MapSceneEntity& m) { return BlockOf(m.mapHeader); }, After::Cleared},
    {"event variables", [](MapSceneEntity& m) { return BlockOf(m.EventVariables); }, After::Cleared},
    {"battle kind", [](MapSceneEntity& m) { return BlockOf(m.battleKind); }, After::Cleared},
    {"layer tile counts", [](MapSceneEntity& m) { return BlockOf(m.layerTileCounts); }, After::Cleared},
    {"shop items", [](MapSceneEntity& m) { return BlockOf(m.shopItems); }, After::Cleared},
    {"magic list scroll", [](MapSceneEntity& m) { return BlockOf(m.magicListScroll); }, After::Cleared},
    {"map id", [](MapSceneEntity& m) { return BlockOf(m.mapId); }, After::Cleared},
    {"previous map id", [](MapSceneEntity& m) { return BlockOf(m.previousMapId); }, After::Cleared},
    {"gold", [](MapSceneEntity& m) { return BlockOf(m.gold); }, After::Cleared},
    {"battle commands", [](MapSceneEntity& m) { return BlockOf(m.battleCommand); }, After::Cleared},
    {"roster", [](MapSceneEntity& m) { return BlockOf(m.roster); }, After::Cleared},
    {"absent flags", [](MapSceneEntity& m) { return BlockOf(m.characterAbsent); }, After::Cleared},
    {"object page", [](MapSceneEntity& m) { return BlockOf(m.objectPage); }, After::Cleared},
    {"formation monsters", [](MapSceneEntity& m) { return BlockOf(m.formationMonsters); }, After::Cleared},
    {"window skin", [](MapSceneEntity& m) { return BlockOf(m.windowSkin); }, After::Cleared},
    {"level-up flags", [](MapSceneEntity& m) { return BlockOf(m.levelUpFlag); }, After::Cleared},
    {"base statistics", [](MapSceneEntity& m) { return BlockOf(m.CharacterBaseStats); }, After::Cleared},
    {"formation textures", [](MapSceneEntity& m) { return BlockOf(m.formationTexture); }, After::Cleared},
    {"formation sub-cells", [](MapSceneEntity& m) { return BlockOf(m.formationSubCell); }, After::Cleared},
    {"formation flags", [](MapSceneEntity& m) { return BlockOf(m.formationFlag); }, After::Cleared},
    {"learning report", [](MapSceneEntity& m) { return BlockOf(m.learnedSpells); }, After::Cleared},
    {"learn list starts", [](MapSceneEntity& m) { return BlockOf(m.learnListStart); }, After::Cleared},
    {"encounter steps", [](MapSceneEntity& m) { return BlockOf(m.encounterSteps); }, After::Cleared},
    {"scripted battle lost", [](MapSceneEntity& m) { return BlockOf(m.scriptedBattleLost); }, After::Cleared},
    {"encounter due", [](MapSceneEntity& m) { return BlockOf(m.encounterDue); }, After::Cleared},
    {"status lines", [](MapSceneEntity& m) { return BlockOf(m.StatusLineTexts); }, After::Cleared},
};

// Puts a map into a state that no reset should leave behind. It overwrites the mapCells pointer in
// the map header too, so until the header is cleared that pointer is not a real address and must
// not be followed.
void FillAll(MapSceneEntity& map) {
    for (const BlockCase& c : kBlocks) {
        const Block block = c.block(map);
        std::memset(block.data, kSentinel, block.size);
    }
    // A reset treats the fields of a character differently: level has to survive, while learnt and
    // listOffset go back to zero. Filling the whole record with the sentinel would also destroy
    // the learn lists, which are checked later.
    for (CharacterRecord& character : map.characters) {
        character.level = 42;
        character.learnt = 7;
        character.listOffset = 3;
    }
    // The first two values must change in a reset, to 1 and 0. The glyph sizes must not, so they
    // differ from the 25 a new map has; a reset that wrote the defaults again would be noticed.
    map.messageTextState.helpText = 9;
    map.messageTextState.talkTarget = 12;
    map.messageTextState.glyphWidth = 31;
    map.messageTextState.lineHeight = 32;
    for (MapObject& object : map.mapObjects) {
        object.worldX = 480;
        object.facing = 70;
    }
    // Each value here differs from the one expected after a reset, for example 4 against 1 for
    // SceneId and 2 against 5 for partyCount. Without that, a reset that forgot the field would
    // still pass.
    map.SceneId = 4;
    map.partyCount = 2;
    map.textureLoadPending = 0;
    map.playerControl = 0;
    // Stands for a changed monster table. Unlike the computed monsterStats, which a reset leaves
    // alone, monsterBase has to be written again and return to level 30.
    map.monsterBase[80].level = 99;
}

// Expects a map that went through FillAll and then a reset, since the kept values such as level 42
// and glyph width 31 come from there. Anything a caller's reset sets beyond the world defaults has
// to be zeroed first.
void ExpectWorldReset(MapSceneEntity& map) {
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        // The trace above names the block in a failure; the check itself only reports true or
        // false.
        EXPECT_TRUE(AllBytes(c.block(map), c.afterReset == After::Cleared ? 0 : kSentinel));
    }
    EXPECT_EQ(map.mapHeader.mapCells, nullptr);
    for (const CharacterRecord& character : map.characters) {
        EXPECT_EQ(character.level, 42) << "statistics are kept";
        EXPECT_EQ(character.learnt, 0);
        EXPECT_EQ(character.listOffset, 0);
    }
    // FillAll leaves the learn lists alone, so this is still the value the entity was built with.
    EXPECT_EQ(map.characters[40].learnLevel[1], 2) << "learn lists are kept";
    EXPECT_EQ(map.messageTextState.helpText, 1);
    EXPECT_EQ(map.messageTextState.talkTarget, 0);
    EXPECT_EQ(map.messageTextState.glyphWidth, 31);
    EXPECT_EQ(map.messageTextState.lineHeight, 32);
    EXPECT_EQ(map.mapObjects[7].worldX, 0);
    EXPECT_EQ(map.mapObjects[7].facing, 10);
    // Each object's drawOrderObject starts as its own number, so the drawing order begins as the
    // plain order of the array.
    EXPECT_EQ(map.mapObjects[254].drawOrderObject, 254);
    EXPECT_EQ(map.SceneId, 1);
    EXPECT_EQ(map.partyCount, 5);
    EXPECT_EQ(map.enemySlots, 6);
    EXPECT_EQ(map.textureLoadPending, 1);
    EXPECT_EQ(map.eventWaitFrames, 30);
    EXPECT_EQ(map.innWaitFrames, 51);
    EXPECT_EQ(map.playerControl, 1);
    EXPECT_EQ(map.MoveSpeedTable[11], 1);
    EXPECT_EQ(map.monsterBase[80].level, 30) << "the monster tables are written again";
    EXPECT_EQ(map.monsterBase[80].hp, 60000);
}

// The entity is created on the heap in these tests. Its tables are big, with more than 21,000
// glyph codes in one of them, and would take a lot of room as a local variable.
TEST(MapSceneEntity, StartsWithTheWorldDefaults) {
    auto map = std::make_unique<MapSceneEntity>();
    EXPECT_EQ(map->SceneId, 1);
    EXPECT_EQ(map->partyCount, 5);
    EXPECT_EQ(map->enemySlots, 6);
    EXPECT_EQ(map->gold, 0);
    EXPECT_EQ(map->textureLoadPending, 1);
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        EXPECT_EQ(map->roster[slot], 0);
    }
    for (int c = 0; c < kCharacterCount; ++c) {
        EXPECT_EQ(map->characterAbsent[c], 0);
    }
    EXPECT_EQ(map->messageTextState.helpText, 1);
    // The size of 25 comes from construction alone. A world reset keeps whatever size is set, as
    // ExpectWorldReset shows with 31 and 32.
    EXPECT_EQ(map->messageTextState.glyphWidth, 25);
    EXPECT_EQ(map->messageTextState.lineHeight, 25);
    EXPECT_EQ(map->mapHeader.mapCells, nullptr);
    // Every object is checked and not just a sample, because the defaults are mostly non-zero and
    // drawOrderObject differs from object to object.
    for (int n = 0; n < kMapObjectCount; ++n) {
        const MapObject& o = map->mapObjects[n];
        EXPECT_EQ(o.scrollsX, 1);
        EXPECT_EQ(o.scrollsY, 1);
        EXPECT_EQ(o.spare13, -1);
        EXPECT_EQ(o.facing, 10);
        EXPECT_EQ(o.speed, 1);
        EXPECT_EQ(o.baseSpeed, 1);
        EXPECT_EQ(o.frameDivisor, 1);
        EXPECT_EQ(o.moveClock, 48);
        EXPECT_EQ(o.profileIndex, 67);
        EXPECT_EQ(o.drawOrderObject, n);
        EXPECT_EQ(o.stepProgress, 0);
    }
}

TEST(MapSceneEntity, BuiltInTablesHoldTheirValues) {
    auto map = std::make_unique<MapSceneEntity>();
    // A diagonal step covers 48 px over table entries 0..64.
    EXPECT_EQ(std::accumulate(map->MoveSpeedTable, map->MoveSpeedTable + 65, 0), 48);
    EXPECT_EQ(map->ObjectSheetTable[8], 8);
    EXPECT_EQ(map->ObjectSheetTable[18], 0);
    // Written as 24 + 8 to show the layout: entry 32 lies 24 places after entry 8 and holds the
    // same value.
    EXPECT_EQ(map->ObjectSheetTable[24 + 8], 8);
    // The labels below count tables from 1 and the arrays from 0. Table 3 is tables1to6[2], and
    // table 7 is tables7to12[0]. Row numbers in the labels are the array indices as they stand.
    const BattlerSpriteTableSet& s = map->BattlerSpriteTables;
    struct Row {
        const char* name;
        // Points into the tables of the map above, so the rows are usable only while that map
        // exists.
        const int32_t* values;
        int32_t expected[8];
    };
    const Row rows[] = {
        {"table 1 row 3 (C)", s.tables1to6[0][3], {52, 52, 52, 52, 14, -35, -30, -30}},
        {"table 1 row 14 (D)", s.tables1to6[0][14], {54, 54, 54, 54, 6, -44, -34, -34}},
        {"table 2 row 11 (E)", s.tables1to6[1][11], {-39, -39, -39, -39, -67, -2, 47, 47}},
        {"table 3 row 47", s.tables1to6[2][47], {-8, -8, -8, -8, -14, -26, -36, -36}},
        {"table 4 row 11 (D)", s.tables1to6[3][11], {-5, -5, -5, -5, -8, 9, 9, 9}},
        {"table 6 row 8 (C)", s.tables1to6[5][8], {-5, -5, -5, -5, -5, -5, -5, -5}},
        {"row A", s.rowA, {32, 32, 32, 32, 0, 208, 176, 176}},
        {"table 7 row 30", s.tables7to12[0][30], {-22, -22, -22, -22, 26, 74, 66, 66}},
        {"table 8 = table 2, row 3", s.tables7to12[1][3], {-18, -18, -18, -18, -60, 7, 48, 48}},
        {"table 12 = table 6, row 1", s.tables7to12[5][1], {0, 0, 0, 0, 0, 0, 0, 0}},
        {"row B", s.rowB, {224, 224, 224, 224, 0, 48, 80, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int p = 0; p < 8; ++p) {
            EXPECT_EQ(row.values[p], row.expected[p]) << p;
        }
    }
    // Learn lists of the five playable characters.
    EXPECT_EQ(map->characters[41].learnLevel[23], 24);
    // Entry 23 is the last of this list. The spell 0 at entry 24 ends it, and code that walks a
    // learn list stops at that zero.
    EXPECT_EQ(map->characters[41].learnSpell[23], 40);
    EXPECT_EQ(map->characters[41].learnSpell[24], 0);
    EXPECT_EQ(map->characters[42].learnLevel[0], 3);
    EXPECT_EQ(map->characters[43].learnSpell[10], 53);
    EXPECT_EQ(map->characters[44].learnLevel[1], 1);
    EXPECT_EQ(map->characters[44].learnSpell[1], 30);
    // Characters 39 and 45 sit on either side of the five with lists, 40 to 44. An empty first
    // entry on both sides shows that no list was written one record too early or too late.
    EXPECT_EQ(map->characters[39].learnSpell[0], 0);
    EXPECT_EQ(map->characters[45].learnSpell[0], 0);
}

TEST(MapSceneEntity, BuiltInMonsterTables) {
    auto map = std::make_unique<MapSceneEntity>();
    // Elements are one below the monster number here too: monster 81 is element 80 and monster 10
    // is element 9.
    const MonsterBaseRecord& m81 = map->monsterBase[80];
    EXPECT_EQ(m81.level, 30);
    EXPECT_EQ(m81.growth[0], 60);
    EXPECT_EQ(m81.expReward, 3200);
    EXPECT_EQ(m81.hitRate, 99);
    const MonsterBaseRecord& m10 = map->monsterBase[9];
    EXPECT_EQ(m10.growth[1], 30);
    EXPECT_EQ(m10.expReward, 10);
    EXPECT_EQ(m10.dropItem, 4);
    EXPECT_EQ(map->monsterBase[84].expReward, 160) << "monster 85";
    EXPECT_EQ(map->monsterBase[85].level, 0) << "monster 86 is empty";
    // An unused monster has no action with a chance above zero in its first entry.
    EXPECT_EQ(map->monsterActions[85].entries[0].percent, 0);
    // The monster is given by its number from 1, the entry by its index from 0.
    struct ActionCase {
        int monster;
        int entry;
        MonsterActionEntry expected;
    };
    const ActionCase actions[] = {
        {1, 0, {0, 0, 0, 51}},  {1, 6, {6, 0, 0, 7}},  {2, 5, {3, 1, 1, 7}},  {3, 1, {0, 0, 0, 7}},
        {84, 0, {0, 0, 0, 11}}, {82, 6, {0, 0, 0, 7}}, {66, 7, {6, 0, 0, 0}}, {85, 2, {2, 43, 0, 7}},
    };
    for (const ActionCase& a : actions) {
        SCOPED_TRACE(a.monster);
        // Takes one off the monster number, so the case for monster 84, entry 0 reads
        // monsterActions[83].entries[0].
        const MonsterActionEntry& e = map->monsterActions[a.monster - 1].entries[a.entry];
        EXPECT_EQ(e.kind, a.expected.kind);
        EXPECT_EQ(e.param, a.expected.param);
        EXPECT_EQ(e.side, a.expected.side);
        EXPECT_EQ(e.percent, a.expected.percent);
    }
}

TEST(MapSceneEntity, WorldResetClearsTheWorldAndKeepsTheTables) {
    auto map = std::make_unique<MapSceneEntity>();
    // Filling first is what gives the test its force: many blocks are zero in a new map, and a
    // reset that did nothing would look right.
    FillAll(*map);
    map->ResetWorld();
    ExpectWorldReset(*map);
}

// The world variables from the scenario variables to the status lines, as bytes (they hold no padding).
std::string_view WorldVariableBytes(const MapSceneEntity& map) {
    // Depends on the order of declaration in the entity. EventVariables must stay the first and
    // StatusLineTexts the last of the world variables; a field moved outside this span is no
    // longer compared.
    const char* first = reinterpret_cast<const char*>(&map.EventVariables);
    const char* end = reinterpret_cast<const char*>(&map.StatusLineTexts) + sizeof map.StatusLineTexts;
    // The view does not copy, so it shows the map's current bytes and must not outlive the map.
    // Comparing two views compares their contents.
    return {first, static_cast<size_t>(end - first)};
}

// Complements the kBlocks table, which knows only the fields listed in it. Here the span is filled
// and compared as a whole, so a new variable is covered without a new row.
TEST(MapSceneEntity, WorldResetLeavesEveryWorldVariableAsAFreshWorldHasIt) {
    auto fresh = std::make_unique<MapSceneEntity>();
    // The reference map goes through ResetWorld as well, so both sides are results of the same
    // method and differ only in what was there before.
    fresh->ResetWorld();
    auto played = std::make_unique<MapSceneEntity>();
    // Whatever a game left in any variable of the block, a field added later included.
    const std::string_view bytes = WorldVariableBytes(*played);
    // The cast is allowed because the map itself is not const; only the view is. The view taken
    // before the reset stays valid, since the memory does not move.
    std::memset(const_cast<char*>(bytes.data()), kSentinel, bytes.size());
    // These header fields get non-zero values by name, so the zeros expected below can only come
    // from the reset.
    played->mapHeader.fadeLevel = 200;
    played->mapHeader.cursorPulse = 64;
    played->mapHeader.endRequest = 2;
    played->ResetWorld();
    EXPECT_TRUE(WorldVariableBytes(*played) == WorldVariableBytes(*fresh));
    EXPECT_EQ(played->mapHeader.fadeLevel, 0);
    EXPECT_EQ(played->mapHeader.cursorPulse, 0);
    EXPECT_EQ(played->mapHeader.endRequest, 0);
    // One call of ResetWorld gives a count of 1, so building the entity does not count as a reset.
    EXPECT_EQ(played->worldResets, 1) << "the count of resets is not part of the block";
}

// A new game is a world reset plus three things: gold, roster and absent flags. The test checks
// those and then the rest.
TEST(MapSceneEntity, NewGameSetsTheOpeningParty) {
    auto map = std::make_unique<MapSceneEntity>();
    FillAll(*map);
    map->ResetForNewGame();
    EXPECT_EQ(map->gold, 1000);
    // The order matters, since each entry is the character in that slot. Character 44 stands
    // before 43.
    const int32_t opening[kPartySlotCount] = {40, 41, 42, 44, 43};
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        EXPECT_EQ(map->roster[slot], opening[slot]);
    }
    for (int c = 0; c < kCharacterCount; ++c) {
        // Characters 43 and 44 have a roster slot from the start but are marked absent, so a
        // filled slot alone does not mean the character is present.
        EXPECT_EQ(map->characterAbsent[c], c == 43 || c == 44 ? 1 : 0) << c;
    }
    // Everything else as after a world reset.
    map->gold = 0;
    // With gold, roster and flags back at zero, the shared check applies, because kBlocks lists
    // all three as cleared.
    std::memset(map->roster, 0, sizeof map->roster);
    std::memset(map->characterAbsent, 0, sizeof map->characterAbsent);
    ExpectWorldReset(*map);
}

// Uses the same block table but ignores afterReset: exactly one block may change, and the others
// must still hold the sentinel.
TEST(MapSceneEntity, ClearWindowStateTouchesNothingElse) {
    auto map = std::make_unique<MapSceneEntity>();
    FillAll(*map);
    map->ClearWindowState();
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        // The block is picked by its label, so renaming the "window state" row in kBlocks means
        // changing this text too. The string_view makes the comparison look at the characters and
        // not at two pointers.
        EXPECT_TRUE(AllBytes(c.block(*map), std::string_view(c.name) == "window state" ? 0 : kSentinel));
    }
    // ClearWindowState leaves the header alone, so mapCells still holds sentinel bytes. Clearing
    // the header makes the pointer null before the map is destroyed.
    std::memset(&map->mapHeader, 0, sizeof map->mapHeader);
}

// The map number is padded with zeros to three digits, so 7 becomes scn007. The suffix _0 names
// the scenario list and _1 its images, while the shared images come from scn000_2.txt whatever the
// number is.
TEST(LoadScenarioSet, NamesTheListsOfTheMapNumber) {
    struct Case {
        int number;
        const char16_t* list;
        const char16_t* images;
    };
    const Case cases[] = {
        {901, u"scn\\scn901_0.txt", u"scn\\scn901_1.txt"},
        {917, u"scn\\scn917_0.txt", u"scn\\scn917_1.txt"},
        {7, u"scn\\scn007_0.txt", u"scn\\scn007_1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const ScenarioSetPaths paths = ScenarioSetPathsOf(c.number);
        EXPECT_EQ(paths.scenarioList, c.list);
        EXPECT_EQ(paths.scenarioImages, c.images);
        EXPECT_EQ(paths.sharedImages, u"scn\\scn000_2.txt");
    }
}

}  // namespace
