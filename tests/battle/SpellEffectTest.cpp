/*
 * Runs whole spell and item actions through both steps: CObjectIcDXBtl20::ExecuteAction works out
 * the effects and costs, then CObjectIcDXBtl21::ApplyHit settles the numbers into HP. The fixture
 * prepares one action by member 1, a table row adjusts the battle that was just set up, and after
 * Resolve the row checks the outcome. Two tables cover single targets and whole sides, and a last
 * test lets an enemy cast at the party. Costs are checked along with effects, because some failed
 * actions are paid for and others are not.
 */
#include <gtest/gtest.h>

#include <functional>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl21.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

constexpr int kSpell = 40;
constexpr int kItem = 50;

// Holds the preparation and the two-step resolution that the tables share. PrepareMemberAction
// must run before a test changes any battler, because it sets the battle up again.
class SpellEffects : public battletest::BattleFixture {
protected:
    // A fresh battle in which member 1 casts spell 40 of the type (or uses item 50 of the type, amount 30,
    // three in the inventory) at enemy 0, at member 2 or at every target of a side, on the frame the action
    // resolves.
    void PrepareMemberAction(int type, int power, bool item, bool atMembers, bool allTargets) {
        // Lets SetUpBattle run again, so that no HP, flag or payment from an earlier row remains.
        map->battleSetUpDone = 0;
        // The whole record is reset, so a row sees no field left over from another; the item
        // record below is treated the same way.
        map->magic[kSpell] = {};
        map->magic[kSpell].type = type;
        map->magic[kSpell].power = power;
        // Members start with 10 MP, so a paid cast leaves 7 and an unpaid one leaves 10.
        map->magic[kSpell].mpCost = 3;
        map->items[kItem] = {};
        map->items[kItem].type = type;
        map->items[kItem].amount = 30;
        map->items[kItem].consumable = 1;
        map->inventoryCount = 1;
        // The item sits at position 0 of the inventory, which itemInventoryPos below must match
        // for the quantity to be found.
        map->InventoryList[0] = {0, kItem};
        map->inventoryQuantity[0] = 3;
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        BattleTurnBlock& t = *b->GetTurn();
        map->roundActive = 1;
        // The first entry of the turn order names the same battler as t.actor.
        t.turnOrder[0] = {1, 99};
        t.actor = 1;
        t.phase = 0;
        t.phaseFrame = 1;
        PartyBattler& caster = b->party[1];
        caster.mgcPow = 5;
        caster.magicRate = 100;
        // Command 3 uses an item and command 1 casts a spell; the id of the kind not used is set
        // to 0.
        map->battleCommand[1] = item ? 3 : 1;
        caster.spellId[0] = item ? 0 : kSpell;
        caster.itemId[0] = item ? kItem : 0;
        caster.itemInventoryPos = 0;
        caster.targetOwnSide[0] = atMembers ? 1 : 0;
        caster.allTargets[0] = allTargets ? 1 : 0;
        // Both targets are filled in on every call; targetOwnSide decides which of them counts.
        caster.allyTarget[0] = 2;
        caster.enemyTarget[0] = 0;
    }
    // The action's effects and then its hit resolution, as the frame runs them.
    void Resolve() {
        // The order matters: ApplyHit works on the hit flags and raw numbers that ExecuteAction
        // writes, so HP would not reflect this action if it ran first.
        CObjectIcDXBtl20 action;
        action.ExecuteAction();
        CObjectIcDXBtl21 hit;
        hit.ApplyHit();
    }
};

// Member 1 casts spell 40 (or uses item 50) at enemy 0 or at member 2, on the frame the action resolves.
TEST_F(SpellEffects, EachTypeOfSpellAndItemActsOnItsOneTarget) {
    struct Case {
        const char* name;
        int type;
        int power;
        bool atMember;
        bool item;
        // Changes the battle after the set-up and may be empty. The lambdas capture nothing, so
        // the fixture's scene pointers are handed in as arguments.
        std::function<void(BattleSceneEntity*, MapSceneEntity*)> prepare;
        std::function<void(BattleSceneEntity*, MapSceneEntity*)> check;
    };
    const Case cases[] = {
        {"a heal of power 2 x mgcPow 5 heals 10", 1, 2, true, false,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->party[2].hp = 25; },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // The number appears in slot 0 of the party although member 2 is healed: 25 + 10 = 35
             // HP.
             EXPECT_EQ(b->party[0].shownNumber, -10);
             EXPECT_EQ(b->party[2].hp, 35);
             EXPECT_EQ(b->party[1].mp, 7) << "3 MP paid";
         }},
        {"damage 3 x 5 - 5 = 10", 13, 3, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->enemies[0].mgcDef = 5; },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // Power 3 x mgcPow 5 gives 15, less mgcDef 5 is 10, which takes the enemy from 30 HP
             // to 20. In the next row 5 against a mgcDef of 50 would be negative and becomes 1.
             EXPECT_EQ(b->enemies[0].shownNumber, 10);
             EXPECT_EQ(b->enemies[0].hp, 20);
         }},
        {"damage not above mgcDef deals 1", 13, 1, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->enemies[0].mgcDef = 50; },
         [](BattleSceneEntity* b, MapSceneEntity*) { EXPECT_EQ(b->enemies[0].hp, 29); }},
        {"too little MP: nothing happens, nothing is paid", 13, 3, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->party[1].mp = 2; },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // With 2 MP against a cost of 3 the action stops before the effect, and costNotPaid
             // records why.
             EXPECT_EQ(b->GetTurn()->costNotPaid, 1);
             EXPECT_EQ(b->party[1].mp, 2);
             EXPECT_EQ(b->enemies[0].hp, 30);
         }},
        {"a barrier stops damage, unpaid", 13, 3, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->enemies[0].barrier = 1; },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // The barrier cancels the cost as well as the damage: the caster keeps all 10 MP.
             EXPECT_EQ(b->enemies[0].hp, 30);
             EXPECT_EQ(b->party[1].mp, 10);
         }},
        {"a release passes the barrier", 20, 1, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) {
             b->enemies[0].barrier = 1;
             b->enemies[0].pow = 99;
         },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // A release is not held back by the barrier; it removes it, puts pow back to basePow
             // and is paid for.
             EXPECT_EQ(b->enemies[0].barrier, 0);
             EXPECT_EQ(b->enemies[0].pow, b->enemies[0].basePow);
             EXPECT_EQ(b->party[1].mp, 7);
         }},
        {"a second raise of pow changes nothing", 14, 2, true, false,
         [](BattleSceneEntity* b, MapSceneEntity*) {
             b->party[2].statChanges.powUp = 1;
             b->party[2].pow = 33;
         },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // The powUp flag blocks a second raise, which counts as a miss, and pow keeps the 33
             // placed by hand.
             EXPECT_EQ(b->party[2].pow, 33);
             EXPECT_EQ(b->party[2].hitTaken, 0);
         }},
        {"lowering a raised pow restores its base", 17, 2, true, false,
         [](BattleSceneEntity* b, MapSceneEntity*) {
             b->party[2].statChanges.powUp = 1;
             b->party[2].pow = 33;
         },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // The lowering is used up in cancelling the raise: pow returns to its base of 20 and
             // powDown is not set, so neither flag remains.
             EXPECT_EQ(b->party[2].pow, 20);
             EXPECT_EQ(b->party[2].statChanges.powUp, 0);
             EXPECT_EQ(b->party[2].statChanges.powDown, 0);
         }},
        {"an HP drain of a 1-HP enemy moves 1", 23, 1, false, false,
         [](BattleSceneEntity* b, MapSceneEntity*) {
             b->enemies[0].hp = 1;
             b->party[1].hp = 30;
         },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // The drain is limited by what the target has left: 1 HP moves, taking the caster
             // from 30 to 31. The gain is shown as -1 in the caster's own slot, not in slot 0 of
             // the party.
             EXPECT_EQ(b->enemies[0].hp, 0);
             EXPECT_EQ(b->party[1].hp, 31);
             EXPECT_EQ(b->enemies[0].shownNumber, 1);
             EXPECT_EQ(b->party[1].shownNumber, -1);
         }},
        {"a revive with nobody fallen misses but is paid", 11, 1, true, false, nullptr,
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // Unlike a cast stopped by a barrier, a revive that finds nobody to raise still costs
             // its 3 MP.
             EXPECT_EQ(b->party[2].hitTaken, 0);
             EXPECT_EQ(b->party[1].mp, 7);
         }},
        {"an MP item of 30 leaves HP alone", 4, 0, true, true,
         [](BattleSceneEntity* b, MapSceneEntity*) { b->party[2].mp = 1; },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // 1 + 30 = 31, without a cap at the 10 MP a member starts with. The number is shown
             // like a heal, yet HP stays at 40.
             EXPECT_EQ(b->party[2].mp, 31);
             EXPECT_EQ(b->party[2].hp, 40);
             EXPECT_EQ(b->party[0].shownNumber, -30);
         }},
        {"a used-up item does nothing", 2, 0, true, true,
         [](BattleSceneEntity* b, MapSceneEntity* map) {
             b->party[2].hp = 5;
             map->inventoryQuantity[0] = 0;
         },
         [](BattleSceneEntity* b, MapSceneEntity*) {
             // A quantity of 0 is noticed when the action runs: itemOut is set and the target
             // keeps its 5 HP.
             EXPECT_EQ(b->GetTurn()->itemOut, 1);
             EXPECT_EQ(b->party[2].hp, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareMemberAction(c.type, c.power, c.item, c.atMember, false);
        // Runs after the preparation, or the set-up would overwrite the changes. A row without
        // changes holds an empty function, and calling that would throw.
        if (c.prepare) c.prepare(b, map);
        Resolve();
        c.check(b, map);
    }
}

// Member 1 casts spell 40 (or uses item 50) at every enemy or at every member, on the frame the action
// resolves.
TEST_F(SpellEffects, EachTypeOfSpellAndItemActsOnEveryTargetOfItsSide) {
    struct Case {
        const char* name;
        int type;
        bool atMembers;
        bool item;
        std::function<void(BattleSceneEntity*)> prepare;
        std::function<void(BattleSceneEntity*)> check;
    };
    const Case cases[] = {
        {"a release at the enemies releases both sides", 20, false, false,
         [](BattleSceneEntity* b) {
             b->enemies[1].pow = 99;
             b->enemies[1].barrier = 1;
             b->party[3].def = 99;
             b->party[3].reflect = 1;
         },
         [](BattleSceneEntity* b) {
             // The spell is aimed at the enemies, but member 3 loses the changed def and the
             // reflection as well.
             EXPECT_EQ(b->enemies[1].pow, b->enemies[1].basePow);
             EXPECT_EQ(b->enemies[1].barrier, 0);
             EXPECT_EQ(b->party[3].def, b->party[3].baseDef);
             EXPECT_EQ(b->party[3].reflect, 0);
             EXPECT_EQ(b->party[1].mp, 7) << "paid";
         }},
        {"a revival raises every fallen member and no other", 11, true, false,
         [](BattleSceneEntity* b) {
             b->party[2].knockedOut = 1;
             b->party[2].hp = 0;
             b->party[2].ailments[kAilmentPoison] = 1;
         },
         [](BattleSceneEntity* b) {
             // Being raised also clears the poison. The HP regained is checked as a range from 1
             // to 9 instead of one value.
             EXPECT_EQ(b->party[2].knockedOut, 0);
             EXPECT_EQ(b->party[2].ailments[kAilmentPoison], 0);
             EXPECT_GE(b->party[2].hp, 1);
             EXPECT_LE(b->party[2].hp, 9);
             EXPECT_EQ(b->party[3].hitTaken, 0) << "a standing member is not revived";
         }},
        {"a full revival brings back every present member's life", 12, true, false,
         [](BattleSceneEntity* b) {
             b->party[2].knockedOut = 1;
             b->party[2].hp = 0;
             b->party[4].escaped = 1;
         },
         [](BattleSceneEntity* b) {
             // Type 12 restores the full 40 HP where type 11 gives a few, and it skips a member
             // who has escaped.
             EXPECT_EQ(b->party[2].knockedOut, 0);
             EXPECT_EQ(b->party[2].hp, 40);
             EXPECT_EQ(b->party[4].hitTaken, 0) << "one who fled is not there to revive";
         }},
        {"a cure of Stone frees every stoned member", 8, true, false,
         [](BattleSceneEntity* b) {
             b->party[2].ailments[kAilmentStone] = 1;
             b->party[3].ailments[kAilmentStone] = 1;
         },
         [](BattleSceneEntity* b) {
             EXPECT_EQ(b->party[2].ailments[kAilmentStone], 0);
             EXPECT_EQ(b->party[3].ailments[kAilmentStone], 0);
         }},
        {"damage turned back by one enemy counters on the caster", 13, false, false,
         [](BattleSceneEntity* b) { b->enemies[1].reflect = 1; },
         [](BattleSceneEntity* b) {
             // The reflection is noted in the turn block, by the index of the reflecting enemy.
             // Enemy 0 takes 3 x 5 = 15, halved to 7 in whole numbers, so 30 - 7 = 23.
             EXPECT_EQ(b->GetTurn()->counterDamage, 1);
             EXPECT_EQ(b->GetTurn()->reflectKind[1], 1);
             EXPECT_EQ(b->enemies[1].hp, 30) << "the reflecting enemy is unharmed";
             EXPECT_EQ(b->enemies[0].hp, 23) << "the other is struck by 15, halved at all targets";
         }},
        {"a barrier stops the damage at its bearer", 13, false, false,
         [](BattleSceneEntity* b) { b->enemies[0].barrier = 1; },
         [](BattleSceneEntity* b) {
             // The barrier protects its bearer alone; enemy 1 still loses HP from the same cast.
             EXPECT_EQ(b->enemies[0].hp, 30);
             EXPECT_LT(b->enemies[1].hp, 30);
         }},
        {"damage at the party hurts every member it strikes", 13, true, false, nullptr,
         [](BattleSceneEntity* b) {
             EXPECT_EQ(b->party[0].hurt, 1);
             EXPECT_EQ(b->party[4].hurt, 1);
         }},
        {"an item heals every member by its amount", 20, true, true,
         [](BattleSceneEntity* b) { b->party[0].hp = 5; },
         [](BattleSceneEntity* b) {
             // With a whole side as target, members have their numbers in their own slots, so
             // members 0 and 4 both show -30. Type 20 heals here because item types are numbered
             // apart from spell types, where 20 is the release.
             EXPECT_EQ(b->party[0].shownNumber, -30);
             EXPECT_EQ(b->party[4].shownNumber, -30);
         }},
        {"an item revives every member fully, MP and EN too", 19, true, true,
         [](BattleSceneEntity* b) {
             b->party[2].knockedOut = 1;
             b->party[2].hp = 0;
             b->party[2].mp = 0;
             b->party[2].en = 0;
         },
         [](BattleSceneEntity* b) {
             // The item gives back MP and EN along with life, which is why all of them are emptied
             // beforehand.
             EXPECT_EQ(b->party[2].knockedOut, 0);
             EXPECT_EQ(b->party[2].mp, 10);
             EXPECT_EQ(b->party[2].en, 10);
         }},
        {"an item revival raises the fallen", 12, true, true,
         [](BattleSceneEntity* b) {
             b->party[3].knockedOut = 1;
             b->party[3].hp = 0;
         },
         [](BattleSceneEntity* b) {
             EXPECT_EQ(b->party[3].knockedOut, 0);
             EXPECT_GE(b->party[3].hp, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Power 3 is used for every row; an item takes its strength from the amount of 30 instead.
        PrepareMemberAction(c.type, 3, c.item, c.atMembers, true);
        if (c.prepare) c.prepare(b);
        Resolve();
        c.check(b);
    }
}

// The raw damage is 4 x 10 = 40 with mgcDef at 0. It is halved for a spell at all targets, so a
// standing member goes from 40 HP to 20.
TEST_F(SpellEffects, AnEnemysAllTargetDamageSpellHalvesOnNeutralTargets) {
    map->magic[kSpell].type = 13;
    map->magic[kSpell].power = 4;
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    BattleTurnBlock& t = *b->GetTurn();
    map->roundActive = 1;
    // Battler 5 is enemy 0, so the turn order, actor and actorEnemy have to agree on the caster.
    t.turnOrder[0] = {5, 99};
    t.actor = 5;
    t.actorEnemy = 0;
    t.phaseFrame = 1;
    EnemyBattler& caster = b->enemies[0];
    caster.mgcPow = 10;
    caster.magicRate = 100;
    caster.actMagic[0] = 1;
    caster.spellId[0] = kSpell;
    caster.allTargets[0] = 1;
    for (int j = 0; j < 5; ++j) b->party[j].mgcDef = 0;
    // Only the flag is set and the HP stays at 40, so any damage done to this fallen member would
    // show.
    b->party[3].knockedOut = 1;
    CObjectIcDXBtl20 action;
    action.ExecuteAction();
    CObjectIcDXBtl21 hit;
    hit.ApplyHit();
    for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(b->party[j].hp, j == 3 ? 40 : 20) << "40 halved on every standing member";
    }
    // The caster's side also receives a number: slot 0 of the enemies holds the 20 that the first
    // struck member lost.
    EXPECT_EQ(b->enemies[0].shownNumber, 20) << "the earliest target's number in the enemies' slot";
}

}  // namespace
