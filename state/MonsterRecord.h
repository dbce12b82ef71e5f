#pragma once

#include <cstdint>

// The statistics of one monster kind, derived at start-up from its base record;
// monster number n is record n - 1.
struct MonsterRecord {
    int32_t level;
    int32_t maxHp;
    int32_t hp;
    int32_t maxEn;
    int32_t en;
    int32_t maxMp;
    int32_t mp;
    int32_t base[4];   // the four growth values
    int32_t stats[4];  // level x growth
    int32_t attackPower;
    int32_t defence;
    int32_t evade;
    int32_t hitRate;
    int32_t magicPower;
    int32_t magicDefence;
    int32_t magicEvade;
    int32_t magicRate;
    int32_t critRate;
    int32_t attackAttr;
    int32_t weakAttr;
    int32_t resistAttr;
    int32_t immuneAttr;
    int32_t expReward;
    int32_t goldReward;
    int32_t dropItem;
    int32_t dropPercent;
};
static_assert(sizeof(MonsterRecord) == 32 * 4);

// The built-in base values of one monster kind.
struct MonsterBaseRecord {
    int32_t level;
    int32_t growth[4];  // attack, (unused by the derivation), defence and energy, magic
    int32_t evade;
    int32_t hitRate;
    int32_t magicEvade;
    int32_t magicRate;
    int32_t critRate;
    int32_t attackAttr;
    int32_t weakAttr;
    int32_t resistAttr;
    int32_t immuneAttr;
    int32_t expReward;
    int32_t goldReward;
    int32_t dropItem;
    int32_t dropPercent;
    int32_t hp;
};
static_assert(sizeof(MonsterBaseRecord) == 19 * 4);

// Kinds of a monster action.
enum MonsterActionKind : int32_t {
    kActAttack = 0,
    kActSpellOne = 1,
    kActSpellAll = 2,
    kActItemOne = 3,
    kActItemAll = 4,
    kActGuard = 5,
    kActFlee = 6,
    kActNone = 7,
};

struct MonsterActionEntry {
    int32_t kind;
    int32_t param;  // spell id (kinds 1, 2) or item id (kinds 3, 4), else 0
    int32_t side;   // 0 the party, 1 the monster's own side
    int32_t percent;
};

// Entries 0..6 are chosen by their percents; entry 7 takes the remaining chance.
struct MonsterActionRecord {
    MonsterActionEntry entries[8];
};
static_assert(sizeof(MonsterActionRecord) == 32 * 4);
