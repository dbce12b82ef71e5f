#include <algorithm>
#include <string>
#include <vector>

#include "battle/CObjectIcDXBtl.h"
#include "media/CDx_Gr.h"
#include "state/BattleSceneEntity.h"
#include "tests/events/EventTestSupport.h"
#include "tests/input/MenuSprites.h"

// What a player sees of the sample world where the game's layout and the sample pictures and texts
// meet: the title's entries, the enemies of every formation, the shop's row of members.
namespace {

using eventtest::EventWorld;
using eventtest::kKeyConfirm;
using eventtest::kKeyDown;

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
    ASSERT_TRUE(Hold({kKeyConfirm}, 2) && Frames(20));  // the amount
    ASSERT_TRUE(Hold({kKeyConfirm}, 2) && Frames(40));  // the list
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
        ASSERT_TRUE(Hold({kKeyDown}, 2) && Frames(4));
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

}  // namespace
