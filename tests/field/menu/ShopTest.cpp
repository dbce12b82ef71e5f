/*
 * Runs the shop frame by frame and checks what deals do to gold and inventory, how the windows
 * open and close, and what the lists and the sale question draw. ToConfirmation opens the shop and
 * chooses buy or sell and one or many, which ends at the item list; Deal then picks an item and
 * answers yes. Both feed their input through ShopFrame, which runs the input step before the
 * update. shopMode does not count in the order of opening: 0 is the first choice, 1 the amount, 3
 * the item list and 2 the confirmation.
 */
#include <gtest/gtest.h>

#include "tests/field/menu/FieldMenuSupport.h"
#include "tests/field/title/SpriteBatchSupport.h"

namespace {

using namespace fieldmenutest;

// The shop runs as the map scene runs it while an event keeps it active.
class Shop : public FieldMenuFixture {
protected:
    void ShopFrame(int buttons, int dirs = 0) {
        input->buttonBits = buttons;
        input->dirBits = dirs;
        CMenuIcDX menu;
        menu.UpdateShopInput();
        menu.UpdateShop();
    }
    void ShopRun(int buttons, int dirs, int frames) {
        for (int i = 0; i < frames; ++i) ShopFrame(buttons, dirs);
    }
    void ShopTap(int buttons, int dirs = 0) {
        ShopFrame(buttons, dirs);
        // The frame with nothing held ends the press, so the next tap counts as a new one.
        ShopFrame(0);
    }
    // Opens the shop and walks to the confirmation: buy or sell, one or ten/all.
    void ToConfirmation(int sell, int many) {
        world->shopActive = 1;
        world->shopItems[0] = kPotion;
        world->shopItems[1] = kHerb;
        world->shopItemCount = 2;
        ShopRun(0, 0, 10);
        ASSERT_EQ(ws->shopState, 4);
        EXPECT_EQ(ws->menuState, -1);
        if (sell != 0) ShopTap(0, kDirectionRight);
        // Nine frames with confirm held and one with it up give the next window the ten frames it
        // needs to open, and leave the buttons free for a new press.
        ShopRun(kButtonConfirm, 0, 9);  // amount window
        ShopRun(0, 0, 1);
        if (many != 0) ShopTap(0, kDirectionRight);
        ShopRun(kButtonConfirm, 0, 9);  // item list
        ShopRun(0, 0, 1);
        // The walk stops here, at the item list; the confirmation itself is opened by Deal.
        ASSERT_EQ(world->shopMode, 3);
    }
    void Deal(int dirs) {
        // The direction moves the list cursor off the first entry before confirming; 0 deals in
        // the first entry.
        if (dirs != 0) ShopTap(0, dirs);
        ShopRun(kButtonConfirm, 0, 9);  // confirmation
        ShopRun(0, 0, 1);
        ASSERT_EQ(world->shopMode, 2) << ws->shopState << " " << ws->shopListState << " "
                                      << ws->targetProgress << " " << ws->shopConfirmState;
        // The answer starts on no, so confirming without this step would decline. A refused deal
        // stays on no, and the same two taps then leave gold and inventory as they were.
        ShopTap(0, kDirectionRight);  // yes, unless the deal is refused
        ShopTap(kButtonConfirm);
    }
};

TEST_F(Shop, BuyingOneOrTenWithTheirLimits) {
    // The herb costs 25 and ten cost 9 * 25 = 225, so 1000 gold becomes 775. A purchase may bring
    // the held count to 99 but not past it: 89 + 10 goes through, 90 + 10 is refused, and so is
    // anything for a count already above 99.
    struct Case {
        const char* what;
        int many, held, gold;
        int heldAfter, goldAfter;
    } cases[] = {
        {"ten for the price of nine", 1, 85, 1000, 95, 775},
        {"ten refused at 90 held", 1, 90, 1000, 90, 1000},
        {"one refused at 99 held", 0, 99, 1000, 99, 1000},
        {"one refused at 100 held", 0, 100, 1000, 100, 1000},
        {"one refused at 150 held", 0, 150, 1000, 150, 1000},
        {"one more at 98 held", 0, 98, 1000, 99, 975},
        {"ten more at 89 held", 1, 89, 1000, 99, 775},
        {"ten refused at 95 held", 1, 95, 1000, 95, 1000},
        {"ten refused at 120 held", 1, 120, 1000, 120, 1000},
        {"one with exactly the price", 0, 3, 25, 4, 0},
        {"one short of gold", 0, 3, 24, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Inventory({{kHerb, c.held}});
        world->gold = c.gold;
        ToConfirmation(0, c.many);
        Deal(kDirectionDown);  // the herb
        EXPECT_EQ(world->inventoryQuantity[0], c.heldAfter);
        EXPECT_EQ(world->gold, c.goldAfter);
        TearDown();
    }
    // The framework calls TearDown after the body, so the fixture is set up once more to match the
    // one ending the last case.
    SetUp();
}

TEST_F(Shop, OnlyTheItemsOnOfferCanBeBought) {
    // The slots past the shop's own items keep a potion of an earlier shop.
    struct Case {
        const char* what;
        int offered;
        int cursors;  // list cursors drawn
        int heldAfter;
        int goldAfter;
    } cases[] = {
        {"a potion on offer", 1, 1, 1, 990},
        {"nothing on offer", 0, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Inventory({});
        ToConfirmation(0, 0);
        // ToConfirmation sets the count to 2, so it is changed only afterwards. The potion stays
        // in slot 0 and must be neither marked nor sold when the count is 0.
        world->shopItemCount = c.offered;
        game->pRenderer->ClearSprites();
        ShopFrame(0);
        int cursors = 0;
        for (const titletest::Quad& q : titletest::QueuedQuads(*game->pRenderer)) {
            // This is where the cursor stands on the first entry of the list.
            if (q.x == 208 && q.y == 170) ++cursors;
        }
        EXPECT_EQ(cursors, c.cursors);
        ShopRun(kButtonConfirm, 0, 9);
        ShopRun(0, 0, 1);
        EXPECT_EQ(world->shopMode, c.offered > 0 ? 2 : 3) << "the confirmation opens only for an offer";
        // The answers are sent in both cases, so pressing on over an empty offer is shown to buy
        // nothing either.
        ShopTap(0, kDirectionRight);
        ShopTap(kButtonConfirm);
        ShopFrame(0);
        // The inventory started empty, so its number of entries tells whether the potion was
        // bought.
        EXPECT_EQ(world->inventoryCount, c.heldAfter);
        EXPECT_EQ(world->gold, c.goldAfter);
        TearDown();
    }
    SetUp();
}

TEST_F(Shop, TheGoldOfASaleStopsAtTheTopOfThePurse) {
    // A sale pays half the price, truncated once over the whole lot: one herb gives 25 / 2 = 12,
    // seven give 7 * 25 / 2 = 87 and not 7 * 12 = 84. From kGoldMax - 100 that leads to kGoldMax -
    // 13; from kGoldMax - 50 it would pass the top and stops there.
    struct Case {
        const char* what;
        int all;
        int32_t gold;
        int32_t goldAfter;
    } cases[] = {
        {"one herb", 0, 1000, 1012},
        {"one herb at the top", 0, kGoldMax - 5, kGoldMax},
        {"all seven herbs", 1, kGoldMax - 100, kGoldMax - 13},
        {"all seven herbs at the top", 1, kGoldMax - 50, kGoldMax},
        {"all seven herbs with a full purse", 1, kGoldMax, kGoldMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Inventory({{kHerb, 7}});
        world->gold = c.gold;
        ToConfirmation(1, c.all);
        Deal(0);
        EXPECT_EQ(world->gold, c.goldAfter);
        // The herbs leave the inventory even when the purse cannot take their full price.
        EXPECT_EQ(world->inventoryQuantity[0], c.all != 0 ? 0 : 6);
        TearDown();
    }
    SetUp();
}

TEST_F(Shop, ANewItemJoinsTheInventoryInItsPlace) {
    Inventory({{kSword, 1}});
    ToConfirmation(0, 0);
    Deal(0);  // a potion
    ShopFrame(0);
    EXPECT_EQ(world->inventoryCount, 2);
    // The potion goes in front of the sword that was there first, so a new entry is not simply
    // appended.
    EXPECT_EQ(world->InventoryList[0].itemId, kPotion);
    EXPECT_EQ(world->inventoryQuantity[0], 1);
    EXPECT_EQ(world->gold, 990);
}

TEST_F(Shop, SellingAllTruncatesAndTheRelicCannotBeSold) {
    Inventory({{kRelic, 1}, {kHerb, 7}});
    world->gold = 0;
    ToConfirmation(1, 1);
    Deal(0);  // the relic: held on no
    EXPECT_EQ(world->inventoryCount, 2);
    EXPECT_EQ(world->gold, 0);
    // These idle frames let the confirmation close and the item list come back before the next
    // deal moves its cursor.
    ShopRun(0, 0, 12);
    Deal(kDirectionRight);  // the herbs
    // Seven herbs at half of 25 make 87.5, truncated to 87.
    EXPECT_EQ(world->gold, 87);
    EXPECT_EQ(world->inventoryCount, 1);
}

TEST_F(Shop, TheSellListWrapsBothWays) {
    Inventory({{kHerb, 7}});
    ToConfirmation(1, 0);
    ShopTap(0, kDirectionUp);
    // The list wraps over its full length although one entry is filled. 237 is 79 rows of three
    // scrolled off, and the cursor on window row 21 then stands on row 100, counted from 0.
    EXPECT_EQ(world->itemListScroll, 237);
    EXPECT_EQ(ws->targetRow, 21);
    ShopTap(0, kDirectionDown);
    EXPECT_EQ(world->itemListScroll, 0);
    EXPECT_EQ(ws->targetRow, 0);
    ShopTap(kButtonFourth, kDirectionRight);
    // With the fourth button held, right moves by a whole window: 22 rows of three are 66 entries.
    EXPECT_EQ(world->itemListScroll, 66);
}

TEST_F(Shop, CancelClosesInnermostFirstThenTheShopSilently) {
    Inventory({{kHerb, 7}});
    ToConfirmation(0, 0);
    for (int expectedMode : {1, 0}) {
        // Cancel stays down for ten frames and still closes one window, so each further step needs
        // a new press.
        ShopRun(kButtonCancel, 0, 10);
        ShopRun(0, 0, 2);
        EXPECT_EQ(world->shopMode, expectedMode);
        EXPECT_EQ(ws->shopState, 4);
    }
    ShopRun(kButtonCancel, 0, 9);
    // In state 16 the shop is closed and the menu unlocked, but shopActive is still set. The state
    // returns to 0 in the frame run after the event has cleared it.
    EXPECT_EQ(ws->shopState, 16);
    EXPECT_EQ(ws->menuState, 0);
    EXPECT_EQ(ws->messageState, 0);
    world->shopActive = 0;
    ShopFrame(0);
    EXPECT_EQ(ws->shopState, 0);
}

TEST_F(Shop, TheSaleQuestionFollowsTheSaleClass) {
    // Line 17 asks to sell for half the price, line 18 says the shop will not take the item; an
    // item of any other class gets neither. Each line has its own length, so the glyphs between
    // the price and the answers tell which one is shown.
    auto setLine = [this](int line, int length) {
        for (int i = 0; i < length; ++i) world->SystemTexts.text[line][i] = u'\u3042';
        world->SystemTexts.length[line] = length;
    };
    struct Case {
        const char* what;
        int saleClass;
        int glyphs;
    } cases[] = {
        {"half the price", 1, 3},
        {"not for sale", 2, 5},
        {"a class of no meaning", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLine(17, 3);
        setLine(18, 5);
        world->items[kHerb].shopFlag = c.saleClass;
        Inventory({{kHerb, 7}});
        ToConfirmation(1, 0);
        ShopRun(kButtonConfirm, 0, 9);
        ShopRun(0, 0, 1);
        ASSERT_EQ(world->shopMode, 2);
        game->pRenderer->ClearSprites();
        ShopFrame(0);
        int glyphs = 0;
        for (const titletest::Quad& q : titletest::QueuedQuads(*game->pRenderer)) {
            // The question shares its line with the price and the answers, so only quads of glyph
            // height between x 358 and 700 are counted.
            if (q.y == 628 && q.h == 25 && q.x >= 358 && q.x < 700) ++glyphs;
        }
        EXPECT_EQ(glyphs, c.glyphs);
        TearDown();
        // Setting up again at the end prepares the next case and, after the last one, leaves a
        // fixture for the framework's own TearDown.
        SetUp();
    }
}

}  // namespace
