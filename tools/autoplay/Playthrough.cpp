#include "tools/autoplay/Playthrough.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/Game.h"
#include "battle/BattleCodes.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "tools/autoplay/Player.h"
#include "tools/mkdata/SampleStages.h"

namespace autoplay {

namespace {

constexpr int kLion = 40;
constexpr int kMireille = 41;
constexpr int kSera = 42;
constexpr int kGard = 43;
constexpr int kKai = 44;

constexpr int kTown = 901;
constexpr int kForest = 906;

// Spells and items the player reaches for by name.
constexpr int kSpellReturn = 9;
constexpr int kSpellPurify = 7;
constexpr int kSpellSanctuary = 80;
constexpr int kSpellStrength = 19;
constexpr int kItemHerb = 1;
constexpr int kItemPotion = 2;
constexpr int kItemAntidote = 4;
constexpr int kItemFeather = 17;
constexpr int kItemFruit = 19;

bool Able(const PartyBattler& m) {
    return m.absent == 0 && m.knockedOut == 0 && m.escaped == 0 && m.ailments[4] == 0;
}

bool SingleTarget(const MagicRecord& s) {
    return s.targetKind == 1 || s.targetKind == 2 || s.targetKind == 6 || s.targetKind == 7 ||
           s.targetKind == 12;
}

// The strongest spell of a type that the member in this party slot can pay for now.
int BestSpell(int slot, int type, bool single, int mp, int en) {
    const MapSceneEntity* map = Player::Map();
    const int c = map->roster[slot];
    int best = 0;
    for (int k = 0; k < kSpellListCapacity; ++k) {
        const int id = map->SpellList[c][k].spellId;
        if (id <= 0 || id >= kMagicCount) continue;
        const MagicRecord& s = map->magic[id];
        if (s.type != type || s.attr >= 14 || s.mpCost > mp || s.enCost > en || id >= 87) continue;
        if (SingleTarget(s) != single) continue;
        if (best == 0 || s.power > map->magic[best].power) best = id;
    }
    return best;
}

// ガルド keeps enough MP for two sanctuaries, for the lords' battles.
int KeptMp(int c) {
    return c == kGard ? 2 * Player::Map()->magic[kSpellSanctuary].mpCost : 0;
}

int BattleSpell(int slot, int type, bool single) {
    const PartyBattler& m = Player::Battle()->party[slot];
    return BestSpell(slot, type, single, m.mp - KeptMp(Player::Map()->roster[slot]), m.en);
}

// The able member with the smallest share of its HP, below the given share; -1 when nobody is.
int WeakestMember(double below) {
    const BattleSceneEntity* b = Player::Battle();
    int who = -1;
    double least = below;
    for (int s = 0; s < kPartySlotCount; ++s) {
        const PartyBattler& m = b->party[s];
        if (!Able(m) || m.maxHp <= 0) continue;
        const double share = static_cast<double>(m.hp) / m.maxHp;
        if (share < least) {
            least = share;
            who = s;
        }
    }
    return who;
}

int FallenMember() {
    const BattleSceneEntity* b = Player::Battle();
    for (int s = 0; s < kPartySlotCount; ++s) {
        const PartyBattler& m = b->party[s];
        if (m.absent == 0 && m.escaped == 0 && m.knockedOut != 0) return s;
    }
    return -1;
}

int WeakestEnemy() {
    const BattleSceneEntity* b = Player::Battle();
    int who = 0;
    int least = -1;
    for (int e = 0; e < kEnemySlotCount; ++e) {
        const EnemyBattler& x = b->enemies[e];
        if (x.dead != 0 || x.removed != 0 || x.absent != 0 || x.hp <= 0) continue;
        if (least < 0 || x.hp < least) {
            least = x.hp;
            who = e;
        }
    }
    return who;
}

Order Attack() {
    Order o;
    o.enemy = WeakestEnemy();
    return o;
}

// A spell or an item at a party member (slot), or at the weakest enemy (member -1).
Order Aimed(Order::Kind kind, int id, int member) {
    Order o;
    o.kind = kind;
    (kind == Order::kSpell ? o.spell : o.item) = id;
    o.member = member;
    o.enemy = WeakestEnemy();
    return o;
}

Order Cast(int spell, int member) {
    return Aimed(Order::kSpell, spell, member);
}

Order Use(int item, int member) {
    return Aimed(Order::kItem, item, member);
}

// How much a spell of this member's heals now; the battle reads the member's magic power.
int HealAmount(int slot, int spell) {
    return Player::Map()->magic[spell].power * Player::Battle()->party[slot].mgcPow;
}

// Ordinary battles: whoever is badly hurt gets a healer's spell when it mends a good part of the wound,
// else a potion from the mage or the priestess; everyone else attacks the weakest enemy.
Order RandomBattlePlan(int slot) {
    const int c = Player::Map()->roster[slot];
    const int hurt = WeakestMember(0.4);
    if (hurt >= 0) {
        const PartyBattler& h = Player::Battle()->party[hurt];
        if (c == kLion || c == kGard) {
            const int heal = BattleSpell(slot, battle::kSpellHeal, true);
            if (heal != 0 && HealAmount(slot, heal) * 4 >= h.maxHp) return Cast(heal, hurt);
        }
        if ((c == kMireille || c == kSera) && Player::Quantity(kItemPotion) > 0)
            return Use(kItemPotion, hurt);
    }
    return Attack();
}

// The bosses: セラ lends リオン her strength first, ガルド raises the party's guard with his sanctuary
// (its barrier turns every spell away, the party's own healing too, so the wounded are mended with
// items from then on), セラ and ミレイユ bring the fallen back and hand out fruit and potions, the
// fighters strike.
Order BossPlan(int slot) {
    const BattleSceneEntity* b = Player::Battle();
    const MapSceneEntity* map = Player::Map();
    const int c = map->roster[slot];
    const PartyBattler& m = b->party[slot];
    const int fallen = FallenMember();
    const int low = WeakestMember(0.5);
    const int lion = Player::SlotOf(kLion);
    if (c == kSera && lion >= 0 && Able(b->party[lion]) && b->party[lion].statChanges.powUp == 0 &&
        b->party[lion].barrier == 0 && m.mp >= map->magic[kSpellStrength].mpCost) {
        return Cast(kSpellStrength, lion);
    }
    if (c == kGard) {
        int unguarded = 0;
        for (const PartyBattler& x : b->party) unguarded += Able(x) && x.barrier == 0;
        bool known = false;
        for (const SpellListEntry& e : map->SpellList[c]) known = known || e.spellId == kSpellSanctuary;
        if (unguarded >= 2 && known && m.mp >= map->magic[kSpellSanctuary].mpCost) {
            Order o = Cast(kSpellSanctuary, 0);
            o.wholeSide = true;
            return o;
        }
    }
    if (c == kSera || c == kMireille) {
        if (fallen >= 0 && Player::Quantity(kItemFeather) > 0) return Use(kItemFeather, fallen);
        if (low >= 0 && Player::Quantity(kItemFruit) > 0) return Use(kItemFruit, low);
        if (low >= 0 && Player::Quantity(kItemPotion) > 0) return Use(kItemPotion, low);
        // Their blows do nothing to a boss: they guard until somebody needs them.
        Order guard;
        guard.kind = Order::kGuard;
        return guard;
    }
    return Attack();
}

// The party as the kept script's header records it: "gold G levels L40 L41 L42 L43 L44".
std::string Summary() {
    const MapSceneEntity* map = Player::Map();
    std::ostringstream out;
    out << "gold " << map->gold << " levels";
    for (const int c : mkdata::kStageCharacters) out << " " << map->characters[c].level;
    return out.str();
}

class Route {
public:
    explicit Route(Player& player) : p(player) {}

    bool Log(const std::string& what) {
        std::fprintf(stderr, "selvo-autoplay: frame %d: %s; %s\n", p.FrameNumber(), what.c_str(),
                     Summary().c_str());
        return true;
    }

    // Between battles: the healers mend whoever is hurt, the fallen get up with a feather, poison is
    // drawn out. Spells first, items when the spells are spent.
    bool Mend(double share) {
        for (int round = 0; round < 12; ++round) {
            const MapSceneEntity* map = Player::Map();
            int hurt = -1;
            int fallen = -1;
            int poisoned = -1;
            double least = share;
            for (int s = 0; s < map->partyCount; ++s) {
                const int c = map->roster[s];
                if (map->characterAbsent[c] != 0) continue;
                const CharacterRecord& r = map->characters[c];
                if (r.hp <= 0) {
                    fallen = s;
                    continue;
                }
                if (r.ailments[0] != 0) poisoned = s;
                const double part = static_cast<double>(r.hp) / std::max(1, r.maxHp);
                if (part < least) {
                    least = part;
                    hurt = s;
                }
            }
            if (fallen >= 0 && Player::Quantity(kItemFeather) > 0) {
                if (!p.UseItemInField(kItemFeather, fallen)) return false;
                continue;
            }
            if (poisoned >= 0) {
                if (CastFrom({kLion}, kSpellPurify, poisoned)) continue;
                if (!p.Failure().empty()) return false;
                if (Player::Quantity(kItemAntidote) > 0) {
                    if (!p.UseItemInField(kItemAntidote, poisoned)) return false;
                    continue;
                }
            }
            if (hurt < 0) return true;
            if (CastHeal(hurt)) continue;
            if (!p.Failure().empty()) return false;
            // The smallest item that mends most of the wound.
            const CharacterRecord& r = map->characters[map->roster[hurt]];
            const int missing = r.maxHp - r.hp;
            int use = 0;
            for (const int item : {kItemHerb, kItemPotion, kItemFruit}) {
                if (Player::Quantity(item) == 0) continue;
                use = item;
                if (2 * map->items[item].amount >= missing) break;
            }
            if (use == 0) return true;
            if (!p.UseItemInField(use, hurt)) return false;
        }
        return true;
    }

    // A healer's spell, when it mends at least a fifth of the target's HP.
    bool CastHeal(int target) {
        const MapSceneEntity* map = Player::Map();
        const CharacterRecord& hurt = map->characters[map->roster[target]];
        for (const int healer : {kGard, kLion}) {
            const int slot = Player::SlotOf(healer);
            if (slot < 0 || map->characterAbsent[healer] != 0) continue;
            const CharacterRecord& r = map->characters[healer];
            if (r.hp <= 0) continue;
            const int spell = BestSpell(slot, battle::kSpellHeal, true, r.mp - KeptMp(healer), r.en);
            if (spell != 0 && map->magic[spell].power * r.mgcPow * 5 >= hurt.maxHp) {
                return p.CastInField(slot, spell, target);
            }
        }
        return false;
    }

    bool CastFrom(std::initializer_list<int> casters, int spell, int target) {
        const MapSceneEntity* map = Player::Map();
        for (const int caster : casters) {
            const int slot = Player::SlotOf(caster);
            if (slot < 0 || map->characterAbsent[caster] != 0) continue;
            const CharacterRecord& r = map->characters[caster];
            bool known = false;
            for (const SpellListEntry& e : map->SpellList[caster]) known = known || e.spellId == spell;
            if (!known || r.hp <= 0 || r.mp < map->magic[spell].mpCost) continue;
            return p.CastInField(slot, spell, target);
        }
        return false;
    }

    // Puts on each member the kit of a stage, of what is at hand.
    bool Wear(const mkdata::Stage& stage) {
        for (int k = 0; k < mkdata::kStageMembers; ++k) {
            const int c = mkdata::kStageCharacters[k];
            const int slot = Player::SlotOf(c);
            if (slot < 0 || Player::Map()->characterAbsent[c] != 0) continue;
            const mkdata::Kit& kit = stage.kit[k];
            const CharacterRecord& r = Player::Map()->characters[c];
            if (kit.weapon != 0 && r.weaponItem != kit.weapon && Player::Quantity(kit.weapon) > 0) {
                if (!p.Equip(slot, kit.weapon)) return false;
            }
            for (int a = 0; a < 4; ++a) {
                const int item = kit.armour[a];
                if (item != 0 && r.armourItems[a] != item && Player::Quantity(item) > 0) {
                    if (!p.Equip(slot, item)) return false;
                }
            }
        }
        return true;
    }

    // The stage's purchases at a counter: every item of its kit the party does not hold or wear yet.
    std::vector<std::pair<int, int>> Missing(const mkdata::Stage& stage, int firstType, int lastType) {
        std::vector<std::pair<int, int>> buy;
        const MapSceneEntity* map = Player::Map();
        for (int k = 0; k < mkdata::kStageMembers; ++k) {
            const int c = mkdata::kStageCharacters[k];
            if (map->characterAbsent[c] != 0) continue;
            const mkdata::Kit& kit = stage.kit[k];
            const CharacterRecord& r = map->characters[c];
            const int items[5] = {kit.weapon, kit.armour[0], kit.armour[1], kit.armour[2], kit.armour[3]};
            const int worn[5] = {r.weaponItem, r.armourItems[0], r.armourItems[1], r.armourItems[2],
                                 r.armourItems[3]};
            for (int i = 0; i < 5; ++i) {
                const int item = items[i];
                if (item == 0 || worn[i] == item) continue;
                const int type = map->items[item].type;
                if (type < firstType || type > lastType) continue;
                int wanted = 1;
                for (const auto& [id, n] : buy) wanted += id == item ? n : 0;
                if (Player::Quantity(item) >= wanted) continue;
                bool merged = false;
                for (auto& [id, n] : buy) {
                    if (id == item) {
                        ++n;
                        merged = true;
                    }
                }
                if (!merged) buy.emplace_back(item, 1);
            }
        }
        return buy;
    }

    bool ShopFor(const mkdata::Stage& stage, int weaponCounter, int armourCounter) {
        const std::vector<std::pair<int, int>> weapons = Missing(stage, 14, 14);
        const std::vector<std::pair<int, int>> armour = Missing(stage, 15, 18);
        if (!weapons.empty() && !p.Shop(weaponCounter, weapons)) return false;
        if (!armour.empty() && !p.Shop(armourCounter, armour)) return false;
        return true;
    }

    // Speaks to the boss standing before the party (object 1), answers yes and fights its battle; a random
    // battle met on the way to the question is fought first. The scenario variable records the victory.
    bool FightBoss(int formation, int beaten, const std::string& shot) {
        Log("before the boss of formation " + std::to_string(formation));
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!p.TalkTo(1, 1)) return false;
            if (!p.Until([] { return Player::Map()->SceneId == 3; }, 600))
                return p.Fail("the boss's battle did not begin");
            if (Player::Map()->formationId != formation) {
                if (!p.WaitForMapAtRest()) return false;
                continue;
            }
            p.SetBattlePlan(BossPlan);
            const bool fought = p.Idle(200) && p.Shot(shot) && p.Fight();
            p.SetBattlePlan(RandomBattlePlan);
            if (!fought || !AfterBossBattle()) return false;
            return Player::Map()->EventVariables[beaten] == 1 || p.Fail("the boss was not beaten");
        }
        return p.Fail("the boss's battle never came");
    }

    // Back on the map after a boss's battle: its last words, then the party is free again.
    bool AfterBossBattle() {
        if (!p.Until([] { return Player::Map()->SceneId == 4 && Player::Windows().messageState != 0; }, 900))
            return p.Fail("no word after the boss's battle");
        return p.ReadTalk(0) && p.WaitForMapAtRest();
    }

    // The ways between the maps: each warp cell and the map it leads to.
    struct Way {
        int from;
        Cell warp;
        int to;
    };
    static constexpr Way kWays[] = {
        {901, {46, 66}, 900}, {900, {22, 1}, 901},  {900, {77, 1}, 906},  {900, {1, 20}, 917},
        {906, {22, 46}, 900}, {906, {22, 4}, 910},  {910, {31, 66}, 906}, {910, {8, 17}, 911},
        {911, {8, 11}, 910},  {911, {55, 46}, 912}, {912, {60, 54}, 911}, {912, {19, 27}, 913},
        {913, {60, 54}, 912}, {917, {45, 20}, 900}, {917, {23, 12}, 914}, {914, {1, 8}, 917},
        {914, {60, 53}, 915}, {915, {60, 52}, 914}, {915, {17, 22}, 916}, {916, {17, 52}, 915},
        {902, {27, 33}, 901}, {904, {19, 27}, 901}, {907, {11, 27}, 901},
    };

    // The next way to take from this map toward the target, by the fewest maps.
    static const Way* NextWay(int from, int target) {
        std::vector<int> maps = {from};
        std::vector<const Way*> first = {nullptr};
        for (size_t k = 0; k < maps.size(); ++k) {
            if (maps[k] == target) return first[k];
            for (const Way& w : kWays) {
                if (w.from != maps[k] || std::find(maps.begin(), maps.end(), w.to) != maps.end()) continue;
                maps.push_back(w.to);
                first.push_back(first[k] != nullptr ? first[k] : &w);
            }
        }
        return nullptr;
    }

    // Goes to a map, map by map, mending between them; home is reached by リオン's return spell when he
    // can cast it. A party worn down on the way goes home to rest first and then on again.
    bool GoTo(int target) {
        for (int hops = 0; hops < 40 && Player::Map()->mapId != target; ++hops) {
            const int here = Player::Map()->mapId;
            if (target == kTown && here >= kForest) {
                if (CastFrom({kLion}, kSpellReturn, -1)) {
                    if (Player::Map()->mapId != kTown) return p.Fail("the return spell went astray");
                    continue;
                }
                if (!p.Failure().empty()) return false;
            }
            const Way* way = NextWay(here, target);
            if (way == nullptr)
                return p.Fail("no way from map " + std::to_string(here) + " to " + std::to_string(target));
            if (!p.WarpAt(way->warp, way->to)) return false;
            if (Player::Map()->mapId == kTown || Player::Map()->mapId == target) continue;
            if (!Mend(0.6)) return false;
            if (!retreating_ && WornDown()) {
                Log("worn down: home to rest");
                retreating_ = true;
                const bool rested = GoTo(kTown) && Rest();
                retreating_ = false;
                if (!rested) return false;
            }
        }
        return Player::Map()->mapId == target || p.Fail("never reached map " + std::to_string(target));
    }

    // Less than half the party's HP left after mending, or somebody fallen and no feather to raise them.
    bool WornDown() const {
        const MapSceneEntity* map = Player::Map();
        int hp = 0;
        int maxHp = 0;
        bool fallen = false;
        for (int s = 0; s < map->partyCount; ++s) {
            const int c = map->roster[s];
            if (map->characterAbsent[c] != 0) continue;
            hp += std::max(0, map->characters[c].hp);
            maxHp += map->characters[c].maxHp;
            fallen = fallen || map->characters[c].hp <= 0;
        }
        return 2 * hp < maxHp || (fallen && Player::Quantity(kItemFeather) == 0);
    }

    // A night at the inn, paid before anything else, so that the shopping never leaves too little for it.
    bool StayTheNight() { return p.DoorAt({30, 31}, 902) && p.StayAtInn(32) && p.WarpAt({27, 33}, kTown); }

    // A night at the inn, and potions for the way.
    bool Rest() {
        return StayTheNight() && p.DoorAt({20, 48}, 907) && p.Shop(32, {{kItemPotion, 4}}) &&
               p.WarpAt({11, 27}, kTown);
    }

    // In the town: a night at the inn, the items, then the weapons and armour of the stage ahead.
    bool TownVisit(const mkdata::Stage& ahead, const std::vector<std::pair<int, int>>& items) {
        if (!StayTheNight()) return false;
        if (!p.DoorAt({20, 48}, 907) || !p.Shop(32, items) || !p.WarpAt({11, 27}, kTown)) return false;
        if (!p.DoorAt({62, 38}, 904) || !ShopFor(ahead, 35, 36) || !Wear(ahead)) return false;
        return p.WarpAt({19, 27}, kTown);
    }

    // Before a boss: the hurt are mended with items, so that the healers keep their magic for the battle.
    bool MendWithItems(double share) {
        for (int round = 0; round < 12; ++round) {
            const MapSceneEntity* map = Player::Map();
            int hurt = -1;
            double least = share;
            for (int s = 0; s < map->partyCount; ++s) {
                const int c = map->roster[s];
                if (map->characterAbsent[c] != 0) continue;
                const CharacterRecord& r = map->characters[c];
                if (r.hp <= 0) {
                    if (Player::Quantity(kItemFeather) > 0 && !p.UseItemInField(kItemFeather, s))
                        return false;
                    continue;
                }
                const double part = static_cast<double>(r.hp) / std::max(1, r.maxHp);
                if (part < least) {
                    least = part;
                    hurt = s;
                }
            }
            if (hurt < 0) return true;
            const CharacterRecord& r = map->characters[map->roster[hurt]];
            const int item =
                r.maxHp - r.hp > 600 && Player::Quantity(kItemFruit) > 1 ? kItemFruit : kItemPotion;
            if (Player::Quantity(item) == 0) return Mend(share);
            if (!p.UseItemInField(item, hurt)) return false;
        }
        return true;
    }

    // After a battle: the hurt are mended.
    bool AfterBattle() { return Mend(0.5); }

    bool Play();
    const std::string& EndSummary() const { return endSummary_; }

private:
    std::string endSummary_;
    bool retreating_ = false;
    Player& p;
};

bool Route::Play() {
    using mkdata::kStages;
    const mkdata::Stage& start = kStages[0];
    if (!p.StartNewGame() || !p.Shot("playthrough-01-town.png")) return false;
    Log("a new game in the town");
    // The mage and the priestess fight from the back row.
    if (!p.ToggleRow(Player::SlotOf(kMireille)) || !p.ToggleRow(Player::SlotOf(kSera))) return false;
    // The first shopping: weapons and armour, then herbs and a potion.
    if (!p.DoorAt({62, 38}, 904) || !ShopFor(start, 32, 33) || !Wear(start)) return false;
    if (!p.WarpAt({19, 27}, 901)) return false;
    if (!p.DoorAt({20, 48}, 907) || !p.Shop(32, {{kItemHerb, 4}, {kItemPotion, 4}})) return false;
    if (!p.WarpAt({11, 27}, 901)) return false;
    Log("shopped");

    // Out of the south gate, across the grassland to the forest and through it to the cave.
    if (!GoTo(910)) return false;
    Log("the cave");
    if (!p.OpenChest(36) || !Wear(kStages[1]) || !p.OpenChest(37) || !Mend(0.6)) return false;
    // The captives join; the cave's chests of this floor hold a lance and a shield for ガルド.
    if (!GoTo(911) || !p.TalkTo(1, 1) || !p.Shot("playthrough-02-captives.png")) return false;
    Log("the captives joined");
    if (!p.OpenChest(34) || !p.OpenChest(35) || !Wear(kStages[2]) || !Mend(0.6)) return false;

    // Back to the town for the new wares and a night at the inn, and down to the third floor.
    if (!GoTo(kTown) || !TownVisit(kStages[3], {{kItemFeather, 2}, {kItemPotion, 5}})) return false;
    if (!GoTo(912)) return false;
    Log("the cave's third floor");
    if (!p.OpenChest(34) || !p.OpenChest(35) || !Wear(kStages[4]) || !Mend(0.6)) return false;

    // With the third floor's gold, home to buy the armour of the lord's battle, and down again.
    if (!GoTo(kTown) || !TownVisit(kStages[6], {{kItemFeather, 6}, {kItemFruit, 6}, {kItemPotion, 10}}))
        return false;
    if (!GoTo(913)) return false;
    Log("the cave's fourth floor");
    if (!p.OpenChest(33) || !p.OpenChest(34) || !Wear(kStages[6]) || !MendWithItems(0.95)) return false;

    // The cave's lord.
    if (!FightBoss(80, 19, "playthrough-03-cave-lord.png")) return false;
    Log("the cave's lord beaten");

    // Home for the tower's kit, then west over the pass to the tower and up its three floors.
    if (!Mend(0.5) || !GoTo(kTown) ||
        !TownVisit(kStages[7], {{kItemFeather, 6}, {kItemFruit, 6}, {kItemPotion, 10}}))
        return false;
    if (!GoTo(914)) return false;
    Log("the tower");
    if (!p.OpenChest(34) || !p.OpenChest(35) || !Wear(kStages[8]) || !Mend(0.6)) return false;
    if (!GoTo(915) || !p.OpenChest(34) || !p.OpenChest(35) || !Wear(kStages[9]) || !Mend(0.6)) return false;
    if (!GoTo(916) || !p.OpenChest(34) || !p.OpenChest(35) || !p.OpenChest(36) || !Wear(kStages[10]) ||
        !MendWithItems(0.95))
        return false;

    // The demon lord.
    if (!FightBoss(81, 20, "playthrough-04-demon-lord.png")) return false;
    Log("the demon lord beaten");

    // Home, and the king's thanks.
    if (!Mend(0.5) || !GoTo(kTown)) return false;
    endSummary_ = Summary();
    if (!p.TalkTo(9)) return false;
    if (!p.Until([] { return Player::Map()->SceneId == scene::kEndPicture; }, 900))
        return p.Fail("no end picture");
    return true;
}

}  // namespace

PlaythroughResult PlayThrough(GameHarness& harness, uint32_t seed, const std::filesystem::path& shotFolder) {
    Player p(harness, seed, shotFolder);
    p.SetBattlePlan(RandomBattlePlan);
    PlaythroughResult result;
    Route route(p);
    p.SetAfterBattle([&route] { return route.AfterBattle(); });
    if (route.Play()) {
        result.endPictureFrame = p.FrameNumber();
        if (p.Idle(120) && p.Shot("playthrough-05-end.png") &&
            p.Until([] { return Player::Map()->SceneId == scene::kTitle; }, 3000, {}) && p.Idle(90) &&
            p.Shot("playthrough-06-title.png")) {
            result.titleFrame = p.FrameNumber();
        }
    }
    result.failure = p.Failure();
    if (result.failure.empty() && result.titleFrame == 0)
        result.failure = "the game did not come back to the title";
    result.summary = route.EndSummary();
    result.script = p.Script({
        "A whole game of the sample world, from a new game to the end picture and back to the title: the",
        "town, the grassland, the forest and the cave's four floors (the captives join on the second), the",
        "cave's lord, the pass and the tower's three floors, the demon lord and the king. Played and written",
        "by selvo-autoplay (see README.md), which makes it again after a change to the game or its data:",
        "  build/tools/selvo-autoplay FRESH_COPY_OF_build/game tools/play/scripts/playthrough.txt",
        "The test WholeGame.ThePlaythroughScriptReachesTheEndPicture replays it and checks the line below:",
        "at the end picture: " + result.summary,
    });
    return result;
}

}  // namespace autoplay
