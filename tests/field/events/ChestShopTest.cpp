/*
 * Walks the party up to each chest and shop counter of the scenario tables and checks what a press
 * of confirm does against the row. StartOf loads the map's scenario set to find the object, so it
 * comes before Enter, which resets the game and loads the map again with the party one cell below.
 * Messages and sound starts are gathered while Frames runs, and TakeShown empties the message set,
 * so each call to it begins a new stretch to be checked.
 */
#include <string>

#include "field/CEvent001Tables.h"
#include "media/SoundEffectId.h"
#include "tests/field/events/EventTestSupport.h"

// The chests and the shops of the scenario, row by row, on the sample world.
namespace {

using eventtest::EventWorld;
using eventtest::Quantity;

class Chests : public EventWorld {};

TEST_F(Chests, EachChestGivesItsRewardOnceAndStaysOpen) {
    for (const eventtables::ChestRow& row : eventtables::Chests()) {
        SCOPED_TRACE("map " + std::to_string(row.map) + " chest " + std::to_string(row.object));
        const auto [x, y] = StartOf(row.map, row.object);
        ASSERT_TRUE(Enter(row.map, x, y + 48, 0));
        const int gold = Map()->gold;
        // Item 0 marks a chest of gold, for which no quantity is looked up.
        const int quantity = row.item != 0 ? Quantity(Map(), row.item) : 0;
        EXPECT_EQ(Page(row.object).animMode, 0);

        // A random battle that is due takes the press.
        Map()->encounterDue = 1;
        ASSERT_TRUE(Press());
        ASSERT_TRUE(Frames(10));
        EXPECT_EQ(Windows().messageState, 0);
        EXPECT_EQ(Map()->EventVariables[row.flag], 0);
        // Cleared by hand, because Frames renews encounterSteps and encounterArmed but leaves
        // encounterDue alone.
        Map()->encounterDue = 0;

        SilenceEffects();
        // seStarts keeps counting over all rows, so the check below compares against this reading
        // and not against zero.
        const int sounds = seStarts[SeItem];
        TakeShown();
        ASSERT_TRUE(Press());
        ASSERT_TRUE(ReadTalk());
        ASSERT_TRUE(Frames(5));
        // The message is noted on each frame it shows, but the set keeps it once; any other
        // message would make the sets differ.
        EXPECT_EQ(TakeShown(), std::set<int>{row.message});
        EXPECT_EQ(Map()->EventVariables[row.flag], 1);
        EXPECT_EQ(Page(row.object).animMode, 1);
        if (g_pGame->pSound->SoundOn()) {
            EXPECT_EQ(seStarts[SeItem], sounds + 1);
        }
        if (row.item != 0) {
            EXPECT_EQ(Quantity(Map(), row.item), quantity + 1);
            EXPECT_EQ(Map()->gold, gold);
        } else {
            EXPECT_EQ(Map()->gold, gold + row.gold);
        }

        // A second press opens nothing and gives nothing.
        ASSERT_TRUE(Press());
        // Thirty frames give a talk that should not open the time to show itself.
        ASSERT_TRUE(Frames(30));
        EXPECT_EQ(Windows().messageState, 0);
        EXPECT_TRUE(TakeShown().empty());
        EXPECT_EQ(Map()->gold, row.item != 0 ? gold : gold + row.gold);
        if (row.item != 0) {
            EXPECT_EQ(Quantity(Map(), row.item), quantity + 1);
        }

        // A later visit finds it open.
        ASSERT_TRUE(Reenter(row.map, x, y + 48, 0));
        // Reenter loads the scenario set again but skips the new game reset, so the open state
        // must come from progress that was kept.
        EXPECT_EQ(Page(row.object).animMode, 1);
    }
}

TEST_F(Chests, AChestOfGoldFillsThePurseNoFurtherThanItsTop) {
    const eventtables::ChestRow* gold = nullptr;
    for (const eventtables::ChestRow& row : eventtables::Chests()) {
        if (row.item == 0 && row.gold > 0 && gold == nullptr) gold = &row;
    }
    ASSERT_NE(gold, nullptr);
    const auto [x, y] = StartOf(gold->map, gold->object);
    ASSERT_TRUE(Enter(gold->map, x, y + 48, 0));
    // One below the top, so a reward of 100 would end 99 above kGoldMax if it were simply added.
    Map()->gold = kGoldMax - 1;
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk());
    ASSERT_TRUE(Frames(5));
    ASSERT_EQ(Map()->EventVariables[gold->flag], 1);
    EXPECT_EQ(Map()->gold, kGoldMax);
}

TEST_F(Chests, ABattleDueFirstThenTheChestOpensOnTheNextPress) {
    const eventtables::ChestRow& row = eventtables::Chests()[0];
    const auto [x, y] = StartOf(row.map, row.object);
    ASSERT_TRUE(Enter(row.map, x, y + 48, 0));
    Map()->encounterDue = 1;
    ASSERT_TRUE(Press());
    ASSERT_TRUE(Frames(5));
    EXPECT_EQ(Map()->EventVariables[row.flag], 0);
    Map()->encounterDue = 0;
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk());
    EXPECT_EQ(Map()->EventVariables[row.flag], 1);
    // Expects the first row to hold an item, and a new game to carry none of it.
    EXPECT_EQ(Quantity(Map(), row.item), 1);
}

class Shops : public EventWorld {};

TEST_F(Shops, EachCounterOffersItsListBetweenGreetingAndFarewell) {
    for (const eventtables::ShopRow& row : eventtables::Shops()) {
        for (const int joined : {0, 1}) {
            SCOPED_TRACE("map " + std::to_string(row.map) + " object " + std::to_string(row.object) +
                         " joined " + std::to_string(joined));
            const auto [x, y] = StartOf(row.map, row.object);
            ASSERT_TRUE(Enter(row.map, x, y + 48, 0));
            // Set after Enter, whose reset starts a new game; the two frames that follow let the
            // map run with the new value.
            Map()->EventVariables[22] = joined;
            ASSERT_TRUE(Frames(2));
            TakeShown();
            ASSERT_TRUE(Press());
            // A negative variable means the counter has no condition. Otherwise the condition is
            // taken to be on variable 22, set above: with a value of 1 the counter stays shut for
            // joined 0 and opens for joined 1.
            const bool opens = row.condition.variable < 0 || row.condition.value == joined;
            if (!opens) {
                ASSERT_TRUE(Frames(30));
                EXPECT_EQ(Windows().messageState, 0);
                EXPECT_EQ(Map()->shopActive, 0);
                continue;
            }
            ASSERT_TRUE(ReadTalk());
            ASSERT_TRUE(Until([] { return Map()->shopActive == 1; }, 10));
            ASSERT_TRUE(Frames(2));
            EXPECT_EQ(TakeShown(), std::set<int>{row.greeting});
            EXPECT_EQ(Map()->shopItemCount, row.itemCount);
            // Entries past the row's count must be 0: with three items, entries 0 to 2 come from
            // the row and the rest are empty.
            for (int k = 0; k < eventtables::kShopListLength; ++k) {
                EXPECT_EQ(Map()->shopItems[k], k < row.itemCount ? row.items[k] : 0) << "entry " << k;
            }
            // The shop's windows close: the farewell follows.
            Windows().shopState = 16;
            // Writing shopState 16 stands in for the player leaving the shop, and a single frame
            // must be enough to end it.
            ASSERT_TRUE(Frames(1));
            EXPECT_EQ(Map()->shopActive, 0);
            ASSERT_TRUE(ReadTalk());
            ASSERT_TRUE(Frames(2));
            EXPECT_EQ(TakeShown(), std::set<int>{eventtables::kShopFarewell});
            EXPECT_EQ(Windows().messageState, 0);
            // And the counter can be visited again.
            ASSERT_TRUE(Press());
            // This talk is left open; the next Enter clears the window state.
            ASSERT_TRUE(Frames(12));
            EXPECT_NE(Windows().messageState, 0);
        }
    }
}

}  // namespace
