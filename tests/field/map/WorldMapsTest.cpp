#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "media/CReSur.h"
#include "tests/state/StateTestSupport.h"

// The built sample world, loaded map by map through the game's own loader, against the rules that
// keep it playable: the view fits, the edges block, every arrival stands on open floor, every warp
// and every person of the story is where the scenario looks for it and can be reached.
namespace {

struct Cell {
    int c;
    int r;
    bool operator<(const Cell& o) const { return c != o.c ? c < o.c : r < o.r; }
    bool operator==(const Cell& o) const = default;
};

struct WorldMap {
    int id;
    std::vector<std::pair<int, int>> arrivals;  // world positions the scenario puts the party at
    std::vector<int> warps;                     // objects that take the party elsewhere
    std::vector<int> people;                    // objects the scripts talk through (eventParam 1)
};

const std::vector<WorldMap>& World() {
    static const std::vector<WorldMap> world = {
        {900, {{1056, 96}, {3744, 96}, {96, 960}}, {38, 39, 40, 41, 42, 32, 33, 34, 43, 44}, {}},
        {901,
         {{2208, 2736}, {2208, 2928}, {1440, 1536}, {2976, 1872}, {3408, 1104}, {960, 2352}},
         {40, 41, 42, 43, 44, 37, 38, 39, 50},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {902, {{1296, 1536}, {1728, 864}}, {37, 38}, {32}},
        {903, {{1728, 720}}, {46}, {}},
        {904, {{912, 1248}}, {34}, {5, 32, 33, 35, 36}},
        {905, {{1632, 1248}}, {43}, {2, 3, 4, 32}},
        {906, {{1056, 2160}, {1056, 240}}, {32, 33, 34, 35, 36, 37}, {}},
        {907, {{528, 1248}}, {33}, {32}},
        {910, {{1488, 3120}, {384, 864}}, {32, 33, 34, 35}, {36, 37}},
        {911, {{384, 576}, {2640, 2160}}, {32, 33}, {1, 2, 34, 35}},
        {912, {{2880, 2544}, {912, 1344}}, {32, 33}, {34, 35}},
        {913, {{2880, 2544}}, {32}, {1, 33, 34}},
        {914, {{96, 384}, {2880, 2592}}, {32, 33}, {34, 35}},
        {915, {{2880, 2448}, {816, 1104}}, {32, 33}, {34, 35}},
        {916, {{816, 2448}}, {32}, {1, 34, 35, 36}},
        {917, {{2112, 960}, {1104, 624}}, {32, 33, 34}, {}},
    };
    return world;
}

class LoadedMap {
public:
    explicit LoadedMap(MapSceneEntity* map) : map_(map) {}
    int Width() const { return map_->mapHeader.mapWidth; }
    int Height() const { return map_->mapHeader.mapHeight; }
    int Collision(int c, int r) const {
        if (c < 0 || r < 0 || c >= Width() || r >= Height()) return 1;
        const size_t plane = static_cast<size_t>(Width()) * Height();
        return map_->mapHeader.mapCells[17 * plane + static_cast<size_t>(r) * Width() + c];
    }
    const MapObject& Object(int n) const { return map_->mapObjects[n]; }
    const ObjectPage& Page(int n) const { return map_->mapObjects[n].pages[0]; }
    Cell CellOf(int n) const { return {Object(n).worldX / 48, Object(n).worldY / 48}; }

    // The player fits where both cells of its footprint are open and no solid object stands in the way.
    bool PlayerFits(Cell at) const {
        if (Collision(at.c, at.r) == 1 || Collision(at.c + 1, at.r) == 1) return false;
        for (int n = 1; n < kMapObjectCount; ++n) {
            if (Object(n).fixedMotion == 1 || Page(n).triggerKind != 0) continue;
            const Cell o = CellOf(n);
            if (o.r == at.r && o.c >= at.c - 1 && o.c <= at.c + 1) return false;
        }
        return true;
    }

    // Cells the player reaches from a start by straight steps; walk-on warps end a walk.
    std::set<Cell> Reach(Cell start) const {
        std::set<Cell> warpCells;
        for (int n = 1; n < kMapObjectCount; ++n) {
            if (Object(n).fixedMotion == 0 && Page(n).triggerKind == 1) warpCells.insert(CellOf(n));
        }
        std::set<Cell> seen{start};
        std::queue<Cell> open;
        open.push(start);
        while (!open.empty()) {
            const Cell at = open.front();
            open.pop();
            if (warpCells.count(at) != 0) continue;
            const Cell next[4] = {{at.c, at.r - 1}, {at.c, at.r + 1}, {at.c - 1, at.r}, {at.c + 1, at.r}};
            for (const Cell& n : next) {
                if (seen.count(n) == 0 && PlayerFits(n)) {
                    seen.insert(n);
                    open.push(n);
                }
            }
        }
        return seen;
    }

private:
    MapSceneEntity* map_;
};

class SampleWorldMaps : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the cells, pages and names matter here; no picture is loaded.
        CReSur::SetSlotSources({[](int, const char16_t*) { return true; }, {}, {}});
    }
    void TearDown() override { CReSur::SetSlotSources({}); }
};

TEST_F(SampleWorldMaps, EveryMapLoadsAndKeepsTheRulesOfAPlayableWorld) {
    statetest::MessageCatcher messages;
    statetest::GameHolder holder(std::filesystem::path(SELVO_GAME_DIR) / "data");
    MapSceneEntity* map = holder.map();
    for (const WorldMap& w : World()) {
        SCOPED_TRACE("map " + std::to_string(w.id));
        map->mapObjects[0].worldX = w.arrivals[0].first;
        map->mapObjects[0].worldY = w.arrivals[0].second;
        ASSERT_TRUE(LoadScenarioSet(w.id));
        ASSERT_TRUE(messages.messages.empty());
        const LoadedMap m(map);

        // The view of 28 x 17 cells fits, and the edges block, with cells (0, 0) and (1, 0).
        EXPECT_GE(m.Width(), 28);
        EXPECT_GE(m.Height(), 17);
        bool edgesBlock = m.Collision(0, 0) == 1 && m.Collision(1, 0) == 1;
        for (int c = 0; c < m.Width(); ++c)
            edgesBlock = edgesBlock && m.Collision(c, 0) == 1 && m.Collision(c, m.Height() - 1) == 1;
        for (int r = 0; r < m.Height(); ++r)
            edgesBlock = edgesBlock && m.Collision(0, r) == 1 && m.Collision(m.Width() - 1, r) == 1;
        EXPECT_TRUE(edgesBlock);

        // No two objects share a start cell.
        std::set<Cell> starts;
        int placed = 0;
        for (int n = 1; n < kMapObjectCount; ++n) {
            if (m.Object(n).fixedMotion == 1) continue;
            ++placed;
            starts.insert(m.CellOf(n));
        }
        EXPECT_EQ(static_cast<int>(starts.size()), placed);

        // Arrivals: whole cells inside the map, on open floor, all in one walkable area.
        std::vector<Cell> arrivals;
        for (const auto& [x, y] : w.arrivals) {
            EXPECT_EQ(x % 48, 0);
            EXPECT_EQ(y % 48, 0);
            arrivals.push_back({x / 48, y / 48});
            EXPECT_TRUE(m.PlayerFits(arrivals.back())) << "arrival " << x << ", " << y;
        }
        const std::set<Cell> reach = m.Reach(arrivals[0]);
        for (const Cell& a : arrivals) EXPECT_EQ(reach.count(a), 1u) << "arrival cell " << a.c << ", " << a.r;

        // Warps: placed, triggers, never on an arrival cell, reachable, with a wall beyond a walk-on one.
        for (int n : w.warps) {
            SCOPED_TRACE("warp object " + std::to_string(n));
            ASSERT_EQ(m.Object(n).fixedMotion, 0);
            const Cell at = m.CellOf(n);
            for (const Cell& a : arrivals) EXPECT_FALSE(at == a);
            const int kind = m.Page(n).triggerKind;
            if (kind == 1) {
                EXPECT_EQ(reach.count(at), 1u);
                const bool wallBeyond =
                    (m.Collision(at.c, at.r - 1) == 1 && m.Collision(at.c + 1, at.r - 1) == 1) ||
                    (m.Collision(at.c, at.r + 1) == 1 && m.Collision(at.c + 1, at.r + 1) == 1) ||
                    m.Collision(at.c - 1, at.r) == 1 || m.Collision(at.c + 2, at.r) == 1;
                EXPECT_TRUE(wallBeyond);
            } else {
                ASSERT_EQ(kind, 2) << "a door is pushed into from below";
                EXPECT_EQ(reach.count({at.c, at.r + 1}), 1u);
            }
        }

        // The people of the story: solid, with eventParam 1, and a free cell below to talk from.
        for (int n : w.people) {
            SCOPED_TRACE("object " + std::to_string(n));
            ASSERT_EQ(m.Object(n).fixedMotion, 0);
            EXPECT_EQ(m.Page(n).eventParam, 1);
            EXPECT_EQ(m.Page(n).triggerKind, 0);
            const Cell at = m.CellOf(n);
            EXPECT_EQ(reach.count({at.c, at.r + 1}), 1u);
        }
    }
}

}  // namespace
