#include <gtest/gtest.h>

#include "tests/battle/BattleTestSupport.h"

namespace {

constexpr int32_t kConfirm = 0x01;
constexpr int32_t kCancel = 0x02;
constexpr int32_t kDown = 0x02;

class BattleRound : public battletest::BattleFixture {
protected:
    // Frames until the command window waits for a command, at most a second.
    void WaitForCommand() {
        for (int i = 0; i < 60 && map->windowState.menuState != 5 && map->roundActive == 0; ++i) Frames(1);
    }
    // Every member attacks the enemy under the cursor.
    void AllAttack() {
        for (int member = 0; member < 5 && map->roundActive == 0; ++member) {
            WaitForCommand();
            Press(kConfirm);  // attack
            Press(kConfirm);  // the target
            for (int i = 0; i < 30 && map->windowState.menuState != 0 && map->roundActive == 0; ++i)
                Frames(1);
        }
    }
    // Plays on, attacking every round and turning the result pages, until the battle is left.
    int PlayToTheEnd(int limit) {
        int frames = 0;
        while (map->SceneId == 3 && frames < limit) {
            if (map->windowState.targetState == 1 || map->windowState.targetState == 2) {
                Press(kConfirm);
                frames += 2;
            } else if (map->roundActive == 0 && map->windowState.menuState == 5) {
                Press(kConfirm);
                Press(kConfirm);
                frames += 4;
            } else {
                Frames(1);
                ++frames;
            }
        }
        return frames;
    }
};

TEST_F(BattleRound, CommandWindowOpensInNineFramesAndRoundStartsAfterTheLastMember) {
    Frames(8);
    EXPECT_EQ(map->windowState.menuState, 1);
    EXPECT_EQ(map->windowState.menuProgress, 8);
    Frames(1);
    EXPECT_EQ(map->windowState.menuState, 2) << "opened, waiting for the buttons to be up";
    Frames(1);
    EXPECT_EQ(map->windowState.menuState, 5);
    EXPECT_EQ(b->party[0].choosingCommand, 1);

    // Down twice, held: the cursor moves at once, then not again before 56 frames.
    Hold(0, kDown);
    Frames(1);
    EXPECT_EQ(map->windowState.memberCursor, 1);
    Frames(55);
    EXPECT_EQ(map->windowState.memberCursor, 1);
    Frames(1);
    EXPECT_EQ(map->windowState.memberCursor, 2);
    Frames(4);
    EXPECT_EQ(map->windowState.memberCursor, 3) << "then every 4 frames";
    Hold(0);
    Frames(1);

    // Cancel on the first member reopens its window.
    map->windowState.memberCursor = 2;
    Press(kConfirm);  // guard
    EXPECT_EQ(map->battleCommand[0], 2);
    EXPECT_EQ(map->windowState.menuState, 8);
    Frames(12);
    EXPECT_EQ(b->GetTurn()->menuMember, 1) << "the window moves on to member 1";

    AllAttack();
    EXPECT_EQ(map->roundActive, 1);
    for (int m = 1; m < 5; ++m) EXPECT_EQ(map->battleCommand[m], 0) << "member " << m;
    EXPECT_EQ(map->partyPoseAux[1], 1) << "weapon ready";
}

TEST_F(BattleRound, CancelGoesBackToThePreviousMember) {
    WaitForCommand();
    Press(kConfirm);
    Press(kConfirm);
    for (int i = 0; i < 30 && b->GetTurn()->menuMember == 0; ++i) Frames(1);
    WaitForCommand();
    ASSERT_EQ(b->GetTurn()->menuMember, 1);
    Press(kCancel);
    Frames(1);
    EXPECT_EQ(b->GetTurn()->menuMember, 0);
    EXPECT_EQ(map->partyPoseAux[0], 0);
}

TEST_F(BattleRound, AnAttackIsTimedAndResolvedFrameByFrame) {
    AllAttack();
    ASSERT_EQ(map->roundActive, 1);
    BattleTurnBlock& t = *b->GetTurn();
    // The round starts on the frame the last member is done; member 4 is the fastest and acts first.
    EXPECT_EQ(t.actor, 4);
    EXPECT_EQ(t.phase, 0);
    EXPECT_EQ(t.phaseFrame, 1);
    // Phases 0..3 last 8 frames; the blow events come every 4th frame of phases 4..7.
    int impactFrame = -1;
    int shakes = 0;
    const int enemyHp = b->enemies[0].hp;
    for (int f = 2; f <= 88; ++f) {
        Frames(1);
        if (t.phase == 5 && t.phaseFrame == 1 && impactFrame < 0) impactFrame = f;
        shakes += b->enemies[0].shake != 0;
    }
    EXPECT_EQ(impactFrame, 8 * 4 + 4 + 1) << "phase 5 begins after 4 phases of 8 and one of 4";
    EXPECT_EQ(b->enemies[0].hp, enemyHp - (20 - 4) + 0)
        << "pow 20 against def 4, the variance adds nothing below 64";
    EXPECT_GT(shakes, 0);
    Frames(1);
    EXPECT_EQ(t.actor, 3) << "88 frames later the next member acts";
}

TEST_F(BattleRound, VictoryGivesRewardsAndReturnsToTheMap) {
    map->monsterStats[0].hp = 1;
    map->gold = 100;
    const int frames = PlayToTheEnd(3000);
    ASSERT_EQ(map->SceneId, 4) << "after " << frames << " frames";
    EXPECT_EQ(map->gold, 114) << "7 gold from each of two monsters";
    for (int c = 0; c < 5; ++c) EXPECT_EQ(map->characters[c].exp, 20) << "character " << c;
    EXPECT_EQ(game->pSystem->runtime.bgmTrack, 9) << "the field track resumes";
    EXPECT_EQ(map->battleSetUpDone, 0);
    EXPECT_EQ(map->battleReturned, 1);
    EXPECT_EQ(map->mapHeader.fadeInOn, 1);
    EXPECT_EQ(map->roundActive, 0);
}

TEST_F(BattleRound, DefeatsLeadToTheTitleExceptInScriptedBattles) {
    struct Case {
        int formation;
        int scene;
        int scriptedLost;
    };
    const Case cases[] = {{0, 1, 0}, {81, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formation);
        map->SceneId = 3;
        map->battleSetUpDone = 0;
        map->formationId = c.formation;
        for (int e = 0; e < 6; ++e) map->formationMonsters[c.formation][e] = 1;
        map->monsterStats[0].maxHp = map->monsterStats[0].hp = 5000;
        map->monsterStats[0].attackPower = 500;
        map->monsterStats[0].stats[kStatSpeed] = 100;
        for (int m = 0; m < 5; ++m) {
            map->characters[m].hp = 1;
            map->characters[m].ailments[kAilmentDown] = 0;
        }
        map->characterAbsent[0] = 0;
        PlayToTheEnd(6000);
        EXPECT_EQ(map->SceneId, c.scene);
        EXPECT_EQ(map->scriptedBattleLost, c.scriptedLost);
        map->scriptedBattleLost = 0;
        // The title reset empties the world; the fixture's party comes back for the next case.
        map->partyCount = 5;
        map->enemySlots = 6;
        for (int i = 0; i < 5; ++i) {
            map->roster[i] = i;
            map->characters[i].maxHp = 40;
            map->characters[i].pow = 20;
            map->characters[i].hitRate = 100;
            map->characters[i].baseStats[kStatSpeed] = 10;
        }
    }
}

}  // namespace
