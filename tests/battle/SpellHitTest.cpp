/*
 * Checks how CObjectIcDXBtl21::ApplyHit resolves spells and items, apart from the code that
 * computes their raw numbers. StartAction builds a new battle on the resolving frame, the test
 * fills in the caster, the hit flags and the raw numbers, and Hit runs the step under test. The
 * tests cover scaling by relation and guard, an enemy's spell at the whole party with a
 * reflection, and the ailments that a damage spell brings along.
 */
#include <gtest/gtest.h>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl21.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

constexpr uint32_t kFire = 0x1;
constexpr int kDamageSpell = 20;  // type 13
constexpr int kHealSpell = 21;    // type 1
constexpr int kHealItem = 30;     // type 2
constexpr int kMpItem = 31;       // type 4

enum class Rel { kNeutral, kWeak, kResisted, kImmune };

// Spells and items resolve on the first frame of phase 0; the raw numbers are placed by hand.
class SpellHit : public battletest::BattleFixture {
protected:
    // The base set-up has to come first, since the types are written into the map it provides.
    // Types are enough here because no test computes a raw number.
    void SetUp() override {
        BattleFixture::SetUp();
        map->magic[kDamageSpell].type = 13;
        map->magic[kHealSpell].type = 1;
        map->items[kHealItem].type = 2;
        map->items[kMpItem].type = 4;
    }
    // Call this before changing or referring to a battler: it sets up the battle again. The types
    // and formation flag placed in the map beforehand are used by the new battle.
    void StartAction() {
        map->battleSetUpDone = 0;
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        map->roundActive = 1;
        T().phase = 0;
        T().phaseFrame = 1;
    }
    void Hit() {
        CObjectIcDXBtl21 hit;
        hit.ApplyHit();
    }
    BattleTurnBlock& T() { return *b->GetTurn(); }
};

// Clears the target and gives it at most one relation to fire. The caster's attackMask is left to
// the test, and without it the relation has no effect.
void SetRelation(BattlerAttributes& target, Rel r) {
    target = {};
    if (r == Rel::kWeak) target.weakMask = kFire;
    if (r == Rel::kResisted) target.resistMask = kFire;
    if (r == Rel::kImmune) target.immuneMask = kFire;
}

// A damage spell at all targets is halved on top of the relation: weak gives 20 x 2 / 2 = 20, and
// resisted gives 20 / 2 / 2 = 5. Immune ends at 1 either way. The healing spell ignores the
// weakness, so -7 stays and HP rises from 30 to 37.
TEST_F(SpellHit, AMembersSpellOrItemAtTheEnemiesByKindAndRelation) {
    struct Case {
        const char* name;
        int command;  // 1 spell, 3 item
        int id;
        bool allTargets;
        Rel relation;
        bool guards;
        int raw;
        int number;
        int hp;  // enemy 1's HP after, from 30
    };
    const Case cases[] = {
        {"one target, neutral", 1, kDamageSpell, false, Rel::kNeutral, false, 20, 20, 10},
        {"one target, weak", 1, kDamageSpell, false, Rel::kWeak, false, 20, 40, 0},
        {"one target, resisted", 1, kDamageSpell, false, Rel::kResisted, false, 20, 10, 20},
        {"one target, guarding", 1, kDamageSpell, false, Rel::kNeutral, true, 20, 10, 20},
        {"one target, immune shows 1", 1, kDamageSpell, false, Rel::kImmune, false, 20, 1, 29},
        {"every enemy, neutral is halved", 1, kDamageSpell, true, Rel::kNeutral, false, 20, 10, 20},
        {"every enemy, weak is full", 1, kDamageSpell, true, Rel::kWeak, false, 20, 20, 10},
        {"every enemy, resisted is a quarter", 1, kDamageSpell, true, Rel::kResisted, false, 20, 5, 25},
        {"every enemy, immune shows 1", 1, kDamageSpell, true, Rel::kImmune, false, 20, 1, 29},
        {"every enemy, guarding and halved", 1, kDamageSpell, true, Rel::kNeutral, true, 20, 5, 25},
        {"another spell type keeps its number", 1, kHealSpell, false, Rel::kWeak, false, -7, -7, 37},
        {"a healing item has no cap here", 3, kHealItem, false, Rel::kWeak, false, -15, -15, 45},
        {"an MP item leaves HP alone", 3, kMpItem, false, Rel::kNeutral, false, -15, -15, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAction();
        T().actor = 1;
        map->battleCommand[1] = c.command;
        PartyBattler& caster = b->party[1];
        caster.spellId[0] = c.command == 1 ? c.id : 0;
        caster.itemId[0] = c.command == 3 ? c.id : 0;
        caster.allTargets[0] = c.allTargets;
        caster.targetOwnSide[0] = 0;
        caster.enemyTarget[0] = 1;
        caster.actSucceeded = 1;
        b->partyAttributes[1] = {};
        b->partyAttributes[1].attackMask = kFire;
        EnemyBattler& target = b->enemies[1];
        target.hitTaken = 1;
        target.actGuard[0] = c.guards;
        SetRelation(b->enemyAttributes[1], c.relation);
        // Enemy 1 is the target, so its own slot, used when all are targeted, differs from slot 0,
        // used for a single target.
        int32_t& slot = c.allTargets ? target.shownNumber : b->enemies[0].shownNumber;
        slot = c.raw;
        Hit();
        EXPECT_EQ(slot, c.number);
        EXPECT_EQ(target.hp, c.hp);
    }
}

TEST_F(SpellHit, AnEnemysSpellAtThePartySharesItsFirstNumberAndPaysForAReflection) {
    StartAction();
    T().actor = 5;
    T().actorEnemy = 0;
    EnemyBattler& caster = b->enemies[0];
    caster.actMagic[0] = 1;
    caster.spellId[0] = kDamageSpell;
    caster.allTargets[0] = 1;
    caster.targetSide[0] = 0;
    caster.actSucceeded = 1;
    // Set by hand, as the step that would note a reflection does not run here; it goes with the
    // reflect flag of member 2 below.
    T().enemyCounterDamage = 1;
    // Member 0 has the largest number but was not hit, so the checks can tell the first member in
    // order from the first one resolved.
    const int raw[5] = {30, 12, 16, 0, 0};
    const int taken[5] = {0, 1, 1, 0, 0};
    for (int j = 0; j < 5; ++j) {
        b->party[j].shownNumber = raw[j];
        b->party[j].hitTaken = taken[j];
    }
    b->party[2].reflect = 1;
    Hit();
    EXPECT_EQ(b->party[0].shownNumber, 30) << "a member it missed keeps its number";
    EXPECT_EQ(b->party[0].hp, 40);
    EXPECT_EQ(b->party[1].shownNumber, 6) << "halved on every member";
    EXPECT_EQ(b->party[1].hp, 34);
    EXPECT_EQ(b->party[2].shownNumber, 8);
    EXPECT_EQ(b->party[2].hp, 40) << "a reflecting member loses nothing";
    EXPECT_EQ(b->enemies[0].shownNumber, 6) << "the earliest resolved member's number";
    // The caster loses the shared number, 12 / 2 = 6 from member 1, and not the 8 of the member
    // who reflects.
    EXPECT_EQ(caster.hp, 30 - 6) << "the reflected part strikes the caster";
}

TEST_F(SpellHit, AilmentsOfADamageSpellLandByChanceAndOnlySleepAgainstSpecialFoes) {
    struct Case {
        const char* name;
        int formationFlag;
        bool madeDownImmune;  // by hand, in an ordinary formation
        int downImmune;
        bool otherAilmentsLand;
    };
    const Case cases[] = {
        {"an ordinary formation", 0, false, 0, true},
        {"an ordinary foe immune to Down", 0, true, 1, true},
        {"special foes", 1, false, 1, false},
        {"foes of flag 2", 2, false, 1, false},
    };
    uint32_t every = 0;
    for (int a = 0; a < kAilmentCount; ++a) every |= AilmentMask(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before StartAction, because the set-up derives downImmune from it.
        map->formationFlag[0] = c.formationFlag;
        int slept = 0;
        int others = 0;
        int downs = 0;
        for (int k = 0; k < 100; ++k) {
            // Each run starts from another value of seconds; the counts below need runs whose
            // outcomes differ.
            ++seconds;
            StartAction();
            T().actor = 1;
            map->battleCommand[1] = 1;
            PartyBattler& caster = b->party[1];
            caster.spellId[0] = kDamageSpell;
            caster.enemyTarget[0] = 1;
            caster.actSucceeded = 1;
            b->partyAttributes[1] = {};
            b->partyAttributes[1].attackMask = every;
            b->enemyAttributes[1] = {};
            EnemyBattler& target = b->enemies[1];
            if (c.madeDownImmune) target.downImmune = 1;
            EXPECT_EQ(target.downImmune, c.downImmune) << "as the set-up gives it";
            target.hitTaken = 1;
            // A raw number of 1 leaves 29 of 30 HP, so an HP of 0 can only come from Down.
            b->enemies[0].shownNumber = 1;
            Hit();
            slept += target.ailments[kAilmentSleep];
            for (int a = 0; a < kAilmentCount; ++a) {
                if (a != kAilmentSleep) others += target.ailments[a];
            }
            if (target.hp == 0) {
                ++downs;
                // Down takes the HP to 0 in an ordinary formation even when downImmune is set by
                // hand; the immunity only keeps the ailment flag from being set.
                EXPECT_EQ(target.ailments[kAilmentDown], c.downImmune == 1 ? 0 : 1);
            } else {
                EXPECT_EQ(target.hp, 29);
            }
        }
        // The cleared target is neutral, for which the chance is 40, so about 40 of 100 runs
        // should bring sleep. The wide bounds keep ordinary chance from failing the test.
        EXPECT_GT(slept, 20);
        EXPECT_LT(slept, 60);
        EXPECT_EQ(others > 0, c.otherAilmentsLand);
        EXPECT_EQ(downs > 0, c.otherAilmentsLand);
    }
}

}  // namespace
