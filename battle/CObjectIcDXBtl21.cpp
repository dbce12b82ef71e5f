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

using battle::Relation;

Relation RelationBetween(const BattlerAttributes& attacker, const BattlerAttributes& defender) {
    return battle::RelationOf(attacker.attackMask, defender.weakMask, defender.resistMask,
                              defender.immuneMask);
}

// A weakness doubles a blow's number, a resistance halves it.
int ElementStep(Relation r) {
    return (r == Relation::kWeak) - (r == Relation::kResisted);
}

// In a formation whose flag is 1 or more no ailment but Sleep lands.
bool OnlySleepLands(const MapSceneEntity* map) {
    const int formation = battle::FormationOf(map);
    return map->formationFlag[formation] >= battle::kSpecialFoes;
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
                 bool immune) {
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
    bool damageSpell;  // a damage spell cast as a spell: modifiers and ailments apply
    bool keepsHp;      // an MP item or a drain: the number is shown, HP stays
    bool downAt40;     // an enemy's all-target spell on the party tries Down at 40 %
};

// Resolves one target of a spell or an item; the number is in `number`.
template <typename T>
void ResolveSpell(battle::Draws& draw, MapSceneEntity* map, BattleTurnBlock& t, const SpellAction& a,
                  T& target, T* side, int32_t& number, const BattlerAttributes& attacker,
                  const BattlerAttributes& defender, bool allTargets) {
    if (a.damageSpell) {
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

// A blow is resolved on the frame its impact begins, a spell or an item on the frame its action begins.
int CObjectIcDXBtl21::ApplyHit() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (t.resultFrames != 0 || t.roundOver != 0) return 0;
    if (battle::PhaseBegins(t, battle::kPhaseWindUp)) return ApplySpellHit();
    if (!battle::PhaseBegins(t, battle::kPhaseImpact)) return 0;
    return t.actor < battle::PartyCountOf(pMapScene) ? ApplyMemberBlow() : ApplyEnemyBlow();
}

// A member's blow at an enemy, or a confused member's at a member: the element and the rows scale it, and so
// does the guard, which a critical blow pierces only on an enemy.
int CObjectIcDXBtl21::ApplyMemberBlow() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    battle::Draws draw;
    const int m = battle::PartyIndex(t.actor);
    PartyBattler& a = b->party[m];
    const int s = battle::SlotIndex(t.partySlot);
    if (a.knockedOut != 0 || map->battleCommand[m] != kCommandAttack || a.allTargets[s] != 0) return 0;
    const BattlerAttributes& attacker = b->partyAttributes[m];
    if (a.targetOwnSide[s] == 0) {
        const int e = battle::EnemyIndex(a.enemyTarget[s]);
        EnemyBattler& target = b->enemies[e];
        const BattlerAttributes& d = b->enemyAttributes[e];
        const Relation r = RelationBetween(attacker, d);
        const bool guards = target.actGuard[battle::SlotIndex(t.enemySlot)] == 1;
        const int k = ElementStep(r) - (a.backRow == 1) - (guards && a.critical == 0);
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->enemies[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune);
    } else {
        const int j = battle::PartyIndex(a.allyTarget[s]);
        PartyBattler& target = b->party[j];
        const BattlerAttributes& d = b->partyAttributes[j];
        const Relation r = RelationBetween(attacker, d);
        const bool guards = map->battleCommand[j] == kCommandGuard;
        const int k = ElementStep(r) - (a.backRow == 1) - (target.backRow == 1) - guards;
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->party[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune);
    }
    return 1;
}

// An enemy's blow at a member, whose back row and guard soften it, or a confused enemy's at an enemy, where a
// neutral blow is halved as well; a critical blow pierces the guard.
int CObjectIcDXBtl21::ApplyEnemyBlow() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    battle::Draws draw;
    const int e = battle::EnemyIndex(t.actorEnemy);
    EnemyBattler& a = b->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    if (a.dead != 0 || a.actAttack[s] != 1 || a.allTargets[s] != 0) return 0;
    const BattlerAttributes& attacker = b->enemyAttributes[e];
    if (a.targetSide[s] == 0) {
        const int j = battle::PartyIndex(a.partyTarget[s]);
        PartyBattler& target = b->party[j];
        const BattlerAttributes& d = b->partyAttributes[j];
        const Relation r = RelationBetween(attacker, d);
        const bool guards = map->battleCommand[j] == kCommandGuard;
        const int k = ElementStep(r) - (target.backRow == 1) - (guards && a.critical == 0);
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->party[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune);
    } else {
        const int j = battle::EnemyIndex(a.enemyTarget[s]);
        EnemyBattler& target = b->enemies[j];
        const BattlerAttributes& d = b->enemyAttributes[j];
        const Relation r = RelationBetween(attacker, d);
        const bool guards = target.actGuard[s] == 1;
        const int k = ElementStep(r) - (r == Relation::kNeutral) - (guards && a.critical == 0);
        ResolveBlow(draw, map, t, a.actSucceeded == 1 && target.hitTaken == 1, b->enemies[0].shownNumber,
                    target, attacker, d, k, r == Relation::kImmune);
    }
    return 1;
}

namespace {

// What the acting combatant's spell or item is, for the resolution of its numbers.
SpellAction DescribeSpellAction(const MapSceneEntity* map, const BattleTurnBlock& t, int spellId, int itemId,
                                bool spellCommand, bool downAt40) {
    const MagicRecord* magic = battle::MagicOf(map, spellId);
    const ItemRecord* item = battle::ItemOf(map, itemId);
    SpellAction a{};
    a.damageSpell = magic != nullptr && magic->type == battle::kSpellDamage && spellCommand && itemId == 0;
    a.keepsHp = (item != nullptr && item->type == battle::kItemRestoreMp) || t.drainHp != 0 ||
                t.drainMp != 0 || t.drainEn != 0;
    a.downAt40 = downAt40;
    return a;
}

}  // namespace

int CObjectIcDXBtl21::ApplySpellHit() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    return t.actor < battle::PartyCountOf(pMapScene) ? ApplyMemberSpell() : ApplyEnemySpell();
}

// A member's spell or item at the enemies, which may turn it back on the caster, or at the party, which shows
// the number of the earliest target in its slot.
int CObjectIcDXBtl21::ApplyMemberSpell() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    battle::Draws draw;
    bool resolved = false;
    const int m = battle::PartyIndex(t.actor);
    PartyBattler& c = b->party[m];
    const int s = battle::SlotIndex(t.partySlot);
    const int command = map->battleCommand[m];
    const bool spell = command == kCommandMagic && c.ailments[kAilmentSilence] == 0;
    if (c.knockedOut != 0 || (!spell && command != kCommandItem)) return 0;
    const SpellAction a = DescribeSpellAction(map, t, c.spellId[s], c.itemId[s], spell, false);
    const BattlerAttributes& attacker = b->partyAttributes[m];
    const bool all = c.allTargets[s] != 0;
    if (c.targetOwnSide[s] == 0) {
        ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->enemies, battle::EnemySlotsOf(map),
                           c.enemyTarget[s], all, attacker, b->enemyAttributes, resolved);
        if (all && t.counterDamage == 1) {
            c.hp -= b->party[0].shownNumber;
            if (c.hp < 0) c.hp = 0;
        }
    } else {
        const int first =
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->party, battle::PartyCountOf(map),
                               c.allyTarget[s], all, attacker, b->partyAttributes, resolved);
        if (resolved) b->party[0].shownNumber = first;
    }
    return 1;
}

// An enemy's spell or item at the party, where an all-target spell tries Down at full chance and may be
// turned back on the caster, or at the enemies; the number of the earliest target goes to the enemies' slot.
int CObjectIcDXBtl21::ApplyEnemySpell() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    battle::Draws draw;
    bool resolved = false;
    const int e = battle::EnemyIndex(t.actorEnemy);
    EnemyBattler& c = b->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    const bool spell = c.actMagic[s] == 1 && c.ailments[kAilmentSilence] == 0;
    if (c.dead != 0 || (!spell && c.actItem[s] != 1)) return 0;
    const BattlerAttributes& attacker = b->enemyAttributes[e];
    const bool all = c.allTargets[s] != 0;
    if (c.targetSide[s] == 0) {
        const SpellAction a = DescribeSpellAction(map, t, c.spellId[s], c.itemId[s], spell, all);
        const int first =
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->party, battle::PartyCountOf(map),
                               c.partyTarget[s], all, attacker, b->partyAttributes, resolved);
        if (resolved) b->enemies[0].shownNumber = first;
        if (all && t.enemyCounterDamage == 1) {
            c.hp -= b->enemies[0].shownNumber;
            if (c.hp < 0) c.hp = 0;
        }
    } else {
        const SpellAction a = DescribeSpellAction(map, t, c.spellId[s], c.itemId[s], spell, false);
        const int first =
            ResolveSpellAction(draw, map, t, a, c.actSucceeded, b->enemies, battle::EnemySlotsOf(map),
                               c.enemyTarget[s], all, attacker, b->enemyAttributes, resolved);
        if (resolved) b->enemies[0].shownNumber = first;
    }
    return 1;
}
