/*
 * Drives the battle command menu with held, combined and released keys and checks where it ends
 * up. Each run builds a fresh battle, lets member 0 guard, brings member 1 to the command choice
 * and then to a chosen state before the keys under test go down. One test tries every start state
 * with every key combination and requires WayBackAndOn to succeed; the others fix the exact state
 * after one long press and after a cancel held over from opening a list. The checks read the
 * menu's own state numbers, so a change to those has to be carried over into the tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/InputBits.h"
#include "battle/BattleCodes.h"
#include "tests/battle/BattleTestSupport.h"

// The battle command menu under held and combined keys: every state it can stand in, whatever is held
// together and for however long, leaves a way back to the command choice and from there a way on to the
// next member.
namespace {

constexpr int32_t kAllDirections = kDirectionsVertical | kDirectionsHorizontal;

constexpr int kAttack = battle::kCommandAttack;
constexpr int kMagic = battle::kCommandMagic;
constexpr int kGuard = battle::kCommandGuard;
constexpr int kItem = battle::kCommandItem;

class BattleCommandMenuKeys : public battletest::BattleFixture {
public:
    void SetUp() override {
        // The base comes first because the lines below write into the map. The tests also call
        // this function themselves to get a new battle for each case.
        BattleFixture::SetUp();
        // Every member knows spell 7, of one enemy, for 1 MP; the party holds potions for one member.
        map->magic[7] = {};
        map->magic[7].type = 1;
        map->magic[7].targetKind = 7;
        map->magic[7].mpCost = 1;
        // All five members get the spell in their first slot, so the way on through magic works
        // whichever member is choosing.
        for (int c = 0; c < 5; ++c) {
            map->SpellList[c][0] = {0, 7};
            map->spellCount[c] = 1;
        }
        map->items[5] = {};
        map->items[5].type = 2;
        map->items[5].targetKind = 1;
        map->inventoryCount = 1;
        map->InventoryList[0] = {0, 5};
        map->inventoryQuantity[0] = 9;
        map->monsterStats[0].maxHp = map->monsterStats[0].hp = 500;
    }

    // A reference to the live state: the tests also write through it, for instance to place the
    // cursor without direction keys.
    WindowState& W() { return map->windowState; }
    int Member() { return b->GetTurn()->menuMember; }
    using BattleFixture::Frames;
    using BattleFixture::Hold;
    using BattleFixture::Press;

    // Returns with the buttons still down. PressKey adds the release, while several start states
    // leave a key held on purpose.
    void HoldFor(int32_t buttons, int frames) {
        Hold(buttons);
        Frames(frames);
    }
    // A press as a player makes it: held for a few frames, then released for a few.
    void PressKey(int32_t buttons) {
        HoldFor(buttons, 3);
        HoldFor(0, 3);
    }
    // The condition is tested before each frame, so none passes if it already holds, and once more
    // after the last one.
    bool WaitFor(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    bool AtCommandChoice() {
        return map->roundActive == 0 && W().menuState == battle::kMenuCommand && W().pageState == 0 &&
               W().confirmState == 0;
    }
    // Member 0 guards; member 1 then chooses, with the cursor on `command`.
    void ToMemberOne(int command) {
        ASSERT_TRUE(WaitFor([&] { return W().menuState == battle::kMenuCommand; }, 60));
        // Guard needs no target, so a single confirm leads on to the next member.
        W().memberCursor = kGuard;
        PressKey(kButtonConfirm);
        // The member is checked as well, since the menu state alone was already true for member 0.
        ASSERT_TRUE(WaitFor([&] { return W().menuState == battle::kMenuCommand && Member() == 1; }, 60));
        W().memberCursor = command;
    }
    // The list of the command under the cursor, open and active.
    void OpenList() {
        // The release after one frame makes the next confirm a new press. A failed ASSERT here
        // returns only from this helper, not from the test that called it.
        HoldFor(kButtonConfirm, 1);
        HoldFor(0, 1);
        ASSERT_TRUE(WaitFor([&] { return W().pageState == 4; }, 20));
        ASSERT_EQ(W().menuState, battle::kMenuList);
    }

    // Plain single presses of cancel lead back to the command choice; from there magic, its spell and its
    // target lead on to the next member. True when both hold, with what went wrong in `why`.
    bool WayBackAndOn(std::string& why) {
        WindowState& w = map->windowState;
        // The condition is tested before each press. Once the command choice is reached no more
        // cancels follow, as another one would go back a member.
        for (int press = 0; press < 12 && !(map->roundActive == 0 && w.menuState == battle::kMenuCommand &&
                                            w.pageState == 0 && w.confirmState == 0);
             ++press) {
            Press(kButtonCancel);
            // Up to 15 frames without a key let a window finish closing before the next cancel.
            for (int i = 0; i < 15 && w.menuState != battle::kMenuCommand; ++i) Press(0);
        }
        // Tested again because the loop also ends when its 12 presses are used up.
        if (map->roundActive != 0 || w.menuState != battle::kMenuCommand || w.pageState != 0 ||
            w.confirmState != 0) {
            why = "no way back: menuState " + std::to_string(w.menuState) + ", pageState " +
                  std::to_string(w.pageState) + ", confirmState " + std::to_string(w.confirmState);
            return false;
        }
        // The cancels may have led back to member 0, so moving on is measured against whoever is
        // choosing now.
        const int member = b->GetTurn()->menuMember;
        w.memberCursor = kMagic;
        Press(kButtonConfirm);
        for (int i = 0; i < 20 && w.pageState != 4; ++i) Press(0);
        if (w.menuState != battle::kMenuList || w.pageState != 4) {
            why = "the list does not open: menuState " + std::to_string(w.menuState) + ", pageState " +
                  std::to_string(w.pageState);
            return false;
        }
        // Back to the first page, where the spell is: the S key with left, a page at a time.
        for (int page = 0; page < 7; ++page) {
            // The held directions of a test may have left the list on another page. Letting go
            // after each frame makes every turn of the loop a new press.
            Hold(kButtonFourth, kDirectionLeft);
            Frames(1);
            Hold(0);
            Frames(1);
        }
        // Row and column 0 are the first slot, where SetUp put spell 7.
        W().listRow = W().listColumn = 0;
        Frames(1);
        Press(kButtonConfirm);  // the spell
        Press(0);
        if (w.menuState != battle::kMenuTarget) {
            why = "no target choice after the spell: menuState " + std::to_string(w.menuState);
            return false;
        }
        Press(kButtonConfirm);  // the target
        // A started round counts as having moved on too, since then no further member is asked.
        for (int i = 0; i < 30 && b->GetTurn()->menuMember == member && map->roundActive == 0; ++i) Press(0);
        if (b->GetTurn()->menuMember == member && map->roundActive == 0) {
            why = "no way on to the next member: menuState " + std::to_string(w.menuState);
            return false;
        }
        return true;
    }
};

// A state of the menu to begin from; reach runs once member 1 stands at the command choice with
// the cursor on the command.
struct StartState {
    const char* name;
    int command;  // under the cursor when member 1 starts choosing
    std::function<void(BattleCommandMenuKeys&)> reach;
};

TEST_F(BattleCommandMenuKeys, EveryStateHasAWayBackAndOnWhateverIsHeldTogether) {
    using T = BattleCommandMenuKeys;
    // The number that opens each name is the menuState meant: 5 is the command choice, 10 an open
    // list and 4 the target choice. Short holds catch the states in passing, such as a list that
    // is still opening, and they end with the key still down.
    const StartState starts[] = {
        {"2 open, waiting for the keys to go up", kMagic,
         [](T& t) {
             t.HoldFor(kButtonCancel, 1);  // back to member 0 and its window opening again
             t.WaitFor([&] { return t.W().menuState == battle::kMenuOpen; }, 20);
         }},
        {"5 on attack", kAttack, [](T&) {}},
        {"5 on magic", kMagic, [](T&) {}},
        {"5 on magic after its list was opened and cancelled", kMagic,
         [](T& t) {
             t.OpenList();
             t.PressKey(kButtonCancel);
             t.WaitFor([&] { return t.W().menuState == battle::kMenuCommand; }, 30);
         }},
        {"5 on item", kItem, [](T&) {}},
        {"6 before the target of an attack", kAttack, [](T& t) { t.HoldFor(kButtonConfirm, 1); }},
        {"4 target of an attack", kAttack, [](T& t) { t.PressKey(kButtonConfirm); }},
        {"7 back to the previous member", kMagic, [](T& t) { t.HoldFor(kButtonCancel, 1); }},
        {"8 closing after an attack", kAttack,
         [](T& t) {
             t.PressKey(kButtonConfirm);
             t.HoldFor(kButtonConfirm, 1);
         }},
        {"16 closed, waiting for confirm to go up", kAttack,
         [](T& t) {
             t.PressKey(kButtonConfirm);
             t.HoldFor(kButtonConfirm, 12);
         }},
        {"9 spell list opening", kMagic, [](T& t) { t.HoldFor(kButtonConfirm, 1); }},
        {"10 spell list", kMagic, [](T& t) { t.OpenList(); }},
        {"10 item list", kItem, [](T& t) { t.OpenList(); }},
        {"10 spell list under its help window", kMagic,
         [](T& t) {
             t.OpenList();
             t.HoldFor(kButtonMenu, 10);
             t.HoldFor(0, 1);
         }},
        {"11 spell list closing", kMagic,
         [](T& t) {
             t.OpenList();
             t.HoldFor(kButtonCancel, 1);
         }},
        {"15 spell chosen", kMagic,
         [](T& t) {
             t.OpenList();
             t.HoldFor(kButtonConfirm, 1);
         }},
        {"4 target of a spell", kMagic,
         [](T& t) {
             t.OpenList();
             t.PressKey(kButtonConfirm);
         }},
        {"9 back from the target of a spell", kMagic,
         [](T& t) {
             t.OpenList();
             t.PressKey(kButtonConfirm);
             t.HoldFor(kButtonCancel, 1);
         }},
    };
    struct Keys {
        int32_t buttons, directions;
    };
    // The first seven are every combination of confirm, cancel and menu: three single keys, three
    // pairs and all three. The last two add the fourth button with all directions. With 18 start
    // states and three lengths that makes 18 * 9 * 3 = 486 runs.
    const Keys combos[] = {
        {kButtonConfirm, 0},
        {kButtonCancel, 0},
        {kButtonMenu, 0},
        {kButtonConfirm | kButtonCancel, 0},
        {kButtonConfirm | kButtonMenu, 0},
        {kButtonCancel | kButtonMenu, 0},
        {kButtonConfirm | kButtonCancel | kButtonMenu, 0},
        {kButtonFourth, kAllDirections},
        {kButtonConfirm | kButtonCancel | kButtonMenu | kButtonFourth, kAllDirections},
    };
    // One frame, a press, and longer than a window takes to open or close.
    const int holds[] = {1, 5, 40};
    for (const StartState& s : starts) {
        for (const Keys& keys : combos) {
            for (int hold : holds) {
                SCOPED_TRACE(testing::Message()
                             << s.name << ", buttons 0x" << std::hex << keys.buttons << " directions 0x"
                             << keys.directions << std::dec << " held " << hold << " frames");
                // The framework has already called SetUp once, so the old battle is taken down
                // before a new one is built. The framework's own TearDown then matches the last
                // SetUp.
                TearDown();
                SetUp();
                ToMemberOne(s.command);
                // The ASSERTs in ToMemberOne leave only that function, so the test has to stop by
                // itself.
                if (HasFatalFailure()) return;
                s.reach(*this);
                // Takes over from whatever reach left held, with no released frame between, so a
                // key common to both simply stays down.
                Hold(keys.buttons, keys.directions);
                Frames(hold);
                // Two frames without keys, so that the first cancel of WayBackAndOn counts as a
                // new press.
                Hold(0);
                Frames(2);
                std::string why;
                EXPECT_TRUE(WayBackAndOn(why)) << why;
            }
        }
    }
}

TEST_F(BattleCommandMenuKeys, OnePressTakesOneStepHoweverLongItIsHeld) {
    using T = BattleCommandMenuKeys;
    struct Case {
        const char* name;
        int command;
        std::function<void(T&)> reach;
        int32_t key;
        int menuState, member, pageState;  // where the menu stands once the key is up again
    };
    // The three numbers are menuState, member and pageState. Cancel in a list gives 5, 1, 0: back
    // at the commands, still member 1, list closed. At a spell's target pageState remains 4, as
    // the list stays open behind it.
    const Case cases[] = {
        {"cancel in the spell list closes it", kMagic, [](T& t) { t.OpenList(); }, kButtonCancel, 5, 1, 0},
        {"cancel in the item list closes it", kItem, [](T& t) { t.OpenList(); }, kButtonCancel, 5, 1, 0},
        {"cancel at a spell's target goes back to its list", kMagic,
         [](T& t) {
             t.OpenList();
             t.PressKey(kButtonConfirm);
         },
         kButtonCancel, 10, 1, 4},
        {"cancel at an attack's target goes back to the commands", kAttack,
         [](T& t) { t.PressKey(kButtonConfirm); }, kButtonCancel, 5, 1, 0},
        {"cancel at the commands goes back one member", kMagic, [](T&) {}, kButtonCancel, 5, 0, 0},
        {"confirm on magic opens its list", kMagic, [](T&) {}, kButtonConfirm, 10, 1, 4},
        {"confirm on a spell goes to its target", kMagic, [](T& t) { t.OpenList(); }, kButtonConfirm, 4, 1,
         4},
        {"confirm on attack goes to its target", kAttack, [](T&) {}, kButtonConfirm, 4, 1, 0},
    };
    for (const Case& c : cases) {
        // A key that repeated while held would show in the longer holds: a second cancel after
        // closing the list would go on to member 0 instead of staying with member 1.
        for (int hold : {1, 5, 11, 30}) {
            SCOPED_TRACE(testing::Message() << c.name << ", held " << hold << " frames");
            TearDown();
            SetUp();
            ToMemberOne(c.command);
            if (HasFatalFailure()) return;
            c.reach(*this);
            HoldFor(c.key, hold);
            // Twenty released frames let windows finish opening or closing before the state is
            // compared.
            HoldFor(0, 20);
            EXPECT_EQ(W().menuState, c.menuState);
            EXPECT_EQ(Member(), c.member);
            EXPECT_EQ(W().pageState, c.pageState);
        }
    }
}

TEST_F(BattleCommandMenuKeys, ACancelHeldOnAfterConfirmOnMagicLeavesTheListOpen) {
    ToMemberOne(kMagic);
    bool closed = false;
    HoldFor(kButtonConfirm | kButtonCancel, 3);
    for (int i = 0; i < 30; ++i) {
        // Going one frame at a time lets the next line see pageState 8, the closing list, even if
        // it lasts a single frame. Looking only at the end would miss a list that closed and
        // opened again.
        HoldFor(kButtonCancel, 1);  // confirm goes up first
        closed = closed || W().pageState == 8;
    }
    HoldFor(0, 5);
    EXPECT_FALSE(closed) << "the list opening under a held cancel does not close";
    EXPECT_EQ(W().menuState, battle::kMenuList);
    EXPECT_EQ(W().pageState, 4);
}

}  // namespace
