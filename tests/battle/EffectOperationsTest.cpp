/*
 * Calls the apply operations of CObjectIcDXBtl20 directly, through member pointers, and checks
 * what they leave in the battle records. An operation finds the actor, the action slot and the
 * spell or item id in the turn block and the battler records, so the tests fill those in before
 * the call. Results come back through shownNumber, hitTaken and actSucceeded, with a heal as a
 * negative number. The second test covers the return value for types that the operations leave
 * alone.
 */
#include <gtest/gtest.h>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl20.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

using EffectOperations = battletest::BattleFixture;
using Operation = int (CObjectIcDXBtl20::*)(int);

constexpr int kSpell = 40;
constexpr int kItem = 50;
// Must not be 0: the first test tells slot 0 of a side from the target's own slot, and with target
// 0 the two would coincide.
constexpr int kTarget = 2;

// Member 1 or enemy 1 heals battler 2 of a side by 10 (a spell of power 2 with mgcPow 5) or by 30 (an item).
TEST_F(EffectOperations, EachOperationHealsItsTargetAndNumbersItsSlot) {
    struct Case {
        const char* name;
        Operation operation;
        bool enemyActs;
        bool enemySide;
        // True for the operations aimed at a whole side, which put the number in the target's own
        // slot; the single-target ones put it in slot 0 of the target's side.
        bool ownSlot;
        bool item;
    };
    const Case cases[] = {
        {"magic, member at one enemy", &CObjectIcDXBtl20::ApplyMagicPartyToEnemy, false, true, false, false},
        {"magic, member at each enemy", &CObjectIcDXBtl20::ApplyMagicPartyToAllEnemies, false, true, true,
         false},
        {"magic, member at one member", &CObjectIcDXBtl20::ApplyMagicPartyToParty, false, false, false,
         false},
        {"magic, member at each member", &CObjectIcDXBtl20::ApplyMagicPartyToAllParty, false, false, true,
         false},
        {"magic, enemy at one member", &CObjectIcDXBtl20::ApplyMagicEnemyToParty, true, false, false, false},
        {"magic, enemy at each member", &CObjectIcDXBtl20::ApplyMagicEnemyToAllParty, true, false, true,
         false},
        {"magic, enemy at one enemy", &CObjectIcDXBtl20::ApplyMagicEnemyToEnemy, true, true, false, false},
        {"magic, enemy at each enemy", &CObjectIcDXBtl20::ApplyMagicEnemyToAllEnemies, true, true, true,
         false},
        {"item, member at one enemy", &CObjectIcDXBtl20::ApplyItemPartyToEnemy, false, true, false, true},
        {"item, member at one member", &CObjectIcDXBtl20::ApplyItemPartyToParty, false, false, false, true},
        {"item, enemy at one enemy", &CObjectIcDXBtl20::ApplyItemEnemyToEnemy, true, true, false, true},
        {"item, enemy at one member", &CObjectIcDXBtl20::ApplyItemEnemyToParty, true, false, false, true},
    };
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    // Spells and items number their types separately: healing is type 1 for a spell but type 2 for
    // an item.
    map->magic[kSpell].type = 1;
    map->magic[kSpell].power = 2;
    map->items[kItem].type = 2;
    map->items[kItem].amount = 30;
    BattleTurnBlock& t = *b->GetTurn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The battle is set up once for the whole table, so the results of the preceding case must
        // be wiped or they could satisfy this one's checks.
        for (PartyBattler& m : b->party) m.shownNumber = m.hitTaken = m.actSucceeded = 0;
        for (EnemyBattler& e : b->enemies) e.shownNumber = e.hitTaken = e.actSucceeded = 0;
        // Actor numbers run through both sides: 0 to 4 are members and enemies follow from 5, so 6
        // is enemy 1.
        t.actor = c.enemyActs ? 6 : 1;
        t.actorEnemy = 1;
        t.partySlot = 0;
        t.enemySlot = 0;
        b->party[1].spellId[0] = b->enemies[1].spellId[0] = kSpell;
        b->party[1].itemId[0] = b->enemies[1].itemId[0] = kItem;
        b->party[1].mgcPow = b->enemies[1].mgcPow = 5;

        CObjectIcDXBtl20 action;
        EXPECT_EQ((action.*c.operation)(kTarget), 1);
        const int32_t first = c.enemySide ? b->enemies[0].shownNumber : b->party[0].shownNumber;
        const int32_t own = c.enemySide ? b->enemies[kTarget].shownNumber : b->party[kTarget].shownNumber;
        const int amount = c.item ? -30 : -10;
        EXPECT_EQ(c.ownSlot ? own : first, amount);
        // The slot not meant to be used must still hold the 0 written at the top of the loop.
        EXPECT_EQ(c.ownSlot ? first : own, 0);
        EXPECT_EQ(c.enemySide ? b->enemies[kTarget].hitTaken : b->party[kTarget].hitTaken, 1);
        EXPECT_EQ(c.enemyActs ? b->enemies[1].actSucceeded : b->party[1].actSucceeded, 1);
    }
}

TEST_F(EffectOperations, ASpellTypeNotHandledHereGivesZeroAnItemAlwaysOne) {
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    BattleTurnBlock& t = *b->GetTurn();
    t.actor = 1;
    t.partySlot = 0;
    b->party[1].spellId[0] = kSpell;
    b->party[1].itemId[0] = kItem;
    map->items[kItem].type = 8;  // curing Stone is the execution's own work
    CObjectIcDXBtl20 action;
    for (int type : {2, 3, 8, 11, 12, 26, 27, 33}) {
        SCOPED_TRACE(type);
        map->magic[kSpell].type = type;
        EXPECT_EQ(action.ApplyMagicPartyToEnemy(0), 0);
    }
    EXPECT_EQ(action.ApplyItemPartyToEnemy(0), 1);
    EXPECT_EQ(b->enemies[0].hitTaken, 0) << "an item type not handled here touches nothing";
}

}  // namespace
