/*
 * Plays whole battle rounds through the scene's frame loop with simulated buttons, from the first
 * command window to the map or the title. The helpers wait for a command, give every remaining
 * member an attack, or play until the scene changes; the tests then check timing, damage, healing,
 * rewards, poison and defeat. Monster and character records are changed before the first frame, so
 * that the battle set-up picks them up. The waiting loops have a limit, so a battle that hangs
 * fails a check instead of running forever.
 */
#include <gtest/gtest.h>

#include "app/InputBits.h"
#include "battle/BattleCodes.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

class BattleRound : public battletest::BattleFixture {
protected:
    // Frames until the command window waits for a command, at most a second.
    void WaitForCommand() {
        // Also stops when the round starts, since no command window comes while it runs.
        for (int i = 0; i < 60 && map->windowState.menuState != battle::kMenuCommand && map->roundActive == 0;
             ++i)
            Frames(1);
    }
    // Every member attacks the enemy under the cursor.
    void AllAttack() {
        // May be called with some members already decided: the loop ends when the round starts,
        // not after a fixed number of members.
        for (int member = 0; member < 5 && map->roundActive == 0; ++member) {
            WaitForCommand();
            Press(kButtonConfirm);  // attack
            Press(kButtonConfirm);  // the target
            // Waits for this member's window to close, so that the next wait does not take the
            // same window for the following member's.
            for (int i = 0;
                 i < 30 && map->windowState.menuState != battle::kMenuClosed && map->roundActive == 0; ++i)
                Frames(1);
        }
    }
    // Plays on, attacking every round and turning the result pages, until the battle is left.
    int PlayToTheEnd(int limit) {
        // Counts each press as two frames. The limit is tested between steps, so the result can
        // pass it slightly. Returning does not mean that the battle ended; callers check the scene
        // themselves.
        int frames = 0;
        while (map->SceneId == scene::kBattle && frames < limit) {
            // Only pages 1 and 2 are confirmed here. A battle that reports on several members has
            // more pages and needs a loop of its own.
            if (map->windowState.targetState == 1 || map->windowState.targetState == 2) {
                Press(kButtonConfirm);
                frames += 2;
            } else if (map->roundActive == 0 && map->windowState.menuState == battle::kMenuCommand) {
                Press(kButtonConfirm);
                Press(kButtonConfirm);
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
    EXPECT_EQ(map->windowState.menuState, battle::kMenuOpening);
    EXPECT_EQ(map->windowState.menuProgress, 8);
    Frames(1);
    EXPECT_EQ(map->windowState.menuState, battle::kMenuOpen) << "opened, waiting for the buttons to be up";
    Frames(1);
    EXPECT_EQ(map->windowState.menuState, battle::kMenuCommand);
    EXPECT_EQ(b->party[0].choosingCommand, 1);

    // Down twice, held: the cursor moves at once, then not again before 56 frames.
    Hold(0, kDirectionDown);
    Frames(1);
    EXPECT_EQ(map->windowState.memberCursor, 1);
    // One short of the repeat delay, so the cursor must still be on 1; the next frame moves it.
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
    Press(kButtonConfirm);  // guard
    EXPECT_EQ(map->battleCommand[0], 2);
    EXPECT_EQ(map->windowState.menuState, battle::kMenuClosing);
    // Time for the window to close and pass to the next member.
    Frames(12);
    EXPECT_EQ(b->GetTurn()->menuMember, 1) << "the window moves on to member 1";

    // Member 0 keeps its guard, so this covers members 1 to 4, which is why the check below starts
    // at 1.
    AllAttack();
    EXPECT_EQ(map->roundActive, 1);
    for (int m = 1; m < 5; ++m) EXPECT_EQ(map->battleCommand[m], 0) << "member " << m;
    EXPECT_EQ(map->partyPoseAux[1], 1) << "weapon ready";
}

TEST_F(BattleRound, CancelGoesBackToThePreviousMember) {
    WaitForCommand();
    Press(kButtonConfirm);
    Press(kButtonConfirm);
    // Cancel is only tried once the window belongs to member 1; on member 0 there would be no
    // earlier member to return to.
    for (int i = 0; i < 30 && b->GetTurn()->menuMember == 0; ++i) Frames(1);
    WaitForCommand();
    ASSERT_EQ(b->GetTurn()->menuMember, 1);
    Press(kButtonCancel);
    Frames(1);
    EXPECT_EQ(b->GetTurn()->menuMember, 0);
    // Going back also undoes the ready pose that the member took with its command.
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
    // Starts at 2 because the frame on which the round started was already frame 1 of phase 0.
    // Phases 0 to 3 fill frames 1 to 32 and phase 4 fills 33 to 36, so phase 5 begins on 37. Frame
    // 88 is the last of this turn.
    for (int f = 2; f <= 88; ++f) {
        Frames(1);
        if (t.phase == 5 && t.phaseFrame == 1 && impactFrame < 0) impactFrame = f;
        shakes += b->enemies[0].shake != 0;
    }
    EXPECT_EQ(impactFrame, 8 * 4 + 4 + 1) << "phase 5 begins after 4 phases of 8 and one of 4";
    EXPECT_EQ(b->enemies[0].hp, enemyHp - (20 - 4) + 0)
        << "pow 20 against def 4, the variance adds nothing below 64";
    // Only asks that the enemy shook at some point, not for how many frames.
    EXPECT_GT(shakes, 0);
    Frames(1);
    EXPECT_EQ(t.actor, 3) << "88 frames later the next member acts";
}

TEST_F(BattleRound, AHealingSpellChosenFromTheListHealsTheChosenMember) {
    map->magic[40].type = 1;
    map->magic[40].targetKind = 2;  // one member
    map->magic[40].power = 2;
    map->magic[40].mpCost = 3;
    map->SpellList[0][0].spellId = 40;
    map->spellCount[0] = 1;
    // Set before the first frame, so the battlers start with these values: HP 10 plus 2 x 5 makes
    // 20, and MP 10 less the cost of 3 makes 7.
    map->characters[0].mgcPow = 5;
    map->characters[0].magicRate = 100;
    map->characters[2].hp = 10;
    map->monsterStats[0].maxHp = map->monsterStats[0].hp = 500;  // the enemies outlast the round
    WaitForCommand();
    // Held for one frame and then released for one, which gives exactly one cursor step and lets
    // the next press count as new.
    Hold(0, kDirectionDown);
    Frames(1);
    Hold(0);
    Frames(1);
    ASSERT_EQ(map->windowState.memberCursor, 1);
    Press(kButtonConfirm);
    EXPECT_EQ(map->windowState.menuState, battle::kMenuList) << "the list is up";
    Frames(12);
    EXPECT_EQ(map->windowState.pageState, 4) << "and active";
    EXPECT_EQ(b->party[0].spellId[0], 40) << "the entry under the cursor";
    Press(kButtonConfirm);
    Frames(1);
    EXPECT_EQ(map->windowState.menuState, battle::kMenuTarget) << "choosing a member";
    EXPECT_EQ(map->windowState.choiceMode, 2);
    for (int press = 0; press < 2; ++press) {
        Hold(0, kDirectionDown);
        Frames(1);
        Hold(0);
        Frames(1);
    }
    EXPECT_EQ(b->party[0].allyTarget[0], 2) << "two steps down from member 0";
    Press(kButtonConfirm);
    // Waits until member 0's choice is done, so that the attacks below go to members 1 to 4 and do
    // not replace the spell.
    for (int i = 0; i < 30 && b->GetTurn()->menuMember == 0; ++i) Frames(1);
    AllAttack();
    ASSERT_EQ(map->roundActive, 1);
    // Members are actors 0 to 4, so actor 5 is the first that is not one of them. Stopping there
    // reads the healed HP before that actor's turn has played out.
    for (int i = 0; i < 600 && b->GetTurn()->actor != 5; ++i) Frames(1);
    EXPECT_EQ(b->party[2].hp, 20) << "power 2 x mgcPow 5";
    EXPECT_EQ(b->party[0].mp, 7);
}

TEST_F(BattleRound, VictoryGivesRewardsAndReturnsToTheMap) {
    // One blow is enough: an attack takes 20 - 4 = 16.
    map->monsterStats[0].hp = 1;
    map->gold = 100;
    const int frames = PlayToTheEnd(3000);
    ASSERT_EQ(map->SceneId, scene::kMap) << "after " << frames << " frames";
    EXPECT_EQ(map->gold, 114) << "7 gold from each of two monsters";
    // Every member gets the full 20 EXP of the two monsters; it is not divided by five.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(map->characters[c].exp, 20) << "character " << c;
    EXPECT_EQ(game->pSystem->runtime.bgmTrack, 9) << "the field track resumes";
    // Left at 0 so that the next battle is set up anew.
    EXPECT_EQ(map->battleSetUpDone, 0);
    EXPECT_EQ(map->battleReturned, 1);
    EXPECT_EQ(map->mapHeader.fadeInOn, 1);
    EXPECT_EQ(map->roundActive, 0);
}

TEST_F(BattleRound, DropsAndLevelUpsGetPagesOfTheirOwn) {
    map->monsterStats[0].hp = 1;
    map->monsterStats[0].dropItem = 7;
    map->monsterStats[0].dropPercent = 100;
    map->monsterStats[0].expReward = 600;  // 1200 reaches level 2
    map->characters[2].growth[kStatVitality] = 10;
    map->inventoryCount = 1;
    map->InventoryList[0] = {0, 9};
    map->inventoryQuantity[0] = 1;
    int lastPage = 0;
    for (int frames = 0; map->SceneId == scene::kBattle && frames < 4000; ++frames) {
        const int page = map->windowState.targetState;
        // Confirms pages 1 to 7 and records the highest one seen. State 8 is the way out and takes
        // no press.
        if (page > 0 && page < 8) {
            lastPage = page > lastPage ? page : lastPage;
            Press(kButtonConfirm);
        } else if (map->roundActive == 0 && map->windowState.menuState == battle::kMenuCommand) {
            Press(kButtonConfirm);
            Press(kButtonConfirm);
        } else {
            Frames(1);
        }
    }
    ASSERT_EQ(map->SceneId, scene::kMap);
    EXPECT_EQ(lastPage, 7) << "outcome, drops, then one report page for each of the five members";
    // The two drops share one entry with quantity 2, so the list grows from one entry to two, not
    // three.
    ASSERT_EQ(map->inventoryCount, 2);
    EXPECT_EQ(map->InventoryList[0].itemId, 7) << "sorted by item id";
    EXPECT_EQ(map->inventoryQuantity[0], 2) << "one drop from each monster";
    EXPECT_EQ(map->characters[2].level, 2);
    EXPECT_EQ(map->characters[2].maxHp, 4 * 10 * 2) << "4 x vitality at level 2";
    EXPECT_EQ(map->levelUpFlag[2], 0) << "cleared on the way out";
}

TEST_F(BattleRound, PoisonBitesAtTheRoundEndForTwelveSteps) {
    map->characters[1].maxHp = 100;
    map->characters[1].hp = 100;
    map->characters[1].ailments[kAilmentPoison] = 1;
    // Enough HP to outlast the round: five attacks of 16 take 80 at most, so the battle reaches
    // its round end instead of a victory.
    map->monsterStats[0].maxHp = map->monsterStats[0].hp = 500;
    map->monsterActions[0].entries[0] = {kActGuard, 0, 0, 100};  // nothing else touches member 1
    AllAttack();
    BattleTurnBlock& t = *b->GetTurn();
    int frames = 0;
    while (t.roundOver == 0 && frames < 2000) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(t.roundOver, 1);
    int roundEndFrames = 1;  // the frame the last turn ended was the first of the round end
    while (map->roundActive == 1 && roundEndFrames < 200) {
        Frames(1);
        ++roundEndFrames;
    }
    // 100 / 16 is 6 in whole numbers, taken once although the round end runs through 12 steps.
    EXPECT_EQ(b->party[1].hp, 94) << "a sixteenth of 100, once";
    EXPECT_EQ(b->party[1].poisonShown, 6);
    EXPECT_EQ(roundEndFrames, 96) << "12 steps of 8 frames, then the next round";
}

TEST_F(BattleRound, DefeatsLeadToTheTitleExceptInScriptedBattles) {
    struct Case {
        int formation;
        int scene;
        int scriptedLost;
    };
    const Case cases[] = {{0, scene::kTitle, 0}, {81, scene::kMap, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formation);
        // Puts the scene back into battle and clears the set-up flag, because the case before has
        // left for the title.
        map->SceneId = scene::kBattle;
        map->battleSetUpDone = 0;
        map->formationId = c.formation;
        for (int e = 0; e < 6; ++e) map->formationMonsters[c.formation][e] = 1;
        // The party keeps attacking but cannot win against 5000 HP, while members with 1 HP fall
        // to any hit of attack power 500. Speed 100 against the party's 10 lets the enemies act
        // first.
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
        // Cleared by hand so that one case's flag cannot satisfy the next.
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
