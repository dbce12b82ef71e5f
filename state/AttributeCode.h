#pragma once

#include <cstdint>

// Element and ailment codes 0..25 of items, spells, monsters and battlers, and their masks.
// Codes 21..25 are combinations that count only in the weak, resist and immune masks.
constexpr int kAttributeCodeCount = 26;
constexpr int kAttackAttributeCodeCount = 21;
// The attack codes of the ailments: code kFirstAilmentCode + k names ailment flag k.
constexpr int kFirstAilmentCode = 14;
constexpr int kLastAilmentCode = 20;

// Ailment flags, seven consecutive ints in this order; ailment code 14 + k names flag k.
enum AilmentFlags : int {
    kAilmentPoison = 0,
    kAilmentParalysis = 1,
    kAilmentSleep = 2,
    kAilmentConfusion = 3,
    kAilmentStone = 4,
    kAilmentSilence = 5,
    kAilmentDown = 6,
    kAilmentCount = 7,
};

constexpr uint32_t kAttributeMasks[kAttributeCodeCount] = {
    0,        0,        0x1,      0x2,     0x8,     0x10,    0x20,    0x40,     0x80,
    0x21,     0x4,      0x1A,     0x3B,    0xFB,    0x10000, 0x20000, 0x40000,  0x80000,
    0x100000, 0x200000, 0x800000, 0x30000, 0x50000, 0x60000, 0x70000, 0xBF0000,
};

// The mask of the attribute code of an attack; a code outside 0..20 gives 0.
constexpr uint32_t AttackAttributeMask(int32_t code) {
    return code >= 0 && code < kAttackAttributeCodeCount ? kAttributeMasks[code] : 0;
}

// The mask of a weak, resist or immune code; a code outside 0..25 gives 0.
constexpr uint32_t DefenceAttributeMask(int32_t code) {
    return code >= 0 && code < kAttributeCodeCount ? kAttributeMasks[code] : 0;
}

// The mask of ailment flag k (Poison 0x10000 .. Silence 0x200000, Down 0x800000).
constexpr uint32_t AilmentMask(int k) {
    return k == kAilmentDown ? 0x800000u : (k >= 0 && k < kAilmentDown ? 0x10000u << k : 0u);
}
