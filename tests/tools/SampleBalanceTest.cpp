#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "state/AttributeCode.h"
#include "state/MapSceneEntity.h"
#include "tests/state/StateTestSupport.h"
#include "tools/mkdata/SampleStages.h"

// What the battles of each stage of the sample world cost the party, worked out from the built-in
// monster tables and the sample data (characters, equipment, spells, formations) at the stage's levels
// and kits, as expected values. The table in tools/WORLD.md is this table; the test keeps the two equal.
namespace {

namespace fs = std::filesystem;

constexpr int kBackRow[mkdata::kStageMembers] = {0, 1, 1, 0,
                                                 0};  // the mage and the priestess fight from behind
constexpr int kBossActions = 2;                       // the lords act twice a round
constexpr int kRoundLimit = 30;
constexpr int kHealSpell = 1;  // spell type: HP back
constexpr int kOneAlly = 2;    // target kind: one member of the party

struct Member {
    int level = 0;
    int hp = 0;
    int pow = 0;
    int def = 0;
    int mgcDef = 0;
    int evade = 0;
    int hitRate = 0;
    int critRate = 0;
    int magicEvade = 0;
    int attackAttr = 0;
    bool back = false;
};

struct Foe {
    int hp = 0;
    int pow = 0;
    int def = 0;
    int mgcPow = 0;
    int evade = 0;
    int hitRate = 0;
    int critRate = 0;
    int weakAttr = 0;
    int monster = 0;
};

class Balance : public testing::Test {
protected:
    void SetUp() override {
        holder = std::make_unique<statetest::GameHolder>(fs::path(SELVO_GAME_DIR) / "data");
        holder->game->pSystem->runtime.soundMode = 0;
        Map()->partyCount = 0;
        Map()->textureLoadPending = 0;
        ASSERT_TRUE(holder->game->LoadAllData());
        Map()->ResetForNewGame();
        ASSERT_TRUE(holder->game->LoadCharacterBaseStats());
        ReadFormations();
    }
    MapSceneEntity* Map() const { return holder->map(); }

    // The formation file the maps share: monster numbers of each formation's six slots.
    void ReadFormations() {
        const std::vector<uint8_t> bytes =
            statetest::ReadBytes(fs::path(SELVO_GAME_DIR) / "data" / "map" / "formtn00.dat");
        ASSERT_GE(bytes.size(), 200u * 256u);
        for (int k = 0; k < 200; ++k) {
            for (int s = 0; s < 6; ++s) {
                const size_t at = static_cast<size_t>(k) * 256 + 2 * s;
                formations[k][s] = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
            }
        }
    }

    // A member at the stage's level in the stage's kit, as the battle takes it over: attack, defence and
    // magic defence from the level and the equipment, as every level gained works them out.
    Member MemberOf(const mkdata::Stage& stage, int k) const {
        const int c = mkdata::kStageCharacters[k];
        const CharacterRecord& r = Map()->characters[c];
        const mkdata::Kit& kit = stage.kit[k];
        Member m;
        m.level = stage.level[k];
        m.hp = 4 * m.level * r.growth[kStatVitality];
        m.pow = m.level * r.growth[kStatAttack] + Map()->items[kit.weapon].amount;
        m.def = m.level * r.growth[kStatVitality];
        for (const int a : kit.armour) m.def += Map()->items[a].amount;
        m.mgcDef = m.level * r.growth[kStatMagic];
        m.evade = r.evade;
        m.hitRate = r.hitRate;
        m.critRate = r.critRate;
        m.magicEvade = r.magicEvade;
        m.attackAttr = Map()->items[kit.weapon].attackAttr;
        m.back = kBackRow[k] != 0;
        return m;
    }

    Foe FoeOf(int monster) const {
        const MonsterRecord& s = Map()->monsterStats[monster - 1];
        return {s.hp,      s.attackPower, s.defence,  s.magicPower, s.evade,
                s.hitRate, s.critRate,    s.weakAttr, monster};
    }

    // One member's blows on one foe a round: a critical doubles the attack and ignores defence; a weak
    // foe takes double; the back row deals half.
    static double Blow(const Member& m, const Foe& f) {
        const double crit = m.critRate / 100.0;
        const double hit = m.hitRate / 100.0 * (1.0 - f.evade / 100.0);
        double n = crit * 2 * m.pow + (1 - crit) * hit * std::max(1, m.pow - f.def);
        if ((AttackAttributeMask(m.attackAttr) & DefenceAttributeMask(f.weakAttr) & 0xFF) != 0) n *= 2;
        return m.back ? n / 2 : n;
    }

    // What one action of a foe costs the party on average: its blow on a member drawn at random, its
    // spells by their power (an ailment spell deals 1 and may poison, 40 in 100 on one, 20 on each of
    // all, which takes a sixteenth of the member's HP each round of what is left of the battle), the
    // rest nothing. In the lords' battles no ailment but sleep lands.
    double ActionCost(const Foe& f, const std::vector<Member>& party, double roundsLeft, bool lord) const {
        const MonsterActionRecord& table = Map()->monsterActions[f.monster - 1];
        double total = 0;
        int left = 100;
        for (int e = 0; e < 8; ++e) {
            const MonsterActionEntry& a = table.entries[e];
            const int percent = e == 7 ? std::max(0, left) : a.percent;
            left -= a.percent;
            if (percent <= 0) continue;
            double cost = 0;
            if (a.kind == 0) {
                for (const Member& m : party) {
                    const double crit = f.critRate / 100.0;
                    const double hit = f.hitRate / 100.0 * (1.0 - m.evade / 100.0);
                    double n = crit * 2 * f.pow + (1 - crit) * hit * std::max(1, f.pow - m.def);
                    cost += (m.back ? n / 2 : n) / party.size();
                }
            } else if (a.kind == 1 || a.kind == 2) {
                const MagicRecord& s = Map()->magic[a.param];
                const bool all = a.kind == 2;
                for (const Member& m : party) {
                    const double lands = 1.0 - m.magicEvade / 100.0;
                    double n = 0;
                    if (s.type == 13 && s.attr >= 14) {
                        const double poison = s.attr == 14 && !lord ? (all ? 0.2 : 0.4) : 0.0;
                        n = lands * (1 + poison * (m.hp / 16) * roundsLeft);
                    } else if (s.type == 13) {
                        n = lands * std::max(1, s.power * f.mgcPow - m.mgcDef) / (all ? 2.0 : 1.0);
                    }
                    cost += all ? n : n / party.size();
                }
            }
            total += percent / 100.0 * cost;
        }
        return total;
    }

    struct Cost {
        double rounds = 0;
        double damage = 0;
    };

    // A battle, round by round in expected values: each member strikes the first foe still standing
    // (a blow that fells it does no more), and each foe acts in every round it begins standing. Poison
    // taken in a round bites in every round after it.
    Cost BattleCost(const std::vector<Member>& party, const std::vector<Foe>& foes) const {
        std::vector<int> fellAt(foes.size(), 0);
        std::vector<double> hp;
        for (const Foe& f : foes) hp.push_back(f.hp);
        int round = 0;
        for (size_t first = 0; first < foes.size() && round < kRoundLimit;) {
            ++round;
            for (const Member& m : party) {
                if (first >= foes.size()) break;
                hp[first] -= Blow(m, foes[first]);
                if (hp[first] <= 0) fellAt[first++] = round;
            }
        }
        Cost cost;
        cost.rounds = round;
        for (size_t k = 0; k < foes.size(); ++k) {
            const int last = fellAt[k] == 0 ? round : fellAt[k];
            for (int r = 1; r <= last; ++r) cost.damage += ActionCost(foes[k], party, round - r, false);
        }
        return cost;
    }

    std::vector<Member> PartyOf(const mkdata::Stage& stage) const {
        std::vector<Member> party;
        for (int k = 0; k < mkdata::kStageMembers; ++k) {
            if (stage.level[k] > 0) party.push_back(MemberOf(stage, k));
        }
        return party;
    }

    std::vector<Foe> FoesOf(int formation) const {
        std::vector<Foe> foes;
        for (const int n : formations[formation]) {
            if (n > 0) foes.push_back(FoeOf(n));
        }
        return foes;
    }

    struct Healing {
        int best = 0;   // the most one cast gives back
        int total = 0;  // what the healers' full MP buys in their best heals
    };

    // The party's healing at the stage's levels: each member's strongest heal of one member among the
    // spells its learn list has taught by then, which gives back the spell's power x the caster's magic
    // power (level x magic growth), cast as often as the member's MP (a quarter of its magic base) pays.
    Healing HealingOf(const mkdata::Stage& stage) const {
        Healing healing;
        for (int k = 0; k < mkdata::kStageMembers; ++k) {
            const int level = stage.level[k];
            if (level <= 0) continue;
            const CharacterRecord& r = Map()->characters[mkdata::kStageCharacters[k]];
            int best = 0;
            for (int e = 0; e < kLearnListLength && r.learnSpell[e] != 0 && r.learnLevel[e] <= level; ++e) {
                const MagicRecord& s = Map()->magic[r.learnSpell[e]];
                if (s.type == kHealSpell && s.targetKind == kOneAlly &&
                    (best == 0 || s.power > Map()->magic[best].power))
                    best = r.learnSpell[e];
            }
            if (best == 0) continue;
            const MagicRecord& heal = Map()->magic[best];
            const int magicBase = level * r.growth[kStatMagic];
            const int amount = heal.power * magicBase;
            healing.best = std::max(healing.best, amount);
            healing.total += heal.mpCost > 0 ? magicBase / 4 / heal.mpCost * amount : 0;
        }
        return healing;
    }

    static std::string Levels(const mkdata::Stage& stage) {
        int low = 99;
        int high = 0;
        for (const int l : stage.level) {
            if (l <= 0) continue;
            low = std::min(low, l);
            high = std::max(high, l);
        }
        return low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high);
    }

    static int PartyHp(const std::vector<Member>& party) {
        int hp = 0;
        for (const Member& m : party) hp += m.hp;
        return hp;
    }

    std::string Table() const {
        std::ostringstream out;
        char line[256];
        out << "| stage | maps | level | party HP | rounds | damage taken | of the party's HP | worst battle "
               "|\n";
        out << "|---|---|---|---|---|---|---|---|\n";
        for (const mkdata::Stage& stage : mkdata::kStages) {
            if (stage.boss) continue;
            const std::vector<Member> party = PartyOf(stage);
            const int hp = PartyHp(party);
            // Formation base + 2 comes a third of the time, the other two a third each.
            double rounds = 0;
            double damage = 0;
            double worst = 0;
            for (int f = 0; f < 3; ++f) {
                const Cost c = BattleCost(party, FoesOf(stage.formation + f));
                rounds += c.rounds / 3;
                damage += c.damage / 3;
                worst = std::max(worst, c.damage);
            }
            std::snprintf(line, sizeof line, "| %s | %s | %s | %d | %.1f | %.0f | %.0f%% | %.0f%% |\n",
                          stage.name, stage.maps, Levels(stage).c_str(), hp, rounds, damage,
                          100 * damage / hp, 100 * worst / hp);
            out << line;
        }
        out << "\n| boss | map | level | party HP | rounds to win | damage a round | of the party's HP | "
               "rounds it lasts unhealed | best heal | heals a round to hold it | the MP's healing for its "
               "damage "
               "|\n";
        out << "|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (const mkdata::Stage& stage : mkdata::kStages) {
            if (!stage.boss) continue;
            const std::vector<Member> party = PartyOf(stage);
            const int hp = PartyHp(party);
            const Foe lord = FoesOf(stage.formation).front();
            double dpr = 0;
            for (const Member& m : party) dpr += Blow(m, lord);
            const double perRound = kBossActions * ActionCost(lord, party, 0, true);
            const double rounds = lord.hp / dpr;
            const Healing healing = HealingOf(stage);
            std::snprintf(line, sizeof line,
                          "| %s | %s | %s | %d | %.1f | %.0f | %.0f%% | %.1f | %d | %.2f | %.1f x |\n",
                          stage.name, stage.maps, Levels(stage).c_str(), hp, rounds, perRound,
                          100 * perRound / hp, hp / perRound, healing.best, perRound / healing.best,
                          healing.total / (rounds * perRound));
            out << line;
        }
        return out.str();
    }

    std::unique_ptr<statetest::GameHolder> holder;
    int formations[200][6] = {};
};

// The table between the two marker lines of tools/WORLD.md.
std::string KeptTable() {
    std::ifstream in(fs::path(SELVO_SOURCE_DIR) / "tools" / "WORLD.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string begin = "<!-- balance table: begin -->\n";
    const size_t from = all.find(begin);
    const size_t to = all.find("<!-- balance table: end -->");
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return all.substr(from + begin.size(), to - from - begin.size());
}

TEST_F(Balance, TheWorldPageShowsWhatEachStageCosts) {
    const std::string table = Table();
    EXPECT_EQ(KeptTable(), table) << "tools/WORLD.md should hold, between its balance table markers:\n"
                                  << table;
}

// The early maps never wear a fresh party down, and no stage's battles take more than the party has.
TEST_F(Balance, NoStageCostsMoreThanThePartyCanTake) {
    for (const mkdata::Stage& stage : mkdata::kStages) {
        if (stage.boss) continue;
        SCOPED_TRACE(stage.name);
        const std::vector<Member> party = PartyOf(stage);
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE("formation " + std::to_string(stage.formation + f));
            const Cost c = BattleCost(party, FoesOf(stage.formation + f));
            EXPECT_LT(c.damage, 0.6 * PartyHp(party));
            EXPECT_LE(c.rounds, 8);
        }
    }
}

}  // namespace
