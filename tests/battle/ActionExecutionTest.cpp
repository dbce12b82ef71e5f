/*
 * Plays one attack per case and checks whom it hits when its target is put out of action before or
 * after the blow is rolled. StartRound sets up the commands and the round, Frame advances it, and
 * the test steps in between two frames to change enemy 0.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl20.h"
#include "tests/battle/BattleTestSupport.h"

// Action execution frame by frame under the turn flow: member 4 (the fastest) attacks enemy 0 while enemy 1
// sleeps beside it.
namespace {

class ActionExecution : public battletest::BattleFixture {
protected:
    void StartRound() {
        for (int i = 0; i < 5; ++i) map->battleCommand[i] = 2;  // the others guard
        map->battleCommand[4] = 0;
        map->battleSetUpDone = 0;
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        map->roundActive = 1;
        // The sleep also serves as a probe: a blow that lands on enemy 1 wakes it, and the test
        // expects 0 then.
        b->enemies[1].ailments[kAilmentSleep] = 1;
    }
    // One frame of the turn flow and the action execution.
    void Frame() {
        // The turn flow runs before the action in each frame, and both work on the same battle
        // state.
        CObjectIcDXBtl turn;
        turn.UpdateTurn();
        CObjectIcDXBtl20 action;
        action.ExecuteAction();
    }
};

TEST_F(ActionExecution, ABlowStaysWithTheTargetItWasRolledAgainst) {
    struct Case {
        const char* name;
        bool goneBeforeTheRoll;
        void (*layLow)(EnemyBattler&);
        int finalTarget;
        bool bystanderStruck;
    };
    const Case cases[] = {
        {"stoned by the blow", false, [](EnemyBattler& e) { e.ailments[kAilmentStone] = 1; }, 0, false},
        {"removed after the blow", false, [](EnemyBattler& e) { e.removed = 1; }, 0, false},
        {"dead after the blow", false, [](EnemyBattler& e) { e.dead = 1; }, 0, false},
        {"stoned before the blow: it turns on the other enemy", true,
         [](EnemyBattler& e) { e.ailments[kAilmentStone] = 1; }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRound();
        if (c.goneBeforeTheRoll) c.layLow(b->enemies[0]);
        BattleTurnBlock& t = *b->GetTurn();
        // Starts out true when the target was already gone, so the change is made just once in
        // either kind of case.
        bool laidLow = c.goneBeforeTheRoll;
        int bystanderShake = 0;
        int frames = 0;
        // The attack is over when orderPos leaves 0; the limit of 200 frames turns a stuck action
        // into a failure instead of an endless loop.
        for (; t.orderPos == 0 && frames < 200; ++frames) {
            Frame();
            // Shaking can be over by the last frame, so the highest value seen is kept.
            bystanderShake = std::max(bystanderShake, static_cast<int>(b->enemies[1].shake));
            if (!laidLow && t.actionDone[0] == 1) {
                c.layLow(b->enemies[0]);
                laidLow = true;
            }
        }
        ASSERT_EQ(t.orderPos, 1) << "the attack ended";
        EXPECT_EQ(b->party[4].enemyTarget[0], c.finalTarget);
        EXPECT_EQ(b->enemies[1].ailments[kAilmentSleep], c.bystanderStruck ? 0 : 1);
        EXPECT_EQ(bystanderShake > 0, c.bystanderStruck);
    }
}

}  // namespace
