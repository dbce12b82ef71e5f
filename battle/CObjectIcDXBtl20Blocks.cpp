#include "app/Game.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl20Effects.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace battle {

namespace {

constexpr int kFirstUnreflectable = 88;  // spell ids above 87 pass barriers and are never reflected

bool Fallen(const PartyBattler& m) {
    return m.knockedOut != 0;
}
bool Fallen(const EnemyBattler& e) {
    return e.dead != 0;
}
bool Present(const PartyBattler& m) {
    return m.escaped == 0 && m.absent == 0;
}
bool Present(const EnemyBattler& e) {
    return e.removed == 0 && e.absent == 0;
}
void SetFallen(PartyBattler& m, int v) {
    m.knockedOut = v;
}
void SetFallen(EnemyBattler& e, int v) {
    e.dead = v;
}
template <typename B>
bool Available(const B& b) {
    return Able(b);
}
template <typename B>
bool StonedStanding(const B& b) {
    return !Fallen(b) && b.ailments[kAilmentStone] != 0 && Present(b);
}

// A random battler of the side that meets the test; the register keeps its battler when none does.
template <typename B, typename Test>
void Choose(Draws& draw, B* side, int count, int& reg, Test test) {
    int list[kEnemySlots];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (test(side[i])) list[n++] = i;
    }
    if (n > 0) reg = list[draw.U(0, n - 1)];
}

int ReviveNumber(Draws& draw) {
    return -(draw.U(0, 8) + 1);
}

template <typename B>
void ClearAll(B& b) {
    for (int a = 0; a < kAilmentCount; ++a) b.ailments[a] = 0;
}
template <typename B>
void CureStone(B& b, int type, bool asItem) {
    const bool whole = asItem ? type == 11 : type == 10;
    if (whole) {
        for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) b.ailments[a] = 0;
    } else {
        b.ailments[kAilmentStone] = 0;
    }
}

// A revival aims at a fallen combatant still present, choosing another when the aim is none; the life it
// brings back is drawn and shown.
template <typename U, typename T>
void ReviveOne(Draws& draw, U& user, T* side, int count, int& reg) {
    if (!(Fallen(side[reg]) && Present(side[reg]))) {
        Choose(draw, side, count, reg, [](const T& b) { return Fallen(b) && Present(b); });
    }
    T& target = side[reg];
    if (Fallen(target)) {
        user.actSucceeded = 1;
        target.hitTaken = 1;
        ClearAll(target);
        SetFallen(target, 0);
        side[0].shownNumber = ReviveNumber(draw);
    } else {
        target.hitTaken = 0;
    }
}

// A full revival lands on any present combatant, fallen or not, and brings back the whole of its life.
template <typename U, typename T>
T& ReviveOneFully(Draws& draw, U& user, T* side, int count, int& reg) {
    if (!Present(side[reg])) Choose(draw, side, count, reg, [](const T& b) { return Present(b); });
    T& target = side[reg];
    user.actSucceeded = 1;
    target.hitTaken = 1;
    ClearAll(target);
    SetFallen(target, 0);
    side[0].shownNumber = -target.maxHp;
    return target;
}

void SetEffectKind(BattleTurnBlock& t, int id) {
    switch (id) {
        case 67:
        case 68:
        case 69:
        case 71:
        case 73:
        case 84:
        case 85:
        case 86:
        case 88:
            t.effectKind = 1;
            break;
        case 70:
        case 80:
            t.effectKind = 2;
            break;
        default:
            break;
    }
}

// Which of the four one-target spell blocks runs: the reflection and the latch differ.
enum class Block { kPartyAtEnemy, kPartyAtParty, kEnemyAtParty, kEnemyAtEnemy };

// An effect operation of the action class: what the spell or item does to one battler of a side.
using Effect = int (CObjectIcDXBtl20::*)(int);

struct Registers {
    int& enemyTarget;
    int& allyTarget;
    int& partyTarget;
};

}  // namespace

template <typename C, typename T>
void OneTargetSpell(CObjectIcDXBtl20& self, Draws& draw, BattleTurnBlock& t, const MagicRecord& spell,
                    int spellId, C& c, int casterSlot, int s, T* side, int count, int& reg, Block block,
                    Effect effect, Registers regs) {
    auto available = [](const T& b) { return Available(b); };
    if (c.mp < spell.mpCost || c.en < spell.enCost) {
        t.costNotPaid = 1;
        Choose(draw, side, count, reg, available);
        return;
    }
    c.actSucceeded = draw.U(0, 99) < c.magicRate ? 1 : 0;
    const int type = spell.type;
    const bool special = type == 8 || type == 11 || type == 12;
    int r = 0;
    reg = Clamp(reg, 0, count > 0 ? count - 1 : 0);
    const bool wasAvailable = Available(side[reg]);
    bool unreflectable = spellId >= kFirstUnreflectable;
    if (!wasAvailable && !special) Choose(draw, side, count, reg, available);
    if (unreflectable) {
        r = (self.*effect)(reg);
    } else {
        if (!(side[reg].barrier == 1 && type != 20) && !special) {
            r = (self.*effect)(reg);
        }
        if (side[reg].reflect == 1 && type != 22) {
            t.reflectTarget[0] = reg;
            t.reflectKind[0] = block == Block::kPartyAtEnemy || block == Block::kEnemyAtParty ? 1 : 2;
            switch (block) {
                case Block::kPartyAtEnemy:
                    if constexpr (requires { c.targetOwnSide; }) c.targetOwnSide[s] = 1;
                    regs.allyTarget = casterSlot;
                    break;
                case Block::kPartyAtParty:
                    regs.allyTarget = casterSlot;
                    if (wasAvailable) c.hitTaken = draw.U(0, 99) >= c.magicEvade ? 1 : 0;
                    break;
                case Block::kEnemyAtParty:
                    if constexpr (requires { c.targetSide; }) c.targetSide[s] = 1;
                    regs.enemyTarget = casterSlot;
                    break;
                case Block::kEnemyAtEnemy:
                    regs.enemyTarget = casterSlot;
                    if (!wasAvailable) c.hitTaken = draw.U(0, 99) >= c.magicEvade ? 1 : 0;
                    break;
            }
        }
    }
    SetEffectKind(t, spellId);
    // Stone, revive and full revive ignore barriers.
    if (type == 8 || type == 10) {
        if (!StonedStanding(side[reg]))
            Choose(draw, side, count, reg, [](const T& b) { return StonedStanding(b); });
        c.actSucceeded = 1;
        side[reg].hitTaken = 1;
        CureStone(side[reg], type, false);
        r = 1;
    }
    if (type == 11) {
        ReviveOne(draw, c, side, count, reg);
        r = 1;
    }
    if (type == 12) {
        ReviveOneFully(draw, c, side, count, reg);
        r = 1;
    }
    if constexpr (requires { side[0].knockedOut; }) {
        if ((block == Block::kPartyAtParty || block == Block::kEnemyAtParty) && c.actSucceeded == 1 &&
            side[reg].hitTaken == 1 && type == 13) {
            side[reg].hurt = 1;
        }
    }
    if (block == Block::kPartyAtParty) t.actionDone[2] = 1;
    if (block == Block::kEnemyAtParty) t.actionDone[4] = 1;
    if (r == 1) {
        c.mp -= spell.mpCost;
        c.en -= spell.enCost;
    }
}

// Whether the item of a party member's inventory entry may be used; a used-up consumable is not.
bool UseInventoryItem(MapSceneEntity* map, BattleTurnBlock& t, int p) {
    if (p < 0 || p >= kInventoryCapacity) return true;
    const ItemRecord* item = ItemOf(map, map->InventoryList[p].itemId);
    if (item == nullptr || item->consumable != 1) return true;
    if (map->inventoryQuantity[p] == 0) {
        t.itemOut = 1;
        return false;
    }
    --map->inventoryQuantity[p];
    return true;
}

template <typename U, typename T>
void OneTargetItem(CObjectIcDXBtl20& self, Draws& draw, BattleTurnBlock& t, MapSceneEntity* map,
                   const ItemRecord& item, U& user, T* side, int count, int& reg, Effect effect, int latch) {
    bool usable = true;
    if constexpr (requires { user.itemInventoryPos; })
        usable = UseInventoryItem(map, t, user.itemInventoryPos);
    reg = Clamp(reg, 0, count > 0 ? count - 1 : 0);
    if (usable) {
        const int type = item.type;
        if (type != 8 && type != 12 && type != 13) {
            if (!Available(side[reg]))
                Choose(draw, side, count, reg, [](const T& b) { return Available(b); });
            (self.*effect)(reg);
        }
        if (type == 8 || type == 11) {
            if (!StonedStanding(side[reg])) {
                Choose(draw, side, count, reg, [](const T& b) { return StonedStanding(b); });
            }
            user.actSucceeded = 1;
            side[reg].hitTaken = 1;
            CureStone(side[reg], type, true);
        }
        if (type == 12) {
            ReviveOne(draw, user, side, count, reg);
        }
        if (type == 13) {
            T& target = ReviveOneFully(draw, user, side, count, reg);
            target.mp = target.maxMp;
            target.en = target.maxEn;
        }
    }
    if (latch >= 0) t.actionDone[latch] = 1;
    if (user.actSucceeded == 1 && side[reg].hitTaken == 1) self.PlaySeEffect();
}

template <typename C, typename T>
void AllTargetSpell(CObjectIcDXBtl20& self, Draws& draw, BattleTurnBlock& t, BattleSceneEntity* b,
                    const MagicRecord& spell, int spellId, C& c, int casterSlot, int s, T* side, int count,
                    int& reg, Block block, Effect effect, int partyCount, int enemySlots) {
    if (c.mp < spell.mpCost || c.en < spell.enCost) {
        t.costNotPaid = 1;
        return;
    }
    c.actSucceeded = draw.U(0, 99) < c.magicRate ? 1 : 0;
    const int type = spell.type;
    int r = 0;
    for (int i = 0; i < count; ++i) {
        T& target = side[i];
        if (Available(target)) {
            if (spellId >= kFirstUnreflectable) {
                r |= (self.*effect)(i);
            } else {
                if (target.barrier == 0 || type == 20) r |= (self.*effect)(i);
                if (target.reflect == 1 && type != 22) {
                    switch (block) {
                        case Block::kPartyAtEnemy:
                            t.counterDamage = 1;
                            t.reflectKind[i] = 1;
                            reg = casterSlot;
                            break;
                        case Block::kPartyAtParty:
                            if constexpr (requires { target.allyTarget; }) target.allyTarget[s] = casterSlot;
                            t.partyAllyReflected = 1;
                            t.reflectKind[i] = 2;
                            break;
                        case Block::kEnemyAtParty:
                            t.enemyCounterDamage = 1;
                            t.reflectKind[i] = 1;
                            reg = casterSlot;
                            break;
                        case Block::kEnemyAtEnemy:
                            if constexpr (requires { target.partyTarget; })
                                target.enemyTarget[s] = casterSlot;
                            t.enemyAllyReflected = 1;
                            t.reflectKind[i] = 2;
                            break;
                    }
                }
            }
            SetEffectKind(t, spellId);
        }
        if (StonedStanding(target) && (type == 8 || type == 10)) {
            c.actSucceeded = 1;
            target.hitTaken = 1;
            CureStone(target, type, false);
            r = 1;
        }
        if (Fallen(target)) {
            if (!Present(target) && target.absent == 0) continue;  // fled or removed
            if (target.absent == 0 && type == 11) {
                c.actSucceeded = 1;
                target.hitTaken = 1;
                ClearAll(target);
                SetFallen(target, 0);
                target.shownNumber = ReviveNumber(draw);
                r = 1;
            }
        }
        if (Present(target) && type == 12) {
            c.actSucceeded = 1;
            target.hitTaken = 1;
            ClearAll(target);
            SetFallen(target, 0);
            target.shownNumber = -target.maxHp;
            r = 1;
        }
    }
    if (block == Block::kPartyAtParty || block == Block::kEnemyAtParty) {
        for (int j = 0; j < partyCount; ++j) {
            PartyBattler& m = b->party[j];
            if (Available(m) && m.hitTaken == 1 && c.actSucceeded == 1 && type == 13) m.hurt = 1;
        }
    }
    // A release on either side releases both; meeting any available battler pays the spell.
    for (int j = 0; j < partyCount; ++j) {
        PartyBattler& m = b->party[j];
        if (!Available(m)) continue;
        r = 1;
        if (type == 20) {
            c.actSucceeded = 1;
            m.hitTaken = 1;
            m.pow = m.basePow, m.def = m.baseDef, m.mgcPow = m.baseMgcPow, m.mgcDef = m.baseMgcDef;
            m.speed = m.baseSpeed;
            m.statChanges = {};
            m.barrier = m.reflect = 0;
        }
    }
    for (int e = 0; e < enemySlots; ++e) {
        EnemyBattler& foe = b->enemies[e];
        if (!Available(foe)) continue;
        r = 1;
        if (type == 20) {
            c.actSucceeded = 1;
            foe.hitTaken = 1;
            foe.pow = foe.basePow, foe.def = foe.baseDef, foe.mgcPow = foe.baseMgcPow,
            foe.mgcDef = foe.baseMgcDef;
            foe.speed = foe.baseSpeed;
            foe.statChanges = {};
            foe.barrier = foe.reflect = 0;
        }
    }
    if (block == Block::kPartyAtParty) t.actionDone[3] = 1;
    if (block == Block::kEnemyAtParty) t.actionDone[5] = 1;
    if (r == 1) {
        c.mp -= spell.mpCost;
        c.en -= spell.enCost;
    }
}

template <typename U, typename T>
void AllTargetItem(CObjectIcDXBtl20& self, BattleTurnBlock& t, MapSceneEntity* map, const ItemRecord& item,
                   U& user, T* side, int count, int latch, Draws& draw) {
    bool usable = true;
    if constexpr (requires { user.itemInventoryPos; })
        usable = UseInventoryItem(map, t, user.itemInventoryPos);
    const int type = item.type;
    if (usable) {
        for (int i = 0; i < count; ++i) {
            T& target = side[i];
            auto landed = [&]() {
                user.actSucceeded = 1;
                target.hitTaken = 1;
            };
            if (Available(target)) {
                switch (type) {
                    case 4:
                        landed();
                        if (item.amount >= 1) target.mp += item.amount;
                        target.shownNumber = item.amount >= 1 ? -item.amount : 0;
                        break;
                    case 20:
                        landed();
                        target.shownNumber = item.amount >= 1 ? -item.amount : 0;
                        break;
                    default:
                        if (CureByItem(type, target)) landed();
                        break;
                }
            }
            if (StonedStanding(target) && (type == 8 || type == 11)) {
                landed();
                CureStone(target, type, true);
            }
            if (Fallen(target)) {
                if (!Present(target) && target.absent == 0) continue;
                if (target.absent == 0 && type == 12) {
                    landed();
                    ClearAll(target);
                    SetFallen(target, 0);
                    target.shownNumber = ReviveNumber(draw);
                }
            }
            if (Present(target) && type == 19) {
                landed();
                ClearAll(target);
                SetFallen(target, 0);
                target.mp = target.maxMp;
                target.en = target.maxEn;
                target.shownNumber = -target.maxHp;
            }
        }
    }
    if (latch >= 0) t.actionDone[latch] = 1;
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || side[i].hitTaken == 1;
    if (user.actSucceeded == 1 && any) self.PlaySeEffect();
}

// The sixteen spell and item blocks, on the frame the action resolves.
void RunSpellAndItemBlocks(CObjectIcDXBtl20& self, int& enemyTarget, int& allyTarget, int& partyTarget) {
    MapSceneEntity* map = self.pMapScene;
    BattleSceneEntity* b = self.pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = PartyCountOf(map);
    const int enemySlots = EnemySlotsOf(map);
    if (map->roundActive != 1 || t.resultFrames != 0 || t.phase != 0 || t.phaseFrame != 1) return;
    Draws draw;
    Registers regs{enemyTarget, allyTarget, partyTarget};

    if (t.actor < partyCount) {
        const int m = PartyIndex(t.actor);
        PartyBattler& c = b->party[m];
        const int s = SlotIndex(t.partySlot);
        if (c.knockedOut != 0 || t.orderPos >= partyCount + enemySlots) return;
        const int command = map->battleCommand[m];
        const bool spell = command == kCommandMagic && c.ailments[kAilmentSilence] == 0;
        const bool item = command == kCommandItem;
        const MagicRecord* magic = MagicOf(map, c.spellId[s]);
        const ItemRecord* thing = ItemOf(map, c.itemId[s]);
        if (spell && magic == nullptr) return;
        if (item && thing == nullptr) return;
        // Blocks 2 to 5: at the enemies.
        if (c.targetOwnSide[s] == 0) {
            if (c.allTargets[s] == 0) {
                if (spell) {
                    OneTargetSpell(self, draw, t, *magic, c.spellId[s], c, m, s, b->enemies, enemySlots,
                                   enemyTarget, Block::kPartyAtEnemy,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToEnemy, regs);
                }
                if (item)
                    OneTargetItem(self, draw, t, map, *thing, c, b->enemies, enemySlots, enemyTarget,
                                  &CObjectIcDXBtl20::ApplyItemPartyToEnemy, -1);
            } else {
                if (spell) {
                    AllTargetSpell(self, draw, t, b, *magic, c.spellId[s], c, m, s, b->enemies, enemySlots,
                                   allyTarget, Block::kPartyAtEnemy,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToAllEnemies, partyCount, enemySlots);
                }
                if (item) AllTargetItem(self, t, map, *thing, c, b->enemies, enemySlots, -1, draw);
            }
        }
        // Blocks 7 to 10: at the party (also a spell that an enemy just reflected).
        if (c.targetOwnSide[s] == 1) {
            if (c.allTargets[s] == 0) {
                if (spell) {
                    OneTargetSpell(self, draw, t, *magic, c.spellId[s], c, m, s, b->party, partyCount,
                                   allyTarget, Block::kPartyAtParty,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToParty, regs);
                }
                if (item)
                    OneTargetItem(self, draw, t, map, *thing, c, b->party, partyCount, allyTarget,
                                  &CObjectIcDXBtl20::ApplyItemPartyToParty, 2);
            } else {
                if (spell) {
                    AllTargetSpell(self, draw, t, b, *magic, c.spellId[s], c, m, s, b->party, partyCount,
                                   allyTarget, Block::kPartyAtParty,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToAllParty, partyCount, enemySlots);
                }
                if (item) AllTargetItem(self, t, map, *thing, c, b->party, partyCount, 3, draw);
            }
        }
        return;
    }

    const int e = EnemyIndex(t.actorEnemy);
    EnemyBattler& c = b->enemies[e];
    const int s = SlotIndex(t.enemySlot);
    if (c.dead != 0 || t.roundOver != 0) return;
    const bool spell = c.actMagic[s] == 1 && c.ailments[kAilmentSilence] == 0;
    const bool item = c.actItem[s] == 1;
    const MagicRecord* magic = MagicOf(map, c.spellId[s]);
    const ItemRecord* thing = ItemOf(map, c.itemId[s]);
    if (spell && magic == nullptr) return;
    if (item && thing == nullptr) return;
    // Blocks 12 to 15: at the party.
    if (c.targetSide[s] == 0) {
        if (c.allTargets[s] == 0) {
            if (spell) {
                OneTargetSpell(self, draw, t, *magic, c.spellId[s], c, e, s, b->party, partyCount,
                               partyTarget, Block::kEnemyAtParty, &CObjectIcDXBtl20::ApplyMagicEnemyToParty,
                               regs);
            }
            if (item)
                OneTargetItem(self, draw, t, map, *thing, c, b->party, partyCount, partyTarget,
                              &CObjectIcDXBtl20::ApplyItemEnemyToParty, 4);
        } else {
            if (spell) {
                AllTargetSpell(self, draw, t, b, *magic, c.spellId[s], c, e, s, b->party, partyCount,
                               enemyTarget, Block::kEnemyAtParty,
                               &CObjectIcDXBtl20::ApplyMagicEnemyToAllParty, partyCount, enemySlots);
            }
            if (item) AllTargetItem(self, t, map, *thing, c, b->party, partyCount, 5, draw);
        }
    }
    // Blocks 17 to 20: at the enemies (also a spell that a member just reflected).
    if (c.targetSide[s] == 1) {
        if (c.allTargets[s] == 0) {
            if (spell) {
                OneTargetSpell(self, draw, t, *magic, c.spellId[s], c, e, s, b->enemies, enemySlots,
                               enemyTarget, Block::kEnemyAtEnemy, &CObjectIcDXBtl20::ApplyMagicEnemyToEnemy,
                               regs);
            }
            if (item)
                OneTargetItem(self, draw, t, map, *thing, c, b->enemies, enemySlots, enemyTarget,
                              &CObjectIcDXBtl20::ApplyItemEnemyToEnemy, -1);
        } else {
            if (spell) {
                AllTargetSpell(self, draw, t, b, *magic, c.spellId[s], c, e, s, b->enemies, enemySlots,
                               enemyTarget, Block::kEnemyAtEnemy,
                               &CObjectIcDXBtl20::ApplyMagicEnemyToAllEnemies, partyCount, enemySlots);
            }
            if (item) AllTargetItem(self, t, map, *thing, c, b->enemies, enemySlots, -1, draw);
        }
    }
}

}  // namespace battle
