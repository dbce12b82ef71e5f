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

// One blow block: attacker A against the battler in the target register, on A's blow events.
template <typename Attacker, typename Target>
void RunBlow(CObjectIcDXBtl20& self, Draws& draw, BattleTurnBlock& t, Attacker& a, Target* side,
             int sideCount, int& target, int32_t& blowFrame, int32_t& ownSideBlows, bool ownSide,
             bool partyAttacker, bool targetIsParty) {
    const int read = blowFrame;
    blowFrame = read + 1;
    if (read != 3) return;
    auto roll = [&](Target& tg) {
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
    };
    auto land = [&](Target& tg, bool setHurt) {
        if (a.actSucceeded == 1 && tg.hitTaken == 1) {
            tg.ailments[kAilmentSleep] = 0;
            if (setHurt) tg.hurt = 1;
            tg.shake += a.critical == 1 ? 9 : 6;
        }
    };
    target = battle::Clamp(target, 0, sideCount > 0 ? sideCount - 1 : 0);
    if (Available(side[target])) {
        if (ownSideBlows == 0 && t.actionDone[0] == 0) {
            roll(side[target]);
            t.actionDone[0] = 1;
        }
        land(side[target], targetIsParty);
    } else {
        // A target already gone when the blow comes to be rolled gives way to an available one; a target
        // that the rolled blow itself laid low keeps the blow, and no bystander is struck in its place.
        if (ownSideBlows == 0 && t.actionDone[0] == 0 && t.actionDone[1] == 0) {
            const int chosen = ChooseAvailable(draw, side, sideCount);
            if (chosen >= 0) target = chosen;
            a.critical = 0;
            a.actSucceeded = 0;
            side[target].hitTaken = 0;
            roll(side[target]);
            t.actionDone[0] = 1;
            t.actionDone[1] = 1;
        }
        land(side[target], targetIsParty || (partyAttacker && t.actionDone[1] == 1));
    }
    if (ownSide) ownSideBlows = (ownSideBlows + 1) % 8;
    blowFrame = 0;
}

}  // namespace

void CObjectIcDXBtl20::ExecuteAction() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);

    // 1. Entry: a shake lasts one frame; the actor and its four target registers.
    for (int i = 0; i < partyCount; ++i) b->party[i].shake = 0;
    for (int i = 0; i < enemySlots; ++i) b->enemies[i].shake = 0;
    t.orderPos = battle::Clamp(t.orderPos, 0, kCombatantCount - 1);
    t.actor = battle::Clamp(t.turnOrder[t.orderPos].combatant, 0, kCombatantCount - 1);
    if (t.actor >= partyCount) t.actorEnemy = battle::EnemyIndex(t.actor - partyCount);
    const bool memberActs = t.actor < partyCount;
    PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int s = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);
    int enemyTarget = memberActs ? member.enemyTarget[s] : enemy.enemyTarget[s];
    int allyTarget = memberActs ? member.allyTarget[s] : 0;
    int partyTarget = memberActs ? 0 : enemy.partyTarget[s];

    Draws draw;
    const bool common = map->roundActive == 1 && t.resultFrames == 0;
    const bool blowPhase = t.phase >= 4 && t.phase <= 7;
    const bool hurtClearFrame = t.phase == 7 && t.phaseFrame == 7;

    // 2. The blows, then the spells and items.
    if (common && memberActs && member.knockedOut == 0 && t.orderPos < partyCount + enemySlots &&
        map->battleCommand[battle::PartyIndex(t.actor)] == kCommandAttack && member.allTargets[s] == 0 &&
        blowPhase) {
        if (member.targetOwnSide[s] == 0) {
            RunBlow(*this, draw, t, member, b->enemies, enemySlots, enemyTarget, t.partyBlowFrame,
                    t.partyOwnSideBlows, false, true, false);
        } else {
            RunBlow(*this, draw, t, member, b->party, partyCount, allyTarget, t.partyBlowFrame,
                    t.partyOwnSideBlows, true, true, true);
            if (hurtClearFrame) b->party[battle::PartyIndex(allyTarget)].hurt = 0;
        }
    }
    if (common && !memberActs && enemy.dead == 0 && t.roundOver == 0 && enemy.actAttack[s] == 1 &&
        enemy.allTargets[s] == 0 && blowPhase) {
        if (enemy.targetSide[s] == 0) {
            RunBlow(*this, draw, t, enemy, b->party, partyCount, partyTarget, t.enemyBlowFrame,
                    t.enemyOwnSideBlows, false, false, true);
            if (hurtClearFrame) b->party[battle::PartyIndex(partyTarget)].hurt = 0;
        } else {
            RunBlow(*this, draw, t, enemy, b->enemies, enemySlots, enemyTarget, t.enemyBlowFrame,
                    t.enemyOwnSideBlows, true, false, false);
        }
    }

    battle::RunSpellAndItemBlocks(*this, enemyTarget, allyTarget, partyTarget);
    if (hurtClearFrame && common) {
        if (t.actionDone[2] == 1) b->party[battle::PartyIndex(allyTarget)].hurt = 0;
        if (t.actionDone[4] == 1) b->party[battle::PartyIndex(partyTarget)].hurt = 0;
        if (t.actionDone[3] == 1 || t.actionDone[5] == 1) {
            for (int i = 0; i < partyCount; ++i) {
                PartyBattler& m = b->party[i];
                if (m.knockedOut == 0 && m.ailments[kAilmentStone] == 0) m.hurt = 0;
            }
        }
    }

    // 3. Exit: the registers go back into the actor's slot.
    if (memberActs) {
        member.enemyTarget[s] = enemyTarget;
        member.allyTarget[s] = allyTarget;
    } else {
        enemy.partyTarget[s] = partyTarget;
        enemy.enemyTarget[s] = enemyTarget;
    }
}
