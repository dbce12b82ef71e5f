#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/Game.h"
#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl40.h"
#include "field/CMenuIcDX.h"
#include "state/SaveSlotImage.h"
#include "tests/battle/BattleTestSupport.h"

// A level reached in a battle, the same level reached in the field menu and the same game continued
// from a save give the same statistics: a game played on and one continued from its save play alike.
namespace {

constexpr int kSword = 21;
constexpr int kShield = 71;
constexpr int kHat = 81;
constexpr int kRobe = 91;
constexpr int kRing = 101;

// Party slot j holds character j (the battle fixture's party).
struct Member {
    const char* name;
    int growth[4];  // attack, speed, vitality, magic
    int levelBefore;
    int levelAfter;
    int weapon;
    int armour[4];
};

constexpr Member kMembers[kPartySlotCount] = {
    {"a swordsman two levels up with a sword and a shield", {12, 5, 9, 3}, 3, 5, kSword, {kShield, 0, 0, 0}},
    {"a mage one level up, bare-handed, in a hat and a robe", {2, 4, 6, 11}, 1, 2, 0, {0, kHat, kRobe, 0}},
    {"a priestess eleven levels up in everything",
     {5, 3, 7, 9},
     1,
     12,
     kSword,
     {kShield, kHat, kRobe, kRing}},
    {"a lancer six levels up with nothing on", {10, 2, 12, 1}, 6, 12, 0, {0, 0, 0, 0}},
    {"an archer at the top level", {9, 6, 8, 4}, 40, 99, kSword, {0, kHat, 0, kRing}},
};

// What the character record says the level and the equipment make.
struct Statistics {
    std::array<int32_t, 4> baseStats;
    int32_t maxHp, maxEn, maxMp, pow, def, mgcPow, mgcDef, hp, en, mp;
    bool operator==(const Statistics&) const = default;
};

void PrintTo(const Statistics& s, std::ostream* out) {
    *out << "base " << s.baseStats[0] << "/" << s.baseStats[1] << "/" << s.baseStats[2] << "/"
         << s.baseStats[3] << " HP " << s.hp << "/" << s.maxHp << " EN " << s.en << "/" << s.maxEn << " MP "
         << s.mp << "/" << s.maxMp << " pow " << s.pow << " def " << s.def << " mgcPow " << s.mgcPow
         << " mgcDef " << s.mgcDef;
}

Statistics Read(const CharacterRecord& c) {
    return {{c.baseStats[0], c.baseStats[1], c.baseStats[2], c.baseStats[3]},
            c.maxHp,
            c.maxEn,
            c.maxMp,
            c.pow,
            c.def,
            c.mgcPow,
            c.mgcDef,
            c.hp,
            c.en,
            c.mp};
}

class DerivedStatistics : public battletest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        const std::pair<int, int> amounts[] = {{kSword, 30}, {kShield, 6}, {kHat, 3}, {kRobe, 5}, {kRing, 2}};
        for (const auto& [item, amount] : amounts) map->items[item].amount = amount;
        map->monsterStats[0].expReward = 0;
    }

    int Amount(int item) const { return map->items[item].amount; }

    // The statistics of a member at a level, worked out by hand; HP, EN and MP as the member has them.
    Statistics Expected(const Member& m, int level) const {
        Statistics s{};
        for (int g = 0; g < 4; ++g) s.baseStats[g] = level * m.growth[g];
        s.maxHp = 4 * s.baseStats[kStatVitality];
        s.maxEn = s.baseStats[kStatVitality] / 4;
        s.maxMp = s.baseStats[kStatMagic] / 4;
        s.pow = s.baseStats[kStatAttack] + Amount(m.weapon);
        s.def = s.baseStats[kStatVitality];
        for (const int a : m.armour) s.def += Amount(a);
        s.mgcPow = s.mgcDef = s.baseStats[kStatMagic];
        // Below every old maximum, so that the field's clamp leaves them.
        s.hp = 10;
        s.en = 1;
        s.mp = 1;
        return s;
    }

    // Every member as the old level left it, with the experience of the new level (or already at it).
    void PutMembers(bool atNewLevel) {
        for (int j = 0; j < kPartySlotCount; ++j) {
            const Member& m = kMembers[j];
            CharacterRecord& c = map->characters[j];
            const Statistics old = Expected(m, m.levelBefore);
            c.level = atNewLevel ? m.levelAfter : m.levelBefore;
            c.exp = map->expTotal[m.levelAfter];
            for (int g = 0; g < 4; ++g) {
                c.growth[g] = m.growth[g];
                c.baseStats[g] = old.baseStats[g];
            }
            c.weaponItem = m.weapon;
            for (int a = 0; a < 4; ++a) c.armourItems[a] = m.armour[a];
            c.maxHp = old.maxHp;
            c.maxEn = old.maxEn;
            c.maxMp = old.maxMp;
            c.pow = old.pow;
            c.def = old.def;
            c.mgcPow = old.mgcPow;
            c.mgcDef = old.mgcDef;
            c.hp = old.hp;
            c.en = old.en;
            c.mp = old.mp;
        }
    }

    // The battle is won at once: every standing member takes the experience and its levels.
    void WinBattle() {
        PutMembers(false);
        map->battleSetUpDone = 0;
        CObjectIcDXBtl().SetUpBattle();
        map->roundActive = 1;
        b->enemies[0].dead = b->enemies[1].dead = 1;
        b->GetTurn()->phase = 11;
        CObjectIcDXBtl40().UpdateStatus();
        ASSERT_EQ(b->GetTurn()->resultFrames, 1);
    }

    // One frame of the field menu's upkeep.
    void KeepUpInTheField() {
        PutMembers(false);
        CMenuIcDX().UpkeepParty();
    }

    // The new levels saved, and the save continued as the title continues it.
    void ContinueFromSave() {
        PutMembers(true);
        SaveSlotImage image{};
        CaptureSaveSlot(*map, *game->pSystem, image);
        PutMembers(false);
        ApplySaveSlotImage(image, *map, *game->pSystem);
        game->RecalcCharacters();
    }
};

TEST_F(DerivedStatistics, ALevelUpInBattleInTheFieldOrFromASaveGivesTheSameStatistics) {
    struct Path {
        const char* name;
        std::function<void()> play;
    };
    const Path paths[] = {
        {"a level-up in the battle's results", [this] { WinBattle(); }},
        {"a level-up in the field menu's upkeep", [this] { KeepUpInTheField(); }},
        {"the levels reached, saved and continued", [this] { ContinueFromSave(); }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        path.play();
        for (int j = 0; j < kPartySlotCount; ++j) {
            const Member& m = kMembers[j];
            SCOPED_TRACE(m.name);
            EXPECT_EQ(map->characters[j].level, m.levelAfter);
            EXPECT_EQ(Read(map->characters[j]), Expected(m, m.levelAfter));
        }
    }
}

}  // namespace
