#include "app/Game.h"
#include "battle/BattleRules.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl20Effects.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace battle {

namespace {

template <typename B>
void StatRefs(B& t, int which, int32_t*& x, int32_t*& base, int32_t*& up, int32_t*& down) {
    StatChangeFlags& f = t.statChanges;
    switch (which) {
        case 0:
            x = &t.pow, base = &t.basePow, up = &f.powUp, down = &f.powDown;
            break;
        case 1:
            x = &t.def, base = &t.baseDef, up = &f.defUp, down = &f.defDown;
            break;
        case 2:
            x = &t.speed, base = &t.baseSpeed, up = &f.spdUp, down = &f.spdDown;
            break;
        case 3:
            x = &t.mgcPow, base = &t.baseMgcPow, up = &f.mgcPowUp, down = &f.mgcPowDown;
            break;
        default:
            x = &t.mgcDef, base = &t.baseMgcDef, up = &f.mgcDefUp, down = &f.mgcDefDown;
            break;
    }
}

// A raise only cancels a lowering and the other way round; each direction changes a stat once.
template <typename B>
void ChangeStat(Draws& draw, B& t, int which, int power, bool raise) {
    int32_t* x = nullptr;
    int32_t* base = nullptr;
    int32_t* up = nullptr;
    int32_t* down = nullptr;
    StatRefs(t, which, x, base, up, down);
    int32_t& same = raise ? *up : *down;
    int32_t& opposite = raise ? *down : *up;
    if (opposite == 1) {
        *x = *base;
        *up = *down = 0;
        return;
    }
    // A lowering by a power of 0 would divide by zero; such a spell changes nothing.
    const int n = raise ? power * *x : (power != 0 ? *x / power : 0);
    if (n < 1 || same == 1) {
        t.hitTaken = 0;
        return;
    }
    same = 1;
    *x = Varied(draw, n);
}

template <typename B>
void Release(B& t) {
    t.pow = t.basePow;
    t.def = t.baseDef;
    t.mgcPow = t.baseMgcPow;
    t.mgcDef = t.baseMgcDef;
    t.speed = t.baseSpeed;
    t.statChanges = {};
    t.barrier = 0;
    t.reflect = 0;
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

}  // namespace

// What one spell does to one target: changes the records at once and leaves its raw number in the
// number slot (negative heals). 1 for a type handled here, 0 for one that is not.
template <typename C, typename T>
int ApplyMagic(CObjectIcDXBtl20& self, BattleTurnBlock& turn, const MagicRecord& spell, C& caster, T& target,
               int32_t& slot, bool allTargets) {
    Draws draw;
    const int power = spell.power;
    auto landed = [&]() {
        caster.actSucceeded = 1;
        target.hitTaken = 1;
    };
    switch (spell.type) {
        case 1: {
            landed();
            const int n = power * caster.mgcPow;
            if (n >= 1) slot = -Varied(draw, n);
            self.PlaySe(SeHeal);
            return 1;
        }
        case 4:
        case 5:
        case 6:
        case 7:
        case 9: {
            landed();
            const int a = spell.type == 4   ? kAilmentPoison
                          : spell.type == 5 ? kAilmentParalysis
                          : spell.type == 6 ? kAilmentSleep
                          : spell.type == 7 ? kAilmentConfusion
                                            : kAilmentSilence;
            target.ailments[a] = 0;
            return 1;
        }
        case 10:
            landed();
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) target.ailments[a] = 0;
            return 1;
        case 13: {
            const int r = draw.U(0, 99);
            target.hitTaken = r >= target.magicEvade ? 1 : 0;
            if (caster.actSucceeded == 1 && r >= target.magicEvade) {
                const int n = power * caster.mgcPow - target.mgcDef;
                if (n >= 1) slot = Varied(draw, n);
                if (slot < 1) slot = 1;
                PlayDamageSound(self, spell.attr);
            }
            return 1;
        }
        case 14:
        case 15:
        case 16:
        case 28:
        case 29:
            landed();
            ChangeStat(draw, target,
                       spell.type == 28   ? 3
                       : spell.type == 29 ? 4
                                          : spell.type - 14,
                       power, true);
            return 1;
        case 17:
        case 18:
        case 19:
        case 30:
        case 31:
            target.hitTaken = draw.U(0, 99) >= target.magicEvade ? 1 : 0;
            ChangeStat(draw, target,
                       spell.type == 30   ? 3
                       : spell.type == 31 ? 4
                                          : spell.type - 17,
                       power, false);
            return 1;
        case 20:
            landed();
            Release(target);
            return 1;
        case 21:
            landed();
            target.barrier = 1;
            return 1;
        case 22:
            landed();
            target.reflect = 1;
            return 1;
        case 23:
        case 24:
        case 25: {
            const int r = draw.U(0, 99);
            target.hitTaken = r >= target.magicEvade ? 1 : 0;
            int32_t& flag = spell.type == 23 ? turn.drainHp : spell.type == 24 ? turn.drainEn : turn.drainMp;
            if (caster.actSucceeded == 1 && r >= target.magicEvade) {
                const int a = spell.type == 23 ? draw.U(0, caster.mgcPow - 1) + 1 : draw.U(0, 29) + 1;
                int32_t& from = spell.type == 23 ? target.hp : spell.type == 24 ? target.en : target.mp;
                int32_t& into = spell.type == 23 ? caster.hp : spell.type == 24 ? caster.en : caster.mp;
                const bool self_target =
                    static_cast<const void*>(&target) == static_cast<const void*>(&caster);
                if (!self_target) {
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
            return 1;
        }
        case 32:
            landed();
            target.barrier = 1;
            ChangeStat(draw, target, 1, power, true);
            return 1;
        default:
            return 0;
    }
}

// What one item does to one target; always 1.
template <typename U, typename T>
int ApplyItem(const ItemRecord& item, U& user, T& target, int32_t& slot) {
    auto landed = [&]() {
        user.actSucceeded = 1;
        target.hitTaken = 1;
    };
    switch (item.type) {
        case 2:
            landed();
            slot = item.amount >= 1 ? -item.amount : 0;
            break;
        case 4:
            landed();
            if (item.amount >= 1) {
                target.mp += item.amount;
                slot = -item.amount;
            } else {
                slot = 0;
            }
            break;
        default:
            if (CureByItem(item.type, target)) landed();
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
