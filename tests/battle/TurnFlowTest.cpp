/*
 * Steps the battle's turn flow call by call and checks who acts, how long a turn lasts and what it
 * leaves behind. A test writes characters, monsters and commands to the map scene, calls
 * StartBattle to set up the battlers, may then adjust them, and calls UpdateTurn once per frame.
 * The first call after StartBattle also sorts the combatants and plans actions and targets, so a
 * battler's state has to be arranged between the two. Random draws follow the fixture's seconds,
 * which tests of chance advance before each try.
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle/CObjectIcDXBtl.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

// The turn flow alone, frame by frame, over the fixture's battle (party speeds 10..14, so member 4
// acts first, then 3, 2, 1, 0, then the two monsters).
class TurnFlow : public battletest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        for (int i = 0; i < 5; ++i) map->battleCommand[i] = 2;  // everybody guards unless a case says else
        turn = std::make_unique<CObjectIcDXBtl>();
    }
    void StartBattle() {
        // Clearing the flag lets SetUpBattle run again, so one fixture can start hundreds of
        // battles. The commands and characters in the map scene are not reset here: what a test
        // wrote earlier, or an earlier case left, still applies.
        map->battleSetUpDone = 0;
        turn->SetUpBattle();
        map->roundActive = 1;
    }
    // Calls of the turn flow; the draws stay those of one second unless the caller moves it.
    void Turns(int n) {
        for (int i = 0; i < n; ++i) turn->UpdateTurn();
    }
    BattleTurnBlock& T() { return *b->GetTurn(); }
    // Calls of the turn flow until the first combatant's turn is over (at most 500).
    int CallsOfTheFirstTurn() {
        int calls = 0;
        // Only the first place in the order is timed, which is member 4 with the fixture's speeds.
        // The limit turns a turn that never ends into a wrong count of 500 instead of a hang.
        while (T().orderPos == 0 && calls < 500) {
            turn->UpdateTurn();
            ++calls;
        }
        return calls;
    }

    std::unique_ptr<CObjectIcDXBtl> turn;  // built once the game root exists
};

TEST_F(TurnFlow, TheOrderSortsByKeyWithGapsFourAndOne) {
    // Speeds below 32 give keys equal to the speed: no random part.
    const int speeds[5] = {1, 7, 7, 7, 7};
    // Stats go into the map scene before StartBattle so that the battlers are set up from them.
    for (int i = 0; i < 5; ++i) map->characters[i].baseStats[kStatSpeed] = speeds[i];
    map->monsterStats[0].stats[kStatSpeed] = 1;
    StartBattle();
    Turns(1);
    // The gap-4 pass moves member 4 past members 1..3 of equal key; the gap-1 pass then swaps no equals.
    const int expected[kCombatantCount] = {4, 1, 2, 3, 0, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < kCombatantCount; ++i) {
        EXPECT_EQ(T().turnOrder[i].combatant, expected[i]) << "place " << i;
    }
    EXPECT_EQ(T().turnOrder[0].key, 7);
    EXPECT_EQ(T().turnOrder[4].key, 1);
    EXPECT_EQ(T().actor, 4);
}

TEST_F(TurnFlow, HowLongTheFirstTurnLastsByCommandAndState) {
    struct Case {
        const char* name;
        int command;
        int ailment;  // -1 none
        int calls;    // calls of the turn flow until the next combatant's turn
        int backRowAfter;
    };
    const Case cases[] = {
        {"guard ends at once", 2, -1, 1, 0},
        {"no action ends at once", 6, -1, 1, 0},
        {"a row change walks 48 steps of 2 frames", 4, -1, 96, 1},
        {"a sleeping member loses its row change", 4, kAilmentSleep, 1, 0},
        {"a paralysed member loses its attack", 0, kAilmentParalysis, 1, 0},
        {"an attack runs 12 phases", 0, -1, 8 * 10 + 4 * 2, 0},
        {"a spell runs 12 phases of 8 frames", 1, -1, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The characters outlast StartBattle, so without this the sleep of one case would still
        // hold in the next and cut its turn to one call.
        for (int k = 0; k < kAilmentCount; ++k) map->characters[4].ailments[k] = 0;
        if (c.ailment >= 0) map->characters[4].ailments[c.ailment] = 1;
        map->battleCommand[4] = c.command;
        StartBattle();
        b->party[4].spellId[0] = 5;  // not a weapon technique
        const int calls = CallsOfTheFirstTurn();
        // The count includes the call that ends the turn, so a guard counts 1. An attack takes 80
        // + 8 = 88 calls, eight fewer than a spell's 12 * 8 = 96.
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(T().orderPos, 1) << "the round goes on with the next combatant";
        EXPECT_EQ(T().actorOrderPos, 1);
        EXPECT_EQ(T().roundOver, 0);
        EXPECT_EQ(b->party[4].backRow, c.backRowAfter);
        EXPECT_EQ(T().phase, 0);
        EXPECT_EQ(T().phaseFrame, 0) << "the next combatant starts its first phase from its first frame";
        EXPECT_EQ(T().actionCountsDone, 0) << "the next action is prepared on the next frame";
    }
}

TEST_F(TurnFlow, AnEscapeSucceedsAboutTwiceInFiveAndRunsFor96Frames) {
    map->battleCommand[4] = 5;
    int escaped = 0;
    const int tries = 200;
    for (int k = 0; k < tries; ++k) {
        // Draws repeat within one second, so without this step all 200 tries would have the same
        // outcome.
        ++seconds;
        StartBattle();
        const int calls = CallsOfTheFirstTurn();
        if (b->party[4].escaped != 0) {
            ++escaped;
            EXPECT_EQ(calls, 96);
            EXPECT_EQ(b->party[4].flip, 1);
        } else {
            EXPECT_EQ(calls, 1) << "a failed escape ends the turn at once";
        }
        EXPECT_EQ(T().escapeSteps, 0);
    }
    // The bounds are loose on purpose of chance: more than 50 and fewer than 110 of 200, around
    // the 80 that two in five would give.
    EXPECT_GT(escaped, tries * 25 / 100);
    EXPECT_LT(escaped, tries * 55 / 100);
}

TEST_F(TurnFlow, OnlyAMemberWhoCanActCanEscape) {
    struct Case {
        const char* name;
        int ailment;  // -1 none
        bool canGetAway;
    };
    const Case cases[] = {
        {"an able member", -1, true},
        {"a sleeping member", kAilmentSleep, false},
        {"a paralysed member", kAilmentParalysis, false},
        {"a stoned member", kAilmentStone, false},
    };
    map->battleCommand[4] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < kAilmentCount; ++k) map->characters[4].ailments[k] = 0;
        if (c.ailment >= 0) map->characters[4].ailments[c.ailment] = 1;
        int escaped = 0;
        for (int k = 0; k < 100; ++k) {
            ++seconds;
            StartBattle();
            const int calls = CallsOfTheFirstTurn();
            // The flag is 0 or 1, so the sum counts escapes. An able member needs only one in 100
            // tries, while for the others a single escape fails the test.
            escaped += b->party[4].escaped;
            if (!c.canGetAway) {
                EXPECT_EQ(calls, 1) << "the turn is lost at once";
            }
        }
        if (c.canGetAway) {
            EXPECT_GT(escaped, 0);
        } else {
            EXPECT_EQ(escaped, 0);
        }
    }
}

TEST_F(TurnFlow, OnlyTheBossWithAFurtherActionSlotActsTwice) {
    // Formation 80: the boss in slot 0 has a further action slot, its companion in slot 1 none.
    map->formationId = 80;
    map->formationMonsters[80][0] = map->formationMonsters[80][1] = 1;
    StartBattle();
    ASSERT_EQ(b->enemies[0].extraActions, 1);
    ASSERT_EQ(b->enemies[1].extraActions, 0);
    int framesOf[kCombatantCount] = {};
    int calls = 0;
    while (T().roundOver == 0 && calls < 2000) {
        turn->UpdateTurn();
        // Read after the call, so each frame is booked to the combatant the flow names as acting
        // once it has run.
        ++framesOf[T().actor];
        ++calls;
    }
    ASSERT_EQ(T().roundOver, 1);
    // Two actions make 192 frames. With five guards of one call and the companion's 96 the round
    // takes about 293 calls, far below the limit of 2000.
    EXPECT_EQ(framesOf[5], 2 * 96) << "two actions of 12 phases of 8 frames";
    EXPECT_EQ(framesOf[6], 96) << "one action";
}

TEST_F(TurnFlow, TheActingEnemyStrikesWithTheElementOfItsCurrentSlot) {
    struct Slot {
        int kind;
        int spell;
    };
    struct Case {
        const char* name;
        // The two slots always differ in what they strike with, so reading the wrong one gives
        // another element and mask.
        Slot slot0, slot1;
        int actingSlot;
        int attr;
        uint32_t mask;
    };
    // The monster's own attack has element 3; spell 9 has element 5, spell 10 puts to sleep (16).
    const Case cases[] = {
        {"an attack in slot 1 after a spell in slot 0", {kActSpellOne, 9}, {kActAttack, 0}, 1, 3, 0x2},
        {"a sleep spell in slot 1 after an attack in slot 0",
         {kActAttack, 0},
         {kActSpellOne, 10},
         1,
         16,
         0x40000},
        {"a spell in slot 0, acting first", {kActSpellOne, 9}, {kActAttack, 0}, 0, 5, 0x10},
        {"a guard in slot 1 strikes with nothing", {kActSpellOne, 9}, {kActGuard, 0}, 1, 0, 0},
    };
    map->monsterStats[0].attackAttr = 3;
    map->magic[9].attr = 5;
    map->magic[10].attr = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        b->enemies[0].extraActions = 1;
        // Has to run before the slots are filled below, because the planning of the round start
        // would overwrite them.
        Turns(1);  // the round start plans and orders
        EnemyBattler& boss = b->enemies[0];
        turn->SetEnemyAction(&boss, 0, c.slot0.kind, c.slot0.spell, 0);
        turn->SetEnemyAction(&boss, 1, c.slot1.kind, c.slot1.spell, 0);
        // Enemy 1 stands on slot 0 whatever the boss's slot is.
        turn->SetEnemyAction(&b->enemies[1], 0, kActSpellOne, 9, 0);
        turn->SetEnemyAction(&b->enemies[1], 1, kActAttack, 0, 0);
        for (int i = 0; i < kCombatantCount; ++i) {
            // Combatant 5 is enemy 0. Its place in the order depends on the keys, so it is
            // searched for, and both positions are set to it to make the boss the one acting.
            if (T().turnOrder[i].combatant == 5) T().actorOrderPos = T().orderPos = i;
        }
        T().enemySlot = c.actingSlot;
        map->roundActive = 0;  // the turn stands still on the boss
        Turns(1);
        ASSERT_EQ(T().actor, 5);
        EXPECT_EQ(boss.attackAttr, c.attr);
        EXPECT_EQ(b->enemyAttributes[0].attackMask, c.mask);
        // Enemy 1 is not acting, so enemySlot does not apply to it: it keeps spell 9's element 5
        // from slot 0 even when the boss is on slot 1.
        EXPECT_EQ(b->enemies[1].attackAttr, 5);
    }
}

TEST_F(TurnFlow, AConfusedMembersSpellThatCannotBeCastBecomesNoAction) {
    map->characters[4].ailments[kAilmentConfusion] = 1;
    map->spellCount[4] = 1;
    // The only spell in the list, so a confused member that turns to casting can pick no other.
    map->SpellList[4][0].spellId = 74;
    bool cameThroughTheSpell = false;
    for (int k = 0; k < 300; ++k) {
        ++seconds;
        StartBattle();
        Turns(1);
        const int command = map->battleCommand[4];
        EXPECT_NE(command, 1) << "spell 74 is never cast";
        EXPECT_TRUE(command == 0 || command == 2 || command == 5 || command == 6) << command;
        // Command 6 with spell 74 still in the slot shows that the spell was picked and then
        // turned into no action. Without a try like that in the 300, the check that command 1
        // never appears would prove little.
        cameThroughTheSpell = cameThroughTheSpell || (command == 6 && b->party[4].spellId[0] == 74);
    }
    EXPECT_TRUE(cameThroughTheSpell);
}

TEST_F(TurnFlow, AConfusedMemberNeverPicksADeadEnemy) {
    map->characters[4].ailments[kAilmentConfusion] = 1;
    int atEnemies = 0;
    for (int k = 0; k < 200; ++k) {
        ++seconds;
        StartBattle();
        b->enemies[0].dead = 1;
        // Aimed at the dead enemy beforehand, so a target that is not chosen anew shows up as 0
        // instead of 1.
        b->party[4].enemyTarget[0] = 0;
        Turns(1);
        if (b->party[4].targetOwnSide[0] == 0) {
            ++atEnemies;
            EXPECT_EQ(b->party[4].enemyTarget[0], 1) << "the only able enemy";
        }
    }
    // Confusion may also aim at the member's own side, where the target check is skipped. This
    // makes sure that at least one try reached it.
    EXPECT_GT(atEnemies, 0);
}

TEST_F(TurnFlow, AnAllTargetActionAtALoneSurvivorAimsAtItAlone) {
    struct Case {
        const char* name;
        bool enemyDown;
        int allTargetsAfter;
    };
    const Case cases[] = {
        {"two able enemies", false, 1},
        {"one able enemy", true, 0},
    };
    map->battleCommand[4] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        // A stoned enemy is not dead but no longer counts as able, which leaves enemy 0 alone and
        // clears allTargets.
        if (c.enemyDown) b->enemies[1].ailments[kAilmentStone] = 1;
        b->party[4].allTargets[0] = 1;
        b->party[4].targetOwnSide[0] = 0;
        Turns(1);
        EXPECT_EQ(b->party[4].allTargets[0], c.allTargetsAfter);
    }
}

TEST_F(TurnFlow, AnEnemyWithAnExtraActionPlansTwoActionsAndTargetsEachRound) {
    map->monsterActions[0].entries[0] = {kActSpellOne, 5, 0, 100};
    // Only member 2 can be aimed at: every slot of both enemies must take it.
    for (int i : {0, 1, 3, 4}) map->characters[i].hp = 0;
    StartBattle();
    b->enemies[0].extraActions = 1;
    // A stale target on a member without HP: it must be gone after the round start, which shows
    // that the second slot is aimed anew as well.
    b->enemies[0].partyTarget[1] = 4;
    Turns(1);
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(b->enemies[0].actMagic[slot], 1);
        EXPECT_EQ(b->enemies[0].spellId[slot], 5);
        EXPECT_EQ(b->enemies[0].partyTarget[slot], 2);
    }
    EXPECT_EQ(b->enemies[1].partyTarget[0], 2);
    EXPECT_EQ(b->enemies[1].actMagic[1], 0) << "a single action plans one slot";
}

// States can hold at once, and one cell has to win. The combined cases fix the order: knocked out
// beats stone, stone beats sleep, sleep beats the victory cells, and low HP beats hurt.
TEST_F(TurnFlow, EachMembersStateChoosesItsSpriteCell) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and so fit a plain function pointer; the battler, the scene
        // and the turn block are handed in because StartBattle runs before each case.
        void (*make)(PartyBattler&, MapSceneEntity&, BattleTurnBlock&);
        int w, x, y;
    };
    const Case cases[] = {
        {"standing", [](PartyBattler&, MapSceneEntity&, BattleTurnBlock&) {}, 64, 0, 0},
        {"hurt", [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock&) { m.hurt = 1; }, 64, 128, 80},
        {"weapon ready",
         [](PartyBattler&, MapSceneEntity& map, BattleTurnBlock&) { map.partyPoseAux[0] = 1; }, 64, 192, 80},
        {"casting ready",
         [](PartyBattler&, MapSceneEntity& map, BattleTurnBlock&) { map.partyPoseAux[0] = 2; }, 64, 0, 160},
        {"low HP over hurt", [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock&) { m.hurt = m.lowHp = 1; },
         64, 64, 80},
        {"poisoned",
         [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock&) { m.ailments[kAilmentPoison] = 1; }, 64, 64,
         80},
        {"first victory cell", [](PartyBattler&, MapSceneEntity&, BattleTurnBlock& t) { t.resultFrames = 1; },
         32, 320, 256},
        {"fifth victory cell",
         [](PartyBattler&, MapSceneEntity&, BattleTurnBlock& t) { t.resultFrames = 13; }, 32, 256, 336},
        {"asleep over victory",
         [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock& t) {
             t.resultFrames = 13;
             m.ailments[kAilmentSleep] = 1;
         },
         64, 0, 80},
        {"paralysed",
         [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock&) { m.ailments[kAilmentParalysis] = 1; }, 64,
         64, 80},
        {"stoned over asleep",
         [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock&) {
             m.ailments[kAilmentSleep] = m.ailments[kAilmentStone] = 1;
         },
         64, 128, 160},
        {"knocked out over everything",
         [](PartyBattler& m, MapSceneEntity&, BattleTurnBlock& t) {
             m.knockedOut = m.hurt = m.ailments[kAilmentStone] = 1;
             t.resultFrames = 5;
         },
         64, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        map->roundActive = 0;  // command input: nobody acts
        // Applied after the set-up and before the single call that chooses the cell. Only member 0
        // is changed, so index 0 of the cell arrays is the one to read.
        c.make(b->party[0], *map, T());
        Turns(1);
        EXPECT_EQ(T().cellW[0], c.w);
        EXPECT_EQ(T().cellX[0], c.x);
        EXPECT_EQ(T().cellY[0], c.y);
    }
}

}  // namespace
