/*
 * Runs the status layer's round end and result step on a battle set up by hand, then checks
 * inventory, levels, gold, spells and drops in the map. A test fills the records, starts the
 * battle, marks foes as dead or the round as over, and calls the status update directly; the last
 * test instead plays the whole scene until it is left. Setting phase 11 with both foes dead brings
 * the first result frame, on which the rewards are given. Each call uses a new object, so what
 * carries over between frames lives in the map and the turn block.
 */
#include <gtest/gtest.h>

#include "app/InputBits.h"
#include "battle/CMenuIcDXBtl.h"
#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl40.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"
#include "tests/ui/MenuSprites.h"

namespace {

// The round end and the results of the status layer, called on their own over a set-up battle.
class BattleResults : public battletest::BattleFixture {
protected:
    // Clears the set-up flag first so that the battle is set up anew, which lets one test start
    // several battles over the same map. Records must be filled in before this call, and dead or
    // escaped marks set after it.
    void StartBattle() {
        map->battleSetUpDone = 0;
        CObjectIcDXBtl turn;
        turn.SetUpBattle();
        map->roundActive = 1;
    }
    // A new object for each frame: the update may not depend on members kept from the frame
    // before.
    void Status(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            CObjectIcDXBtl40 status;
            status.UpdateStatus();
        }
    }
    // Fetched on each use, so it still leads to the current battle after a test has rebuilt the
    // fixture.
    BattleTurnBlock& T() { return *b->GetTurn(); }
};

TEST_F(BattleResults, EveryUsedUpItemLeavesTheInventoryAtTheRoundEnd) {
    const int ids[5] = {3, 4, 5, 6, 8};
    const int quantities[5] = {0, 0, 2, 0, 1};
    map->inventoryCount = 5;
    for (int k = 0; k < 5; ++k) {
        map->InventoryList[k] = {k, ids[k]};
        map->inventoryQuantity[k] = quantities[k];
    }
    StartBattle();
    T().roundOver = 1;
    Status();
    // Two used-up entries in a row: one removal pass would keep the second.
    ASSERT_EQ(map->inventoryCount, 2);
    // The survivors close up in their old order, each with its quantity: items 5 and 8 move from
    // places 2 and 4 to places 0 and 1.
    EXPECT_EQ(map->InventoryList[0].itemId, 5);
    EXPECT_EQ(map->inventoryQuantity[0], 2);
    EXPECT_EQ(map->InventoryList[1].itemId, 8);
    EXPECT_EQ(map->inventoryQuantity[1], 1);
    EXPECT_EQ(map->InventoryList[2].itemId, 0) << "the freed places are empty";
    EXPECT_EQ(map->inventoryQuantity[2], 0);
}

TEST_F(BattleResults, LevelsFollowTheExperienceTableOfStandingMembers) {
    struct Case {
        const char* name;
        int level;
        int exp;
        bool escaped;
        int levelAfter;
        int flag;
        int expNext;
    };
    // expTotal[L] is 1000 x (L - 1); the two beaten monsters give 0 EXP here.
    const Case cases[5] = {
        {"two levels at once", 3, 4000, false, 5, 1, 1000},
        {"no new level", 1, 0, false, 1, 0, 1000},
        {"level 0 becomes 1 without a report", 0, 0, false, 1, 0, 1000},
        {"the last level has nothing to gain", 99, 98000, false, 99, 0, 0},
        {"a member that fled gains nothing", 3, 4000, true, 3, 0, -1},
    };
    map->monsterStats[0].expReward = 0;
    for (int j = 0; j < 5; ++j) {
        CharacterRecord& ch = map->characters[j];
        ch.level = cases[j].level;
        ch.exp = cases[j].exp;
        ch.expNext = -1;
        ch.growth[0] = 2;
        ch.growth[1] = 3;
        ch.growth[2] = 4;
        ch.growth[3] = 5;
    }
    StartBattle();
    b->party[4].escaped = 1;
    b->enemies[0].dead = b->enemies[1].dead = 1;
    T().phase = 11;
    Status();
    ASSERT_EQ(T().resultFrames, 1);
    EXPECT_EQ(map->windowState.targetState, 1) << "the result window opens";
    for (int j = 0; j < 5; ++j) {
        const Case& c = cases[j];
        SCOPED_TRACE(c.name);
        const CharacterRecord& ch = map->characters[j];
        EXPECT_EQ(ch.level, c.levelAfter);
        EXPECT_EQ(map->levelUpFlag[j], c.flag);
        EXPECT_EQ(ch.expNext, c.expNext);
        EXPECT_EQ(ch.hp, 40) << "HP is not refilled";
        // Statistics are growth times level, the derived ones with integer division. At level 5
        // vitality is 4 x 5 = 20, so maximum HP is 80, EN is 20 / 4 = 5 and MP is 25 / 4 = 6.
        if (!c.escaped) {
            EXPECT_EQ(ch.baseStats[kStatVitality], 4 * c.levelAfter);
            EXPECT_EQ(ch.maxHp, 4 * 4 * c.levelAfter);
            EXPECT_EQ(ch.maxEn, 4 * c.levelAfter / 4);
            EXPECT_EQ(ch.maxMp, 5 * c.levelAfter / 4);
        } else {
            EXPECT_EQ(ch.maxHp, 40) << "statistics untouched";
        }
    }

    // A second frame of the same result count gives nothing again.
    map->characters[1].exp = 5000;
    // Member 1 now has the EXP of level 6, so staying at level 1 shows that levels are worked out
    // on the first result frame only.
    Status();
    EXPECT_EQ(map->characters[1].level, 1);
}

TEST_F(BattleResults, TheGoldOfTwoBeatenMonstersStopsAtTheTopOfThePurse) {
    struct Case {
        const char* what;
        int32_t gold;
        int32_t reward;  // of each of the two monsters
        int32_t goldAfter;
    } cases[] = {
        {"an ordinary win", 100, 7, 114},
        {"a win at the top", kGoldMax - 10, 7, kGoldMax},
        {"a full purse", kGoldMax, 7, kGoldMax},
        {"two rewards that pass the top together", 0, INT32_MAX, kGoldMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->gold = c.gold;
        map->monsterStats[0].goldReward = c.reward;
        StartBattle();
        b->enemies[0].dead = b->enemies[1].dead = 1;
        T().phase = 11;
        Status();
        // The count is 1 again for each case, although the fixture is not rebuilt: setting up the
        // battle restarts it.
        ASSERT_EQ(T().resultFrames, 1);
        EXPECT_EQ(map->gold, c.goldAfter);
    }
}

TEST_F(BattleResults, ALevelUpTeachesTheSpellsOfTheLearnListUpToTheNewLevel) {
    CharacterRecord& ch = map->characters[0];
    // Learn-list entry 0 is already known (learnt is 1). Level 5 brings entries 1 and 2, and entry
    // 3 needs level 9.
    const int levels[4] = {1, 2, 5, 9};
    const int spells[4] = {10, 11, 12, 13};
    for (int k = 0; k < 4; ++k) {
        ch.learnLevel[k] = levels[k];
        ch.learnSpell[k] = spells[k];
    }
    ch.learnt = 1;
    ch.listOffset = 2;
    ch.level = 3;
    ch.exp = 4000 - 20;  // the two monsters' 20 EXP reach level 5
    // Places 0 to 2 are taken: the offset of 2 plus the one spell learnt. The new spells go to
    // places 1 + 2 = 3 and 2 + 2 = 4, and the count grows to 5.
    map->spellCount[0] = 3;
    StartBattle();
    b->enemies[0].dead = b->enemies[1].dead = 1;
    T().phase = 11;
    Status();
    EXPECT_EQ(ch.level, 5);
    EXPECT_EQ(ch.learnt, 3) << "the level-9 spell waits";
    EXPECT_EQ(map->SpellList[0][3].spellId, 11) << "learn-list entry n goes to list place n + offset";
    EXPECT_EQ(map->SpellList[0][4].spellId, 12);
    EXPECT_EQ(map->SpellList[0][5].spellId, 0);
    EXPECT_EQ(map->spellCount[0], 5);
    // The index of the first newly learnt entry, which is the learnt count from before the battle.
    EXPECT_EQ(map->learnListStart[0], 1);
    EXPECT_EQ(map->learnedSpellFlag[0], 1);
    EXPECT_EQ(map->learnedSpellCount[0], 2);
    EXPECT_EQ(map->learnedSpells[0][0], 11);
    EXPECT_EQ(map->learnedSpells[0][1], 12);
    EXPECT_EQ(map->learnedSpellFlag[1], 0) << "nothing to learn for the others";
}

TEST_F(BattleResults, LearningStopsAtTheLastPlaceOfTheSpellList) {
    struct Case {
        int listOffset;
        int learnt;
    };
    // Four spells come with level 2; the spell list a save keeps has places 0..119.
    const Case cases[] = {{116, 4}, {118, 2}, {119, 1}, {120, 0}};
    // From offset 118 only places 118 and 119 remain, so two of the four spells are learnt; from
    // 120 none is, and the learnt count stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listOffset);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        CharacterRecord& ch = map->characters[0];
        for (int k = 0; k < 4; ++k) {
            ch.learnLevel[k] = 2;
            ch.learnSpell[k] = 20 + k;
        }
        ch.level = 1;
        ch.exp = 1000 - 20;  // the two monsters' 20 EXP reach level 2
        ch.learnt = 0;
        ch.listOffset = c.listOffset;
        StartBattle();
        b->enemies[0].dead = b->enemies[1].dead = 1;
        T().phase = 11;
        Status();
        EXPECT_EQ(ch.learnt, c.learnt);
        // The count grows by the spells stored and takes no account of the offset: four spells
        // from place 116 give 4.
        EXPECT_EQ(map->spellCount[0], c.learnt);
        for (int k = 0; k < c.learnt; ++k) EXPECT_EQ(map->SpellList[0][c.listOffset + k].spellId, 20 + k);
        // The array goes on past place 119, so a write too far would show here as a spell id.
        for (int k = 120; k < 130; ++k) EXPECT_EQ(map->SpellList[0][k].spellId, 0) << "place " << k;

        // The member's report page lists the spells it learnt, one icon a row.
        ASSERT_EQ(map->levelUpFlag[0], 1);
        map->windowState.targetState = 2;
        game->pRenderer->ClearSprites();
        CMenuIcDXBtl menu;
        menu.Draw();
        int spellRows = 0;
        for (const QueuedQuad& q : QueuedQuads(*game->pRenderer)) {
            // One system atlas icon at x 466 from y 608 down stands for one spell row. The count
            // must match even at offset 120, where the level-up page lists no spell.
            spellRows += q.texture == kSystemAtlasSlot && q.x == 466 && q.y >= 720 - 112;
        }
        EXPECT_EQ(spellRows, c.learnt);
    }
}

TEST_F(BattleResults, ADropIntoAFullInventoryIsNotStored) {
    struct Case {
        const char* name;
        int held;  // entries of item 9 before the drop
        int countAfter;
        bool stored;
    };
    // The held entries are all item 9, so a dropped item 7 cannot join an existing entry and needs
    // a free place.
    const Case cases[] = {
        {"one place left", kInventoryCapacity - 1, kInventoryCapacity, true},
        {"full", kInventoryCapacity, kInventoryCapacity, false},
    };
    map->monsterStats[0].dropItem = 7;
    map->monsterStats[0].dropPercent = 100;
    map->formationMonsters[0][1] = 0;  // one monster, one drop
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->inventoryCount = c.held;
        // The whole array is rewritten for each case, because the first one leaves a stored item 7
        // behind.
        for (int k = 0; k < kInventoryCapacity; ++k) {
            map->InventoryList[k] = {k, k < c.held ? 9 : 0};
            map->inventoryQuantity[k] = k < c.held ? 1 : 0;
        }
        StartBattle();
        b->enemies[0].dead = 1;
        T().phase = 11;
        Status();
        ASSERT_EQ(T().resultFrames, 1);
        EXPECT_EQ(map->inventoryCount, c.countAfter);
        int sevens = 0;
        // Searches every place, since the list may have been sorted and the new entry need not be
        // the last.
        for (int k = 0; k < kInventoryCapacity; ++k) sevens += map->InventoryList[k].itemId == 7;
        EXPECT_EQ(sevens, c.stored ? 1 : 0);
    }
}

// The whole battle scene from a decided round to the exit.
using BattleOutcome = battletest::BattleFixture;

TEST_F(BattleOutcome, APartyOfThreeIsJudgedByItsThreeMembers) {
    struct Case {
        const char* name;
        bool fled[3];
        bool down[3];
        bool foesBeaten;
        int escapeFlag, defeated;
        int scene;  // after the result window
    };
    // Absent members must not count as still standing. Two fled and one down is an escape, not a
    // defeat; when the last foe and the whole party fall together, defeat wins over victory and
    // leads to the title.
    const Case cases[] = {
        {"all three flee", {true, true, true}, {false, false, false}, false, 1, 0, scene::kMap},
        {"two flee and one is down", {true, true, false}, {false, false, true}, false, 1, 0, scene::kMap},
        {"all three fall with the last foe",
         {false, false, false},
         {true, true, true},
         true,
         0,
         1,
         scene::kTitle},
        {"one of three still stands and wins",
         {false, false, false},
         {false, true, true},
         true,
         0,
         0,
         scene::kMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        // Must be set before the first frame, in which the battle set-up takes it over into the
        // battle's own party records.
        map->characterAbsent[3] = map->characterAbsent[4] = 1;
        Frames(1);  // the set-up
        ASSERT_EQ(b->party[3].absent, 1);
        for (int j = 0; j < 3; ++j) {
            b->party[j].escaped = c.fled[j];
            if (c.down[j]) {
                b->party[j].hp = 0;
                b->party[j].knockedOut = 1;
            }
        }
        if (c.foesBeaten) {
            for (int e = 0; e < 2; ++e) {
                b->enemies[e].hp = 0;
                b->enemies[e].dead = 1;
                // White with alpha 0, so the beaten foe is already invisible.
                b->enemies[e].colour = 0x00FFFFFF;
            }
        }
        // The round ends with the last action at its end.
        map->roundActive = 1;
        b->GetTurn()->roundOver = 1;
        b->GetTurn()->phase = 11;
        Frames(2);
        ASSERT_EQ(map->windowState.targetState, 1) << "the outcome page";
        EXPECT_EQ(map->battleResultFlag, c.escapeFlag);
        EXPECT_EQ(b->GetTurn()->defeated, c.defeated);
        Press(kButtonConfirm);
        // With no drop and no new level, confirming the outcome page goes straight to state 8,
        // past the pages 2 to 7.
        EXPECT_EQ(map->windowState.targetState, 8) << "one page only";
        for (int i = 0; i < 120 && map->SceneId == scene::kBattle; ++i) Frames(1);
        EXPECT_EQ(map->SceneId, c.scene);
    }
}

}  // namespace
