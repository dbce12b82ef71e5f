#include "battle/CObjectIcDXBtl20.h"

#include "app/Game.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl20Effects.h"
#include "media/CXa2.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using battle::Draws;
using enum battle::Command;

namespace {

bool Available(const PartyBattler& m) {
    return battle::Able(m);
}
bool Available(const EnemyBattler& e) {
    return battle::Able(e);
}

// The hurt poses of the action end on its last frame of the blow phases.
bool HurtEnds(const BattleTurnBlock& t) {
    return t.phase == battle::kPhaseLastOfBlow && t.phaseFrame == 7;
}

// A random available battler of a side; -1 when none is.
template <typename Battler>
int ChooseAvailable(Draws& draw, Battler* side, int count) {
    int list[battle::kEnemySlots];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (Available(side[i])) list[n++] = i;
    }
    return n > 0 ? list[draw.U(0, n - 1)] : -1;
}

}  // namespace

int battle::Varied(Draws& draw, int n) {
    if (n < 1) return n;
    return draw.U(0, n - 1) / 32 + n - n / 64;
}

CObjectIcDXBtl20::CObjectIcDXBtl20()
    : pSound(g_pGame->pSound),
      pSystem(g_pGame->pSystem),
      pMapScene(g_pGame->pMapScene),
      pBattleScene(g_pGame->pBattleScene) {}

CObjectIcDXBtl20::~CObjectIcDXBtl20() = default;

void CObjectIcDXBtl20::PlaySeHit() {
    PlaySe(SeBlow);
}

void CObjectIcDXBtl20::PlaySeEffect() {
    PlaySe(SeItem);
}

void CObjectIcDXBtl20::PlaySe(int n) {
    if (pSound != nullptr) pSound->PlaySe(n);
}

namespace {

// The attacker's roll of a blow at its target: a critical blow always lands and doubles the attacker's power,
// another lands by the attacker's hit rate and the target's evasion. The number goes to slot 0 of the struck
// side.
template <typename Attacker, typename Target>
void RollBlow(CObjectIcDXBtl20& self, Draws& draw, Attacker& a, Target* side, Target& tg) {
    if (draw.U(0, 99) < a.critRate) {
        a.critical = 1;
        a.actSucceeded = 1;
        tg.hitTaken = 1;
    } else {
        a.actSucceeded = draw.U(0, 99) < a.hitRate;
        tg.hitTaken = draw.U(0, 99) < tg.evade ? 0 : 1;
    }
    int32_t& slot = side[0].shownNumber;
    if (a.critical == 1) {
        slot = battle::Varied(draw, 2 * a.pow);
        if (slot < 1) slot = 1;
    } else if (a.actSucceeded == 1 && tg.hitTaken == 1) {
        const int n = a.pow - tg.def;
        if (n >= 1) slot = battle::Varied(draw, n);
        if (slot < 1) slot = 1;
    }
    if (a.actSucceeded == 1 && tg.hitTaken == 1) self.PlaySeHit();
}

// A landed blow wakes the target and shakes it, the harder for a critical blow; a member struck takes the
// hurt pose.
template <typename Attacker, typename Target>
void LandBlow(const Attacker& a, Target& tg, bool setHurt) {
    if (a.actSucceeded != 1 || tg.hitTaken != 1) return;
    tg.ailments[kAilmentSleep] = 0;
    if (setHurt) tg.hurt = 1;
    tg.shake += a.critical == 1 ? 9 : 6;
}

// One blow of attacker A against the battler in the target register, on A's blow events (every fourth frame
// of the blow phases): rolled once, landing on every event.
template <typename Attacker, typename Target>
void RunBlow(CObjectIcDXBtl20& self, Draws& draw, BattleTurnBlock& t, Attacker& a, Target* side,
             int sideCount, int& target, int32_t& blowFrame, int32_t& ownSideBlows, bool ownSide,
             bool partyAttacker, bool targetIsParty) {
    const int read = blowFrame;
    blowFrame = read + 1;
    if (read != 3) return;
    int32_t& rolled = t.actionDone[battle::kBlowRolled];
    int32_t& retargeted = t.actionDone[battle::kBlowRetargeted];
    target = battle::Clamp(target, 0, sideCount > 0 ? sideCount - 1 : 0);
    if (Available(side[target])) {
        if (ownSideBlows == 0 && rolled == 0) {
            RollBlow(self, draw, a, side, side[target]);
            rolled = 1;
        }
        LandBlow(a, side[target], targetIsParty);
    } else {
        // A target already gone when the blow comes to be rolled gives way to an available one; a target
        // that the rolled blow itself laid low keeps the blow, and no bystander is struck in its place.
        if (ownSideBlows == 0 && rolled == 0 && retargeted == 0) {
            const int chosen = ChooseAvailable(draw, side, sideCount);
            if (chosen >= 0) target = chosen;
            a.critical = 0;
            a.actSucceeded = 0;
            side[target].hitTaken = 0;
            RollBlow(self, draw, a, side, side[target]);
            rolled = 1;
            retargeted = 1;
        }
        LandBlow(a, side[target], targetIsParty || (partyAttacker && retargeted == 1));
    }
    if (ownSide) ownSideBlows = (ownSideBlows + 1) % 8;
    blowFrame = 0;
}

// The actor's target registers: read from its action slot as the frame starts, written back as it ends.
struct TargetRegisters {
    int enemyTarget;
    int allyTarget;
    int partyTarget;
};

// A member's attack at one enemy, or a confused member's at one member.
void RunMemberBlow(CObjectIcDXBtl20& self, TargetRegisters& r) {
    MapSceneEntity* map = self.pMapScene;
    BattleSceneEntity* b = self.pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    const int s = battle::SlotIndex(t.partySlot);
    if (member.knockedOut != 0 || t.orderPos >= partyCount + enemySlots ||
        map->battleCommand[battle::PartyIndex(t.actor)] != kCommandAttack || member.allTargets[s] != 0) {
        return;
    }
    Draws draw;
    if (member.targetOwnSide[s] == 0) {
        RunBlow(self, draw, t, member, b->enemies, enemySlots, r.enemyTarget, t.partyBlowFrame,
                t.partyOwnSideBlows, false, true, false);
    } else {
        RunBlow(self, draw, t, member, b->party, partyCount, r.allyTarget, t.partyBlowFrame,
                t.partyOwnSideBlows, true, true, true);
        if (HurtEnds(t)) b->party[battle::PartyIndex(r.allyTarget)].hurt = 0;
    }
}

// An enemy's attack at one member, or a confused enemy's at one enemy.
void RunEnemyBlow(CObjectIcDXBtl20& self, TargetRegisters& r) {
    MapSceneEntity* map = self.pMapScene;
    BattleSceneEntity* b = self.pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int s = battle::SlotIndex(t.enemySlot);
    if (enemy.dead != 0 || t.roundOver != 0 || enemy.actAttack[s] != 1 || enemy.allTargets[s] != 0) return;
    Draws draw;
    if (enemy.targetSide[s] == 0) {
        RunBlow(self, draw, t, enemy, b->party, battle::PartyCountOf(map), r.partyTarget, t.enemyBlowFrame,
                t.enemyOwnSideBlows, false, false, true);
        if (HurtEnds(t)) b->party[battle::PartyIndex(r.partyTarget)].hurt = 0;
    } else {
        RunBlow(self, draw, t, enemy, b->enemies, battle::EnemySlotsOf(map), r.enemyTarget, t.enemyBlowFrame,
                t.enemyOwnSideBlows, true, false, false);
    }
}

// The hurt poses that a spell or an item at the party left end with the action.
void EndHurtPoses(BattleSceneEntity* b, int partyCount, const TargetRegisters& r) {
    const BattleTurnBlock& t = *b->GetTurn();
    if (t.actionDone[battle::kMemberAtOneMember] == 1) b->party[battle::PartyIndex(r.allyTarget)].hurt = 0;
    if (t.actionDone[battle::kEnemyAtOneMember] == 1) b->party[battle::PartyIndex(r.partyTarget)].hurt = 0;
    if (t.actionDone[battle::kMemberAtParty] == 1 || t.actionDone[battle::kEnemyAtParty] == 1) {
        for (int i = 0; i < partyCount; ++i) {
            PartyBattler& m = b->party[i];
            if (m.knockedOut == 0 && m.ailments[kAilmentStone] == 0) m.hurt = 0;
        }
    }
}

}  // namespace

// The acting combatant's action on the frames of its phases: its blow, or its spell or item as it resolves.
void CObjectIcDXBtl20::ExecuteAction() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);

    // A shake lasts one frame.
    for (int i = 0; i < partyCount; ++i) b->party[i].shake = 0;
    for (int i = 0; i < enemySlots; ++i) b->enemies[i].shake = 0;
    t.orderPos = battle::Clamp(t.orderPos, 0, kCombatantCount - 1);
    t.actor = battle::Clamp(t.turnOrder[t.orderPos].combatant, 0, kCombatantCount - 1);
    if (t.actor >= partyCount) t.actorEnemy = battle::EnemyIndex(t.actor - partyCount);
    const bool memberActs = t.actor < partyCount;
    PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int s = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);
    TargetRegisters r{memberActs ? member.enemyTarget[s] : enemy.enemyTarget[s],
                      memberActs ? member.allyTarget[s] : 0, memberActs ? 0 : enemy.partyTarget[s]};

    const bool underWay = map->roundActive == 1 && t.resultFrames == 0;
    if (underWay && battle::InBlowPhases(t.phase)) {
        if (memberActs) {
            RunMemberBlow(*this, r);
        } else {
            RunEnemyBlow(*this, r);
        }
    }
    battle::RunSpellAndItemBlocks(*this, r.enemyTarget, r.allyTarget, r.partyTarget);
    if (HurtEnds(t) && underWay) EndHurtPoses(b, partyCount, r);

    if (memberActs) {
        member.enemyTarget[s] = r.enemyTarget;
        member.allyTarget[s] = r.allyTarget;
    } else {
        enemy.partyTarget[s] = r.partyTarget;
        enemy.enemyTarget[s] = r.enemyTarget;
    }
}
