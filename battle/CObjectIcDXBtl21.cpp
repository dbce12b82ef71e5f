#include "battle/CObjectIcDXBtl21.h"

#include "app/Game.h"
#include "battle/BattleRules.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using enum battle::Command;

namespace {
constexpr uint32_t kElementBits = 0xFF;
constexpr uint32_t kAilmentBits = 0xBF0000;
}  // namespace

battle::Relation battle::RelationOf(uint32_t attack, uint32_t weak, uint32_t resist, uint32_t immune) {
    attack &= kElementBits;
    if ((attack & immune) != 0) return Relation::kImmune;
    if ((attack & resist) != 0) return Relation::kResisted;
    if ((attack & weak) != 0) return Relation::kWeak;
    return Relation::kNeutral;
}

int battle::ScaleByPowerOfTwo(int number, int k) {
    if (k > 0) return number * 2;
    if (k < 0) return number / (1 << (k < -4 ? 4 : -k));
    return number;
}

battle::AilmentTry battle::AilmentsToTry(uint32_t attack, uint32_t weak, uint32_t resist, uint32_t immune) {
    const uint32_t a = attack & kAilmentBits;
    if ((a & immune) != 0) return {0, 0};
    if ((a & resist) != 0) return {a & resist, 20};
    if ((a & weak) != 0) return {a & weak, 66};
    return {a, 40};
}

CObjectIcDXBtl21::CObjectIcDXBtl21()
    : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pBattleScene(g_pGame->pBattleScene) {}

CObjectIcDXBtl21::~CObjectIcDXBtl21() = default;

namespace {

// In a formation whose flag is 1 or more no ailment but Sleep lands.
bool OnlySleepLands(const MapSceneEntity* map) {
    const int formation = battle::FormationOf(map);
    return map->formationFlag[formation] >= 1;
}

// Ailment a lands on the target: Down takes its HP to 0 and is kept unless the target is immune to it;
// Silence is noted for the turn.
template <typename Target>
void LandAilment(BattleTurnBlock& t, Target& target, int a) {
    if (a == kAilmentDown) {
        target.hp = 0;
        if constexpr (requires { target.downImmune; }) {
            if (target.downImmune != 1) target.ailments[a] = 1;
        } else {
            target.ailments[a] = 1;
        }
        return;
    }
    target.ailments[a] = 1;
    if (a == kAilmentSilence) t.silenceLanded = 1;
}

// Resolves one blow on target T: modifiers, ailments, at least 1, the HP loss and the clamp.
template <typename Target>
void ResolveBlow(battle::Draws& draw, MapSceneEntity* map, BattleTurnBlock& t, bool resolved, int32_t& number,
                 Target& target, const BattlerAttributes& attacker, const BattlerAttributes& defender, int k,
                 bool immune, bool targetIsParty) {
    if (resolved) {
        number = immune ? 0 : battle::ScaleByPowerOfTwo(number, k);
        const battle::AilmentTry tries = battle::AilmentsToTry(attacker.attackMask, defender.weakMask,
                                                               defender.resistMask, defender.immuneMask);
        const bool onlySleep = OnlySleepLands(map);
        for (int a = 0; a < kAilmentCount; ++a) {
            if ((tries.bits & AilmentMask(a)) == 0) continue;
            if (draw.U(0, 99) >= tries.chance) continue;
            if (onlySleep && a != kAilmentSleep) continue;
            LandAilment(t, target, a);
        }
        if (number < 1) number = 1;
        target.hp -= number;
    }
    (void)targetIsParty;
    if (target.hp < 1) target.hp = 0;
}

}  // namespace

namespace {

bool Standing(const PartyBattler& m) {
    return battle::Able(m);
}
bool Standing(const EnemyBattler& e) {
    return battle::Able(e);
}
bool Guards(const MapSceneEntity* map, const BattleTurnBlock& t, const PartyBattler* party,
            const PartyBattler& m) {
    (void)t;
    return map->battleCommand[battle::PartyIndex(static_cast<int>(&m - party))] == kCommandGuard;
}
bool Guards(const MapSceneEntity*, const BattleTurnBlock& t, const EnemyBattler*, const EnemyBattler& e) {
    return e.actGuard[battle::SlotIndex(t.enemySlot)] == 1;
}

// What a spell or an item action is, for the resolution of its numbers.
struct SpellAction {
    bool type13;    // a damage spell cast as a spell: modifiers and ailments apply
    bool keepsHp;   // an MP item or a drain: the number is shown, HP stays
    bool downAt40;  // an enemy's all-target spell on the party tries Down at 40 %
};

// Resolves one target of a spell or an item; the number is in `number`.
template <typename T>
void ResolveSpell(battle::Draws& draw, MapSceneEntity* map, BattleTurnBlock& t, const SpellAction& a,
                  T& target, T* side, int32_t& number, const BattlerAttributes& attacker,
                  const BattlerAttributes& defender, bool allTargets) {
    if (a.type13) {
        const battle::Relation r = battle::RelationOf(attacker.attackMask, defender.weakMask,
                                                      defender.resistMask, defender.immuneMask);
        if (r == battle::Relation::kImmune) {
            number = 0;
        } else {
            int k = (r == battle::Relation::kWeak) - (r == battle::Relation::kResisted) -
                    Guards(map, t, side, target) - (allTargets ? 1 : 0);
            if (k < -4) k = -4;
            number = battle::ScaleByPowerOfTwo(number, k);
        }
        const battle::AilmentTry tries = battle::AilmentsToTry(attacker.attackMask, defender.weakMask,
                                                               defender.resistMask, defender.immuneMask);
        const bool onlySleep = OnlySleepLands(map);
        for (int k = 0; k < kAilmentCount; ++k) {
            if ((tries.bits & AilmentMask(k)) == 0) continue;
            int chance = tries.chance;
            if (allTargets) chance = chance == 40 ? 20 : chance == 66 ? 33 : 10;
            if (allTargets && a.downAt40 && k == kAilmentDown && tries.chance == 40) chance = 40;
            if (draw.U(0, 99) >= chance) continue;
            if (onlySleep && k != kAilmentSleep) continue;
            LandAilment(t, target, k);
        }
        if (number < 1) number = 1;
    }
    if (!a.keepsHp && !(allTargets && target.reflect != 0)) target.hp -= number;
}

// A spell or an item on one target or on every target of a side. Returns the number of the earliest
// resolved slot of an all-target action, or 0.
template <typename T>
int ResolveSpellAction(battle::Draws& draw, MapSceneEntity* map, BattleTurnBlock& t, const SpellAction& a,
                       int actSucceeded, T* side, int count, int target, bool allTargets,
                       const BattlerAttributes& attacker, const BattlerAttributes* defenders,
                       bool& anyResolved) {
    anyResolved = false;
    if (!allTargets) {
        T& tg = side[battle::Clamp(target, 0, count > 0 ? count - 1 : 0)];
        if (actSucceeded == 1 && tg.hitTaken == 1) {
            ResolveSpell(draw, map, t, a, tg, side, side[0].shownNumber, attacker,
                         defenders[battle::Clamp(target, 0, count > 0 ? count - 1 : 0)], false);
        }
        if (tg.hp < 1) tg.hp = 0;
        return 0;
    }
    int earliest = 0;
    for (int i = 0; i < count; ++i) {
        T& tg = side[i];
        if (!Standing(tg)) continue;
        if (actSucceeded == 1 && tg.hitTaken == 1) {
            ResolveSpell(draw, map, t, a, tg, side, tg.shownNumber, attacker, defenders[i], true);
            if (!anyResolved) earliest = tg.shownNumber;
            anyResolved = true;
        }
        if (tg.hp < 1) tg.hp = 0;
    }
    return earliest;
}

}  // namespace

int CObjectIcDXBtl21::ApplyHit() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    if (t.phaseFrame == 1 && t.resultFrames == 0 && t.roundOver == 0 && t.phase == 0) return ApplySpellHit();
    if (t.phaseFrame != 1 || t.resultFrames != 0 || t.roundOver != 0 || t.phase != 5) return 0;
    const int partyCount = battle::PartyCountOf(map);
    const bool memberActs = t.actor < partyCount;
    battle::Draws draw;
    using battle::Relation;

    if (memberActs) {
        const int m = battle::PartyIndex(t.actor);
        PartyBattler& a = b->party[m];
        const int s = battle::SlotIndex(t.partySlot);
        if (a.knockedOut != 0 || map->battleCommand[m] != kCommandAttack || a.allTargets[s] != 0) return 0;
        const BattlerAttributes& attacker = b->partyAttributes[m];
        if (a.targetOwnSide[s] == 0) {
            // P1: a member hits an enemy.
            const int e = battle::EnemyIndex(a.enemyTarget[s]);
            EnemyBattler& target = b->enemies[e];
            const BattlerAttributes& d = b->enemyAttributes[e];
            const Relation r =
                battle::RelationOf(attacker.attackMask, d.weakMask, d.resistMask, d.immuneMask);
            const bool guards = target.actGuard[battle::SlotIndex(t.enemySlot)] == 1;
            const int k = (r == Relation::kWeak) - (r == Relation::kResisted) - (a.backRow == 1) -
                          (guards && a.critical == 0);
            ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->enemies[0].shownNumber,
                        target, attacker, d, k, r == Relation::kImmune, false);
        } else {
            // P4: a member hits a member; a critical blow does not pierce the guard here.
            const int j = battle::PartyIndex(a.allyTarget[s]);
            PartyBattler& target = b->party[j];
            const BattlerAttributes& d = b->partyAttributes[j];
            const Relation r =
                battle::RelationOf(attacker.attackMask, d.weakMask, d.resistMask, d.immuneMask);
            const bool guards = map->battleCommand[j] == kCommandGuard;
            const int k = (r == Relation::kWeak) - (r == Relation::kResisted) - (a.backRow == 1) -
                          (target.backRow == 1) - guards;
            ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->party[0].shownNumber,
                        target, attacker, d, k, r == Relation::kImmune, true);
        }
        return 1;
    }

    const int e = battle::EnemyIndex(t.actorEnemy);
    EnemyBattler& a = b->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    if (a.dead != 0 || a.actAttack[s] != 1 || a.allTargets[s] != 0) return 0;
    const BattlerAttributes& attacker = b->enemyAttributes[e];
    if (a.targetSide[s] == 0) {
        // E1: an enemy hits a member.
        const int j = battle::PartyIndex(a.partyTarget[s]);
        PartyBattler& target = b->party[j];
        const BattlerAttributes& d = b->partyAttributes[j];
        const Relation r = battle::RelationOf(attacker.attackMask, d.weakMask, d.resistMask, d.immuneMask);
        const bool guards = map->battleCommand[j] == kCommandGuard;
        const int k = (r == Relation::kWeak) - (r == Relation::kResisted) - (target.backRow == 1) -
                      (guards && a.critical == 0);
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->party[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune, true);
    } else {
        // E4: an enemy hits an enemy; a neutral blow is halved as well.
        const int j = battle::EnemyIndex(a.enemyTarget[s]);
        EnemyBattler& target = b->enemies[j];
        const BattlerAttributes& d = b->enemyAttributes[j];
        const Relation r = battle::RelationOf(attacker.attackMask, d.weakMask, d.resistMask, d.immuneMask);
        const bool guards = target.actGuard[s] == 1;
        const int k = (r == Relation::kWeak) - (r == Relation::kResisted) - (r == Relation::kNeutral) -
                      (guards && a.critical == 0);
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->enemies[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune, false);
    }
    return 1;
}

int CObjectIcDXBtl21::ApplySpellHit() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    battle::Draws draw;
    const bool drain = t.drainHp != 0 || t.drainMp != 0 || t.drainEn != 0;
    auto describe = [&](int spellId, int itemId, bool spellCommand, bool downAt40) {
        const MagicRecord* magic = battle::MagicOf(map, spellId);
        const ItemRecord* item = battle::ItemOf(map, itemId);
        SpellAction a{};
        a.type13 = magic != nullptr && magic->type == 13 && spellCommand && itemId == 0;
        a.keepsHp = (item != nullptr && item->type == 4) || drain;
        a.downAt40 = downAt40;
        return a;
    };
    bool resolved = false;
    if (t.actor < partyCount) {
        const int m = battle::PartyIndex(t.actor);
        PartyBattler& c = b->party[m];
        const int s = battle::SlotIndex(t.partySlot);
        const int command = map->battleCommand[m];
        const bool spell = command == kCommandMagic && c.ailments[kAilmentSilence] == 0;
        if (c.knockedOut != 0 || (!spell && command != kCommandItem)) return 0;
        const SpellAction a = describe(c.spellId[s], c.itemId[s], spell, false);
        const BattlerAttributes& attacker = b->partyAttributes[m];
        if (c.targetOwnSide[s] == 0) {
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->enemies, enemySlots, c.enemyTarget[s],
                               c.allTargets[s] != 0, attacker, b->enemyAttributes, resolved);
            if (c.allTargets[s] != 0 && t.counterDamage == 1) {
                c.hp -= b->party[0].shownNumber;
                if (c.hp < 0) c.hp = 0;
            }
        } else {
            const int first =
                ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->party, partyCount, c.allyTarget[s],
                                   c.allTargets[s] != 0, attacker, b->partyAttributes, resolved);
            if (resolved) b->party[0].shownNumber = first;
        }
        return 1;
    }
    const int e = battle::EnemyIndex(t.actorEnemy);
    EnemyBattler& c = b->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    const bool spell = c.actMagic[s] == 1 && c.ailments[kAilmentSilence] == 0;
    if (c.dead != 0 || (!spell && c.actItem[s] != 1)) return 0;
    const BattlerAttributes& attacker = b->enemyAttributes[e];
    if (c.targetSide[s] == 0) {
        const SpellAction a = describe(c.spellId[s], c.itemId[s], spell, c.allTargets[s] != 0);
        const int first =
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->party, partyCount, c.partyTarget[s],
                               c.allTargets[s] != 0, attacker, b->partyAttributes, resolved);
        if (resolved) b->enemies[0].shownNumber = first;
        if (c.allTargets[s] != 0 && t.enemyCounterDamage == 1) {
            c.hp -= b->enemies[0].shownNumber;
            if (c.hp < 0) c.hp = 0;
        }
    } else {
        const SpellAction a = describe(c.spellId[s], c.itemId[s], spell, false);
        const int first =
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->enemies, enemySlots, c.enemyTarget[s],
                               c.allTargets[s] != 0, attacker, b->enemyAttributes, resolved);
        if (resolved) b->enemies[0].shownNumber = first;
    }
    return 1;
}
