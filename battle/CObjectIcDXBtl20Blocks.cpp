#include <cstddef>

#include "app/Game.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl20Effects.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace battle {

namespace {

constexpr int kFirstUnreflectable = 88;  // spell ids above 87 pass barriers and are never reflected

// The spells whose trails stand at the screen's centre or at its foot.
constexpr int kSpellsShownAtCentre[] = {67, 68, 69, 71, 73, 84, 85, 86, 88};
constexpr int kSpellsShownAtBottom[] = {70, 80};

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

template <typename U, typename T>
void Landed(U& user, T& target) {
    user.actSucceeded = 1;
    target.hitTaken = 1;
}

template <typename B>
void ClearAll(B& b) {
    for (int a = 0; a < kAilmentCount; ++a) b.ailments[a] = 0;
}
// A cure of Stone; the cure of six ailments ends the other five as well.
template <typename B>
void CureStone(B& b, int type, bool asItem) {
    const bool whole = asItem ? type == kItemCureSix : type == kSpellCureSix;
    if (whole) {
        for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) b.ailments[a] = 0;
    } else {
        b.ailments[kAilmentStone] = 0;
    }
}

// A revived combatant stands again free of every ailment.
template <typename U, typename T>
void Revive(U& user, T& target) {
    Landed(user, target);
    ClearAll(target);
    SetFallen(target, 0);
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
        Revive(user, target);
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
    Revive(user, target);
    side[0].shownNumber = -target.maxHp;
    return target;
}

// A stoned combatant cured of Stone: when the aim is not one, another is chosen.
template <typename U, typename T>
void CureStoneOfOne(Draws& draw, U& user, T* side, int count, int& reg, int type, bool asItem) {
    if (!StonedStanding(side[reg]))
        Choose(draw, side, count, reg, [](const T& b) { return StonedStanding(b); });
    Landed(user, side[reg]);
    CureStone(side[reg], type, asItem);
}

template <std::size_t N>
bool Among(int id, const int (&ids)[N]) {
    for (int k : ids) {
        if (k == id) return true;
    }
    return false;
}

void SetEffectKind(BattleTurnBlock& t, int id) {
    if (Among(id, kSpellsShownAtCentre)) t.effectKind = kEffectAtCentre;
    if (Among(id, kSpellsShownAtBottom)) t.effectKind = kEffectAtBottom;
}

// Which of the four directions an action takes: the reflection and the latches differ.
enum class Block { kPartyAtEnemy, kPartyAtParty, kEnemyAtParty, kEnemyAtEnemy };

bool AtParty(Block block) {
    return block == Block::kPartyAtParty || block == Block::kEnemyAtParty;
}

// An effect operation of the action class: what the spell or item does to one battler of a side.
using Effect = int (CObjectIcDXBtl20::*)(int);

// A direction of action with its effect operations and the latches its spells and items set (-1 none).
struct Direction {
    Block block;
    Effect spellOnOne;
    Effect spellOnAll;
    Effect itemOnOne;
    int oneTargetLatch;
    int allTargetLatch;
};

constexpr Direction kMemberToEnemies{Block::kPartyAtEnemy,
                                     &CObjectIcDXBtl20::ApplyMagicPartyToEnemy,
                                     &CObjectIcDXBtl20::ApplyMagicPartyToAllEnemies,
                                     &CObjectIcDXBtl20::ApplyItemPartyToEnemy,
                                     -1,
                                     -1};
constexpr Direction kMemberToParty{Block::kPartyAtParty,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToParty,
                                   &CObjectIcDXBtl20::ApplyMagicPartyToAllParty,
                                   &CObjectIcDXBtl20::ApplyItemPartyToParty,
                                   kMemberAtOneMember,
                                   kMemberAtParty};
constexpr Direction kEnemyToParty{Block::kEnemyAtParty,
                                  &CObjectIcDXBtl20::ApplyMagicEnemyToParty,
                                  &CObjectIcDXBtl20::ApplyMagicEnemyToAllParty,
                                  &CObjectIcDXBtl20::ApplyItemEnemyToParty,
                                  kEnemyAtOneMember,
                                  kEnemyAtParty};
constexpr Direction kEnemyToEnemies{Block::kEnemyAtEnemy,
                                    &CObjectIcDXBtl20::ApplyMagicEnemyToEnemy,
                                    &CObjectIcDXBtl20::ApplyMagicEnemyToAllEnemies,
                                    &CObjectIcDXBtl20::ApplyItemEnemyToEnemy,
                                    -1,
                                    -1};

struct Registers {
    int& enemyTarget;
    int& allyTarget;
    int& partyTarget;
};

// The action being resolved: who acts with what, on the frame it resolves.
struct Action {
    CObjectIcDXBtl20& self;
    Draws& draw;
    BattleTurnBlock& t;
    MapSceneEntity* map;
    BattleSceneEntity* b;
    const MagicRecord* magic;  // the spell, when the actor casts one
    const ItemRecord* item;    // the item, when the actor uses one
    int spellId;
    int casterSlot;  // the actor's party or enemy slot
    int s;           // its action slot
    Registers regs;
};

// A spell is paid once it has met a target; one the caster cannot pay for does nothing.
template <typename C>
bool CanPay(const C& c, const MagicRecord& spell) {
    return c.mp >= spell.mpCost && c.en >= spell.enCost;
}
template <typename C>
void Pay(C& c, const MagicRecord& spell) {
    c.mp -= spell.mpCost;
    c.en -= spell.enCost;
}

}  // namespace

// A spell that one target turned back: it is noted where it was turned, and the caster's side or the caster
// is the new target.
template <typename C>
void ReflectOne(Action& a, C& c, int reg, bool wasAvailable, Block block) {
    BattleTurnBlock& t = a.t;
    t.reflectTarget[0] = reg;
    t.reflectKind[0] = block == Block::kPartyAtEnemy || block == Block::kEnemyAtParty ? 1 : 2;
    switch (block) {
        case Block::kPartyAtEnemy:
            if constexpr (requires { c.targetOwnSide; }) c.targetOwnSide[a.s] = 1;
            a.regs.allyTarget = a.casterSlot;
            break;
        case Block::kPartyAtParty:
            a.regs.allyTarget = a.casterSlot;
            if (wasAvailable) c.hitTaken = a.draw.U(0, 99) >= c.magicEvade ? 1 : 0;
            break;
        case Block::kEnemyAtParty:
            if constexpr (requires { c.targetSide; }) c.targetSide[a.s] = 1;
            a.regs.enemyTarget = a.casterSlot;
            break;
        case Block::kEnemyAtEnemy:
            a.regs.enemyTarget = a.casterSlot;
            if (!wasAvailable) c.hitTaken = a.draw.U(0, 99) >= c.magicEvade ? 1 : 0;
            break;
    }
}

// A spell at one target: the caster's roll, the effect unless a barrier stops it, a reflection, then the
// cures of Stone and the revivals, which pass every barrier. The latches record a spell at the party.
template <typename C, typename T>
void OneTargetSpell(Action& a, C& c, T* side, int count, int& reg, const Direction& d) {
    const MagicRecord& spell = *a.magic;
    Draws& draw = a.draw;
    auto available = [](const T& b) { return Available(b); };
    if (!CanPay(c, spell)) {
        a.t.costNotPaid = 1;
        Choose(draw, side, count, reg, available);
        return;
    }
    c.actSucceeded = draw.U(0, 99) < c.magicRate ? 1 : 0;
    const int type = spell.type;
    const bool special = type == kSpellCureStone || type == kSpellRevive || type == kSpellFullRevive;
    int r = 0;
    reg = Clamp(reg, 0, count > 0 ? count - 1 : 0);
    const bool wasAvailable = Available(side[reg]);
    if (!wasAvailable && !special) Choose(draw, side, count, reg, available);
    if (a.spellId >= kFirstUnreflectable) {
        r = (a.self.*d.spellOnOne)(reg);
    } else {
        if (!(side[reg].barrier == 1 && type != kSpellRelease) && !special) r = (a.self.*d.spellOnOne)(reg);
        if (side[reg].reflect == 1 && type != kSpellReflect) ReflectOne(a, c, reg, wasAvailable, d.block);
    }
    SetEffectKind(a.t, a.spellId);
    if (type == kSpellCureStone || type == kSpellCureSix) {
        CureStoneOfOne(draw, c, side, count, reg, type, false);
        r = 1;
    }
    if (type == kSpellRevive) {
        ReviveOne(draw, c, side, count, reg);
        r = 1;
    }
    if (type == kSpellFullRevive) {
        ReviveOneFully(draw, c, side, count, reg);
        r = 1;
    }
    if constexpr (requires { side[0].knockedOut; }) {
        if (AtParty(d.block) && c.actSucceeded == 1 && side[reg].hitTaken == 1 && type == kSpellDamage) {
            side[reg].hurt = 1;
        }
    }
    if (d.oneTargetLatch >= 0) a.t.actionDone[d.oneTargetLatch] = 1;
    if (r == 1) Pay(c, spell);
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

// A member's item comes out of the inventory; an enemy's never runs out.
template <typename U>
bool TakeItem(Action& a, U& user) {
    if constexpr (requires { user.itemInventoryPos; })
        return UseInventoryItem(a.map, a.t, user.itemInventoryPos);
    return true;
}

// An item at one target: its effect on an available one, or the cure of Stone or a revival.
template <typename U, typename T>
void OneTargetItem(Action& a, U& user, T* side, int count, int& reg, const Direction& d) {
    const ItemRecord& item = *a.item;
    Draws& draw = a.draw;
    const bool usable = TakeItem(a, user);
    reg = Clamp(reg, 0, count > 0 ? count - 1 : 0);
    if (usable) {
        const int type = item.type;
        if (type != kItemCureStone && type != kItemRevive && type != kItemFullRevive) {
            if (!Available(side[reg]))
                Choose(draw, side, count, reg, [](const T& b) { return Available(b); });
            (a.self.*d.itemOnOne)(reg);
        }
        if (type == kItemCureStone || type == kItemCureSix)
            CureStoneOfOne(draw, user, side, count, reg, type, true);
        if (type == kItemRevive) ReviveOne(draw, user, side, count, reg);
        if (type == kItemFullRevive) {
            T& target = ReviveOneFully(draw, user, side, count, reg);
            target.mp = target.maxMp;
            target.en = target.maxEn;
        }
    }
    if (d.oneTargetLatch >= 0) a.t.actionDone[d.oneTargetLatch] = 1;
    if (user.actSucceeded == 1 && side[reg].hitTaken == 1) a.self.PlaySeEffect();
}

// A spell at all targets that one of them turned back: the caster, or its own side, is struck in turn.
template <typename T>
void ReflectAtAll(Action& a, T& target, int i, int& reg, Block block) {
    BattleTurnBlock& t = a.t;
    switch (block) {
        case Block::kPartyAtEnemy:
            t.counterDamage = 1;
            t.reflectKind[i] = 1;
            reg = a.casterSlot;
            break;
        case Block::kPartyAtParty:
            if constexpr (requires { target.allyTarget; }) target.allyTarget[a.s] = a.casterSlot;
            t.partyAllyReflected = 1;
            t.reflectKind[i] = 2;
            break;
        case Block::kEnemyAtParty:
            t.enemyCounterDamage = 1;
            t.reflectKind[i] = 1;
            reg = a.casterSlot;
            break;
        case Block::kEnemyAtEnemy:
            if constexpr (requires { target.partyTarget; }) target.enemyTarget[a.s] = a.casterSlot;
            t.enemyAllyReflected = 1;
            t.reflectKind[i] = 2;
            break;
    }
}

// The spell's effect on one available target of an all-target spell, unless a barrier stops it, and its
// reflection; 1 when the effect was one the spell has.
template <typename T>
int AllTargetEffect(Action& a, T& target, int i, int& reg, const Direction& d) {
    const int type = a.magic->type;
    int r = 0;
    if (a.spellId >= kFirstUnreflectable) {
        r |= (a.self.*d.spellOnAll)(i);
    } else {
        if (target.barrier == 0 || type == kSpellRelease) r |= (a.self.*d.spellOnAll)(i);
        if (target.reflect == 1 && type != kSpellReflect) ReflectAtAll(a, target, i, reg, d.block);
    }
    SetEffectKind(a.t, a.spellId);
    return r;
}

// The cures of Stone and the revivals of an all-target spell on one target; true when one took place.
template <typename C, typename T>
bool RestoreOneOfAll(Draws& draw, int type, C& c, T& target) {
    bool restored = false;
    if (StonedStanding(target) && (type == kSpellCureStone || type == kSpellCureSix)) {
        Landed(c, target);
        CureStone(target, type, false);
        restored = true;
    }
    if (Fallen(target)) {
        if (!Present(target) && target.absent == 0) return restored;  // fled or removed
        if (target.absent == 0 && type == kSpellRevive) {
            Revive(c, target);
            target.shownNumber = ReviveNumber(draw);
            restored = true;
        }
    }
    if (Present(target) && type == kSpellFullRevive) {
        Revive(c, target);
        target.shownNumber = -target.maxHp;
        restored = true;
    }
    return restored;
}

// A release on either side releases both; meeting any available battler pays the spell.
template <typename C>
bool ReleaseBothSides(Action& a, C& c, int partyCount, int enemySlots) {
    const bool release = a.magic->type == kSpellRelease;
    bool met = false;
    auto meet = [&](auto& battler) {
        if (!Available(battler)) return;
        met = true;
        if (!release) return;
        Landed(c, battler);
        ReleaseChanges(battler);
    };
    for (int j = 0; j < partyCount; ++j) meet(a.b->party[j]);
    for (int e = 0; e < enemySlots; ++e) meet(a.b->enemies[e]);
    return met;
}

// A spell at every target of a side: the effect on each available one, the cures and revivals, the hurt
// poses of a damage spell at the party, the release of both sides, and the payment.
template <typename C, typename T>
void AllTargetSpell(Action& a, C& c, T* side, int count, int& reg, const Direction& d) {
    const MagicRecord& spell = *a.magic;
    if (!CanPay(c, spell)) {
        a.t.costNotPaid = 1;
        return;
    }
    c.actSucceeded = a.draw.U(0, 99) < c.magicRate ? 1 : 0;
    const int type = spell.type;
    const int partyCount = PartyCountOf(a.map);
    const int enemySlots = EnemySlotsOf(a.map);
    int r = 0;
    for (int i = 0; i < count; ++i) {
        T& target = side[i];
        if (Available(target)) r |= AllTargetEffect(a, target, i, reg, d);
        if (RestoreOneOfAll(a.draw, type, c, target)) r = 1;
    }
    if (AtParty(d.block)) {
        for (int j = 0; j < partyCount; ++j) {
            PartyBattler& m = a.b->party[j];
            if (Available(m) && m.hitTaken == 1 && c.actSucceeded == 1 && type == kSpellDamage) m.hurt = 1;
        }
    }
    if (ReleaseBothSides(a, c, partyCount, enemySlots)) r = 1;
    if (d.allTargetLatch >= 0) a.t.actionDone[d.allTargetLatch] = 1;
    if (r == 1) Pay(c, spell);
}

// What an item does to one available target of an all-target item.
template <typename U, typename T>
void AllTargetItemEffect(const ItemRecord& item, U& user, T& target) {
    switch (item.type) {
        case kItemRestoreMp:
            Landed(user, target);
            if (item.amount >= 1) target.mp += item.amount;
            target.shownNumber = item.amount >= 1 ? -item.amount : 0;
            break;
        case kItemHealAll:
            Landed(user, target);
            target.shownNumber = item.amount >= 1 ? -item.amount : 0;
            break;
        default:
            if (CureByItem(item.type, target)) Landed(user, target);
            break;
    }
}

// The cures of Stone and the revivals of an all-target item on one target.
template <typename U, typename T>
void RestoreOneOfAllByItem(Draws& draw, int type, U& user, T& target) {
    if (StonedStanding(target) && (type == kItemCureStone || type == kItemCureSix)) {
        Landed(user, target);
        CureStone(target, type, true);
    }
    if (Fallen(target)) {
        if (!Present(target) && target.absent == 0) return;
        if (target.absent == 0 && type == kItemRevive) {
            Revive(user, target);
            target.shownNumber = ReviveNumber(draw);
        }
    }
    if (Present(target) && type == kItemFullReviveAll) {
        Revive(user, target);
        target.mp = target.maxMp;
        target.en = target.maxEn;
        target.shownNumber = -target.maxHp;
    }
}

template <typename U, typename T>
void AllTargetItem(Action& a, U& user, T* side, int count, const Direction& d) {
    const ItemRecord& item = *a.item;
    if (TakeItem(a, user)) {
        for (int i = 0; i < count; ++i) {
            T& target = side[i];
            if (Available(target)) AllTargetItemEffect(item, user, target);
            RestoreOneOfAllByItem(a.draw, item.type, user, target);
        }
    }
    if (d.allTargetLatch >= 0) a.t.actionDone[d.allTargetLatch] = 1;
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || side[i].hitTaken == 1;
    if (user.actSucceeded == 1 && any) a.self.PlaySeEffect();
}

// The spell or item of the actor at one side, at one target (through the one-target register) or at all of
// them (a reflection turning on the all-target register).
template <typename C, typename T>
void RunAtSide(Action& a, C& c, T* side, int count, int& oneReg, int& allReg, const Direction& d) {
    if (c.allTargets[a.s] == 0) {
        if (a.magic != nullptr) OneTargetSpell(a, c, side, count, oneReg, d);
        if (a.item != nullptr) OneTargetItem(a, c, side, count, oneReg, d);
    } else {
        if (a.magic != nullptr) AllTargetSpell(a, c, side, count, allReg, d);
        if (a.item != nullptr) AllTargetItem(a, c, side, count, d);
    }
}

namespace {

// A member's spell or item at the enemies, then at the party: a spell that an enemy turned back comes to the
// party on the same frame.
void RunMemberBlocks(CObjectIcDXBtl20& self, Draws& draw, Registers regs) {
    MapSceneEntity* map = self.pMapScene;
    BattleSceneEntity* b = self.pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = PartyCountOf(map);
    const int enemySlots = EnemySlotsOf(map);
    const int m = PartyIndex(t.actor);
    PartyBattler& c = b->party[m];
    const int s = SlotIndex(t.partySlot);
    if (c.knockedOut != 0 || t.orderPos >= partyCount + enemySlots) return;
    const int command = map->battleCommand[m];
    const bool spell = command == kCommandMagic && c.ailments[kAilmentSilence] == 0;
    const bool item = command == kCommandItem;
    const MagicRecord* magic = MagicOf(map, c.spellId[s]);
    const ItemRecord* thing = ItemOf(map, c.itemId[s]);
    if ((spell && magic == nullptr) || (item && thing == nullptr)) return;
    Action a{self,         draw, t, map, b, spell ? magic : nullptr, item ? thing : nullptr,
             c.spellId[s], m,    s, regs};
    if (c.targetOwnSide[s] == 0) {
        RunAtSide(a, c, b->enemies, enemySlots, regs.enemyTarget, regs.allyTarget, kMemberToEnemies);
    }
    if (c.targetOwnSide[s] == 1) {
        RunAtSide(a, c, b->party, partyCount, regs.allyTarget, regs.allyTarget, kMemberToParty);
    }
}

// An enemy's spell or item at the party, then at the enemies: a spell that a member turned back comes to the
// enemies on the same frame.
void RunEnemyBlocks(CObjectIcDXBtl20& self, Draws& draw, Registers regs) {
    MapSceneEntity* map = self.pMapScene;
    BattleSceneEntity* b = self.pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int e = EnemyIndex(t.actorEnemy);
    EnemyBattler& c = b->enemies[e];
    const int s = SlotIndex(t.enemySlot);
    if (c.dead != 0 || t.roundOver != 0) return;
    const bool spell = c.actMagic[s] == 1 && c.ailments[kAilmentSilence] == 0;
    const bool item = c.actItem[s] == 1;
    const MagicRecord* magic = MagicOf(map, c.spellId[s]);
    const ItemRecord* thing = ItemOf(map, c.itemId[s]);
    if ((spell && magic == nullptr) || (item && thing == nullptr)) return;
    Action a{self,         draw, t, map, b, spell ? magic : nullptr, item ? thing : nullptr,
             c.spellId[s], e,    s, regs};
    if (c.targetSide[s] == 0) {
        RunAtSide(a, c, b->party, PartyCountOf(map), regs.partyTarget, regs.enemyTarget, kEnemyToParty);
    }
    if (c.targetSide[s] == 1) {
        RunAtSide(a, c, b->enemies, EnemySlotsOf(map), regs.enemyTarget, regs.enemyTarget, kEnemyToEnemies);
    }
}

}  // namespace

// The spell and item blocks, on the frame the action resolves.
void RunSpellAndItemBlocks(CObjectIcDXBtl20& self, int& enemyTarget, int& allyTarget, int& partyTarget) {
    MapSceneEntity* map = self.pMapScene;
    const BattleTurnBlock& t = *self.pBattleScene->GetTurn();
    if (map->roundActive != 1 || t.resultFrames != 0 || !PhaseBegins(t, kPhaseWindUp)) return;
    Draws draw;
    const Registers regs{enemyTarget, allyTarget, partyTarget};
    if (t.actor < PartyCountOf(map)) {
        RunMemberBlocks(self, draw, regs);
    } else {
        RunEnemyBlocks(self, draw, regs);
    }
}

}  // namespace battle
