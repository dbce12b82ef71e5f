#include "battle/CObjectIcDXBtl21.h"

#include "app/Game.h"
#include "battle/BattleRules.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace {
constexpr uint32_t kElementBits = 0xFF;
constexpr uint32_t kAilmentBits = 0xBF0000;
constexpr int kCommandAttack = 0;
constexpr int kCommandGuard = 2;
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

// Resolves one blow on target T: modifiers, ailments, at least 1, the HP loss and the clamp.
template <typename Target>
void ResolveBlow(battle::Draws& draw, MapSceneEntity* map, BattleTurnBlock& t, bool resolved, int32_t& number,
                 Target& target, const BattlerAttributes& attacker, const BattlerAttributes& defender, int k,
                 bool immune, bool targetIsParty) {
    if (resolved) {
        number = immune ? 0 : battle::ScaleByPowerOfTwo(number, k);
        const battle::AilmentTry tries = battle::AilmentsToTry(attacker.attackMask, defender.weakMask,
                                                               defender.resistMask, defender.immuneMask);
        const int formation = battle::Clamp(map->formationId, 0, kFormationCount - 1);
        const bool onlySleep = map->formationFlag[formation] >= 1;
        for (int a = 0; a < kAilmentCount; ++a) {
            if ((tries.bits & AilmentMask(a)) == 0) continue;
            if (draw.U(0, 99) >= tries.chance) continue;
            if (onlySleep && a != kAilmentSleep) continue;
            if (a == kAilmentDown) {
                target.hp = 0;
                if constexpr (requires { target.downImmune; }) {
                    if (target.downImmune != 1) target.ailments[a] = 1;
                } else {
                    target.ailments[a] = 1;
                }
                continue;
            }
            target.ailments[a] = 1;
            if (a == kAilmentSilence) t.silenceLanded = 1;
        }
        if (number < 1) number = 1;
        target.hp -= number;
    }
    (void)targetIsParty;
    if (target.hp < 1) target.hp = 0;
}

}  // namespace

int CObjectIcDXBtl21::ApplyHit() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    if (t.phaseFrame != 1 || t.resultFrames != 0 || t.roundOver != 0 || t.phase != 5) return 0;
    const int partyCount = battle::Clamp(map->partyCount, 0, battle::kPartySlots);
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
