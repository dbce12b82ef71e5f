#include <array>
#include <cstddef>
#include <utility>

#include "app/System.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using battle::Able;
using battle::CanAct;
using battle::Draws;
using enum battle::Command;
using battle::WeaponClass;

namespace {

constexpr int kLastPhase = 12;
constexpr int kWalkSteps = 48;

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

void SetCell(BattleTurnBlock& t, int combatant, int w, int x, int y) {
    t.cellW[combatant] = w;
    t.cellX[combatant] = x;
    t.cellY[combatant] = y;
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
        SetCell(t, combatant, 64, 0, 0);
    } else {
        SetCell(t, combatant, 64, 448, 416);
    }
}

// The attack poses by weapon class for phases 0..3, 4, 5 and 6..7.
void AttackPose(BattleTurnBlock& t, int combatant, WeaponClass c, int phase) {
    if (phase > 7) return;
    const int column = phase <= 3 ? 0 : phase == 4 ? 1 : phase == 5 ? 2 : 3;
    if (c == WeaponClass::kBareHands) {
        SetCell(t, combatant, 64, column == 0 ? 384 : 448, 336);
        return;
    }
    static constexpr int kX[4] = {448, 384, 320, 256};
    const int y = c == WeaponClass::kThrust ? 80 : c == WeaponClass::kAnimated ? 160 : 0;
    SetCell(t, combatant, 64, kX[column], y);
}

void CastPose(BattleTurnBlock& t, int combatant, int phase) {
    if (phase == 0 || phase == 2) SetCell(t, combatant, 64, 0, 160);
    if (phase == 1 || phase == 3) SetCell(t, combatant, 64, 64, 160);
    if (phase == 4) SetCell(t, combatant, 64, 448, 416);
    if (phase >= 5 && phase <= 7) SetCell(t, combatant, 64, 384, 416);
}

void ItemPose(BattleTurnBlock& t, int combatant, int phase) {
    if (phase >= 0 && phase <= 3) SetCell(t, combatant, 64, 0, 0);
    if (phase >= 4 && phase <= 7) SetCell(t, combatant, 64, 448, 416);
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

}  // namespace

void CObjectIcDXBtl::UpdateTurn() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    PartyBattler* party = b->party;
    EnemyBattler* enemies = b->enemies;
    const int partyCount = battle::Clamp(map->partyCount, 0, battle::kPartySlots);
    const int enemySlots = battle::Clamp(map->enemySlots, 0, battle::kEnemySlots);
    const int formation = battle::Clamp(map->formationId, 0, kFormationCount - 1);
    const bool specialFoes = map->formationFlag[formation] == 1;

    // 1. One generator for the frame; the action slots as the frame starts.
    Draws draw;
    const int partySlot = battle::SlotIndex(t.partySlot);
    const int enemySlot = battle::SlotIndex(t.enemySlot);

    auto ableParty = [&]() { return AbleSlots<battle::kPartySlots>(party, partyCount); };
    auto ableEnemies = [&]() { return AbleSlots<battle::kEnemySlots>(enemies, enemySlots); };
    auto planEnemy = [&](int e) {
        EnemyBattler& enemy = enemies[e];
        for (int slot = 0; slot <= enemy.extraActions && slot < kActionSlotCount; ++slot) {
            const MonsterActionEntry& entry =
                t.enemyActions[e].entries[ChooseActionEntry(draw, t.enemyActions[e])];
            SetEnemyAction(&enemy, slot, entry.kind, entry.param, entry.side);
        }
    };

    // 2. Round start.
    if (map->roundActive == 1 && t.roundBegun == 0) {
        for (int i = 0; i < partyCount; ++i) {
            if (!Able(party[i])) continue;
            party[i].en += 3;
            if (party[i].en > party[i].maxEn) party[i].en = party[i].maxEn;
        }
        map->windowState.memberCursor = 0;
        t.roundEndStep = t.roundEndFrame = 0;
        t.partySlot = t.enemySlot = 0;
        for (int c = 0; c < kCombatantCount; ++c) t.cellX[c] = t.cellY[c] = 0;
        for (PartyBattler& m : b->party) m.poisonedThisRound = 0;
        for (EnemyBattler& e : b->enemies) e.poisonedThisRound = 0;
        for (EnemyBattler& e : b->enemies) {
            if (e.extraActions < 0) continue;
            for (int slot = 0; slot <= e.extraActions && slot < kActionSlotCount; ++slot) {
                SetEnemyAction(&e, slot, kActNone, 0, 0);
            }
        }
        for (int e = 0; e < enemySlots; ++e) {
            if (Able(enemies[e]) && enemies[e].extraActions >= 0) planEnemy(e);
        }
        t.silenceLanded = 0;
        t.roundBegun = 1;
        for (int i = 0; i < kCombatantCount; ++i) {
            const int v = i < battle::kPartySlots ? party[i].speed : enemies[i - battle::kPartySlots].speed;
            t.turnOrder[i].combatant = i;
            t.turnOrder[i].key = draw.U(0, v / 32) + v - v / 64;
        }
        SortTurnOrder(t.turnOrder, kCombatantCount);
        const auto members = ableParty();
        const auto foes = ableEnemies();
        for (int e = 0; e < enemySlots; ++e) {
            for (int slot = 0; slot <= enemies[e].extraActions && slot < kActionSlotCount; ++slot) {
                AimAtAble(draw, members, enemies[e].partyTarget[slot]);
                AimAtAble(draw, foes, enemies[e].enemyTarget[slot]);
            }
        }
    }

    // 3. The acting combatant.
    t.actorOrderPos = battle::Clamp(t.actorOrderPos, 0, kCombatantCount - 1);
    t.actor = battle::Clamp(t.turnOrder[t.actorOrderPos].combatant, 0, kCombatantCount - 1);
    if (t.actor >= partyCount) t.actorEnemy = battle::EnemyIndex(t.actor - partyCount);
    const bool memberActs = t.actor < partyCount;
    PartyBattler& member = party[battle::PartyIndex(t.actor)];
    EnemyBattler& enemy = enemies[battle::EnemyIndex(t.actorEnemy)];
    const int memberIndex = battle::PartyIndex(t.actor);

    // 4. Colours: the member choosing a command pulses green.
    const int pulse = map->mapHeader.cursorPulse;
    t.highlightColour = (static_cast<uint32_t>(pulse) << 24) + 0x40FFFFFFu;
    for (PartyBattler& m : b->party) m.colour = -1;
    const int menuMember = battle::PartyIndex(t.menuMember);
    if (map->windowState.menuProgress >= 8 && party[menuMember].choosingCommand != 0) {
        party[menuMember].colour =
            static_cast<int32_t>(0xFFFF00FFu | ((static_cast<uint32_t>(pulse + 0x60) & 0xFF) << 8));
    }

    // 5. Preparation of a new action.
    if (t.actionCountsDone == 0) {
        t.actionCountsDone = 1;
        map->ableParty = map->aliveParty = map->ableEnemies = map->aliveEnemies = 0;
        for (int i = 0; i < partyCount; ++i) {
            map->ableParty += Able(party[i]);
            map->aliveParty += party[i].knockedOut == 0;
        }
        for (int i = 0; i < enemySlots; ++i) {
            map->ableEnemies += Able(enemies[i]);
            map->aliveEnemies += enemies[i].dead == 0;
        }
        if (memberActs && member.ailments[kAilmentConfusion] != 0) {
            const int s = partySlot;
            int& command = map->battleCommand[memberIndex];
            if (draw.U(0, 9999) < 2000) {
                command = kCommandAttack;
                member.allTargets[s] = 0;
                member.targetOwnSide[s] = 0;
            } else if (draw.U(0, 9999) < 9500) {
                command = kCommandMagic;
                const int c = battle::Clamp(map->roster[memberIndex], 0, kCharacterCount - 1);
                const int count = battle::Clamp(map->spellCount[c], 0, kSpellListCapacity);
                const int entry = count > 0 ? draw.U(0, count - 1) : 0;
                if (count == 0) command = kCommandNone;
                const int spell = map->SpellList[c][entry].spellId;
                member.spellId[s] = spell;
                if (spell == 0 || spell == 8 || spell == 9 || spell == 10 || spell == 26 || spell == 74 ||
                    spell > 120) {
                    command = kCommandNone;
                }
                const MagicRecord* magic = battle::MagicOf(map, spell);
                const int kind = magic != nullptr ? magic->targetKind : 0;
                if (kind == 3 || kind == 8 || kind == 9 || kind == 14) {
                    member.allTargets[s] = 1;
                } else if (kind == 4 || kind == 5 || (kind >= 10 && kind <= 13)) {
                    member.allTargets[s] = draw.U(0, 99) >= 50;
                } else {
                    member.allTargets[s] = 0;
                }
                member.targetOwnSide[s] = 0;
            } else if (draw.U(0, 9999) < 3333) {
                command = kCommandNone;
            } else if (draw.U(0, 9999) < 5000) {
                command = kCommandGuard;
            } else {
                command = member.escaped != 0 ? kCommandNone : kCommandEscape;
            }
            if (draw.U(0, 99) < 33) {
                AimAtAble(draw, ableEnemies(), member.enemyTarget[s]);
            } else {
                member.targetOwnSide[s] = member.targetOwnSide[s] != 0 ? 0 : 1;
                AimAtAble(draw, ableParty(), member.allyTarget[s]);
            }
        }
        if (!memberActs && enemy.ailments[kAilmentConfusion] != 0) {
            planEnemy(t.actorEnemy);
            const int s = enemySlot;
            if (draw.U(0, 99) < 33) {
                AimAtAble(draw, ableParty(), enemy.partyTarget[s]);
            } else {
                enemy.targetSide[s] = enemy.targetSide[s] != 0 ? 0 : 1;
                AimAtAble(draw, ableEnemies(), enemy.enemyTarget[s]);
            }
        }
        if (memberActs) {
            const int s = partySlot;
            const int side = member.targetOwnSide[s] != 0 ? map->ableParty : map->ableEnemies;
            if (member.allTargets[s] != 0 && side == 1) member.allTargets[s] = 0;
        } else {
            const int s = enemySlot;
            const int side = enemy.targetSide[s] != 0 ? map->ableEnemies : map->ableParty;
            if (enemy.allTargets[s] != 0 && side == 1) enemy.allTargets[s] = 0;
        }
        for (PartyBattler& m : b->party) m.shownNumber = m.actSucceeded = m.critical = m.hitTaken = 0;
        for (EnemyBattler& e : b->enemies) e.shownNumber = e.actSucceeded = e.critical = e.hitTaken = 0;
        t.drainHp = t.drainMp = t.drainEn = t.effectKind = t.itemOut = t.costNotPaid = t.silenceLanded = 0;
        for (int c = 0; c < kCombatantCount; ++c) t.reflectTarget[c] = t.reflectKind[c] = 0;
        for (int k = 2; k <= 5; ++k) t.actionDone[k] = 0;
        t.counterDamage = t.partyAllyReflected = t.enemyCounterDamage = t.enemyAllyReflected = 0;
        t.enemyBlowFrame = t.partyBlowFrame = t.enemyOwnSideBlows = t.partyOwnSideBlows = 0;
    }

    // 6. Base sprite cells of the party (a later pass overrides an earlier one), then special foes.
    for (int i = 0; i < partyCount; ++i) {
        PartyBattler& m = party[i];
        const bool standing = m.knockedOut == 0;
        if (standing) {
            if (m.hurt != 0) {
                SetCell(t, i, 64, 128, 80);
            } else if (map->partyPoseAux[i] == 1) {
                SetCell(t, i, 64, 192, 80);
            } else if (map->partyPoseAux[i] == 2) {
                SetCell(t, i, 64, 0, 160);
            } else {
                SetCell(t, i, 64, 0, 0);
            }
            if (m.lowHp != 0 || m.ailments[kAilmentPoison] != 0) SetCell(t, i, 64, 64, 80);
            ResultPose(t, i, m.blinkCounter);
            if (m.ailments[kAilmentSleep] != 0) SetCell(t, i, 64, 0, 80);
            if (m.ailments[kAilmentParalysis] != 0) SetCell(t, i, 64, 64, 80);
            if (m.ailments[kAilmentStone] != 0) SetCell(t, i, 64, 128, 160);
        } else {
            SetCell(t, i, 64, 128, 0);
        }
    }
    if (specialFoes) {
        for (int e = 0; e < battle::kEnemySlots; ++e) {
            EnemyBattler& foe = enemies[e];
            if (foe.dead != 0) continue;
            const int c = partyCount + e;
            if (c >= kCombatantCount) break;
            SetCell(t, c, 64, foe.hurt != 0 ? 128 : 0, foe.hurt != 0 ? 80 : 0);
            ResultPose(t, c, foe.blinkCounter);
        }
    }

    // 7. The acting combatant's poses, phases and the end of its turn.
    if (map->roundActive == 1 && t.resultFrames == 0 && t.roundOver == 0) {
        const int phase = t.phase;
        auto advance = [&]() {
            if (t.orderPos < partyCount + enemySlots - 1) {
                ++t.orderPos;
                ++t.actorOrderPos;
            } else {
                t.roundOver = 1;
            }
        };
        auto endTurn = [&]() {
            t.actionDone[0] = t.actionDone[1] = 0;
            t.escapeRolled = 0;
            t.actionCountsDone = 0;
            t.popupRise = 0;
        };
        if (memberActs) {
            const int s = partySlot;
            const int command = map->battleCommand[memberIndex];
            const bool technique =
                command == kCommandMagic && member.spellId[s] >= battle::kFirstWeaponTechnique;
            const bool canAct = CanAct(member);
            const bool present = member.knockedOut == 0 && member.absent == 0;
            // An escaping member keeps running even though it no longer counts as able.
            const bool canRun = present && member.ailments[kAilmentStone] == 0 &&
                                member.ailments[kAilmentSleep] == 0 &&
                                member.ailments[kAilmentParalysis] == 0;
            if (present && member.escaped == 0) {
                if ((command == kCommandAttack || technique) && !Disabled(member.ailments)) {
                    AttackPose(t, t.actor, battle::WeaponClassOf(map, member.weaponItem), phase);
                } else if (command == kCommandMagic && !technique) {
                    member.itemId[s] = 0;
                    if (!Disabled(member.ailments)) CastPose(t, t.actor, phase);
                } else if (command == kCommandItem) {
                    member.spellId[s] = 0;
                    if (!Disabled(member.ailments)) ItemPose(t, t.actor, phase);
                } else if (command == kCommandRow && canAct) {
                    static constexpr int kRowCell[10] = {320, 320, 288, 288, 256, 256, 288, 288, 320, 320};
                    static constexpr int kRowPose[10] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 16};
                    const int step = battle::Clamp(t.rowChangeSteps, 0, 9);
                    SetCell(t, t.actor, 32, kRowCell[step], 256);
                    if (t.rowChangeSteps <= 9)
                        member.poseBase = member.backRow != 0 ? 16 - kRowPose[step] : kRowPose[step];
                }
            }
            if (command == kCommandEscape && present) {
                // Only a member who can act gets away; one asleep, paralysed or stoned stays put.
                if (t.escapeRolled == 0 && canAct) {
                    t.escapeRolled = 1;
                    member.escaped = draw.U(0, 99) < 40;
                }
                if (member.escaped != 0) {
                    static constexpr int kWalk[8] = {320, 288, 256, 288, 320, 352, 384, 352};
                    SetCell(t, t.actor, 32, kWalk[(t.escapeSteps / 2) % 8], 256);
                    if (t.escapeSteps <= 43)
                        member.poseBase = 4 * t.escapeSteps + (member.backRow != 0 ? 16 : 0);
                    if (t.escapeSteps == 0) member.flip = 1;
                }
            }

            // Phase timing.
            if (t.phase < kLastPhase) ++t.phaseFrame;
            if ((command == kCommandAttack || technique) && canAct) {
                const int length = t.phase == 4 || t.phase == 5 ? 4 : 8;
                if (t.phaseFrame >= length) {
                    ++t.phase;
                    t.phaseFrame = 0;
                }
            } else if ((command == kCommandMagic || command == kCommandItem) && canAct) {
                if (t.phaseFrame >= 8) {
                    ++t.phase;
                    t.phaseFrame = 0;
                }
            } else if (command == kCommandRow && canAct) {
                if (t.phaseFrame >= 2) {
                    ++t.rowChangeSteps;
                    t.phaseFrame = 0;
                }
            } else if (command == kCommandEscape && member.escaped != 0 && canRun) {
                if (t.phaseFrame >= 2) {
                    ++t.escapeSteps;
                    t.phaseFrame = 0;
                }
            } else {
                t.phase = kLastPhase;
            }

            // End of the turn.
            if (command == kCommandRow && t.rowChangeSteps >= kWalkSteps) {
                member.backRow = member.backRow != 0 ? 0 : 1;
                map->partyPoseAux[memberIndex] = 0;
                advance();
                t.rowChangeSteps = 0;
                endTurn();
            } else if (command == kCommandEscape && t.escapeSteps >= kWalkSteps) {
                map->partyPoseAux[memberIndex] = 0;
                advance();
                t.rowChangeSteps = t.escapeSteps = 0;
                endTurn();
            } else if (t.phase >= kLastPhase) {
                if (command == kCommandAttack || command == kCommandMagic || command == kCommandItem) {
                    map->partyPoseAux[memberIndex] = 0;
                }
                advance();
                t.phase = 0;
                t.phaseFrame = 0;
                endTurn();
            }
        } else {
            const int s = enemySlot;
            const bool acts = enemy.actAttack[s] != 0 || enemy.actMagic[s] != 0 || enemy.actItem[s] != 0;
            if (enemy.dead == 0 && acts && !Disabled(enemy.ailments) && enemy.removed == 0 &&
                enemy.absent == 0) {
                const int size = map->formationSize[formation][battle::EnemyIndex(t.actorEnemy)];
                if (phase == 0 || phase == 2) {
                    SetCell(t, t.actor, t.cellW[t.actor], size == 1 || size == 3 ? 128 : 64, 0);
                } else if (phase == 1 || phase == 3) {
                    SetCell(t, t.actor, t.cellW[t.actor], 0, 0);
                }
                if (specialFoes) {
                    const bool technique =
                        enemy.actMagic[s] != 0 && enemy.spellId[s] >= battle::kFirstWeaponTechnique;
                    if (enemy.actAttack[s] != 0 || technique) {
                        AttackPose(t, t.actor, battle::WeaponClassOf(map, enemy.weaponItem), phase);
                    } else if (enemy.actMagic[s] != 0) {
                        enemy.itemId[s] = 0;
                        CastPose(t, t.actor, phase);
                    } else {
                        enemy.spellId[s] = 0;
                        ItemPose(t, t.actor, phase);
                    }
                }
            }
            if (t.phase < kLastPhase) ++t.phaseFrame;
            if (CanAct(enemy)) {
                if (t.phaseFrame >= 8) {
                    ++t.phase;
                    t.phaseFrame = 0;
                }
            } else {
                t.phase = kLastPhase;
            }
            if (t.phase >= kLastPhase) {
                // A boss acts again while its own further action slots last.
                if ((formation == 80 || formation == 81) && t.enemySlot < enemy.extraActions) {
                    ++t.enemySlot;
                } else {
                    advance();
                    t.enemySlot = 0;
                }
                t.phase = 0;
                t.phaseFrame = 0;
                endTurn();
            }
        }
    }

    // 8. Attribute masks.
    for (BattlerAttributes& a : b->partyAttributes) a = {};
    for (BattlerAttributes& a : b->enemyAttributes) a = {};
    for (int i = 0; i < partyCount; ++i) {
        PartyBattler& m = party[i];
        const int command = map->battleCommand[i];
        if (command == kCommandAttack) {
            const ItemRecord* weapon = battle::ItemOf(map, m.weaponItem);
            m.attackAttr = weapon != nullptr ? weapon->attackAttr : 0;
        } else if (command == kCommandMagic) {
            const MagicRecord* magic = battle::MagicOf(map, m.spellId[0]);
            m.attackAttr = magic != nullptr ? magic->attr : 0;
        } else {
            m.attackAttr = 0;
        }
        BattlerAttributes& a = b->partyAttributes[i];
        a.attackMask = AttackAttributeMask(m.attackAttr);
        for (int k = 0; k < 4; ++k) {
            const ItemRecord* piece = battle::ItemOf(map, m.armourItems[k]);
            m.armourAttr[k][0] = piece != nullptr ? piece->weakAttr : 0;
            m.armourAttr[k][1] = piece != nullptr ? piece->resistAttr : 0;
            m.armourAttr[k][2] = piece != nullptr ? piece->immuneAttr : 0;
            a.weakMask |= DefenceAttributeMask(m.armourAttr[k][0]);
            a.resistMask |= DefenceAttributeMask(m.armourAttr[k][1]);
            a.immuneMask |= DefenceAttributeMask(m.armourAttr[k][2]);
        }
    }
    for (int e = 0; e < enemySlots; ++e) {
        EnemyBattler& foe = enemies[e];
        // The acting enemy strikes with the action of its current slot; the others stand on slot 0.
        const int s =
            !memberActs && e == battle::EnemyIndex(t.actorEnemy) ? battle::SlotIndex(t.enemySlot) : 0;
        if (foe.actAttack[s] != 0) {
            foe.attackAttr = foe.baseAttackAttr;
        } else if (foe.actMagic[s] != 0) {
            const MagicRecord* magic = battle::MagicOf(map, foe.spellId[s]);
            foe.attackAttr = magic != nullptr ? magic->attr : 0;
        } else {
            foe.attackAttr = 0;
        }
        BattlerAttributes& a = b->enemyAttributes[e];
        a.attackMask = AttackAttributeMask(foe.attackAttr);
        a.weakMask = DefenceAttributeMask(foe.weakAttr);
        a.resistMask = DefenceAttributeMask(foe.resistAttr);
        a.immuneMask = DefenceAttributeMask(foe.immuneAttr);
    }
}
