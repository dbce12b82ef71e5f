/*
 * Draws the battle HUD over a hand-set battle state and checks both the quads it queues and the
 * state the drawing leaves behind; only the cursor test plays frames with held buttons. A quad is
 * found by its position and texture, and its colour or source cell then tells what was shown.
 * Drawing is not read-only here: it caps quantities, sorts the lists and writes the entry under
 * the cursor into the battler. Window state, lists and names must therefore be in the map before
 * the draw, and results are read from the map after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/InputBits.h"
#include "battle/BattleCodes.h"
#include "battle/CMenuIcDXBtl.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"
#include "tests/ui/MenuSprites.h"

// The battle HUD's lists and panel: what each list entry shows, the lists kept sorted, the enemy names,
// and the list cursor over the pages.
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF9F9F9F;
// Texture slot of the number column's characters, used to tell them from other quads at the same
// place.
constexpr int kAsciiSheet = 6;

class BattleHud : public battletest::BattleFixture {
protected:
    // Works for each text table with text and length arrays. The entry is zeroed first so that a
    // shorter line leaves no tail of a longer one; the copy counts bytes while the stored length
    // counts char16_t units. The line must fit the entry.
    template <class Table>
    static void SetLine(Table& table, int entry, const std::u16string& line) {
        std::memset(table.text[entry], 0, sizeof table.text[entry]);
        std::memcpy(table.text[entry], line.data(), line.size() * sizeof(char16_t));
        table.length[entry] = static_cast<int32_t>(line.size());
    }

    // One drawing of the HUD with the list of command 1 (spells) or 3 (items) fully open.
    std::vector<QueuedQuad> DrawWithList(int command) {
        // Writes the fully open window state directly instead of playing the opening frames, and
        // clears the queue so that the returned quads come from this one draw.
        WindowState& w = map->windowState;
        w.menuState = battle::kMenuList;
        w.menuProgress = 8;
        w.memberCursor = command;
        w.pageState = 4;
        w.pageProgress = 8;
        game->pRenderer->ClearSprites();
        CMenuIcDXBtl menu;
        menu.Draw();
        return QueuedQuads(*game->pRenderer);
    }
    // Returns the first match in queue order, or null. A negative texture matches any slot. The
    // pointer leads into the caller's vector, so that vector has to outlive it.
    static const QueuedQuad* At(const std::vector<QueuedQuad>& quads, int x, int y, int texture) {
        for (const QueuedQuad& q : quads) {
            if (q.x == x && q.y == y && (texture < 0 || q.texture == texture)) return &q;
        }
        return nullptr;
    }
    // The two characters of the number column of the page's first entry, read back from their cells.
    static std::string Number(const std::vector<QueuedQuad>& quads) {
        std::string number;
        for (int i = 0; i < 2; ++i) {
            const QueuedQuad* q = At(quads, 702 + 10 * i, 584, kAsciiSheet);
            // Turns a sheet cell back into its character code: cells are 16 wide and 32 high, 16
            // to a row. A cell at srcX 112, srcY 96 gives 3 * 16 + 7 = 55, which is '7'. A missing
            // quad reads as '?', so it cannot be mistaken for a drawn space.
            number += q == nullptr ? '?' : static_cast<char>(q->srcY / 32 * 16 + q->srcX / 16);
        }
        return number;
    }
};

TEST_F(BattleHud, EachListEntryShowsItsNumberIconAndNameInItsColours) {
    struct Case {
        const char* name;
        bool spell;
        int id;
        int type;
        int amount;    // the quantity of an item, the MP cost of a spell
        int recordMp;  // the character's recorded MP
        int battlerMp;
        bool nobodyToRevive;
        const char* number;
        uint32_t numberColour;
        uint32_t iconColour;
        uint32_t nameColour;
        int storedQuantity;
    };
    // The MP rows separate the two MP values: cost 12 against a recorded 10 turns the entry grey,
    // while cost 4 with the battler at 0 but the record at 10 stays white. A storedQuantity of -1
    // marks spells, which have no quantity to check.
    const Case cases[] = {
        {"an item and its count", false, 1, 2, 7, 10, 10, false, " 7", kWhite, kWhite, kWhite, 7},
        {"a count above 98 is kept as 99", false, 1, 2, 150, 10, 10, false, "99", kWhite, kWhite, kWhite, 99},
        {"an item of id 300 and up shows no count", false, 300, 1, 1, 10, 10, false, "  ", kWhite, kWhite,
         kWhite, 1},
        {"an item used up has no visible icon", false, 1, 2, 0, 10, 10, false, " 0", kWhite, 0x00FFFFFF,
         kWhite, 0},
        {"a revival item with nobody to revive is grey", false, 11, 12, 1, 10, 10, true, " 1", kWhite, kWhite,
         kGrey, 1},
        {"a revival item with someone down is white", false, 11, 12, 1, 10, 10, false, " 1", kWhite, kWhite,
         kWhite, 1},
        {"a spell and its MP cost", true, 5, 1, 4, 10, 10, false, " 4", kWhite, kWhite, kWhite, -1},
        {"a spell without MP cost shows no number", true, 5, 1, 0, 10, 10, false, "  ", kWhite, kWhite,
         kWhite, -1},
        {"a spell dearer than the recorded MP is grey", true, 5, 1, 12, 10, 10, false, "12", kGrey, kGrey,
         kGrey, -1},
        {"a spell the battler can no longer pay stays white", true, 5, 1, 4, 10, 0, false, " 4", kWhite,
         kWhite, kWhite, -1},
        {"a revival spell with nobody to revive is grey", true, 5, 11, 4, 10, 10, true, " 4", kGrey, kGrey,
         kGrey, -1},
        {"a spell of type 26 is grey", true, 5, 26, 4, 10, 10, false, " 4", kGrey, kGrey, kGrey, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everyone alive means nobody to revive; one fewer than the party leaves a member down.
        map->aliveParty = c.nobodyToRevive ? map->partyCount : map->partyCount - 1;
        map->aliveEnemies = map->enemySlots;
        if (c.spell) {
            map->magic[c.id] = {};
            map->magic[c.id].type = c.type;
            map->magic[c.id].mpCost = c.amount;
            SetLine(map->MagicNames, c.id, u"ほのお");
            map->SpellList[0][0] = {0, c.id};
            map->spellCount[0] = 1;
            map->characters[0].mp = c.recordMp;
            b->party[0].mp = c.battlerMp;
        } else {
            map->items[c.id] = {};
            map->items[c.id].type = c.type;
            SetLine(map->ItemNames, c.id, u"やくそう");
            map->InventoryList[0] = {0, c.id};
            map->inventoryQuantity[0] = c.amount;
            map->inventoryCount = 1;
        }
        const std::vector<QueuedQuad> quads = DrawWithList(c.spell ? 1 : 3);
        EXPECT_EQ(Number(quads), c.number);
        const QueuedQuad* digit = At(quads, 702, 584, kAsciiSheet);
        // Holds for the blank number columns too: they are drawn as two space characters, not left
        // out.
        ASSERT_NE(digit, nullptr);
        EXPECT_EQ(digit->argb, c.numberColour);
        const QueuedQuad* icon = At(quads, 466, c.spell ? 588 : 587, kSystemAtlasSlot);
        ASSERT_NE(icon, nullptr) << "the icon, 3 (items) or 4 (spells) below the row";
        EXPECT_EQ(icon->argb, c.iconColour);
        // Any texture is accepted because the slot of the name's first glyph is not known here.
        const QueuedQuad* name = At(quads, 486, 584, -1);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->argb, c.nameColour);
        // The cap is written back to the inventory, not just shown: 150 becomes 99 in the map
        // after the draw.
        if (c.storedQuantity >= 0) {
            EXPECT_EQ(map->inventoryQuantity[0], c.storedQuantity);
        }
        if (c.spell) {
            EXPECT_EQ(b->party[0].spellId[0], c.id) << "the entry under the cursor is the member's choice";
        } else {
            EXPECT_EQ(b->party[0].itemId[0], c.id);
            EXPECT_EQ(b->party[0].itemInventoryPos, 0);
        }
    }
}

TEST_F(BattleHud, TheListsAreKeptSortedAndASpellListHoldsEachSpellOnce) {
    map->inventoryCount = 3;
    map->InventoryList[0] = {0, 9};
    map->InventoryList[1] = {1, 2};
    map->InventoryList[2] = {2, 4};
    map->inventoryQuantity[0] = 1;
    map->inventoryQuantity[1] = 2;
    map->inventoryQuantity[2] = 3;
    // The duplicates are apart, so removing them takes more than comparing neighbours in the order
    // given. The five entries become 1, 3, 5. The open list is the item list, which shows that
    // spell list 1 is tidied without being on screen.
    const int spells[] = {5, 3, 5, 1, 3};
    for (int k = 0; k < 5; ++k) map->SpellList[1][k] = {k, spells[k]};
    map->spellCount[1] = 5;
    DrawWithList(3);

    const int items[] = {2, 4, 9};
    const int quantities[] = {2, 3, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(map->InventoryList[k].itemId, items[k]) << "entry " << k;
        EXPECT_EQ(map->inventoryQuantity[k], quantities[k]) << "the quantity moves with its entry";
    }
    ASSERT_EQ(map->spellCount[1], 3);
    EXPECT_EQ(map->SpellList[1][0].spellId, 1);
    EXPECT_EQ(map->SpellList[1][1].spellId, 3);
    EXPECT_EQ(map->SpellList[1][2].spellId, 5);
}

TEST_F(BattleHud, AnEnemyThatFallsMovesTheNamesBelowItUp) {
    SetLine(map->MonsterNames, 1, u"スライム");
    SetLine(map->MonsterNames, 2, u"コウモリ");
    // Gives the second enemy another monster, so that the two names start with different
    // characters.
    map->formationMonsters[0][1] = 2;
    for (int e = 2; e < 6; ++e) b->enemies[e].absent = 1;
    // Redraws the HUD and finds the row of the name that starts with the given character. The menu
    // object supplies the glyph's slot and source cell, and a quad at x 10 with the same cell is
    // the name's first glyph. Rows are 20 apart from y 584, so y 604 is row 1; -1 means the name
    // is not drawn.
    auto rowOf = [&](char16_t first) {
        game->pRenderer->ClearSprites();
        CMenuIcDXBtl menu;
        menu.Draw();
        GlyphCell cell{};
        cell.code = first;
        menu.GetGlyphCell(&cell);
        for (const QueuedQuad& q : QueuedQuads(*game->pRenderer)) {
            if (q.x == 10 && q.texture == cell.slot && q.srcX == cell.srcX && q.srcY == cell.srcY)
                return (q.y - 584) / 20;
        }
        return -1;
    };
    EXPECT_EQ(rowOf(u'ス'), 0);
    EXPECT_EQ(rowOf(u'コ'), 1);
    b->enemies[0].dead = 1;
    EXPECT_EQ(rowOf(u'ス'), -1);
    EXPECT_EQ(rowOf(u'コ'), 0);
}

TEST_F(BattleHud, TheListCursorTurnsThePages) {
    struct Case {
        const char* name;
        int command;
        int scroll, row, column;
        int32_t buttons, directions;
        int expectScroll, expectRow, expectColumn;
    };
    // A page is 6 rows of 3 columns, 18 entries, and scroll counts entries. The last page starts
    // at 120 - 18 = 102 for the spells and 303 - 18 = 285 for the items. A row step moves scroll
    // by 3, and a jump from 280 would reach 298 but is held at 285.
    const Case cases[] = {
        {"up from the top of the spells wraps to the last page", 1, 0, 0, 0, 0, kDirectionUp, 102, 5, 0},
        {"down from the last row of the spells wraps to the top", 1, 102, 5, 1, 0, kDirectionDown, 0, 0, 1},
        {"down from the last row scrolls by a row", 1, 90, 5, 0, 0, kDirectionDown, 93, 5, 0},
        {"up from the top row scrolls back by a row", 3, 30, 0, 2, 0, kDirectionUp, 27, 0, 2},
        {"down from the last row of the items wraps to the opening page", 3, 285, 5, 0, 0, kDirectionDown, 0,
         0, 0},
        {"right steps the column and wraps", 3, 0, 2, 2, 0, kDirectionRight, 0, 2, 0},
        {"S with right jumps 18 entries", 3, 36, 1, 1, kButtonFourth, kDirectionRight, 54, 1, 1},
        {"the jump stops at the last page", 3, 280, 1, 1, kButtonFourth, kDirectionRight, 285, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the battle the test framework already set up; each later one builds
        // its own.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        map->characters[0].mp = b->party[0].mp = 10;
        map->spellCount[0] = 120;
        // The ids rise without repeats, so sorting and removing duplicates leave all 120 entries
        // in place and the last page stays at 102.
        for (int k = 0; k < 120; ++k) map->SpellList[0][k] = {k, 1 + k % 120};
        map->inventoryCount = 303;
        for (int k = 0; k < 303; ++k) map->InventoryList[k] = {k, k + 1};
        for (int i = 0; i < 60 && map->windowState.menuState != battle::kMenuCommand; ++i) Frames(1);
        ASSERT_EQ(map->windowState.menuState, battle::kMenuCommand);
        map->windowState.memberCursor = c.command;
        Press(kButtonConfirm);
        Frames(12);
        ASSERT_EQ(map->windowState.pageState, 4);
        // Spell scroll is kept per character and item scroll once for the party. This must be a
        // reference: the same variable is set before the frame and read after it.
        int32_t& scroll =
            c.command == 1 ? map->battleMagicListScroll[map->roster[0]] : map->battleItemListScroll;
        scroll = c.scroll;
        map->windowState.listRow = c.row;
        map->windowState.listColumn = c.column;
        // Held for a single frame, so the cursor makes one step and key repeat cannot add another.
        Hold(c.buttons, c.directions);
        Frames(1);
        Hold(0);
        EXPECT_EQ(scroll, c.expectScroll);
        EXPECT_EQ(map->windowState.listRow, c.expectRow);
        EXPECT_EQ(map->windowState.listColumn, c.expectColumn);
    }
}

}  // namespace
