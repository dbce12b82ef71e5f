#pragma once

#include <cstdint>
#include <random>

#include "app/Random.h"
#include "battle/BattleCodes.h"
#include "media/SpriteColours.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

// Rules every battle layer shares: the battle's random draws, who counts as able, weapon classes.
namespace battle {

constexpr int kPartySlots = kPartySlotCount;
constexpr int kEnemySlots = kEnemySlotCount;

// Sprites are drawn opaque white (kWhite), or fully clear (kClearWhite) for a battler that has faded away.

// One generator per call, seeded as every draw of the game is; U(a, b) draws from a to b inclusive.
class Draws {
public:
    Draws() : generator_(RandomSeed()) {}
    int U(int a, int b) {
        if (b < a) return a;
        std::uniform_int_distribution<int> d(a, b);
        return d(generator_);
    }

private:
    std::mt19937 generator_;
};

inline bool Able(const PartyBattler& m) {
    return m.knockedOut == 0 && m.ailments[kAilmentStone] == 0 && m.escaped == 0 && m.absent == 0;
}
inline bool Able(const EnemyBattler& e) {
    return e.dead == 0 && e.ailments[kAilmentStone] == 0 && e.removed == 0 && e.absent == 0;
}
inline bool CanAct(const PartyBattler& m) {
    return Able(m) && m.ailments[kAilmentSleep] == 0 && m.ailments[kAilmentParalysis] == 0;
}
inline bool CanAct(const EnemyBattler& e) {
    return Able(e) && e.ailments[kAilmentSleep] == 0 && e.ailments[kAilmentParalysis] == 0;
}

enum class WeaponClass { kBareHands, kOrdinary, kThrust, kAnimated };

inline const ItemRecord* ItemOf(const MapSceneEntity* map, int id) {
    return id >= 0 && id < kItemCount ? &map->items[id] : nullptr;
}
inline const MagicRecord* MagicOf(const MapSceneEntity* map, int id) {
    return id >= 0 && id < kMagicCount ? &map->magic[id] : nullptr;
}

inline WeaponClass WeaponClassOf(const MapSceneEntity* map, int weaponItem) {
    if (weaponItem == 0) return WeaponClass::kBareHands;
    const ItemRecord* item = ItemOf(map, weaponItem);
    const int n = item != nullptr ? item->weaponCell : 0;
    if (n >= 32 && n <= 39 && n != 35) return WeaponClass::kThrust;
    if (n >= 48 && n <= 68) return WeaponClass::kAnimated;
    return WeaponClass::kOrdinary;
}

// A weapon technique is a spell of id 87 or more; it is timed and posed like an attack. The spells before
// them are cast with the casting pose.
constexpr int kFirstWeaponTechnique = 87;

// The animation frame of an action's phase: 0 while it winds up, 1 in the swing, 2 at the impact, 3 in the
// follow-through, 0 again from phase 8 on.
inline int ActionFrame(int phase) {
    if (phase <= 3) return 0;
    if (phase == kPhaseSwing) return 1;
    if (phase == kPhaseImpact) return 2;
    if (phase <= kPhaseLastOfBlow) return 3;
    return 0;
}

// The frame on which a phase of the action begins, as the layers after the turn flow see it.
inline bool PhaseBegins(const BattleTurnBlock& t, int phase) {
    return t.phase == phase && t.phaseFrame == kPhaseBeginsFrame;
}

// The action slot of the acting combatant.
inline int ActionSlot(const BattleTurnBlock& t, const MapSceneEntity* map) {
    return t.actor < map->partyCount ? t.partySlot : t.enemySlot;
}

// A member's own fighting values from the character record, as the battle starts and as a knock-out brings
// them back.
inline void TakeOwnValues(PartyBattler& m, const CharacterRecord& ch) {
    m.pow = m.basePow = ch.pow;
    m.def = m.baseDef = ch.def;
    m.evade = ch.evade;
    m.hitRate = ch.hitRate;
    m.mgcPow = m.baseMgcPow = ch.mgcPow;
    m.mgcDef = m.baseMgcDef = ch.mgcDef;
    m.magicEvade = ch.magicEvade;
    m.magicRate = ch.magicRate;
    m.critRate = ch.critRate;
    m.attackAttr = ch.attackAttr;
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 3; ++j) m.armourAttr[k][j] = ch.armourAttr[k][j];
    }
}

// An enemy's own fighting values from its monster record, as the battle starts and as its defeat brings them
// back.
inline void TakeOwnValues(EnemyBattler& e, const MonsterRecord& mr) {
    e.magicEvade = mr.magicEvade;
    e.magicRate = mr.magicRate;
    e.hitRate = mr.hitRate;
    e.evade = mr.evade;
    e.critRate = mr.critRate;
    e.pow = e.basePow = mr.attackPower;
    e.def = e.baseDef = mr.defence;
    e.mgcPow = e.baseMgcPow = mr.magicPower;
    e.mgcDef = e.baseMgcDef = mr.magicDefence;
    e.attackAttr = e.baseAttackAttr = mr.attackAttr;
    e.weakAttr = mr.weakAttr;
    e.resistAttr = mr.resistAttr;
    e.immuneAttr = mr.immuneAttr;
}

// The items that mend ailments: five each end one ailment, one ends six of them. Any other type changes
// nothing and gives false.
template <typename T>
bool CureByItem(int type, T& target) {
    switch (type) {
        case kItemCurePoison:
            target.ailments[kAilmentPoison] = 0;
            return true;
        case kItemCureSleep:
            target.ailments[kAilmentSleep] = 0;
            return true;
        case kItemCureParalysis:
            target.ailments[kAilmentParalysis] = 0;
            return true;
        case kItemCureConfusion:
            target.ailments[kAilmentConfusion] = 0;
            return true;
        case kItemCureSilence:
            target.ailments[kAilmentSilence] = 0;
            return true;
        case kItemCureSix:
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) target.ailments[a] = 0;
            return true;
        default:
            return false;
    }
}

// A release: every changed value back to its base, the stat-change flags, the barrier and the reflection
// gone.
template <typename B>
void ReleaseChanges(B& t) {
    t.pow = t.basePow;
    t.def = t.baseDef;
    t.mgcPow = t.baseMgcPow;
    t.mgcDef = t.baseMgcDef;
    t.speed = t.baseSpeed;
    t.statChanges = {};
    t.barrier = 0;
    t.reflect = 0;
}

inline int Clamp(int v, int low, int high) {
    return v < low ? low : (v > high ? high : v);
}
// Slot indices taken from the battle records are kept inside their tables.
inline int PartyIndex(int v) {
    return Clamp(v, 0, kPartySlots - 1);
}
inline int EnemyIndex(int v) {
    return Clamp(v, 0, kEnemySlots - 1);
}
inline int SlotIndex(int v) {
    return Clamp(v, 0, kActionSlotCount - 1);
}

// The battle's counts, its formation and a party slot's character, kept inside the battle's tables.
inline int PartyCountOf(const MapSceneEntity* map) {
    return Clamp(map->partyCount, 0, kPartySlots);
}
inline int EnemySlotsOf(const MapSceneEntity* map) {
    return Clamp(map->enemySlots, 0, kEnemySlots);
}
inline int FormationOf(const MapSceneEntity* map) {
    return Clamp(map->formationId, 0, kFormationCount - 1);
}
inline int CharacterOf(const MapSceneEntity* map, int partySlot) {
    return Clamp(map->roster[partySlot], 0, kCharacterCount - 1);
}

// No battler of either side has fallen: a revival has nobody to act on, and the list greys it out.
inline bool NobodyToRevive(const MapSceneEntity* map) {
    return map->aliveParty == map->partyCount && map->aliveEnemies == map->enemySlots;
}

}  // namespace battle
