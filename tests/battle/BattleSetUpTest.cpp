/*
 * Checks how SetUpBattle turns the records of the map scene into battlers, and how a monster's
 * action entries become the action of an enemy. The results are read from the battle scene, not
 * from the CObjectIcDXBtl object, so a fresh object can be used for each set-up. The flag
 * battleSetUpDone gates the work: SetUpBattle leaves it at 1, and a test that wants another set-up
 * in the same fixture has to clear it first.
 */
#include <gtest/gtest.h>

#include "battle/BattleLatches.h"
#include "battle/CObjectIcDXBtl.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

using BattleSetUp = battletest::BattleFixture;

TEST_F(BattleSetUp, TheOpeningFrameBuildsTheBattlersFromTheirRecordsOnce) {
    map->characters[2].baseStats[kStatSpeed] = 0;
    map->characters[3].hp = 10;
    map->characters[4].hp = 0;
    map->characters[1].backRow = 1;
    CObjectIcDXBtl turn;
    turn.SetUpBattle();

    EXPECT_EQ(map->battleSetUpDone, 1);
    EXPECT_EQ(b->party[0].hp, 40);
    EXPECT_EQ(b->party[0].pow, 20);
    EXPECT_EQ(b->party[0].speed, 10);
    EXPECT_EQ(b->party[2].speed, 1) << "a speed of 0 becomes 1";
    EXPECT_EQ(b->party[3].lowHp, 1) << "10 of 40 HP is low";
    EXPECT_EQ(b->party[4].knockedOut, 1);
    EXPECT_EQ(b->party[1].poseBase, 16);
    EXPECT_EQ(b->enemies[0].hp, 30);
    EXPECT_EQ(b->enemies[0].absent, 0);
    EXPECT_EQ(b->enemies[0].colour, -1);
    EXPECT_EQ(b->GetTurn()->enemyActions[0].entries[0].percent, 100);
    EXPECT_EQ(b->enemies[2].absent, 1) << "an empty slot is absent";
    EXPECT_EQ(b->enemies[2].hp, 1);
    EXPECT_EQ(static_cast<uint32_t>(b->enemies[2].colour), 0x00FFFFFFu) << "and invisible";

    // A second call in the same battle changes nothing.
    b->party[0].hp = 3;
    // The flag is 1 by now, so the HP of 3 must survive; a rebuild from the record would bring
    // back 40.
    turn.SetUpBattle();
    EXPECT_EQ(b->party[0].hp, 3);
}

TEST_F(BattleSetUp, NothingTheLastBattleLeftInTheLatchesCarriesIntoTheNext) {
    // What a battle can leave behind: a confirm held as its last result page turned, a target cursor, the
    // colours of its last numbers.
    battle::BattleLatches& latches = battle::g_battleLatches;
    latches.resultConfirmHeld = true;
    latches.targetLists[battle::kListLivingEnemies] = {{1, 3}, 2, 3};
    latches.battleNumberColor = 0xFF00FFFF;
    latches.drainNumberColor = 0xFFFFFF00;
    CObjectIcDXBtl turn;
    turn.SetUpBattle();
    EXPECT_FALSE(latches.resultConfirmHeld);
    EXPECT_EQ(latches.targetLists[battle::kListLivingEnemies].length, 0);
    EXPECT_EQ(latches.targetLists[battle::kListLivingEnemies].cursor, 0);
    EXPECT_EQ(latches.battleNumberColor, 0xFFFFFFFFu);
    EXPECT_EQ(latches.drainNumberColor, 0xFF00FF9Fu);
}

TEST_F(BattleSetUp, EachFormationPlacesItsEnemiesInItsZigzagAndOneWithoutAPlacementAtTheCorner) {
    struct Case {
        int formation;
        int x[5];
        int y[5];
    };
    // In the placed formations x alternates between steps of +159 and -255 while y grows evenly:
    // formation 0 runs 231, 390, 135, 294, 39 with 81 between rows. Formation 17 starts with the
    // step of -255 instead, and formation 1 has rows 282 apart, which takes its later slots below
    // a 720-pixel screen.
    const Case cases[] = {
        {17, {438, 183, 342, 87, 246}, {0, 81, 162, 243, 324}},
        {0, {231, 390, 135, 294, 39}, {0, 81, 162, 243, 324}},
        {1, {132, 291, 36, 195, -60}, {0, 282, 564, 846, 1128}},
        {5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formation);
        // Without this the first case's positions would stay for all the others.
        map->battleSetUpDone = 0;
        map->formationId = c.formation;
        CObjectIcDXBtl turn;
        turn.SetUpBattle();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(b->enemies[i].screenX, c.x[i]) << "slot " << i;
            EXPECT_EQ(b->enemies[i].screenY, c.y[i]) << "slot " << i;
        }
        EXPECT_EQ(b->enemies[5].screenX, 0);
        const bool known = c.formation != 5;
        EXPECT_EQ(b->party[1].screenX, known ? 920 : 0);
        EXPECT_EQ(b->party[1].screenY, known ? 99 : 18);
    }
}

TEST_F(BattleSetUp, RandomEncountersOnMap900PickFormations0To2) {
    map->battleKind = 1;
    map->mapId = 900;
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        map->battleSetUpDone = 0;
        // The random draws take their time from this clock, so each set-up gets a new second.
        ++seconds;
        CObjectIcDXBtl turn;
        turn.SetUpBattle();
        ASSERT_GE(map->formationId, 0);
        ASSERT_LE(map->formationId, 2);
        ++counts[map->formationId];
    }
    // The expected counts are shares of 3000: 33% gives 990 and 33.5% gives 1005. The tolerance of
    // 120 is more than four standard deviations, which are about 26 here.
    EXPECT_NEAR(counts[2], 990, 120);
    EXPECT_NEAR(counts[1], 1005, 120);
    EXPECT_NEAR(counts[0], 1005, 120);
}

TEST(SetEnemyAction, WritesEveryFieldOfTheSlot) {
    struct Case {
        int kind;
        int attack, guard, magic, item, escape, none, all, side, spell, itemId;
    };
    // The argument 9 lands in the spell for kinds 1 and 2 and in the item for kinds 3 and 4;
    // elsewhere both stay 0. Within each pair the second kind differs by targeting all. The side
    // argument 1 is kept except by kind 7, which stores 0.
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0, 0, 0, 1, 9, 0},
        {2, 0, 0, 1, 0, 0, 0, 1, 1, 9, 0}, {3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 9},
        {4, 0, 0, 0, 1, 0, 0, 1, 1, 0, 9}, {5, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},
        {6, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}, {7, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
    };
    // No fixture here, so the test sets the global game itself and has to release and clear it at
    // the end, in the order the fixture's TearDown uses.
    Game game;
    g_pGame = &game;
    CObjectIcDXBtl turn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EnemyBattler e{};
        turn.SetEnemyAction(&e, 3, c.kind, 9, 1);
        EXPECT_EQ(e.actAttack[3], c.attack);
        EXPECT_EQ(e.actGuard[3], c.guard);
        EXPECT_EQ(e.actMagic[3], c.magic);
        EXPECT_EQ(e.actItem[3], c.item);
        EXPECT_EQ(e.actEscape[3], c.escape);
        EXPECT_EQ(e.actNone[3], c.none);
        EXPECT_EQ(e.allTargets[3], c.all);
        EXPECT_EQ(e.targetSide[3], c.side);
        EXPECT_EQ(e.spellId[3], c.spell);
        EXPECT_EQ(e.itemId[3], c.itemId);
    }
    EnemyBattler untouched{};
    untouched.actAttack[0] = 1;
    turn.SetEnemyAction(&untouched, 0, 8, 0, 0);
    EXPECT_EQ(untouched.actAttack[0], 1) << "kind 8 changes nothing";
    game.Release();
    g_pGame = nullptr;
}

TEST_F(BattleSetUp, ActionPercentsNeverPickEntriesWithoutChance) {
    // The chances add up to 100, so 400 rounds should give about 120 attacks, 120 guards and 160
    // escapes. The lower bound of 60 is half of the smallest share.
    map->monsterActions[0].entries[0] = {kActAttack, 0, 0, 30};
    map->monsterActions[0].entries[1] = {kActGuard, 0, 0, 30};
    map->monsterActions[0].entries[2] = {kActFlee, 0, 0, 40};
    map->monsterActions[0].entries[3] = {kActNone, 0, 0, 0};
    int chosen[3] = {};
    for (int i = 0; i < 400; ++i) {
        map->battleSetUpDone = 0;
        map->roundActive = 1;
        CObjectIcDXBtl turn;
        turn.SetUpBattle();
        turn.UpdateTurn();
        ++seconds;
        const EnemyBattler& e = b->enemies[0];
        // Entry 3 asks for kActNone at 0 percent, so picking it would show in actNone.
        ASSERT_EQ(e.actNone[0], 0) << "entries 3..7 have no chance";
        chosen[0] += e.actAttack[0];
        chosen[1] += e.actGuard[0];
        chosen[2] += e.actEscape[0];
    }
    EXPECT_GT(chosen[0], 60);
    EXPECT_GT(chosen[1], 60);
    EXPECT_GT(chosen[2], 60);
}

}  // namespace
