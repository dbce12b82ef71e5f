/*
 * Drives the battle command menu frame by frame with simulated input and checks the window state,
 * target mode and cursors it leaves behind. The fixture's helpers build on one another: a command
 * is confirmed once the window waits for one, a spell is confirmed once its list stands open, and
 * a tap is one held frame followed by one released frame. Party, enemy, spell and item records are
 * written straight into the scene, so each case sets up just the condition it needs. Table-driven
 * tests rebuild the fixture between cases so that no window state carries over.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/InputBits.h"
#include "battle/BattleCodes.h"
#include "tests/battle/BattleTestSupport.h"

// The battle command menu: who gets to choose, refused commands and entries, the target modes that
// left and right reach, and the target cursor carried from member to member.
namespace {

class BattleCommandMenu : public battletest::BattleFixture {
protected:
    WindowState& Windows() { return map->windowState; }
    int Member() { return b->GetTurn()->menuMember; }

    // Frames until the command window waits for a command, at most a second.
    void WaitForCommand() {
        // An active round ends the wait as well: when no member can choose, the window never
        // reaches the command state and the loop would otherwise use up all 60 frames.
        for (int i = 0; i < 60 && Windows().menuState != battle::kMenuCommand && map->roundActive == 0; ++i)
            Frames(1);
    }
    // Puts the cursor on the command directly instead of tapping down to it. A failed ASSERT here
    // returns from this helper only, so the calling test carries on and may report follow-on
    // failures.
    void Choose(int command) {
        WaitForCommand();
        ASSERT_EQ(Windows().menuState, battle::kMenuCommand);
        Windows().memberCursor = command;
        Press(kButtonConfirm);
    }
    // The first spell of the member's list chosen: the list opens, the entry is confirmed.
    void ChooseFirstSpell() {
        Choose(1);
        // Gives the list time to open; page state 4 is the one in which it accepts a confirm.
        Frames(12);
        ASSERT_EQ(Windows().pageState, 4);
        Press(kButtonConfirm);
        Frames(1);
    }
    // Member 0 knows one spell, spell 7: of type 1, with this target kind and MP cost.
    void KnowOnlySpell7(int targetKind, int mpCost) {
        // Cleared first so that no field of the fixture's own record 7 can influence the case.
        map->magic[7] = {};
        map->magic[7].type = 1;
        map->magic[7].targetKind = targetKind;
        map->magic[7].mpCost = mpCost;
        map->SpellList[0][0] = {0, 7};
        map->spellCount[0] = 1;
    }
    // The released frame at the end makes the next tap a new press, even when it goes in the same
    // direction.
    void Tap(int32_t directions) {
        Hold(0, directions);
        Frames(1);
        Hold(0);
        Frames(1);
    }
};

TEST_F(BattleCommandMenu, MembersWhoCannotChooseArePassedOver) {
    Frames(1);  // the set-up
    b->party[0].hp = 0;
    b->party[0].knockedOut = 1;
    b->party[1].ailments[kAilmentSleep] = 1;
    // A value other than 6, so that a command left alone can be told from one overwritten as it
    // was for the knocked-out member.
    map->battleCommand[1] = 2;
    WaitForCommand();
    EXPECT_EQ(Member(), 2) << "the window opens for the first member able to choose";
    EXPECT_EQ(map->battleCommand[0], 6) << "a knocked-out member does nothing";
    EXPECT_EQ(map->battleCommand[1], 2) << "a sleeping one keeps its command";
    EXPECT_EQ(b->party[2].choosingCommand, 1);
    Press(kButtonCancel);
    EXPECT_EQ(Windows().menuState, battle::kMenuClosed) << "cancel takes the window back to its start";
    Frames(1);
    EXPECT_EQ(Windows().messageState, -1) << "and it opens again";
    WaitForCommand();
    EXPECT_EQ(Member(), 2) << "for the same member, there being none before it";
}

TEST_F(BattleCommandMenu, WithNobodyAbleToChooseTheRoundStartsAtOnce) {
    Frames(1);
    for (PartyBattler& m : b->party) m.ailments[kAilmentParalysis] = 1;
    // The set-up frame ran while members could still choose, so the window is put back to its
    // start to make it look for a member again with all of them paralysed.
    map->windowState = {};
    Frames(1);
    EXPECT_EQ(map->roundActive, 1);
    EXPECT_EQ(Windows().menuProgress, 0);
    EXPECT_EQ(Windows().menuState, battle::kMenuOpening)
        << "left opening, so the next window opens without its sound";
}

TEST_F(BattleCommandMenu, RefusedCommandsAndEntriesLeaveTheMenuWhereItWas) {
    struct Case {
        const char* name;
        bool silenced;
        int mp, en;
        int mpCost;
        // The menu state right after the confirm: 5 when the command itself is refused, 10 when
        // the list refuses the entry, 15 when the entry is accepted.
        int expectState;
    };
    // The last two cases bracket the cost check: with a cost of 5, 3 MP is refused and exactly 5
    // MP is enough.
    const Case cases[] = {
        {"magic while silenced", true, 10, 10, 1, 5},
        {"magic without MP or EN", false, 0, 0, 1, 5},
        {"a spell dearer than the member's MP", false, 3, 10, 5, 10},
        {"a spell that can be paid", false, 5, 10, 5, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already set up the first case; each later one is torn down and set up
        // by hand.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        KnowOnlySpell7(2, c.mpCost);
        Frames(1);
        b->party[0].ailments[kAilmentSilence] = c.silenced ? 1 : 0;
        b->party[0].mp = c.mp;
        b->party[0].en = c.en;
        Choose(1);
        // A refused command opens no list, so the checks on the list below don't apply.
        if (c.expectState == 5) {
            EXPECT_EQ(Windows().menuState, battle::kMenuCommand);
            EXPECT_EQ(Windows().memberCursor, 1) << "the cursor stays on magic";
            continue;
        }
        Frames(12);
        ASSERT_EQ(Windows().pageState, 4);
        // Held for a single frame and read before the release, because 10 and 15 are passing
        // states that later frames would replace.
        Hold(kButtonConfirm);
        Frames(1);
        EXPECT_EQ(Windows().menuState, c.expectState);
        Hold(0);
        Frames(1);
        EXPECT_EQ(Windows().pageState, 4) << "the list stays open";
    }
}

TEST_F(BattleCommandMenu, LeftAndRightReachTheTargetModesOfTheAction) {
    struct Case {
        const char* name;
        int command;  // 0 attack, 1 a spell of the target kind
        int targetKind;
        int ableParty, ableEnemies;
        // Modes run from left to right: 0 all enemies, 1 one enemy, 2 one member, 3 all members, 4
        // everyone. A kind 4 spell starts at 2, so three taps left give 1, 0 and 0 again, the end
        // of the row holding rather than wrapping.
        int startMode;
        std::vector<int32_t> taps;
        // Indexed together with the taps, so it needs at least as many entries as there are taps.
        std::vector<int> modes;  // after each tap
    };
    const Case cases[] = {
        {"an attack turns on a member and back, never on all",
         0,
         0,
         5,
         2,
         1,
         {kDirectionRight, kDirectionRight, kDirectionLeft, kDirectionLeft},
         {2, 2, 1, 1}},
        {"kind 4 from one member to one enemy and then all enemies",
         1,
         4,
         5,
         2,
         2,
         {kDirectionLeft, kDirectionLeft, kDirectionLeft, kDirectionRight, kDirectionRight, kDirectionRight,
          kDirectionRight},
         {1, 0, 0, 1, 2, 3, 3}},
        {"kind 4 with one able enemy stops at one enemy",
         1,
         4,
         5,
         1,
         2,
         {kDirectionLeft, kDirectionLeft},
         {1, 1}},
        {"kind 4 with one able member stops at one member", 1, 4, 1, 2, 2, {kDirectionRight}, {2}},
        {"kind 3 jumps between all enemies and all members",
         1,
         3,
         5,
         2,
         3,
         {kDirectionLeft, kDirectionLeft, kDirectionRight},
         {0, 0, 3}},
        {"kind 14 takes everyone", 1, 14, 5, 2, 4, {kDirectionLeft, kDirectionRight}, {4, 4}},
        {"kind 1 keeps its mode", 1, 1, 5, 2, 1, {kDirectionRight, kDirectionLeft}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        // A cost of 0 keeps the MP check from refusing the spell, leaving the target kind as the
        // only thing that varies.
        KnowOnlySpell7(c.targetKind, 0);
        if (c.command == 0) {
            Choose(0);
        } else {
            ChooseFirstSpell();
        }
        Frames(1);
        ASSERT_EQ(Windows().menuState, battle::kMenuTarget);
        EXPECT_EQ(Windows().choiceMode, c.startMode);
        for (size_t k = 0; k < c.taps.size(); ++k) {
            // Written again before each tap so that the tap is judged by the case's counts,
            // whatever the frames before it left there. With one able enemy the all-enemies mode
            // is out of reach, and with one able member so is all members.
            map->ableParty = c.ableParty;
            map->ableEnemies = c.ableEnemies;
            Tap(c.taps[k]);
            EXPECT_EQ(Windows().choiceMode, c.modes[k]) << "after tap " << k;
        }
    }
}

TEST_F(BattleCommandMenu, TheNextMemberFindsTheTargetCursorWhereThePreviousLeftIt) {
    Choose(0);
    Frames(1);
    ASSERT_EQ(Windows().menuState, battle::kMenuTarget);
    EXPECT_EQ(b->party[0].enemyTarget[0], 0) << "the list starts at its lowest slot";
    Tap(kDirectionDown);
    EXPECT_EQ(b->party[0].enemyTarget[0], 1);
    Press(kButtonConfirm);
    // The menu takes some frames to pass to the next member; the limit of 30 turns a menu that
    // never moves on into a failed assertion instead of an endless loop.
    for (int i = 0; i < 30 && Member() == 0; ++i) Frames(1);
    ASSERT_EQ(Member(), 1);
    Choose(0);
    Frames(1);
    EXPECT_EQ(b->party[1].enemyTarget[0], 1) << "kept from member 0";
    // Member 1 starts on slot 1, inherited from member 0, so this single tap down already tests
    // the wrap to 0.
    Tap(kDirectionDown);
    EXPECT_EQ(b->party[1].enemyTarget[0], 0) << "down from the highest wraps to the lowest";
}

TEST_F(BattleCommandMenu, ABlankCellOfAListIsNoEntry) {
    struct Case {
        const char* name;
        int command;
    };
    const Case cases[] = {{"the spell list", 1}, {"the item list", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        KnowOnlySpell7(7, 0);
        map->inventoryCount = 1;
        map->InventoryList[0] = {0, 5};
        map->inventoryQuantity[0] = 1;
        map->items[5].type = 2;
        map->items[5].targetKind = 1;
        // Record 0 of either table would be usable: only the blank cell's id 0 keeps it out.
        map->magic[0] = map->magic[7];
        // Both copies have to come after records 5 and 7 are filled in, or record 0 would not be
        // usable and the test would pass for the wrong reason.
        map->items[0] = map->items[5];
        Choose(c.command);
        Frames(12);
        ASSERT_EQ(Windows().pageState, 4);
        Tap(kDirectionRight);  // the cell beside the one entry
        ASSERT_EQ(Windows().listColumn, 1);
        Hold(kButtonConfirm);
        Frames(1);
        EXPECT_EQ(Windows().menuState, battle::kMenuList) << "nothing is chosen";
        Hold(0);
        // Extra frames after the release, so that a choice taking effect late would show up too.
        Frames(2);
        EXPECT_EQ(Windows().menuState, battle::kMenuList);
    }
}

TEST_F(BattleCommandMenu, AnEmptyTargetListLeavesTheCursorWhereItIs) {
    // A revival for a knocked-out member, when the only one knocked out is away: its list is empty.
    map->characterAbsent[4] = 1;
    map->characters[4].hp = 0;
    map->items[5].type = 12;
    map->items[5].targetKind = 1;
    map->inventoryCount = 1;
    map->InventoryList[0] = {0, 5};
    map->inventoryQuantity[0] = 1;
    Choose(3);
    Frames(12);
    ASSERT_EQ(Windows().pageState, 4);
    Press(kButtonConfirm);
    Frames(1);
    ASSERT_EQ(Windows().menuState, battle::kMenuTarget);
    ASSERT_EQ(Windows().choiceMode, 2) << "one member";
    // Both directions are tried, since stepping forward and stepping back through an empty list
    // each have to end without finding an entry.
    for (int32_t direction : {kDirectionDown, kDirectionUp, kDirectionDown}) {
        Tap(direction);
        EXPECT_EQ(Windows().menuState, battle::kMenuTarget);
    }
    EXPECT_EQ(b->party[0].allyTarget[0], 0) << "the cursor of the empty list stays at its start";
}

}  // namespace
