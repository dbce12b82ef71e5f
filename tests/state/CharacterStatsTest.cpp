/*
 * Checks how character records get their statistics and spells. Files built by WriteStats are
 * loaded through the game, which derives points, power and defence from level, growth and
 * equipment. LearnSpells is then run directly on fresh maps, and RecalcCharacters is checked for
 * renewing derived values while keeping current points. Item amounts and the experience table are
 * set up before the calls because the derived values depend on them.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "tests/state/StateTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Writes the low byte first. Shifting the value as unsigned keeps negative numbers well defined:
// -3 becomes FD FF FF FF.
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// A statistics file whose records are given as the sixteen values s[0..15].
void WriteStats(const fs::path& dir, const std::vector<std::pair<int, std::array<int32_t, 16>>>& records,
                size_t size = 48 * 256) {
    std::vector<uint8_t> bytes(size, 0);
    for (const auto& [id, s] : records) {
        for (int v = 0; v < 16; ++v) {
            // Values that would lie past the chosen size are dropped, so a short file can be made
            // from a full list of records. With size 256 only record 0 fits, as record 40 would
            // start at byte 10240.
            if (static_cast<size_t>(id) * 256 + 4 * v + 4 <= size) {
                PutI32(bytes, static_cast<size_t>(id) * 256 + 4 * v, s[v]);
            }
        }
    }
    statetest::WriteBytes(dir / "sys" / "stat0002.dat", bytes);
}

// Entry i of expTotal is the sum of the steps before i. The totals run 0, 0, 2, 10, 28, 60, 110,
// so a character of level 5 needs 110 in all, from entry 6, for the next level.
void SetExpTable(MapSceneEntity* map) {
    int32_t total = 0;
    for (int i = 0; i < kExpTableLength; ++i) {
        map->expStep[i] = 2 * i * i;
        map->expTotal[i] = total;
        total += map->expStep[i];
    }
}

TEST(CharacterStats, LoadsBaseStatisticsAndDerivesTheRest) {
    const fs::path dir = statetest::FreshDir();
    // level 5, exp 40, growth 12 10 9 8, weapon 21, armour 71 81 91 0, then the rates.
    WriteStats(dir, {{40, {5, 40, 12, 10, 9, 8, 21, 71, 81, 91, 0, 6, 95, 4, 90, 7}},
                     {41, {99, 637098, 1, 2, 3, 4, 500, -3, 303, 0, 0, 0, 0, 0, 0, 0}},
                     {42, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}});
    statetest::GameHolder holder(dir);
    MapSceneEntity* map = holder.map();
    SetExpTable(map);
    // Item 0 gets an amount of its own so that empty equipment slots become visible in the defence
    // sums.
    map->items[0].amount = 1;
    map->items[21].amount = 8;
    map->items[71].amount = 3;
    map->items[81].amount = 2;
    map->items[91].amount = 4;
    map->items[303].amount = 10;
    map->ResetForNewGame();
    // Both values are set before the load to show that it clears ailments but leaves the row
    // alone.
    map->characters[40].ailments[2] = 1;
    map->characters[40].backRow = 1;

    statetest::MessageCatcher catcher;
    ASSERT_TRUE(holder.game->LoadCharacterBaseStats());
    EXPECT_TRUE(catcher.messages.empty());

    const CharacterRecord& c = map->characters[40];
    EXPECT_EQ(map->CharacterBaseStats[40][15], 7);
    EXPECT_EQ(c.level, 5);
    EXPECT_EQ(c.exp, 40);
    EXPECT_EQ(c.expNext, 110 - 40);
    // Base values are level times growth: attack is 5 * 12 = 60, vitality 5 * 9 = 45 and magic 5 *
    // 8 = 40. The maximum points follow from them with integer division, so 45 / 4 gives 11 EN.
    EXPECT_EQ(c.baseStats[kStatAttack], 60);
    EXPECT_EQ(c.baseStats[kStatVitality], 45);
    EXPECT_EQ(c.maxHp, 4 * 5 * 9);
    EXPECT_EQ(c.hp, 180);
    EXPECT_EQ(c.maxEn, 45 / 4);
    EXPECT_EQ(c.maxMp, 40 / 4);
    EXPECT_EQ(c.pow, 60 + 8);
    // The three worn pieces add 3, 2 and 4, and the empty fourth slot adds the 1 of item 0, making
    // 55.
    EXPECT_EQ(c.def, 45 + 3 + 2 + 4 + 1) << "an empty slot counts as item 0";
    EXPECT_EQ(c.mgcPow, 40);
    EXPECT_EQ(c.mgcDef, 40);
    EXPECT_EQ(c.critRate, 7);
    EXPECT_EQ(c.ailments[2], 0);
    EXPECT_EQ(c.backRow, 1) << "the row is not part of the statistics";

    const CharacterRecord& top = map->characters[41];
    EXPECT_EQ(top.expNext, 0) << "no level follows 99";
    EXPECT_EQ(top.pow, 99 * 1) << "item 500 is not an item";
    // Item 303 adds 10 and the two empty slots add 1 each to the vitality of 297, while the
    // invalid id adds nothing.
    EXPECT_EQ(top.def, 99 * 3 + 10 + 1 + 1) << "item -3 is not an item";
    EXPECT_EQ(map->characters[42].expNext, map->expTotal[1]);
}

TEST(CharacterStats, MissingOrShortFile) {
    const fs::path dir = statetest::FreshDir();
    statetest::GameHolder holder(dir);
    MapSceneEntity* map = holder.map();
    // The level serves as a marker: a failed load must leave the record as it was.
    map->characters[40].level = 12;
    {
        statetest::MessageCatcher catcher;
        EXPECT_FALSE(holder.game->LoadCharacterBaseStats());
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_EQ(catcher.messages[0].caption, u"Message");
        EXPECT_EQ(catcher.messages[0].text, statetest::NotFoundText(dir / "sys/stat0002.dat"));
        EXPECT_EQ(map->characters[40].level, 12);
    }
    // The entry for record 40 falls outside the 256 bytes and is never written. Its level must
    // change from 12 to 0, so the load overwrites records that the file does not reach.
    WriteStats(dir, {{0, {3, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {40, {7}}}, 256);
    EXPECT_TRUE(holder.game->LoadCharacterBaseStats());
    EXPECT_EQ(map->characters[0].level, 3);
    EXPECT_EQ(map->characters[40].level, 0) << "a record past the end of the file reads as zero";
}

TEST(CharacterStats, LearningStepFollowsTheListInOrder) {
    struct Case {
        const char* name;
        int character;
        int level;
        int learnt;
        int listOffset;
        std::vector<int32_t> spells;  // spell ids added in this step
    };
    // The learnt count says where reading of the learn list resumes, while listOffset shifts only
    // where spells are stored. With offset 118 character 41 still starts with spells 47 and 43,
    // but they go to positions 118 and 119, after which there is no more room.
    const Case cases[] = {
        {"character 44 learns both level-1 spells at once", 44, 1, 0, 0, {17, 30}},
        {"character 40 at level 3 learns two and stops", 40, 3, 0, 0, {1, 11}},
        {"the next step at level 4 adds the third", 40, 4, 2, 0, {2}},
        {"a level not yet reached stops the list", 42, 2, 0, 0, {}},
        {"character 41 at level 30 learns its whole list", 41, 30, 0, 0, {47, 43, 59, 11, 35, 12, 48, 44,
                                                                          60, 13, 34, 14, 33, 15, 16, 24,
                                                                          17, 31, 49, 61, 45, 39, 32, 40}},
        {"the list ends where the spell list is full", 41, 30, 0, 118, {47, 43}},
        {"a negative learnt count learns nothing", 40, 50, -1, 0, {}},
        {"a negative list offset learns nothing", 40, 50, 0, -4, {}},
        {"an offset past the list learns nothing", 40, 50, 0, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = std::make_unique<MapSceneEntity>();
        CharacterRecord& record = map->characters[c.character];
        record.level = c.level;
        record.learnt = c.learnt;
        record.listOffset = c.listOffset;
        map->LearnSpells(c.character);
        // The map is new in each case, so spellCount starts at zero and equals the number added in
        // this step, even where learnt begins at 2.
        EXPECT_EQ(map->learnedSpellCount[c.character], static_cast<int32_t>(c.spells.size()));
        EXPECT_EQ(map->spellCount[c.character], static_cast<int32_t>(c.spells.size()));
        EXPECT_EQ(map->learnedSpellFlag[c.character], c.spells.empty() ? 0 : 1);
        for (size_t n = 0; n < c.spells.size(); ++n) {
            EXPECT_EQ(map->learnedSpells[c.character][n], c.spells[n]) << n;
            const int position = c.listOffset + c.learnt + static_cast<int>(n);
            EXPECT_EQ(map->SpellList[c.character][position].spellId, c.spells[n]) << n;
        }
        // A valid start is recorded and learnt moves on by the number of spells added, which may
        // be zero. For a negative or too large start, learnt must stay unchanged.
        if (c.learnt >= 0 && c.listOffset >= 0 && c.learnt + c.listOffset < kLearnListLength) {
            EXPECT_EQ(map->learnListStart[c.character], c.learnt);
            EXPECT_EQ(record.learnt, c.learnt + static_cast<int>(c.spells.size()));
        } else {
            EXPECT_EQ(record.learnt, c.learnt);
        }
    }
    auto map = std::make_unique<MapSceneEntity>();
    // The ids lie just outside the 48 characters, 0 to 47. There is no result to compare; the
    // calls only have to return.
    map->LearnSpells(-1);
    map->LearnSpells(48);
}

TEST(CharacterStats, RecalcKeepsCurrentPointsAndRunsTheLearningStep) {
    statetest::GameHolder holder;
    MapSceneEntity* map = holder.map();
    map->ResetForNewGame();
    map->items[22].amount = 14;
    map->items[72].amount = 5;
    CharacterRecord& c = map->characters[40];
    c.level = 3;
    c.growth[0] = 12;
    c.growth[2] = 10;
    c.growth[3] = 8;
    c.hp = 500;
    c.en = 9;
    c.mp = 1;
    // Recalculation must not touch expNext, which this arbitrary value makes visible.
    c.expNext = 77;
    c.weaponItem = 22;
    c.armourItems[0] = 72;
    // An id beyond the item table adds nothing, so defence is 30 from vitality plus 5 from item
    // 72. Item 0 has no amount here, so the empty slots add nothing either.
    c.armourItems[1] = 9999;
    holder.game->RecalcCharacters();
    EXPECT_EQ(c.baseStats[kStatAttack], 36);
    EXPECT_EQ(c.maxHp, 120);
    EXPECT_EQ(c.hp, 500) << "a saved HP above the new maximum stays";
    EXPECT_EQ(c.maxEn, 30 / 4);
    EXPECT_EQ(c.maxMp, 24 / 4);
    EXPECT_EQ(c.pow, 36 + 14);
    EXPECT_EQ(c.def, 30 + 5);
    EXPECT_EQ(c.expNext, 77);
    // The learning step runs as part of the recalculation: at level 3 character 40 gets the same
    // two spells as in the direct test above.
    EXPECT_EQ(map->spellCount[40], 2) << "levels 1 and 2 of the list";
    EXPECT_EQ(map->spellCount[44], 0) << "level 0 learns nothing";
}

}  // namespace
