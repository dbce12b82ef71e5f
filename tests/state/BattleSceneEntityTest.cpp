/*
 * Checks three fixed conventions of the battle state. Reset must zero the turn area, the battlers
 * and the attribute masks while giving the colours non-zero start values. Selected battler fields
 * must lie at set positions counted in four-byte units. Attribute codes must turn into the
 * expected attack and defence bit masks, with ailment masks agreeing with the defence side.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "state/AttributeCode.h"
#include "state/BattleSceneEntity.h"

namespace {

TEST(BattleSceneEntity, ResetClearsAllButTheColours) {
    auto battle = std::make_unique<BattleSceneEntity>();
    // Filling the blocks with a non-zero pattern first makes a byte that Reset skips show up in
    // the scan below.
    std::memset(static_cast<void*>(&battle->turnArea), 0x5A, sizeof battle->turnArea);
    std::memset(static_cast<void*>(battle->party), 0x5A, sizeof battle->party);
    std::memset(static_cast<void*>(battle->enemies), 0x5A, sizeof battle->enemies);
    std::memset(static_cast<void*>(battle->partyAttributes), 0x5A, sizeof battle->partyAttributes);
    std::memset(static_cast<void*>(battle->enemyAttributes), 0x5A, sizeof battle->enemyAttributes);
    battle->Reset();

    // Once checked, a colour is set to zero so that the scan can demand zero from whole blocks
    // without exceptions.
    EXPECT_EQ(battle->GetTurn()->highlightColour, 0x7FFFFFFFu);
    battle->GetTurn()->highlightColour = 0;
    for (PartyBattler& member : battle->party) {
        EXPECT_EQ(static_cast<uint32_t>(member.colour), 0xFFFFFFFFu);
        member.colour = 0;
    }
    for (EnemyBattler& enemy : battle->enemies) {
        EXPECT_EQ(static_cast<uint32_t>(enemy.colour), 0xFFFFFFFFu);
        enemy.colour = 0;
    }
    struct Area {
        const char* name;
        const void* data;
        size_t size;
    };
    const Area areas[] = {
        {"trail and turn block", &battle->turnArea, sizeof battle->turnArea},
        {"party", battle->party, sizeof battle->party},
        {"enemies", battle->enemies, sizeof battle->enemies},
        {"party masks", battle->partyAttributes, sizeof battle->partyAttributes},
        {"enemy masks", battle->enemyAttributes, sizeof battle->enemyAttributes},
    };
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        const auto* p = static_cast<const uint8_t*>(area.data);
        EXPECT_TRUE(std::all_of(p, p + area.size, [](uint8_t b) { return b == 0; }));
    }
}

TEST(BattleSceneEntity, FieldsSitAtTheirIntIndices) {
    // Turns a byte distance into an index of 32-bit values: a field 124 bytes into the record has
    // index 31.
    auto ints = [](const void* record, const void* field) {
        return (static_cast<const uint8_t*>(field) - static_cast<const uint8_t*>(record)) / 4;
    };
    PartyBattler p{};
    EXPECT_EQ(ints(&p, &p.allyTarget), 31);
    EXPECT_EQ(ints(&p, &p.absent), 61);
    EXPECT_EQ(ints(&p, &p.statChanges), 70);
    EXPECT_EQ(ints(&p, &p.ailments), 106);
    EXPECT_EQ(ints(&p, &p.colour), 135);
    EnemyBattler e{};
    EXPECT_EQ(ints(&e, &e.speed), 10);
    EXPECT_EQ(ints(&e, &e.column), 25);
    EXPECT_EQ(ints(&e, &e.ailments), 98);
    EXPECT_EQ(ints(&e, &e.absent), 145);
    EXPECT_EQ(ints(&e, &e.xOffset), 157);
    EXPECT_EQ(ints(&e, &e.colour), 175);
}

TEST(AttributeCode, EachCodeGivesItsAttackAndDefenceMasks) {
    struct Case {
        int32_t code;
        uint32_t attack;
        uint32_t defence;
    };
    // Attack and defence differ for group codes such as 21, which gives no attack bits but defence
    // bits 16 and 17. Code 25 covers bits 16 to 21 and 23, leaving out bit 22. Code 20 likewise
    // gives bit 23, so the bit is not simply the code plus 2. Codes outside the known range, such
    // as -1 and 255, give empty masks.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {2, 0x1, 0x1},
        {9, 0x21, 0x21},
        {13, 0xFB, 0xFB},
        {14, 0x10000, 0x10000},
        {20, 0x800000, 0x800000},
        {21, 0, 0x30000},
        {25, 0, 0xBF0000},
        {26, 0, 0},
        {-1, 0, 0},
        {255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(AttackAttributeMask(c.code), c.attack);
        EXPECT_EQ(DefenceAttributeMask(c.code), c.defence);
    }
    // Ailment flag k is named by code 14 + k.
    for (int k = 0; k < kAilmentCount; ++k) {
        // For k = 0 both sides must be 0x10000, the defence mask listed for code 14 above.
        EXPECT_EQ(AilmentMask(k), DefenceAttributeMask(14 + k)) << k;
    }
}

}  // namespace
