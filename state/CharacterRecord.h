#pragma once

#include <cstdint>

constexpr int kLearnListLength = 120;

// Index of each of the four growth values and of the statistics built from them.
enum StatIndex : int { kStatAttack = 0, kStatSpeed = 1, kStatVitality = 2, kStatMagic = 3 };

// One playable character, indexed by character id 0..47.
struct CharacterRecord {
    int32_t level;  // 1..99
    int32_t exp;
    int32_t expNext;  // experience still needed for the next level
    int32_t maxHp;
    int32_t hp;
    int32_t maxEn;
    int32_t en;
    int32_t maxMp;
    int32_t mp;
    int32_t growth[4];
    int32_t baseStats[4];  // level x growth: attack base, speed, vitality, magic base
    int32_t pow;           // attack base + the weapon's amount
    int32_t def;           // vitality + the four armour amounts
    int32_t evade;
    int32_t hitRate;
    int32_t mgcPow;
    int32_t mgcDef;
    int32_t magicEvade;
    int32_t magicRate;
    int32_t critRate;
    int32_t attackAttr;
    int32_t armourAttr[4][3];  // per armour piece: weak, resist, immune codes
    int32_t ailments[7];       // Poison, Paralysis, Sleep, Confusion, Stone, Silence, Down
    int32_t weaponItem;
    int32_t armourItems[4];
    int32_t backRow;
    int32_t learnLevel[kLearnListLength];
    int32_t learnSpell[kLearnListLength];  // 0 ends the list
    int32_t learnt;                        // entries of the learn list already learnt
    int32_t listOffset;                    // SpellList position of learn-list entry 0
};
static_assert(sizeof(CharacterRecord) == 294 * 4);
