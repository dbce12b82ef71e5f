#include <array>
#include <cstddef>
#include <utility>

#include "app/System.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

using battle::Able;
using battle::CanAct;
using battle::Draws;
using enum battle::Command;
using enum battle::Phase;
using battle::WeaponClass;

namespace {

constexpr int kWalkSteps = 48;        // a row change or an escape walks this many steps of 2 frames
constexpr int kEnGainedPerRound = 3;  // every able member gains this much EN as a round starts
constexpr int kEscapePercent = 40;    // the chance of a member who tries to flee
// A confused battler aims anew at its foes this often; otherwise it turns to the side it did not aim at.
constexpr int kAimAtFoesPercent = 33;

// Entry k is chosen with its percent; entry 7 takes what the others leave.
int ChooseActionEntry(Draws& draw, const MonsterActionRecord& r) {
    const int p0 = r.entries[0].percent;
    const int p1 = r.entries[1].percent;
    if (draw.U(0, 99) < p0) return 0;
    if (draw.U(0, 99 - p0) < p1) return 1;
    int rest = 100 - p0 - p1;
    for (int k = 2; k <= 6; ++k) {
        if (draw.U(0, rest - 1) < r.entries[k].percent) return k;
        rest -= r.entries[k].percent;
    }
    return 7;
}

// How many of the first `count` battlers are able, and their slots in order.
template <std::size_t N, class Battler>
std::pair<int, std::array<int, N>> AbleSlots(const Battler* battlers, int count) {
    std::array<int, N> list{};
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (Able(battlers[i])) list[n++] = i;
    }
    return {n, list};
}

// Aims at one of the able slots, drawn at random; with none able the aim stays as it was.
template <std::size_t N>
void AimAtAble(Draws& draw, const std::pair<int, std::array<int, N>>& able, int32_t& target) {
    if (able.first > 0) target = able.second[draw.U(0, able.first - 1)];
}

// A sprite cell of a battler's sheet: its width and its place.
struct Cell {
    int w;
    int x;
    int y;
};

// The cells of a member's state; a later state of the list wins over an earlier one.
constexpr Cell kCellStanding{64, 0, 0};
constexpr Cell kCellHurt{64, 128, 80};
constexpr Cell kCellWeaponReady{64, 192, 80};
constexpr Cell kCellCastingReady{64, 0, 160};
constexpr Cell kCellWeak{64, 64, 80};  // low on HP or poisoned
constexpr Cell kCellAsleep{64, 0, 80};
constexpr Cell kCellParalysed{64, 64, 80};
constexpr Cell kCellStone{64, 128, 160};
constexpr Cell kCellKnockedOut{64, 128, 0};

void SetCell(BattleTurnBlock& t, int combatant, int w, int x, int y) {
    t.cellW[combatant] = w;
    t.cellX[combatant] = x;
    t.cellY[combatant] = y;
}
void SetCell(BattleTurnBlock& t, int combatant, const Cell& c) {
    SetCell(t, combatant, c.w, c.x, c.y);
}

// The victory pose of the result frames; above 24 frames a blink between two cells.
void ResultPose(BattleTurnBlock& t, int combatant, int& blinkCounter) {
    const int r = t.resultFrames;
    if (r <= 0) return;
    static constexpr int kCells[8][2] = {{320, 256}, {416, 256}, {448, 256}, {480, 256},
                                         {256, 336}, {288, 336}, {320, 336}, {352, 336}};
    if (r <= 24) {
        const int k = (r - 1) / 3;
        SetCell(t, combatant, 32, kCells[k][0], kCells[k][1]);
        return;
    }
    blinkCounter = (blinkCounter + 1) % 16000000;
    if ((blinkCounter / 24) % 2 == 1) {
        SetCell(t, combatant, kCellStanding);
    } else {
        SetCell(t, combatant, 64, 448, 416);
    }
}

// The attack poses by weapon class, one for each animation frame of the action.
void AttackPose(BattleTurnBlock& t, int combatant, WeaponClass c, int phase) {
    if (phase > kPhaseLastOfBlow) return;
    const int column = battle::ActionFrame(phase);
    if (c == WeaponClass::kBareHands) {
        SetCell(t, combatant, 64, column == 0 ? 384 : 448, 336);
        return;
    }
    static constexpr int kX[4] = {448, 384, 320, 256};
    const int y = c == WeaponClass::kThrust ? 80 : c == WeaponClass::kAnimated ? 160 : 0;
    SetCell(t, combatant, 64, kX[column], y);
}

void CastPose(BattleTurnBlock& t, int combatant, int phase) {
    if (phase == 0 || phase == 2) SetCell(t, combatant, kCellCastingReady);
    if (phase == 1 || phase == 3) SetCell(t, combatant, 64, 64, 160);
    if (phase == kPhaseSwing) SetCell(t, combatant, 64, 448, 416);
    if (phase >= kPhaseImpact && phase <= kPhaseLastOfBlow) SetCell(t, combatant, 64, 384, 416);
}

void ItemPose(BattleTurnBlock& t, int combatant, int phase) {
    if (phase >= 0 && phase < kPhaseSwing) SetCell(t, combatant, kCellStanding);
    if (battle::InBlowPhases(phase)) SetCell(t, combatant, 64, 448, 416);
}

bool Disabled(const int32_t* ailments) {
    return ailments[kAilmentSleep] != 0 || ailments[kAilmentParalysis] != 0 || ailments[kAilmentStone] != 0;
}

// Pairs sorted by key, largest first: gaps 4 and 1, a pair moves only past strictly smaller keys.
void SortTurnOrder(TurnOrderEntry* order, int count) {
    for (int gap : {4, 1}) {
        for (int i = gap; i < count; ++i) {
            const TurnOrderEntry e = order[i];
            int j = i;
            while (j >= gap && order[j - gap].key < e.key) {
                order[j] = order[j - gap];
                j -= gap;
            }
            order[j] = e;
        }
    }
}

// The spells a confused member cannot cast (and every id past the last spell): it takes no action instead.
constexpr int kSpellsConfusionCannotCast[] = {0, 8, 9, 10, 26, 74};
bool ConfusionCannotCast(int spell) {
    if (spell > kMagicCount - 1) return true;
    for (int id : kSpellsConfusionCannotCast) {
        if (id == spell) return true;
    }
    return false;
}

// One frame of the round: the round's start, the acting combatant with its poses and phases, the sprite cells
// and the attribute masks, on the turn block and the battlers.
class TurnFrame {
public:
    explicit TurnFrame(CObjectIcDXBtl& owner)
        : owner_(owner),
          map_(owner.pMapScene),
          b_(owner.pBattleScene),
          t_(*b_->GetTurn()),
          party_(b_->party),
          enemies_(b_->enemies),
          partyCount_(battle::PartyCountOf(map_)),
          enemySlots_(battle::EnemySlotsOf(map_)),
          formation_(battle::FormationOf(map_)),
          specialFoes_(map_->formationFlag[formation_] == battle::kSpecialFoes),
          // The action slots as the frame starts; the round's start sets them back without changing these.
          partySlot_(battle::SlotIndex(t_.partySlot)),
          enemySlot_(battle::SlotIndex(t_.enemySlot)) {}

    void Run() {
        if (map_->roundActive == 1 && t_.roundBegun == 0) StartRound();
        FindActor();
        TintMemberChoosing();
        if (t_.actionCountsDone == 0) PrepareAction();
        SetBaseCells();
        if (map_->roundActive == 1 && t_.resultFrames == 0 && t_.roundOver == 0) {
            if (memberActs_) {
                PlayMemberTurn();
            } else {
                PlayEnemyTurn();
            }
        }
        BuildAttributeMasks();
    }

private:
    auto AbleParty() const { return AbleSlots<battle::kPartySlots>(party_, partyCount_); }
    auto AbleEnemies() const { return AbleSlots<battle::kEnemySlots>(enemies_, enemySlots_); }

    // The actions of an enemy for the round, one for each of its action slots.
    void PlanEnemy(int e) {
        EnemyBattler& enemy = enemies_[e];
        for (int slot = 0; slot <= enemy.extraActions && slot < kActionSlotCount; ++slot) {
            const MonsterActionEntry& entry =
                t_.enemyActions[e].entries[ChooseActionEntry(draw_, t_.enemyActions[e])];
            owner_.SetEnemyAction(&enemy, slot, entry.kind, entry.param, entry.side);
        }
    }

    // Once a round, when the commands are in: EN for the able, the enemies' plans, the turn order and the
    // enemies' random targets.
    void StartRound() {
        for (int i = 0; i < partyCount_; ++i) {
            if (!Able(party_[i])) continue;
            party_[i].en += kEnGainedPerRound;
            if (party_[i].en > party_[i].maxEn) party_[i].en = party_[i].maxEn;
        }
        map_->windowState.memberCursor = 0;
        t_.roundEndStep = t_.roundEndFrame = 0;
        t_.partySlot = t_.enemySlot = 0;
        for (int c = 0; c < kCombatantCount; ++c) t_.cellX[c] = t_.cellY[c] = 0;
        for (PartyBattler& m : b_->party) m.poisonedThisRound = 0;
        for (EnemyBattler& e : b_->enemies) e.poisonedThisRound = 0;
        for (EnemyBattler& e : b_->enemies) {
            if (e.extraActions < 0) continue;
            for (int slot = 0; slot <= e.extraActions && slot < kActionSlotCount; ++slot) {
                owner_.SetEnemyAction(&e, slot, kActNone, 0, 0);
            }
        }
        for (int e = 0; e < enemySlots_; ++e) {
            if (Able(enemies_[e]) && enemies_[e].extraActions >= 0) PlanEnemy(e);
        }
        t_.silenceLanded = 0;
        t_.roundBegun = 1;
        RollTurnOrder();
        AimEnemies();
    }

    // Every combatant, present or not, gets a key from its speed; the fastest act first.
    void RollTurnOrder() {
        for (int i = 0; i < kCombatantCount; ++i) {
            const int v = i < battle::kPartySlots ? party_[i].speed : enemies_[i - battle::kPartySlots].speed;
            t_.turnOrder[i].combatant = i;
            t_.turnOrder[i].key = draw_.U(0, v / 32) + v - v / 64;
        }
        SortTurnOrder(t_.turnOrder, kCombatantCount);
    }

    void AimEnemies() {
        const auto members = AbleParty();
        const auto foes = AbleEnemies();
        for (int e = 0; e < enemySlots_; ++e) {
            for (int slot = 0; slot <= enemies_[e].extraActions && slot < kActionSlotCount; ++slot) {
                AimAtAble(draw_, members, enemies_[e].partyTarget[slot]);
                AimAtAble(draw_, foes, enemies_[e].enemyTarget[slot]);
            }
        }
    }

    void FindActor() {
        t_.actorOrderPos = battle::Clamp(t_.actorOrderPos, 0, kCombatantCount - 1);
        t_.actor = battle::Clamp(t_.turnOrder[t_.actorOrderPos].combatant, 0, kCombatantCount - 1);
        if (t_.actor >= partyCount_) t_.actorEnemy = battle::EnemyIndex(t_.actor - partyCount_);
        memberActs_ = t_.actor < partyCount_;
        memberIndex_ = battle::PartyIndex(t_.actor);
        member_ = &party_[memberIndex_];
        enemy_ = &enemies_[battle::EnemyIndex(t_.actorEnemy)];
    }

    // The member choosing a command pulses green; the target marks pulse white.
    void TintMemberChoosing() {
        const int pulse = map_->mapHeader.cursorPulse;
        t_.highlightColour = window::PulsingWhite(pulse);
        for (PartyBattler& m : b_->party) m.colour = -1;
        const int menuMember = battle::PartyIndex(t_.menuMember);
        if (map_->windowState.menuProgress >= 8 && party_[menuMember].choosingCommand != 0) {
            party_[menuMember].colour =
                static_cast<int32_t>(0xFFFF00FFu | ((static_cast<uint32_t>(pulse + 0x60) & 0xFF) << 8));
        }
    }

    // Before an action: the counts of the able, the confused actor's new action, a lone survivor's target,
    // and the results of the last action cleared.
    void PrepareAction() {
        t_.actionCountsDone = 1;
        CountAble();
        if (memberActs_ && member_->ailments[kAilmentConfusion] != 0) ConfuseMember();
        if (!memberActs_ && enemy_->ailments[kAilmentConfusion] != 0) ConfuseEnemy();
        AimAtLoneSurvivor();
        ClearActionResults();
    }

    void CountAble() {
        map_->ableParty = map_->aliveParty = map_->ableEnemies = map_->aliveEnemies = 0;
        for (int i = 0; i < partyCount_; ++i) {
            map_->ableParty += Able(party_[i]);
            map_->aliveParty += party_[i].knockedOut == 0;
        }
        for (int i = 0; i < enemySlots_; ++i) {
            map_->ableEnemies += Able(enemies_[i]);
            map_->aliveEnemies += enemies_[i].dead == 0;
        }
    }

    // A confused member does as chance says, and strikes either side.
    void ConfuseMember() {
        PartyBattler& member = *member_;
        const int s = partySlot_;
        int& command = map_->battleCommand[memberIndex_];
        if (draw_.U(0, 9999) < 2000) {
            command = kCommandAttack;
            member.allTargets[s] = 0;
            member.targetOwnSide[s] = 0;
        } else if (draw_.U(0, 9999) < 9500) {
            command = kCommandMagic;
            CastAtRandom(command);
        } else if (draw_.U(0, 9999) < 3333) {
            command = kCommandNone;
        } else if (draw_.U(0, 9999) < 5000) {
            command = kCommandGuard;
        } else {
            command = member.escaped != 0 ? kCommandNone : kCommandEscape;
        }
        if (draw_.U(0, 99) < kAimAtFoesPercent) {
            AimAtAble(draw_, AbleEnemies(), member.enemyTarget[s]);
        } else {
            member.targetOwnSide[s] = member.targetOwnSide[s] != 0 ? 0 : 1;
            AimAtAble(draw_, AbleParty(), member.allyTarget[s]);
        }
    }

    // A spell of the confused member's list, at all targets when its kind says so or, for a kind that lets
    // the player choose, by chance.
    void CastAtRandom(int& command) {
        PartyBattler& member = *member_;
        const int s = partySlot_;
        const int c = battle::CharacterOf(map_, memberIndex_);
        const int count = battle::Clamp(map_->spellCount[c], 0, kSpellListCapacity);
        const int entry = count > 0 ? draw_.U(0, count - 1) : 0;
        if (count == 0) command = kCommandNone;
        const int spell = map_->SpellList[c][entry].spellId;
        member.spellId[s] = spell;
        if (ConfusionCannotCast(spell)) command = kCommandNone;
        const MagicRecord* magic = battle::MagicOf(map_, spell);
        const int kind = magic != nullptr ? magic->targetKind : 0;
        if (battle::HitsAll(kind)) {
            member.allTargets[s] = 1;
        } else if (battle::ChoosesSide(kind)) {
            member.allTargets[s] = draw_.U(0, 99) >= 50;
        } else {
            member.allTargets[s] = 0;
        }
        member.targetOwnSide[s] = 0;
    }

    // A confused enemy plans its actions anew and strikes either side.
    void ConfuseEnemy() {
        EnemyBattler& enemy = *enemy_;
        PlanEnemy(t_.actorEnemy);
        const int s = enemySlot_;
        if (draw_.U(0, 99) < kAimAtFoesPercent) {
            AimAtAble(draw_, AbleParty(), enemy.partyTarget[s]);
        } else {
            enemy.targetSide[s] = enemy.targetSide[s] != 0 ? 0 : 1;
            AimAtAble(draw_, AbleEnemies(), enemy.enemyTarget[s]);
        }
    }

    // An action at all targets of a side with one able battler left aims at that one alone.
    void AimAtLoneSurvivor() {
        if (memberActs_) {
            PartyBattler& member = *member_;
            const int s = partySlot_;
            const int side = member.targetOwnSide[s] != 0 ? map_->ableParty : map_->ableEnemies;
            if (member.allTargets[s] != 0 && side == 1) member.allTargets[s] = 0;
        } else {
            EnemyBattler& enemy = *enemy_;
            const int s = enemySlot_;
            const int side = enemy.targetSide[s] != 0 ? map_->ableEnemies : map_->ableParty;
            if (enemy.allTargets[s] != 0 && side == 1) enemy.allTargets[s] = 0;
        }
    }

    void ClearActionResults() {
        for (PartyBattler& m : b_->party) m.shownNumber = m.actSucceeded = m.critical = m.hitTaken = 0;
        for (EnemyBattler& e : b_->enemies) e.shownNumber = e.actSucceeded = e.critical = e.hitTaken = 0;
        t_.drainHp = t_.drainMp = t_.drainEn = t_.effectKind = t_.itemOut = t_.costNotPaid =
            t_.silenceLanded = 0;
        for (int c = 0; c < kCombatantCount; ++c) t_.reflectTarget[c] = t_.reflectKind[c] = 0;
        for (int k = battle::kMemberAtOneMember; k <= battle::kEnemyAtParty; ++k) t_.actionDone[k] = 0;
        t_.counterDamage = t_.partyAllyReflected = t_.enemyCounterDamage = t_.enemyAllyReflected = 0;
        t_.enemyBlowFrame = t_.partyBlowFrame = t_.enemyOwnSideBlows = t_.partyOwnSideBlows = 0;
    }

    // Every member's cell from its state, then the special foes'.
    void SetBaseCells() {
        for (int i = 0; i < partyCount_; ++i) {
            PartyBattler& m = party_[i];
            if (m.knockedOut != 0) {
                SetCell(t_, i, kCellKnockedOut);
                continue;
            }
            if (m.hurt != 0) {
                SetCell(t_, i, kCellHurt);
            } else if (map_->partyPoseAux[i] == battle::kPoseWeaponReady) {
                SetCell(t_, i, kCellWeaponReady);
            } else if (map_->partyPoseAux[i] == battle::kPoseCastingReady) {
                SetCell(t_, i, kCellCastingReady);
            } else {
                SetCell(t_, i, kCellStanding);
            }
            if (m.lowHp != 0 || m.ailments[kAilmentPoison] != 0) SetCell(t_, i, kCellWeak);
            ResultPose(t_, i, m.blinkCounter);
            if (m.ailments[kAilmentSleep] != 0) SetCell(t_, i, kCellAsleep);
            if (m.ailments[kAilmentParalysis] != 0) SetCell(t_, i, kCellParalysed);
            if (m.ailments[kAilmentStone] != 0) SetCell(t_, i, kCellStone);
        }
        if (!specialFoes_) return;
        for (int e = 0; e < battle::kEnemySlots; ++e) {
            EnemyBattler& foe = enemies_[e];
            if (foe.dead != 0) continue;
            const int c = partyCount_ + e;
            if (c >= kCombatantCount) break;
            SetCell(t_, c, foe.hurt != 0 ? kCellHurt : kCellStanding);
            ResultPose(t_, c, foe.blinkCounter);
        }
    }

    // The end of a turn: the next combatant in the order, or the end of the round after the last.
    void Advance() {
        if (t_.orderPos < partyCount_ + enemySlots_ - 1) {
            ++t_.orderPos;
            ++t_.actorOrderPos;
        } else {
            t_.roundOver = 1;
        }
    }
    void EndTurn() {
        t_.actionDone[battle::kBlowRolled] = t_.actionDone[battle::kBlowRetargeted] = 0;
        t_.escapeRolled = 0;
        t_.actionCountsDone = 0;
        t_.popupRise = 0;
    }

    // One phase step when the phase frame reaches the phase's length.
    void StepPhase(int length) {
        if (t_.phaseFrame >= length) {
            ++t_.phase;
            t_.phaseFrame = 0;
        }
    }
    // One walking step every 2 frames.
    void StepWalk(int32_t& steps) {
        if (t_.phaseFrame >= 2) {
            ++steps;
            t_.phaseFrame = 0;
        }
    }

    void PlayMemberTurn() {
        const int phase = t_.phase;
        const int command = map_->battleCommand[memberIndex_];
        PoseMember(command, phase);
        if (command == kCommandEscape) TryToEscape();
        TimeMemberPhases(command);
        EndMemberTurn(command);
    }

    bool UsesWeaponTechnique(int command) const {
        return command == kCommandMagic && member_->spellId[partySlot_] >= battle::kFirstWeaponTechnique;
    }

    // The acting member's pose for its command; a weapon technique is posed like an attack.
    void PoseMember(int command, int phase) {
        PartyBattler& member = *member_;
        const int s = partySlot_;
        const bool technique = UsesWeaponTechnique(command);
        if (member.knockedOut != 0 || member.absent != 0 || member.escaped != 0) return;
        if ((command == kCommandAttack || technique) && !Disabled(member.ailments)) {
            AttackPose(t_, t_.actor, battle::WeaponClassOf(map_, member.weaponItem), phase);
        } else if (command == kCommandMagic && !technique) {
            member.itemId[s] = 0;
            if (!Disabled(member.ailments)) CastPose(t_, t_.actor, phase);
        } else if (command == kCommandItem) {
            member.spellId[s] = 0;
            if (!Disabled(member.ailments)) ItemPose(t_, t_.actor, phase);
        } else if (command == kCommandRow && CanAct(member)) {
            static constexpr int kRowCell[10] = {320, 320, 288, 288, 256, 256, 288, 288, 320, 320};
            static constexpr int kRowPose[10] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 16};
            const int step = battle::Clamp(t_.rowChangeSteps, 0, 9);
            SetCell(t_, t_.actor, 32, kRowCell[step], 256);
            if (t_.rowChangeSteps <= 9)
                member.poseBase = member.backRow != 0 ? 16 - kRowPose[step] : kRowPose[step];
        }
    }

    // Only a member who can act gets away, once a turn; one asleep, paralysed or stoned stays put. One who
    // got away runs off the screen.
    void TryToEscape() {
        PartyBattler& member = *member_;
        if (member.knockedOut != 0 || member.absent != 0) return;
        if (t_.escapeRolled == 0 && CanAct(member)) {
            t_.escapeRolled = 1;
            member.escaped = draw_.U(0, 99) < kEscapePercent;
        }
        if (member.escaped == 0) return;
        static constexpr int kWalk[8] = {320, 288, 256, 288, 320, 352, 384, 352};
        SetCell(t_, t_.actor, 32, kWalk[(t_.escapeSteps / 2) % 8], 256);
        if (t_.escapeSteps <= 43) member.poseBase = 4 * t_.escapeSteps + (member.backRow != 0 ? 16 : 0);
        if (t_.escapeSteps == 0) member.flip = 1;
    }

    // The phases of the member's action; one who cannot act ends its turn at once.
    void TimeMemberPhases(int command) {
        const PartyBattler& member = *member_;
        const bool canAct = CanAct(member);
        // An escaping member keeps running even though it no longer counts as able.
        const bool canRun = member.knockedOut == 0 && member.absent == 0 && !Disabled(member.ailments);
        if (t_.phase < kPhaseTurnOver) ++t_.phaseFrame;
        if ((command == kCommandAttack || UsesWeaponTechnique(command)) && canAct) {
            StepPhase(t_.phase == kPhaseSwing || t_.phase == kPhaseImpact ? 4 : 8);
        } else if ((command == kCommandMagic || command == kCommandItem) && canAct) {
            StepPhase(8);
        } else if (command == kCommandRow && canAct) {
            StepWalk(t_.rowChangeSteps);
        } else if (command == kCommandEscape && member.escaped != 0 && canRun) {
            StepWalk(t_.escapeSteps);
        } else {
            t_.phase = kPhaseTurnOver;
        }
    }

    void EndMemberTurn(int command) {
        PartyBattler& member = *member_;
        if (command == kCommandRow && t_.rowChangeSteps >= kWalkSteps) {
            member.backRow = member.backRow != 0 ? 0 : 1;
            map_->partyPoseAux[memberIndex_] = battle::kPoseNone;
            Advance();
            t_.rowChangeSteps = 0;
            EndTurn();
        } else if (command == kCommandEscape && t_.escapeSteps >= kWalkSteps) {
            map_->partyPoseAux[memberIndex_] = battle::kPoseNone;
            Advance();
            t_.rowChangeSteps = t_.escapeSteps = 0;
            EndTurn();
        } else if (t_.phase >= kPhaseTurnOver) {
            if (command == kCommandAttack || command == kCommandMagic || command == kCommandItem) {
                map_->partyPoseAux[memberIndex_] = battle::kPoseNone;
            }
            Advance();
            t_.phase = kPhaseWindUp;
            t_.phaseFrame = 0;
            EndTurn();
        }
    }

    void PlayEnemyTurn() {
        PoseEnemy(t_.phase);
        EnemyBattler& enemy = *enemy_;
        if (t_.phase < kPhaseTurnOver) ++t_.phaseFrame;
        if (CanAct(enemy)) {
            StepPhase(8);
        } else {
            t_.phase = kPhaseTurnOver;
        }
        if (t_.phase < kPhaseTurnOver) return;
        // A boss acts again while its own further action slots last.
        if (battle::IsScriptedFormation(formation_) && t_.enemySlot < enemy.extraActions) {
            ++t_.enemySlot;
        } else {
            Advance();
            t_.enemySlot = 0;
        }
        t_.phase = kPhaseWindUp;
        t_.phaseFrame = 0;
        EndTurn();
    }

    // An enemy that attacks, casts or uses an item rocks to and fro while it winds up; a special foe takes
    // the poses of a member.
    void PoseEnemy(int phase) {
        EnemyBattler& enemy = *enemy_;
        const int s = enemySlot_;
        const bool acts = enemy.actAttack[s] != 0 || enemy.actMagic[s] != 0 || enemy.actItem[s] != 0;
        if (enemy.dead != 0 || !acts || Disabled(enemy.ailments) || enemy.removed != 0 || enemy.absent != 0)
            return;
        const int size = map_->formationSize[formation_][battle::EnemyIndex(t_.actorEnemy)];
        if (phase == 0 || phase == 2) {
            SetCell(t_, t_.actor, t_.cellW[t_.actor], battle::WideFoe(size) ? 128 : 64, 0);
        } else if (phase == 1 || phase == 3) {
            SetCell(t_, t_.actor, t_.cellW[t_.actor], 0, 0);
        }
        if (!specialFoes_) return;
        const bool technique = enemy.actMagic[s] != 0 && enemy.spellId[s] >= battle::kFirstWeaponTechnique;
        if (enemy.actAttack[s] != 0 || technique) {
            AttackPose(t_, t_.actor, battle::WeaponClassOf(map_, enemy.weaponItem), phase);
        } else if (enemy.actMagic[s] != 0) {
            enemy.itemId[s] = 0;
            CastPose(t_, t_.actor, phase);
        } else {
            enemy.spellId[s] = 0;
            ItemPose(t_, t_.actor, phase);
        }
    }

    // The attribute masks hit resolution reads: what each battler strikes with and what its armour or its
    // nature makes it weak to, resist or ignore.
    void BuildAttributeMasks() {
        for (BattlerAttributes& a : b_->partyAttributes) a = {};
        for (BattlerAttributes& a : b_->enemyAttributes) a = {};
        for (int i = 0; i < partyCount_; ++i) BuildMemberMasks(i);
        for (int e = 0; e < enemySlots_; ++e) BuildEnemyMasks(e);
    }

    void BuildMemberMasks(int i) {
        PartyBattler& m = party_[i];
        const int command = map_->battleCommand[i];
        if (command == kCommandAttack) {
            const ItemRecord* weapon = battle::ItemOf(map_, m.weaponItem);
            m.attackAttr = weapon != nullptr ? weapon->attackAttr : 0;
        } else if (command == kCommandMagic) {
            const MagicRecord* magic = battle::MagicOf(map_, m.spellId[0]);
            m.attackAttr = magic != nullptr ? magic->attr : 0;
        } else {
            m.attackAttr = 0;
        }
        BattlerAttributes& a = b_->partyAttributes[i];
        a.attackMask = AttackAttributeMask(m.attackAttr);
        for (int k = 0; k < 4; ++k) {
            const ItemRecord* piece = battle::ItemOf(map_, m.armourItems[k]);
            m.armourAttr[k][0] = piece != nullptr ? piece->weakAttr : 0;
            m.armourAttr[k][1] = piece != nullptr ? piece->resistAttr : 0;
            m.armourAttr[k][2] = piece != nullptr ? piece->immuneAttr : 0;
            a.weakMask |= DefenceAttributeMask(m.armourAttr[k][0]);
            a.resistMask |= DefenceAttributeMask(m.armourAttr[k][1]);
            a.immuneMask |= DefenceAttributeMask(m.armourAttr[k][2]);
        }
    }

    void BuildEnemyMasks(int e) {
        EnemyBattler& foe = enemies_[e];
        // The acting enemy strikes with the action of its current slot; the others stand on slot 0.
        const int s =
            !memberActs_ && e == battle::EnemyIndex(t_.actorEnemy) ? battle::SlotIndex(t_.enemySlot) : 0;
        if (foe.actAttack[s] != 0) {
            foe.attackAttr = foe.baseAttackAttr;
        } else if (foe.actMagic[s] != 0) {
            const MagicRecord* magic = battle::MagicOf(map_, foe.spellId[s]);
            foe.attackAttr = magic != nullptr ? magic->attr : 0;
        } else {
            foe.attackAttr = 0;
        }
        BattlerAttributes& a = b_->enemyAttributes[e];
        a.attackMask = AttackAttributeMask(foe.attackAttr);
        a.weakMask = DefenceAttributeMask(foe.weakAttr);
        a.resistMask = DefenceAttributeMask(foe.resistAttr);
        a.immuneMask = DefenceAttributeMask(foe.immuneAttr);
    }

    CObjectIcDXBtl& owner_;
    MapSceneEntity* map_;
    BattleSceneEntity* b_;
    BattleTurnBlock& t_;
    PartyBattler* party_;
    EnemyBattler* enemies_;
    const int partyCount_;
    const int enemySlots_;
    const int formation_;
    const bool specialFoes_;
    Draws draw_;  // one generator for the frame
    const int partySlot_;
    const int enemySlot_;
    bool memberActs_ = false;
    int memberIndex_ = 0;
    PartyBattler* member_ = nullptr;
    EnemyBattler* enemy_ = nullptr;
};

}  // namespace

void CObjectIcDXBtl::UpdateTurn() {
    TurnFrame frame(*this);
    frame.Run();
}
