#include "app/Game.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl20Effects.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace battle {

namespace {

// The stats a spell raises or lowers.
enum class Stat { kPow, kDef, kSpeed, kMgcPow, kMgcDef };

// A stat of a battler with its base and its two change flags.
struct StatRefs {
    int32_t& value;
    int32_t& base;
    int32_t& up;
    int32_t& down;
};

template <typename B>
StatRefs RefsOf(B& t, Stat stat) {
    StatChangeFlags& f = t.statChanges;
    switch (stat) {
        case Stat::kPow:
            return {t.pow, t.basePow, f.powUp, f.powDown};
        case Stat::kDef:
            return {t.def, t.baseDef, f.defUp, f.defDown};
        case Stat::kSpeed:
            return {t.speed, t.baseSpeed, f.spdUp, f.spdDown};
        case Stat::kMgcPow:
            return {t.mgcPow, t.baseMgcPow, f.mgcPowUp, f.mgcPowDown};
        default:
            return {t.mgcDef, t.baseMgcDef, f.mgcDefUp, f.mgcDefDown};
    }
}

// The stat a raising or a lowering spell type changes.
Stat StatOf(int type) {
    switch (type) {
        case kSpellRaisePow:
        case kSpellLowerPow:
            return Stat::kPow;
        case kSpellRaiseDef:
        case kSpellLowerDef:
            return Stat::kDef;
        case kSpellRaiseSpeed:
        case kSpellLowerSpeed:
            return Stat::kSpeed;
        case kSpellRaiseMgcPow:
        case kSpellLowerMgcPow:
            return Stat::kMgcPow;
        default:
            return Stat::kMgcDef;
    }
}

// A raise only cancels a lowering and the other way round; each direction changes a stat once.
template <typename B>
void ChangeStat(Draws& draw, B& t, Stat stat, int power, bool raise) {
    const StatRefs s = RefsOf(t, stat);
    int32_t& same = raise ? s.up : s.down;
    int32_t& opposite = raise ? s.down : s.up;
    if (opposite == 1) {
        s.value = s.base;
        s.up = s.down = 0;
        return;
    }
    // A lowering by a power of 0 would divide by zero; such a spell changes nothing.
    const int n = raise ? power * s.value : (power != 0 ? s.value / power : 0);
    if (n < 1 || same == 1) {
        t.hitTaken = 0;
        return;
    }
    same = 1;
    s.value = Varied(draw, n);
}

// The sound of a landed damage spell, by the spell's attribute; every other attribute is silent.
struct AttributeSound {
    int attr;
    int sound;
};
constexpr AttributeSound kDamageSpellSounds[] = {{2, 6}, {3, 7}, {4, 5}, {5, 9}, {6, 8}, {9, 13}, {10, 10}};

void PlayDamageSound(CObjectIcDXBtl20& self, int attr) {
    for (const AttributeSound& s : kDamageSpellSounds) {
        if (s.attr == attr) self.PlaySe(s.sound);
    }
}

// The ailment a cure of one ailment ends.
int AilmentCuredBy(int type) {
    switch (type) {
        case kSpellCurePoison:
            return kAilmentPoison;
        case kSpellCureParalysis:
            return kAilmentParalysis;
        case kSpellCureSleep:
            return kAilmentSleep;
        case kSpellCureConfusion:
            return kAilmentConfusion;
        default:
            return kAilmentSilence;
    }
}

// The spell lands whatever the target's magic evasion.
template <typename C, typename T>
void Landed(C& caster, T& target) {
    caster.actSucceeded = 1;
    target.hitTaken = 1;
}

// Whether the target fails to evade: a percent roll of at least its magic evasion hits.
template <typename T>
bool Hits(Draws& draw, T& target) {
    const int r = draw.U(0, 99);
    target.hitTaken = r >= target.magicEvade ? 1 : 0;
    return r >= target.magicEvade;
}

// A damage spell that hits numbers at least 1 and sounds; a failed or evaded one numbers nothing.
template <typename C, typename T>
void Damage(CObjectIcDXBtl20& self, Draws& draw, const MagicRecord& spell, C& caster, T& target,
            int32_t& slot) {
    const bool hits = Hits(draw, target);
    if (caster.actSucceeded != 1 || !hits) return;
    const int n = spell.power * caster.mgcPow - target.mgcDef;
    if (n >= 1) slot = Varied(draw, n);
    if (slot < 1) slot = 1;
    PlayDamageSound(self, spell.attr);
}

// A drain moves HP, EN or MP from the target into the caster; a caster draining itself moves nothing. One
// target numbers the amount for both, the caster's as a gain; at all targets the caster shows the sum of its
// gains.
template <typename C, typename T>
void Drain(BattleTurnBlock& turn, Draws& draw, int type, C& caster, T& target, int32_t& slot,
           bool allTargets) {
    const bool hits = Hits(draw, target);
    int32_t& flag = type == kSpellDrainHp   ? turn.drainHp
                    : type == kSpellDrainEn ? turn.drainEn
                                            : turn.drainMp;
    if (caster.actSucceeded == 1 && hits) {
        const int a = type == kSpellDrainHp ? draw.U(0, caster.mgcPow - 1) + 1 : draw.U(0, 29) + 1;
        int32_t& from = type == kSpellDrainHp ? target.hp : type == kSpellDrainEn ? target.en : target.mp;
        int32_t& into = type == kSpellDrainHp ? caster.hp : type == kSpellDrainEn ? caster.en : caster.mp;
        const bool selfTarget = static_cast<const void*>(&target) == static_cast<const void*>(&caster);
        if (!selfTarget) {
            int m = a;
            if (from - a >= 1) {
                from -= a;
                into += a;
            } else {
                m = from;
                into += from;
                from = 0;
            }
            if (allTargets) {
                target.shownNumber = m;
                caster.shownNumber -= m;
            } else {
                slot = m;
                caster.shownNumber = m;
            }
        }
        if (!allTargets) caster.shownNumber = -caster.shownNumber;
    }
    flag = 1;
}

}  // namespace

// What one spell does to one target: changes the records at once and leaves its raw number in the
// number slot (negative heals). 1 for a type handled here, 0 for one that is not.
template <typename C, typename T>
int ApplyMagic(CObjectIcDXBtl20& self, BattleTurnBlock& turn, const MagicRecord& spell, C& caster, T& target,
               int32_t& slot, bool allTargets) {
    Draws draw;
    switch (spell.type) {
        case kSpellHeal: {
            Landed(caster, target);
            const int n = spell.power * caster.mgcPow;
            if (n >= 1) slot = -Varied(draw, n);
            self.PlaySe(SeHeal);
            return 1;
        }
        case kSpellCurePoison:
        case kSpellCureParalysis:
        case kSpellCureSleep:
        case kSpellCureConfusion:
        case kSpellCureSilence:
            Landed(caster, target);
            target.ailments[AilmentCuredBy(spell.type)] = 0;
            return 1;
        case kSpellCureSix:
            Landed(caster, target);
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) target.ailments[a] = 0;
            return 1;
        case kSpellDamage:
            Damage(self, draw, spell, caster, target, slot);
            return 1;
        case kSpellRaisePow:
        case kSpellRaiseDef:
        case kSpellRaiseSpeed:
        case kSpellRaiseMgcPow:
        case kSpellRaiseMgcDef:
            Landed(caster, target);
            ChangeStat(draw, target, StatOf(spell.type), spell.power, true);
            return 1;
        case kSpellLowerPow:
        case kSpellLowerDef:
        case kSpellLowerSpeed:
        case kSpellLowerMgcPow:
        case kSpellLowerMgcDef:
            // The roll decides only whether the lowering shows as a hit; the stat changes either way.
            Hits(draw, target);
            ChangeStat(draw, target, StatOf(spell.type), spell.power, false);
            return 1;
        case kSpellRelease:
            Landed(caster, target);
            ReleaseChanges(target);
            return 1;
        case kSpellBarrier:
            Landed(caster, target);
            target.barrier = 1;
            return 1;
        case kSpellReflect:
            Landed(caster, target);
            target.reflect = 1;
            return 1;
        case kSpellDrainHp:
        case kSpellDrainEn:
        case kSpellDrainMp:
            Drain(turn, draw, spell.type, caster, target, slot, allTargets);
            return 1;
        case kSpellBarrierAndDef:
            Landed(caster, target);
            target.barrier = 1;
            ChangeStat(draw, target, Stat::kDef, spell.power, true);
            return 1;
        default:
            return 0;
    }
}

// What one item does to one target; always 1.
template <typename U, typename T>
int ApplyItem(const ItemRecord& item, U& user, T& target, int32_t& slot) {
    switch (item.type) {
        case kItemHealHp:
            Landed(user, target);
            slot = item.amount >= 1 ? -item.amount : 0;
            break;
        case kItemRestoreMp:
            Landed(user, target);
            if (item.amount >= 1) {
                target.mp += item.amount;
                slot = -item.amount;
            } else {
                slot = 0;
            }
            break;
        default:
            if (CureByItem(item.type, target)) Landed(user, target);
            break;
    }
    return 1;
}

}  // namespace battle

namespace {

PartyBattler& ActingMember(BattleSceneEntity* b) {
    return b->party[battle::PartyIndex(b->GetTurn()->actor)];
}
EnemyBattler& ActingEnemy(BattleSceneEntity* b) {
    return b->enemies[battle::EnemyIndex(b->GetTurn()->actorEnemy)];
}
int ActionSlotOf(BattleSceneEntity* b, const PartyBattler&) {
    return battle::SlotIndex(b->GetTurn()->partySlot);
}
int ActionSlotOf(BattleSceneEntity* b, const EnemyBattler&) {
    return battle::SlotIndex(b->GetTurn()->enemySlot);
}

// The caster's spell on battler `index` of a side; one-target spells number into the side's first battler.
template <typename C, typename T>
int CastOn(CObjectIcDXBtl20& self, C& caster, T* side, int index, bool allTargets) {
    BattleSceneEntity* b = self.pBattleScene;
    const MagicRecord* spell = battle::MagicOf(self.pMapScene, caster.spellId[ActionSlotOf(b, caster)]);
    if (spell == nullptr) return 0;
    T& target = side[index];
    int32_t& slot = allTargets ? target.shownNumber : side[0].shownNumber;
    return battle::ApplyMagic(self, *b->GetTurn(), *spell, caster, target, slot, allTargets);
}

template <typename U, typename T>
int UseOn(CObjectIcDXBtl20& self, U& user, T* side, int index) {
    const ItemRecord* item =
        battle::ItemOf(self.pMapScene, user.itemId[ActionSlotOf(self.pBattleScene, user)]);
    if (item == nullptr) return 1;
    return battle::ApplyItem(*item, user, side[index], side[0].shownNumber);
}

}  // namespace

int CObjectIcDXBtl20::ApplyMagicPartyToEnemy(int enemy) {
    return CastOn(*this, ActingMember(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy), false);
}
int CObjectIcDXBtl20::ApplyMagicPartyToAllEnemies(int enemy) {
    return CastOn(*this, ActingMember(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy), true);
}
int CObjectIcDXBtl20::ApplyMagicPartyToParty(int member) {
    return CastOn(*this, ActingMember(pBattleScene), pBattleScene->party, battle::PartyIndex(member), false);
}
int CObjectIcDXBtl20::ApplyMagicPartyToAllParty(int member) {
    return CastOn(*this, ActingMember(pBattleScene), pBattleScene->party, battle::PartyIndex(member), true);
}
int CObjectIcDXBtl20::ApplyMagicEnemyToParty(int member) {
    return CastOn(*this, ActingEnemy(pBattleScene), pBattleScene->party, battle::PartyIndex(member), false);
}
int CObjectIcDXBtl20::ApplyMagicEnemyToAllParty(int member) {
    return CastOn(*this, ActingEnemy(pBattleScene), pBattleScene->party, battle::PartyIndex(member), true);
}
int CObjectIcDXBtl20::ApplyMagicEnemyToEnemy(int enemy) {
    return CastOn(*this, ActingEnemy(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy), false);
}
int CObjectIcDXBtl20::ApplyMagicEnemyToAllEnemies(int enemy) {
    return CastOn(*this, ActingEnemy(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy), true);
}

int CObjectIcDXBtl20::ApplyItemPartyToEnemy(int enemy) {
    return UseOn(*this, ActingMember(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy));
}
int CObjectIcDXBtl20::ApplyItemPartyToParty(int member) {
    return UseOn(*this, ActingMember(pBattleScene), pBattleScene->party, battle::PartyIndex(member));
}
int CObjectIcDXBtl20::ApplyItemEnemyToEnemy(int enemy) {
    return UseOn(*this, ActingEnemy(pBattleScene), pBattleScene->enemies, battle::EnemyIndex(enemy));
}
int CObjectIcDXBtl20::ApplyItemEnemyToParty(int member) {
    return UseOn(*this, ActingEnemy(pBattleScene), pBattleScene->party, battle::PartyIndex(member));
}
