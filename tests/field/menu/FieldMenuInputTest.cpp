/*
 * Drives the field menu's input one frame at a time, without a window, and checks window states
 * and cursors. The states read here are 1 opening, 2 open with the key still held, 4 open and
 * idle, 8 closing, 16 closed with the key still held and 0 closed. Windows stack from the command
 * window down to the target list, and a key must be released before it can act on the next one.
 * Tests that loop over SetUp and TearDown give each case a fresh world, and end with one more
 * SetUp for the framework's own TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "state/MenuLatches.h"
#include "tests/field/menu/FieldMenuSupport.h"

namespace {

using namespace fieldmenutest;

class FieldMenuInput : public FieldMenuFixture {};

TEST_F(FieldMenuInput, CommandWindowOpensMovesAndClosesOneWindowPerCancel) {
    // Rows build on each other, so their order matters. Opening raises the progress from 1 to 8
    // and then waits for the release; closing lowers it from 7 to 0 and needs a ninth frame to
    // reset. A held direction moves on the first frame, again on the 49th, then every third.
    struct Step {
        const char* what;
        int buttons, dirs, frames;
        int menuState, menuProgress, menuCursor, messageState;
    } steps[] = {
        {"menu pressed", kButtonMenu, 0, 1, 1, 1, 0, -1},
        {"held through the opening", kButtonMenu, 0, 8, 2, 8, 0, -1},
        {"still held", kButtonMenu, 0, 5, 2, 8, 0, -1},
        {"released", 0, 0, 1, 4, 8, 0, -1},
        {"down", 0, kDirectionDown, 1, 4, 8, 1, -1},
        {"down held 47 more frames", 0, kDirectionDown, 47, 4, 8, 1, -1},
        {"the repeat", 0, kDirectionDown, 1, 4, 8, 2, -1},
        {"then every 3 frames", 0, kDirectionDown, 3, 4, 8, 3, -1},
        {"up from 3 wraps past 0", 0, 0, 1, 4, 8, 3, -1},
        {"cancel", kButtonCancel, 0, 1, 8, 7, 3, -1},
        {"closing", kButtonCancel, 0, 7, 8, 0, 3, -1},
        {"closed: resets, released by the map scene", kButtonCancel, 0, 1, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Run(s.buttons, s.dirs, s.frames);
        EXPECT_EQ(ws->menuState, s.menuState);
        EXPECT_EQ(ws->menuProgress, s.menuProgress);
        EXPECT_EQ(ws->menuCursor, s.menuCursor);
        EXPECT_EQ(ws->messageState, s.messageState);
        // The shop window shares the expected value: it is locked at -1 together with the message
        // window while the menu is up, and freed to 0 with it.
        EXPECT_EQ(ws->shopState, s.messageState);
    }
}

TEST_F(FieldMenuInput, ALockedCommandWindowDoesNotOpen) {
    ws->menuState = -1;
    Run(kButtonMenu, 0, 20);
    EXPECT_EQ(ws->menuState, -1);
    EXPECT_EQ(ws->menuProgress, 0);
}

TEST_F(FieldMenuInput, MemberListsSkipAbsentMembersExceptOnTheOrderPage) {
    // The expected values are the cursor after each of four downs. With slots 1 and 3 away it goes
    // from 0 to 2, 4, 0 and 2; command 4 visits the absent slots as well.
    struct Case {
        int command;
        int expected[4];
    } cases[] = {{1, {2, 4, 0, 2}}, {2, {2, 4, 0, 2}}, {5, {2, 4, 0, 2}}, {4, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetUp();
        OpenCommand(c.command);
        Open(kButtonConfirm);
        ASSERT_EQ(ws->memberState, 4);
        EXPECT_EQ(ws->memberCursor, 0);
        for (int expected : c.expected) {
            Tap(0, kDirectionDown);
            EXPECT_EQ(ws->memberCursor, expected);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuInput, TheMemberListStartsOnTheEarliestPresentMember) {
    world->characterAbsent[0] = 1;
    OpenCommand(1);
    Open(kButtonConfirm);
    EXPECT_EQ(ws->memberCursor, 2);
}

// The list has 303 cells, 3 to a row with 29 rows showing, though the inventory holds one potion.
// The last page starts at 216 because 216 + 87 = 303. Paging moves by 87, so 174 + 87 = 261 is cut
// to 216, and 216 - 87 gives 129. Scrolling by one row moves 3, from 129 to 126.
TEST_F(FieldMenuInput, ItemListWrapsAndPagesThroughTheWholeInventory) {
    Inventory({{kPotion, 3}});
    OpenCommand(0);
    Open(kButtonConfirm);
    ASSERT_EQ(ws->pageState, 4);
    struct Step {
        const char* what;
        int buttons, dirs;
        int scroll, row, column;
    } steps[] = {
        {"up on the top row wraps to the last page", 0, kDirectionUp, 216, 28, 0},
        {"down on the last row returns to the top", 0, kDirectionDown, 0, 0, 0},
        {"left wraps the column", 0, kDirectionLeft, 0, 0, 2},
        {"S + right pages", kButtonFourth, kDirectionRight, 87, 0, 2},
        {"S + right again", kButtonFourth, kDirectionRight, 174, 0, 2},
        {"S + right beyond 128 ends on the last page", kButtonFourth, kDirectionRight, 216, 0, 2},
        {"S + left", kButtonFourth, kDirectionLeft, 129, 0, 2},
        {"up on row 0 scrolls one row", 0, kDirectionUp, 126, 0, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Tap(s.buttons, s.dirs);
        EXPECT_EQ(world->itemListScroll, s.scroll);
        EXPECT_EQ(ws->listRow, s.row);
        EXPECT_EQ(ws->listColumn, s.column);
    }
}

TEST_F(FieldMenuInput, EquipmentListPagesTo237AndScrollsTo246) {
    Inventory({{kSword, 1}});
    OpenCommand(2);
    Open(kButtonConfirm);  // member list
    Open(kButtonConfirm);  // page
    Open(kButtonConfirm);  // item list
    ASSERT_EQ(ws->targetState, 4);
    // This list shows 19 rows of 3, so a page is 57 entries and 180 + 57 = 237.
    world->itemListScroll = 180;
    Tap(kButtonFourth, kDirectionRight);
    EXPECT_EQ(world->itemListScroll, 237);
    for (int k = 0; k < 18; ++k) Tap(0, kDirectionDown);
    EXPECT_EQ(ws->targetRow, 18);
    // On the bottom row each down scrolls by 3 until 246, where 246 + 57 = 303 ends the list; one
    // more wraps to the top.
    const int scrolls[] = {240, 243, 246, 0};
    for (int expected : scrolls) {
        Tap(0, kDirectionDown);
        EXPECT_EQ(world->itemListScroll, expected);
    }
    EXPECT_EQ(ws->targetRow, 0);
}

TEST_F(FieldMenuInput, CancelLeavesTheOptionsPageOpenOnThePadRows) {
    OpenCommand(6);
    Open(kButtonConfirm);
    for (int k = 0; k < 6; ++k) Tap(0, kDirectionDown);
    ASSERT_EQ(ws->listRow, 6);
    // Twelve frames would be enough to close the page, yet on row 6 cancel leaves it in state 4.
    // On row 10 nine frames bring it to 16, and the release then takes it to 0 and resets the row.
    Run(kButtonCancel, 0, 12);
    EXPECT_EQ(ws->pageState, 4);
    Frame(0);
    for (int k = 0; k < 4; ++k) Tap(0, kDirectionDown);
    ASSERT_EQ(ws->listRow, 10);
    Run(kButtonCancel, 0, 9);
    EXPECT_EQ(ws->pageState, 16);
    Frame(0);
    EXPECT_EQ(ws->pageState, 0);
    EXPECT_EQ(ws->listRow, 0);
    EXPECT_EQ(ws->menuState, 4);  // one cancel closes one window
}

TEST_F(FieldMenuInput, OptionValuesClampOrWrapByRow) {
    int32_t* values = game->pSystem->GetDisplay()->optionValues;
    // Rows 4 and 5 stop at the ends: 18 with four rights gives 19, 20, 20, 20. The other rows here
    // wrap: row 2 from 3 to 0, row 7 from 0 to 9, row 10 from 9 through 0 to 1.
    struct Case {
        int row, start, dirs, presses, expected;
    } cases[] = {
        {4, 18, kDirectionRight, 4, 20}, {4, 2, kDirectionLeft, 4, 0},   {5, 20, kDirectionRight, 1, 20},
        {6, 9, kDirectionRight, 1, 0},   {7, 0, kDirectionLeft, 1, 9},   {2, 3, kDirectionRight, 1, 0},
        {1, 0, kDirectionLeft, 1, 1},    {10, 9, kDirectionRight, 2, 1},
    };
    OpenCommand(6);
    Open(kButtonConfirm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ws->listRow = c.row;
        values[c.row] = c.start;
        for (int k = 0; k < c.presses; ++k) Tap(0, c.dirs);
        EXPECT_EQ(values[c.row], c.expected);
    }
}

TEST_F(FieldMenuInput, UseOnlyOpensTargetsForUsableItems) {
    Item(8, 16, 0, 0, 0);  // armour: no use
    Inventory({{kPotion, 1}, {8, 1}});
    OpenCommand(0);
    Open(kButtonConfirm);
    Open(kButtonConfirm);  // the action window on the potion
    ASSERT_EQ(ws->actionState, 4);
    Open(kButtonConfirm);
    EXPECT_EQ(ws->targetState, 4);
    EXPECT_EQ(ws->targetRow, 0);
    // The target list must close and see its release before the same key can close the action
    // window below it.
    Run(kButtonCancel, 0, 9);
    Frame(0);
    Run(kButtonCancel, 0, 9);
    Frame(0);
    ASSERT_EQ(ws->actionState, 0);
    Tap(0, kDirectionRight);
    ASSERT_EQ(ws->listColumn, 1);
    Open(kButtonConfirm);
    ASSERT_EQ(ws->actionState, 4);
    Open(kButtonConfirm);
    EXPECT_EQ(ws->targetState, 0);
}

TEST_F(FieldMenuInput, TheQuitAnswerNoClosesOnlyTheConfirmation) {
    OpenCommand(7);
    Open(kButtonConfirm);
    ASSERT_EQ(ws->memberState, 4);
    EXPECT_EQ(ws->memberCursor, 0);
    Run(kButtonConfirm, 0, 9);
    Frame(0);
    EXPECT_EQ(ws->memberState, 0);
    EXPECT_EQ(ws->menuState, 4);
    // Answering no must set neither the latch nor the fade, because together they lead back to the
    // title.
    EXPECT_EQ(g_menuLatches.quitToTitle, 0);
    EXPECT_EQ(world->mapHeader.fadeOutOn, 0);
}

TEST_F(FieldMenuInput, APageOpensOnlyFromAnIdleMemberList) {
    // Slot 0 cannot cast; slot 2 can. The member list is left on slot 2 with cancel, and confirm is
    // pressed while it closes: no page may open, and afterwards the menu still closes as usual.
    struct Case {
        int command;
        int confirmAfter;  // frames of the close before confirm comes
    } cases[] = {{1, 1}, {1, 8}, {1, 10}, {2, 1}, {2, 8}, {4, 1}, {4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", confirm after " << c.confirmAfter);
        SetUp();
        world->characters[0].ailments[5] = 1;  // Silence
        OpenCommand(c.command);
        Open(kButtonConfirm);
        ASSERT_EQ(ws->memberState, 4);
        // One down reaches slot 2 on the lists that skip absent members, two on the order page,
        // hence a loop with a limit.
        for (int k = 0; k < 4 && ws->memberCursor != 2; ++k) Tap(0, kDirectionDown);
        ASSERT_EQ(ws->memberCursor, 2);
        Run(kButtonCancel, 0, c.confirmAfter);
        // Confirm follows cancel with no released frame between, and stays down longer than the
        // nine frames an opening takes, so a page that started by mistake would show.
        Run(kButtonConfirm, 0, 12);
        EXPECT_EQ(ws->pageState, 0);
        Frame(0);
        EXPECT_EQ(ws->pageState, 0);
        EXPECT_EQ(ws->memberState, 0);
        Run(kButtonCancel, 0, 9);
        EXPECT_EQ(ws->menuState, 0) << "the command window closes";
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuInput, EveryResetThatClosesTheWindowsForgetsTheMenusLatches) {
    struct Case {
        const char* what;
        std::function<void()> reset;
    } cases[] = {
        {"the windows cleared", [this] { world->ClearWindowState(); }},
        {"the world reset", [this] { world->ResetWorld(); }},
        {"a new game", [this] { world->ResetForNewGame(); }},
        {"a fresh start",
         [this] {
             TearDown();
             SetUp();
         }},
    };
    auto openPotionTargets = [this] {
        Inventory({{kPotion, 1}});
        OpenCommand(0);
        Open(kButtonConfirm);  // the page
        Open(kButtonConfirm);  // the action window
        Open(kButtonConfirm);  // the target list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        openPotionTargets();
        ASSERT_EQ(ws->targetState, 4);
        ASSERT_EQ(g_menuLatches.targetCursorSet, 1);
        // Every latch set, whatever the record holds.
        std::memset(static_cast<void*>(&g_menuLatches), 0x01, sizeof g_menuLatches);
        // The reset has to clear the latches itself, as nothing else runs between the fill and the
        // comparison.
        c.reset();
        const MenuLatches cleared{};
        EXPECT_EQ(std::memcmp(&g_menuLatches, &cleared, sizeof cleared), 0);
        EXPECT_EQ(g_menuLatches.targetCursorSet, 0);
        EXPECT_EQ(g_menuLatches.returnSpellCast.caster, 0);
        // The next game's first lists start on its earliest present member.
        MakeLittleWorld();
        world->characterAbsent[0] = 1;
        openPotionTargets();
        ASSERT_EQ(ws->targetState, 4);
        // Slots 0 and 1 are both away in the rebuilt world, so row 2 shows that the starting row
        // was chosen anew.
        EXPECT_EQ(ws->targetRow, 2);
        TearDown();
    }
    SetUp();
}

}  // namespace
