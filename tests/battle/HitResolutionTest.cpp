/*
 * Checks how CObjectIcDXBtl21::ApplyHit turns the raw number of a physical blow into the final
 * shown number and the HP loss. A test sets up a battle, marks the attacker's action as succeeded
 * and the target as hit, places a raw number in slot 0 of the target's side and moves the turn
 * block to the impact frame. ApplyHit then rewrites that slot and subtracts the result from the
 * target's HP. The last test needs no battle, since it calls the ailment selection as a plain
 * function of four masks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl21.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

using HitResolution = battletest::BattleFixture;

constexpr uint32_t kFire = 0x1;

enum class Rel { kNeutral, kWeak, kResisted, kImmune };

// Leaves the target with at most one relation to the attack. The target is cleared after the
// attack mask is written, so attacker and target must be different records, or the mask would be
// lost.
void SetRelation(BattlerAttributes& attacker, BattlerAttributes& target, Rel r) {
    attacker.attackMask = kFire;
    target = {};
    if (r == Rel::kWeak) target.weakMask = kFire;
    if (r == Rel::kResisted) target.resistMask = kFire;
    if (r == Rel::kImmune) target.immuneMask = kFire;
}

// The factors multiply. Weak, back row and guard give 20 x 2 / 2 / 2 = 10, and resisted with both
// rows back and a guard gives 64 / 16 = 4. A critical ignores the guard across the sides but not
// between members. Between enemies a neutral blow is halved like a resisted one, while a weak one
// still doubles to 40.
TEST_F(HitResolution, ABlowIsScaledByElementRowsAndGuardForEachWhoStrikesWhom) {
    struct Case {
        const char* name;
        bool memberActs;
        bool ownSide;
        Rel relation;
        bool attackerBack;
        bool targetBack;
        bool guards;
        bool critical;
        int raw;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"member on enemy, neutral", true, false, Rel::kNeutral, false, false, false, false, 20, 20},
        {"member on enemy, weak", true, false, Rel::kWeak, false, false, false, false, 20, 40},
        {"member on enemy, resisted", true, false, Rel::kResisted, false, false, false, false, 20, 10},
        {"member on enemy, immune shows 1", true, false, Rel::kImmune, false, false, false, false, 20, 1},
        {"member on enemy, weak, back row, guarded", true, false, Rel::kWeak, true, false, true, false, 20, 10},
        {"member on enemy, a critical pierces the guard", true, false, Rel::kNeutral, false, false, true, true, 20, 20},
        {"member on member, resisted, both back, guarded", true, true, Rel::kResisted, true, true, true, false, 64, 4},
        {"member on member, at least 1", true, true, Rel::kResisted, true, true, true, false, 20, 1},
        {"member on member, a critical keeps the guard", true, true, Rel::kNeutral, false, false, true, true, 20, 10},
        {"enemy on member, target in the back row", false, false, Rel::kNeutral, false, true, false, false, 20, 10},
        {"enemy on member, a critical pierces the guard", false, false, Rel::kNeutral, false, false, true, true, 20, 20},
        {"enemy on enemy, neutral is halved", false, true, Rel::kNeutral, false, false, false, false, 20, 10},
        {"enemy on enemy, resisted", false, true, Rel::kResisted, false, false, false, false, 20, 10},
        {"enemy on enemy, weak", false, true, Rel::kWeak, false, false, false, false, 20, 40},
        {"enemy on enemy, neutral guarded", false, true, Rel::kNeutral, false, false, true, false, 20, 5},
        {"enemy on enemy, weak guarded", false, true, Rel::kWeak, false, false, true, false, 20, 20},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that SetUpBattle builds the battle anew; otherwise HP loss, rows and guards
        // of the preceding case would carry over.
        map->battleSetUpDone = 0;
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        BattleTurnBlock& t = *b->GetTurn();
        map->roundActive = 1;
        // Phase 5, frame 1 is the moment at which a blow is resolved; the next test shows that
        // frame 2 changes nothing.
        t.phase = 5;
        t.phaseFrame = 1;
        int hpBefore = 0;
        int* hp = nullptr;
        int* slot = nullptr;
        if (c.memberActs) {
            t.actor = 1;
            // Command 0 is an attack and command 2, used for the targets below, is a guard.
            // Enemies have no command entry here and use the actAttack and actGuard flags instead.
            map->battleCommand[1] = 0;
            PartyBattler& a = b->party[1];
            a.actSucceeded = 1;
            a.critical = c.critical;
            a.backRow = c.attackerBack;
            a.targetOwnSide[0] = c.ownSide;
            if (c.ownSide) {
                a.allyTarget[0] = 3;
                PartyBattler& target = b->party[3];
                target.hitTaken = 1;
                target.backRow = c.targetBack;
                map->battleCommand[3] = c.guards ? 2 : 0;
                SetRelation(b->partyAttributes[1], b->partyAttributes[3], c.relation);
                hp = &target.hp;
                // The number of a single-target blow sits in slot 0 of the target's side, although
                // the HP lost is that of member 3.
                slot = &b->party[0].shownNumber;
            } else {
                a.enemyTarget[0] = 1;
                EnemyBattler& target = b->enemies[1];
                target.hitTaken = 1;
                target.actGuard[0] = c.guards;
                SetRelation(b->partyAttributes[1], b->enemyAttributes[1], c.relation);
                hp = &target.hp;
                slot = &b->enemies[0].shownNumber;
            }
        } else {
            // Actor 5 is enemy 0, as the five members come first.
            t.actor = 5;
            t.actorEnemy = 0;
            EnemyBattler& a = b->enemies[0];
            a.actAttack[0] = 1;
            a.actSucceeded = 1;
            a.critical = c.critical;
            a.targetSide[0] = c.ownSide;
            if (c.ownSide) {
                a.enemyTarget[0] = 1;
                EnemyBattler& target = b->enemies[1];
                target.hitTaken = 1;
                target.actGuard[0] = c.guards;
                SetRelation(b->enemyAttributes[0], b->enemyAttributes[1], c.relation);
                hp = &target.hp;
                slot = &b->enemies[0].shownNumber;
            } else {
                a.partyTarget[0] = 2;
                PartyBattler& target = b->party[2];
                target.hitTaken = 1;
                target.backRow = c.targetBack;
                map->battleCommand[2] = c.guards ? 2 : 0;
                SetRelation(b->enemyAttributes[0], b->partyAttributes[2], c.relation);
                hp = &target.hp;
                slot = &b->party[0].shownNumber;
            }
        }
        // Read after the set-up and the choice of target, since the two sides start with different
        // HP.
        hpBefore = *hp;
        *slot = c.raw;
        CObjectIcDXBtl21 hit;
        hit.ApplyHit();
        EXPECT_EQ(*slot, c.expected);
        // The weak blow of 40 exceeds the 30 HP of an enemy, so the expected value needs the same
        // floor at 0.
        EXPECT_EQ(*hp, std::max(0, hpBefore - c.expected)) << "HP stops at 0";
    }
}

// Runs one attack twice, first on a frame where it must be ignored and then on the impact frame
// with the hit flag cleared.
TEST_F(HitResolution, OnlyTheImpactFrameResolvesAndAMissStillClamps) {
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    BattleTurnBlock& t = *b->GetTurn();
    map->roundActive = 1;
    t.actor = 0;
    map->battleCommand[0] = 0;
    b->party[0].actSucceeded = 1;
    b->party[0].enemyTarget[0] = 0;
    b->enemies[0].hitTaken = 1;
    b->enemies[0].shownNumber = 5;
    t.phase = 5;
    t.phaseFrame = 2;
    CObjectIcDXBtl21 hit;
    hit.ApplyHit();
    EXPECT_EQ(b->enemies[0].hp, 30) << "a frame past the impact does nothing";

    t.phaseFrame = 1;
    b->enemies[0].hitTaken = 0;
    // A negative value can only become 0 if the clamp runs for a target that was not hit.
    b->enemies[0].hp = -4;
    hit.ApplyHit();
    EXPECT_EQ(b->enemies[0].hp, 0) << "a missed target keeps its HP, clamped at 0";
}

// With no relation both ailments are tried at 40. If one is resisted, that one alone is tried, at
// 20, even though the other is weak. With a weakness and no resistance, only the weak one is
// tried, at 66. An immunity to sleep in the fourth row leaves nothing to try, not even the
// resisted poison.
TEST(AilmentTries, ResistedAilmentsWinOverWeakOnes) {
    struct Case {
        uint32_t attack, weak, resist, immune;
        uint32_t bits;
        int chance;
    };
    const uint32_t poison = AilmentMask(kAilmentPoison);
    const uint32_t sleep = AilmentMask(kAilmentSleep);
    const Case cases[] = {
        {poison | sleep, 0, 0, 0, poison | sleep, 40},
        {poison | sleep, sleep, poison, 0, poison, 20},
        {poison | sleep, sleep, 0, 0, sleep, 66},
        {poison | sleep, sleep, poison, sleep, 0, 0},
        {kFire, 0, 0, 0, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const battle::AilmentTry tries = battle::AilmentsToTry(c.attack, c.weak, c.resist, c.immune);
        EXPECT_EQ(tries.bits, c.bits);
        // The chance has no meaning when there is nothing to try, so it is not compared then; the
        // 40 in the fire row goes unchecked.
        if (c.bits != 0) {
            EXPECT_EQ(tries.chance, c.chance);
        }
    }
}

}  // namespace
