#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "battle/CObjectIcDXBtl.h"
#include "media/CDx_Gr.h"
#include "state/BattleSceneEntity.h"
#include "tests/field/events/EventTestSupport.h"
#include "tests/ui/MenuSprites.h"

// What a player sees of the sample world where the game's layout and the sample pictures and texts
// meet: the title's entries, the enemies of every formation, the shop's row of members.
namespace {

using eventtest::EventWorld;

constexpr int kCommandWindowTop = 720 - 144;
constexpr int kFirstPartyX = 741;

class SampleWorldLayout : public EventWorld {};

// The title underlines the chosen entry 61 pixels below its top, and the entry bobs up to 16 pixels
// lower: drawn three times its size, cell rows 15 to 22 of each entry lie under the line.
TEST_F(SampleWorldLayout, TheTitleEntriesKeepClearOfTheirUnderline) {
    std::vector<uint16_t> texels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(2, texels, &w, &h));
    ASSERT_EQ(w, 512);
    for (const int top : {0, 32}) {
        SCOPED_TRACE(top == 0 ? "New" : "Continue");
        int above = 0;
        int under = 0;
        for (int y = top; y < top + 32; ++y) {
            for (int x = 160; x < 256; ++x) {
                const bool opaque = (texels[static_cast<size_t>(y) * w + x] & 0x8000) != 0;
                if (!opaque) continue;
                if (y - top >= 15 && y - top <= 22) {
                    ++under;
                } else {
                    ++above;
                }
            }
        }
        EXPECT_GT(above, 100) << "the entry's words are there";
        EXPECT_EQ(under, 0);
    }
}

// Every formation of the maps shows each of its enemies whole, between the screen's top, the party
// and the command window, as one creature: each cell of an enemy sheet is 64 texels wide and the
// cell beside it is the same creature attacking.
TEST_F(SampleWorldLayout, EveryFormationShowsItsEnemiesWholeAndOnce) {
    ASSERT_TRUE(Enter(900, 22 * 48, 5 * 48));
    MapSceneEntity* map = Map();
    const BattleSceneEntity* battle = g_pGame->pBattleScene;
    int formations = 0;
    for (int k = 0; k < 200; ++k) {
        bool any = false;
        for (int s = 0; s < 6; ++s) any = any || map->formationMonsters[k][s] != 0;
        if (!any) continue;
        ++formations;
        SCOPED_TRACE("formation " + std::to_string(k));
        map->formationId = k;
        map->battleKind = 0;
        map->battleSetUpDone = 0;
        CObjectIcDXBtl().SetUpBattle();
        for (int s = 0; s < map->enemySlots; ++s) {
            const int monster = map->formationMonsters[k][s];
            if (monster == 0) continue;
            SCOPED_TRACE("slot " + std::to_string(s));
            ASSERT_LT(s, 5) << "slot 5 is never placed";
            EXPECT_GT(map->monsterStats[monster - 1].maxHp, 0) << "monster " << monster << " is a shadow";
            const int size = map->formationSize[k][s];
            EXPECT_TRUE(size == 0 || size == 2) << "size " << size << " takes two cells side by side";
            const int width = 3 * 64;
            const int height = size == 2 ? 3 * 160 : 3 * 80;
            const EnemyBattler& e = battle->enemies[s];
            EXPECT_GE(e.screenX, 0);
            EXPECT_LE(e.screenX + width, kFirstPartyX);
            EXPECT_GE(e.screenY, 0);
            EXPECT_LE(e.screenY + height, kCommandWindowTop);
        }
    }
    EXPECT_GE(formations, 17);
}

// Below the buy list each member's name is followed by a mark comparing the item with what the
// member wears; no mark may run into the next name, whatever the item.
TEST_F(SampleWorldLayout, TheShopsRowOfMembersNeverRunsTogether) {
    ASSERT_TRUE(EnterBelow(904, 33));
    Map()->gold = 5000;
    for (int c = 43; c <= 44; ++c) Map()->characterAbsent[c] = 0;
    Map()->partyCount = 5;
    for (int s = 0; s < 5; ++s) Map()->roster[s] = 40 + s;
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk());
    ASSERT_TRUE(Until([] { return Map()->shopActive == 1; }, 30));
    ASSERT_TRUE(Frames(20));
    ASSERT_TRUE(Hold({gamekey::kConfirm}, 2) && Frames(20));  // the amount
    ASSERT_TRUE(Hold({gamekey::kConfirm}, 2) && Frames(40));  // the list
    ASSERT_EQ(Map()->shopMode, 3);
    int marks = 0;
    for (int row = 0; row < Map()->shopItemCount; ++row) {
        SCOPED_TRACE("item " + std::to_string(Map()->shopItems[Windows().targetRow]));
        std::vector<int> starts;
        for (const QueuedQuad& q : QueuedQuads(*g_pGame->pRenderer)) {
            if (q.y == 522 && q.h == 25 && q.texture >= 424) starts.push_back(q.x);
        }
        std::sort(starts.begin(), starts.end());
        for (size_t i = 1; i < starts.size(); ++i) {
            EXPECT_GE(starts[i] - starts[i - 1], 20)
                << "glyphs at x " << starts[i - 1] << " and " << starts[i];
        }
        marks += static_cast<int>(starts.size());
        ASSERT_TRUE(Hold({gamekey::kDown}, 2) && Frames(4));
    }
    EXPECT_GT(marks, 0);
}

// The battle reads each pose of a member or a special foe from one cell of its sheet; every such
// cell holds one whole figure (nothing touches its left or right edge), and the knocked-out cell
// shows it lying down.
TEST_F(SampleWorldLayout, EveryBattlePoseCellHoldsOneWholeFigure) {
    struct PoseCell {
        int width;
        int x;
        int y;
    };
    const PoseCell poses[] = {
        {64, 0, 0},     {64, 0, 80},    {64, 64, 80},   {64, 128, 80},  {64, 192, 80},  {64, 0, 160},
        {64, 64, 160},  {64, 128, 160}, {64, 256, 0},   {64, 320, 0},   {64, 384, 0},   {64, 448, 0},
        {64, 256, 80},  {64, 320, 80},  {64, 384, 80},  {64, 448, 80},  {64, 256, 160}, {64, 320, 160},
        {64, 384, 160}, {64, 448, 160}, {32, 256, 256}, {32, 288, 256}, {32, 320, 256}, {32, 352, 256},
        {32, 384, 256}, {32, 416, 256}, {32, 448, 256}, {32, 480, 256}, {32, 256, 336}, {32, 288, 336},
        {32, 320, 336}, {32, 352, 336}, {64, 384, 336}, {64, 448, 336}, {64, 384, 416}, {64, 448, 416},
    };
    for (const int slot : {112, 113, 114, 115, 116, 301}) {
        SCOPED_TRACE("texture " + std::to_string(slot));
        std::vector<uint16_t> texels;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(slot, texels, &w, &h));
        ASSERT_EQ(w, 512);
        auto opaque = [&](int x, int y) { return (texels[static_cast<size_t>(y) * w + x] & 0x8000) != 0; };
        for (const PoseCell& cell : poses) {
            SCOPED_TRACE("cell " + std::to_string(cell.x) + ", " + std::to_string(cell.y));
            int count = 0;
            int edge = 0;
            for (int y = cell.y; y < cell.y + 80; ++y) {
                for (int x = cell.x; x < cell.x + cell.width; ++x) {
                    if (!opaque(x, y)) continue;
                    ++count;
                    if (x == cell.x || x == cell.x + cell.width - 1) ++edge;
                }
            }
            EXPECT_GT(count, 200) << "no figure";
            EXPECT_EQ(edge, 0) << "the figure is cut by its cell";
        }
        // Knocked out: the 80 x 80 cell at (128, 0); the figure lies wider than it stands tall.
        int left = 80, right = -1, top = 80, bottom = -1;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (!opaque(128 + x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "no knocked-out figure";
        EXPECT_GT(right - left, 2 * (bottom - top));
    }
}

// A blow shows its hit effect on the target from the start of the attack to its end, mostly as frame 0,
// which is read from the column left of frame 1 (the sheet wraps round at its left edge): the last
// column of every effect, which that is, stays empty, and frames 1 and 2 show the hit.
TEST_F(SampleWorldLayout, HitEffectsShowOnlyInTheirFrames) {
    std::vector<uint16_t> texels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(125, texels, &w, &h));
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 512);
    auto opaqueIn = [&](int x0, int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 80; ++y) {
            for (int x = x0; x < x0 + 32; ++x) n += (texels[static_cast<size_t>(y) * w + x] & 0x8000) != 0;
        }
        return n;
    };
    for (int y = 0; y + 80 <= h; y += 80) {
        for (int effect = 0; effect < 4; ++effect) {
            SCOPED_TRACE("effect at " + std::to_string(128 * effect) + ", " + std::to_string(y));
            EXPECT_EQ(opaqueIn(128 * effect + 96, y), 0) << "the column frame 0 reads";
        }
    }
    // The effects of the weapons the party starts with, bare hands (kind 12) among them.
    for (const int kind : {2, 8, 10, 12, 14}) {
        SCOPED_TRACE("icon kind " + std::to_string(kind));
        const int row = kind / 2;
        const int x = 128 * (kind % 2) + (row >= 3 && row < 6 ? 256 : 0);
        const int y = 80 * (row % 3) + (row >= 6 ? 256 : 0);
        EXPECT_GT(opaqueIn(x, y), 20) << "frame 1";
        EXPECT_GT(opaqueIn(x + 32, y), 20) << "frame 2";
    }
}

// The battle draws the weapon of an attacking member at an offset from the member's cell, by the
// member's character and the weapon's class, turned by its angle; the pose cells of the swing put the
// member's hand on the weapon's grip, so that the weapon is held, never floating beside the bearer.
TEST_F(SampleWorldLayout, EveryAttackPoseHoldsItsWeaponByTheGrip) {
    const MapSceneEntity* map = Map();
    const BattlerSpriteTableSet& tables = map->BattlerSpriteTables;
    std::vector<uint16_t> weapons;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(121, weapons, &w, &h));
    ASSERT_EQ(w, 512);
    struct Swing {
        int phase;
        int cellX;  // the pose cell of the phase; its row is that of the weapon's class
        int frame;  // the frame of an animated weapon
    };
    const Swing swings[] = {{0, 448, 0}, {4, 384, 1}, {5, 320, 2}, {6, 256, 3}};
    for (int c = 40; c <= 44; ++c) {
        const int weapon = map->characters[c].weaponItem;
        const int n = map->items[weapon].weaponCell;
        const bool thrust = n >= 32 && n <= 39 && n != 35;
        const bool animated = n >= 48 && n <= 68;
        const int table = thrust ? 2 : (animated ? 4 : 0);
        const int poseRow = thrust ? 80 : (animated ? 160 : 0);
        std::vector<uint16_t> sheet;
        ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(72 + c, sheet, &w, &h));
        for (const Swing& swing : swings) {
            SCOPED_TRACE("character " + std::to_string(c) + ", phase " + std::to_string(swing.phase));
            const int p = swing.phase;
            const double turn = thrust ? 192 : (animated ? 0 : tables.rowA[p]);
            const double a = turn * 3.14159265358979 / 128;
            const double centreX = tables.tables1to6[table][c][p] + 16;
            const double centreY = tables.tables1to6[table + 1][c][p] + 40;
            const int column = n % 8 + (animated ? swing.frame : 0);
            const int row = n / 8;
            const int sourceX = 32 * column + (row >= 3 && row < 6 ? 256 : 0);
            const int sourceY = 80 * (row % 3) + (row >= 6 ? 256 : 0);
            auto figureNear = [&](double x, double y) {
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int fx = static_cast<int>(std::floor(x)) + dx;
                        const int fy = static_cast<int>(std::floor(y)) + dy;
                        if (fx < 0 || fx >= 64 || fy < 0 || fy >= 80) continue;
                        if (sheet[static_cast<size_t>(poseRow + fy) * 512 + swing.cellX + fx] & 0x8000)
                            return true;
                    }
                }
                return false;
            };
            // The grip: the bottom rows of a swung or thrust weapon's cell, the middle of a bow's arc.
            int held = 0;
            int gripTexels = 0;
            for (int v = 0; v < 80; ++v) {
                for (int u = 0; u < 32; ++u) {
                    const bool grip = animated ? (u < 12 && v >= 36 && v < 44) : v >= 72;
                    if (!grip || !(weapons[static_cast<size_t>(sourceY + v) * 512 + sourceX + u] & 0x8000))
                        continue;
                    ++gripTexels;
                    const double du = u + 0.5 - 16;
                    const double dv = v + 0.5 - 40;
                    held += figureNear(centreX + du * std::cos(a) - dv * std::sin(a),
                                       centreY + du * std::sin(a) + dv * std::cos(a));
                }
            }
            EXPECT_GT(gripTexels, 0) << "the weapon has a grip";
            EXPECT_EQ(held, gripTexels) << "the whole grip lies in the bearer's hand";
        }
    }
}

// The monsters of the formations are told apart by their pictures: each has a cell of its own, the
// creature its name says (角ウサギ a horned rabbit, 毒キノコ a poisonous mushroom), never another's.
TEST_F(SampleWorldLayout, EveryMonsterOfTheFormationsHasAPictureOfItsOwn) {
    std::map<int, std::vector<uint16_t>> sheets;
    for (int slot = 296; slot <= 300; ++slot) {
        int w = 0;
        int h = 0;
        ASSERT_TRUE(g_pGame->pRenderer->ReadTextureTexels16(slot, sheets[slot], &w, &h));
        ASSERT_EQ(w, 512);
    }
    ASSERT_TRUE(Enter(900, 22 * 48, 5 * 48));
    const MapSceneEntity* map = Map();
    std::map<int, std::vector<uint16_t>> cells;
    std::map<std::pair<int, int>, int> owners;
    for (int k = 0; k < 200; ++k) {
        if (map->formationFlag[k] == 1) continue;  // drawn like party members
        for (int s = 0; s < 6; ++s) {
            const int monster = map->formationMonsters[k][s];
            if (monster == 0 || cells.count(monster) != 0) continue;
            SCOPED_TRACE("monster " + std::to_string(monster));
            const int slot = map->formationTexture[k][s];  // 296 + the formation file's value
            const int quarter = map->formationQuadrant[k][s];
            const auto [owner, fresh] = owners.emplace(std::pair{slot, quarter}, monster);
            EXPECT_TRUE(fresh) << "shares its cell with monster " << owner->second;
            ASSERT_EQ(sheets.count(slot), 1u);
            const std::vector<uint16_t>& texels = sheets[slot];
            std::vector<uint16_t> cell;
            int opaque = 0;
            for (int y = 0; y < 80; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const uint16_t t =
                        texels[static_cast<size_t>((quarter / 2) * 256 + y) * 512 + (quarter % 2) * 256 + x];
                    cell.push_back(t);
                    opaque += (t & 0x8000) != 0;
                }
            }
            EXPECT_GT(opaque, 200) << "no creature";
            for (const auto& [other, pixels] : cells)
                EXPECT_NE(pixels, cell) << "looks like monster " << other;
            cells[monster] = cell;
        }
    }
    EXPECT_EQ(cells.size(), 20u);
}

}  // namespace
