/*
 * Checks what the field menu does to the party and its belongings: using and discarding items,
 * equipping, casting, reordering, saving and quitting. The tests fill the inventory and member
 * records by hand, walk through the windows key by key and compare the world afterwards. Looped
 * cases rebuild the world each time, and a last SetUp leaves one for the framework's own TearDown.
 * Plain menu frames are enough except for quitting, which also needs the map's fade steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "media/CReSur.h"
#include "state/BattleSceneEntity.h"
#include "state/SceneId.h"
#include "tests/field/menu/FieldMenuSupport.h"
#include "tests/state/StateTestSupport.h"

namespace {

using namespace fieldmenutest;

// Adds the shared path to the action window, where entry 0 uses the item, 1 discards one and 2
// discards all. The inventory must be filled first, since the actions work on the entry under the
// cursor.
class FieldMenuPages : public FieldMenuFixture {
protected:
    // The items page with the action window open on the entry under the cursor.
    void OpenItemActions() {
        OpenCommand(0);
        Open(kButtonConfirm);
        Open(kButtonConfirm);
        ASSERT_EQ(ws->actionState, 4);
    }
};

TEST_F(FieldMenuPages, APotionHealsOnceAndTheLastOneLeavesTheList) {
    Inventory({{kPotion, 2}, {kSword, 1}});
    world->characters[2].hp = 40;
    world->characters[4].hp = 90;
    OpenItemActions();
    Open(kButtonConfirm);  // targets, on slot 0 (full HP)
    ASSERT_EQ(ws->targetState, 4);
    // Rows run in order on the same world. With a maximum of 100 and 50 per potion, slot 0 uses
    // nothing, slot 2 goes from 40 to 90 and slot 4 from 90 to 100, not 140. Down skips the absent
    // slots 1 and 3.
    struct Step {
        const char* what;
        int dirs;
        int slot, hpAfter, potionsAfter, entries;
    } steps[] = {
        {"full HP: nothing happens", 0, 0, 100, 2, 2},
        {"slot 2 healed by 50, up to its maximum", kDirectionDown, 2, 90, 1, 2},
        {"slot 4: the last potion is used and its entry removed", kDirectionDown, 4, 100, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.dirs != 0) Tap(0, s.dirs);
        ASSERT_EQ(ws->targetRow, s.slot);
        Tap(kButtonConfirm);
        EXPECT_EQ(world->characters[s.slot].hp, s.hpAfter);
        EXPECT_EQ(world->inventoryCount, s.entries);
        // Once the potions are gone their entry is removed and the sword moves to index 0, so the
        // quantity read there is the sword's 1.
        EXPECT_EQ(world->inventoryQuantity[0], s.potionsAfter == 0 ? 1 : s.potionsAfter);
    }
    // The cursor now stands on the sword, which cannot be used: the next confirm does nothing to HP.
    EXPECT_EQ(world->InventoryList[0].itemId, kSword);
    // The target list left open over it still closes with cancel, then the action window.
    Run(kButtonCancel, 0, 9);
    Frame(0);
    EXPECT_EQ(ws->targetState, 0);
    Run(kButtonCancel, 0, 9);
    Frame(0);
    EXPECT_EQ(ws->actionState, 0);
}

TEST_F(FieldMenuPages, UsingUpTheLastItemLetsTheNextConfirmCloseTheWindows) {
    Inventory({{kPotion, 1}});
    world->characters[0].hp = 10;
    OpenItemActions();
    Open(kButtonConfirm);
    Tap(kButtonConfirm);
    ASSERT_EQ(world->inventoryCount, 0);
    // With the inventory empty there is nothing left to use, so one held confirm closes both the
    // target list and the action window. The page stays and takes its own cancel.
    Run(kButtonConfirm, 0, 10);
    Frame(0);
    EXPECT_EQ(ws->targetState, 0);
    EXPECT_EQ(ws->actionState, 0);
    Run(kButtonCancel, 0, 9);
    Frame(0);
    EXPECT_EQ(ws->pageState, 0);
}

TEST_F(FieldMenuPages, AnItemTakesEffectOnlyOnAMemberItCanHelp) {
    // An hpAfter of -1 with tookEffect set means the result is not fixed and only has to lie from
    // 1 to 9. The other rows are compared exactly, including the -5 that a revive must leave
    // alone.
    struct Case {
        const char* what;
        int type;
        int hp;
        int ailment;  // index set before, -1 none
        bool tookEffect;
        int hpAfter;
    } cases[] = {
        {"revive on a fallen member", 12, 0, 6, true, -1},
        {"revive on negative HP does nothing", 12, -5, 6, false, -5},
        {"antidote clears poison", 5, 50, 0, true, 50},
        {"antidote on a healthy member does nothing", 5, 50, -1, false, 50},
        {"full restore revives fully", 13, 0, 6, true, 100},
        {"types 3 and 8 do nothing in the field", 3, 50, -1, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The amount is 30 in each case, so a full restore that ends at 100 shows that type 13
        // does not go by the amount.
        Item(9, c.type, 30, 1, 0);
        Inventory({{9, 3}});
        CharacterRecord& target = world->characters[0];
        target.hp = c.hp;
        if (c.ailment >= 0) target.ailments[c.ailment] = 1;
        OpenItemActions();
        Open(kButtonConfirm);
        ASSERT_EQ(ws->targetState, 4);
        Tap(kButtonConfirm);
        // An item without effect must not be spent: 3 stays 3, and only a real effect takes it to
        // 2.
        EXPECT_EQ(world->inventoryQuantity[0], c.tookEffect ? 2 : 3);
        if (c.hpAfter >= 0 || !c.tookEffect) {
            EXPECT_EQ(target.hp, c.hpAfter);
        } else {
            EXPECT_GE(target.hp, 1);
            EXPECT_LE(target.hp, 9);
        }
        if (c.tookEffect) {
            for (int a = 0; a < 7; ++a) EXPECT_EQ(target.ailments[a], 0);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuPages, WholePartyItemsReachOnlyThePresentMembersTheyFit) {
    // Slots 1 and 3 are away; the member in slot 2 is turned to stone, the one in slot 4 is hurt.
    struct Case {
        const char* what;
        int type;
        bool used;
        int hp[5];   // HP of the five characters after
        int stone2;  // slot 2's Stone flag after
    } cases[] = {
        {"a party heal passes over the stone member and the absent", 20, true, {100, 10, 40, 10, 100}, 1},
        {"a full party restore fills and cures every present member", 19, true, {100, 10, 100, 10, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Item(9, c.type, 30, 1, 0);
        Inventory({{9, 3}});
        // The absent slots get 10 HP so that a heal reaching them would show. Slot 4 goes from 70
        // by 30 to 100. Slot 2 stays at 40 under the party heal because of its stone flag, while
        // type 19 clears the flag and fills its HP.
        for (int ch = 0; ch < 5; ++ch) world->characters[ch].hp = ch == 0 ? 100 : (ch == 2 ? 40 : 10);
        world->characters[2].ailments[4] = 1;
        world->characters[4].hp = 70;
        OpenItemActions();
        Open(kButtonConfirm);
        ASSERT_EQ(ws->targetState, 4);
        Tap(kButtonConfirm);
        EXPECT_EQ(world->inventoryQuantity[0], c.used ? 2 : 3);
        for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(world->characters[ch].hp, c.hp[ch]) << "character " << ch;
        EXPECT_EQ(world->characters[2].ailments[4], c.stone2);
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuPages, DiscardingOneAllOrAnUndiscardableItem) {
    struct Case {
        const char* what;
        int item, action;
        int quantityAfter, entriesAfter;
    } cases[] = {
        {"one of five", kPotion, 1, 4, 2},
        {"all of five", kPotion, 2, 0, 1},
        {"the relic stays: the answer is held on no", kRelic, 2, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Inventory({{c.item, 5}, {kHerb, 1}});
        OpenItemActions();
        for (int k = 0; k < c.action; ++k) Tap(0, kDirectionRight);
        Open(kButtonConfirm);  // the confirmation
        ASSERT_EQ(ws->confirmState, 4);
        // The answer starts on no, so right picks yes. The relic's discardRule of 2 keeps it on
        // no, and the same confirm then discards nothing.
        Tap(0, kDirectionRight);  // yes
        Tap(kButtonConfirm);
        EXPECT_EQ(world->inventoryCount, c.entriesAfter);
        // When all are gone, index 0 holds the herb, so its quantity says nothing about the
        // discarded item.
        if (c.quantityAfter > 0) {
            EXPECT_EQ(world->inventoryQuantity[0], c.quantityAfter);
        }
        EXPECT_EQ(ws->confirmState, 8);
        EXPECT_EQ(ws->actionState, 4);
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuPages, UpkeepSortsClampsLevelsAndCaps) {
    // Ids 5, 1, 2 sort to 1, 2, 5 with their quantities moving along, and 150 is cut to 99. Spells
    // 9, 3, 9 become 3, 9: sorted, with the duplicate dropped.
    Inventory({{kShield, 1}, {kPotion, 150}, {kSword, 2}});
    world->spellCount[0] = 3;
    world->SpellList[0][0].spellId = 9;
    world->SpellList[0][1].spellId = 3;
    world->SpellList[0][2].spellId = 9;
    // expTotal is 100 for level 5 and 107 for level 6, so 100 exp takes the member from level 1
    // straight to 5 in one call.
    world->characters[0].exp = 100;
    world->characters[2].hp = 500;
    world->characters[2].ailments[6] = 1;
    world->characters[4].hp = 0;
    world->characters[4].mp = 50;
    // Character 7 is not in the roster, so this shows the caps reaching records outside the party:
    // exp stops at 999999999 and a negative expNext becomes 0.
    world->characters[7].exp = 2000000000;
    world->characters[7].expNext = -4;
    CMenuIcDX().UpkeepParty();
    EXPECT_EQ(world->InventoryList[0].itemId, kPotion);
    EXPECT_EQ(world->InventoryList[1].itemId, kSword);
    EXPECT_EQ(world->InventoryList[2].itemId, kShield);
    EXPECT_EQ(world->inventoryQuantity[0], 99);
    EXPECT_EQ(world->inventoryQuantity[1], 2);
    EXPECT_EQ(world->spellCount[0], 2);
    EXPECT_EQ(world->SpellList[0][0].spellId, 3);
    EXPECT_EQ(world->SpellList[0][1].spellId, 9);
    EXPECT_EQ(world->characters[0].level, 5);
    EXPECT_EQ(world->characters[0].maxHp, 500);  // vitality 25 x 5 x 4, for the next frame's clamp
    EXPECT_EQ(world->characters[2].hp, 100);
    EXPECT_EQ(world->characters[2].ailments[6], 0);
    EXPECT_EQ(world->characters[4].mp, 50);  // the fallen are left alone
    EXPECT_EQ(world->characters[7].exp, 999999999);
    EXPECT_EQ(world->characters[7].expNext, 0);
}

TEST_F(FieldMenuPages, EquippingAndTakingOff) {
    Inventory({{kSword, 1}, {kShield, 2}});
    world->characters[0].weaponItem = 0;
    OpenCommand(2);
    // Three confirms go through the member list, the equipment page and its item list, with the
    // weapon cell selected first.
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    Open(kButtonConfirm);  // item list, on the sword
    ASSERT_EQ(ws->targetState, 4);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].weaponItem, kSword);
    EXPECT_EQ(world->inventoryCount, 1);  // the last sword left the list
    EXPECT_EQ(world->InventoryList[0].itemId, kShield);
    EXPECT_EQ(world->characters[0].pow, 10 + 10);
    Tap(kButtonConfirm);  // a shield does not fit the weapon slot
    EXPECT_EQ(world->characters[0].weaponItem, kSword);
    Tap(0, kDirectionRight);  // an empty cell: taking off
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].weaponItem, 0);
    Frame(0);
    EXPECT_EQ(world->inventoryCount, 2);
    EXPECT_EQ(world->InventoryList[0].itemId, kSword);  // sorted back into place
}

TEST_F(FieldMenuPages, NothingIsEquippedFromAnEntryWithNoneLeft) {
    // The entry exists with quantity 0; equipping from it would give a free sword and drive the
    // count to -1.
    Inventory({{kSword, 0}});
    world->characters[0].weaponItem = 0;
    OpenCommand(2);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].weaponItem, 0);
    EXPECT_EQ(world->inventoryQuantity[0], 0);
}

TEST_F(FieldMenuPages, CharacterSixKeepsItsWeapon) {
    world->roster[0] = 6;
    MakeMember(6);
    world->characters[6].weaponItem = kSword;
    Inventory({{kShield, 1}});
    OpenCommand(2);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    // Confirming on an empty cell takes the weapon off for character 0, as in
    // EquippingAndTakingOff. Character 6 keeps it, and the list stays at one entry because no
    // sword comes back.
    Tap(0, kDirectionRight);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[6].weaponItem, kSword);
    EXPECT_EQ(world->inventoryCount, 1);
}

TEST_F(FieldMenuPages, RowFlipsOnlyForPresentMembers) {
    OpenCommand(5);
    Open(kButtonConfirm);
    // Command 5 acts on the member list itself: no page is involved, and the list stays idle for
    // the next flip.
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].backRow, 1);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].backRow, 0);
    EXPECT_EQ(ws->memberState, 4);
}

TEST_F(FieldMenuPages, AHealSpellSwitchesToThePartyAndHalves) {
    world->magic[10] = MagicRecord{10, 0, 1, 0, 2, 4, 0};  // heal: power 2, 4 MP
    world->spellCount[0] = 1;
    world->SpellList[0][0].spellId = 10;
    world->characters[0].hp = 10;
    world->characters[2].hp = 10;
    OpenCommand(1);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    ASSERT_EQ(ws->targetState, 4);
    EXPECT_EQ(ws->targetColumn, 0);
    // Column 0 aims at one member, column 1 at the party. 40 x 2 = 80 is halved to 40, so 10 HP
    // becomes 50, while slot 4 stays at its maximum. The 4 MP are paid once, not per member: 10
    // becomes 6.
    Tap(0, kDirectionRight);
    EXPECT_EQ(ws->targetColumn, 1);
    Tap(kButtonConfirm);
    // Magic base 40 x power 2 / 2 for the party.
    EXPECT_EQ(world->characters[0].hp, 50);
    EXPECT_EQ(world->characters[2].hp, 50);
    EXPECT_EQ(world->characters[4].hp, 100);
    EXPECT_EQ(world->characters[0].mp, 6);
    // The first of these two presses pays 4 and leaves 2; the second cannot pay and takes no MP.
    Tap(kButtonConfirm);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[0].mp, 2);
    // Now the caster cannot pay: a confirm takes the target list down.
    Run(kButtonConfirm, 0, 10);
    Frame(0);
    EXPECT_EQ(ws->targetState, 0);
    EXPECT_EQ(world->characters[0].mp, 2);
}

TEST_F(FieldMenuPages, OrderSwapsTwoSlots) {
    OpenCommand(4);
    Open(kButtonConfirm);
    Open(kButtonConfirm);
    ASSERT_EQ(ws->pageState, 4);
    Tap(kButtonConfirm);  // the same slot: nothing
    EXPECT_EQ(ws->pageState, 4);
    EXPECT_EQ(world->roster[0], 0);
    // The order page counts absent slots, so four downs reach row 4. The confirm swaps it with
    // slot 0, chosen in the member list.
    for (int k = 0; k < 4; ++k) Tap(0, kDirectionDown);
    ASSERT_EQ(ws->listRow, 4);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->roster[0], 4);
    EXPECT_EQ(world->roster[4], 0);
}

TEST_F(FieldMenuPages, AnActionThatFailsRunsOncePerPress) {
    // A save into a folder that is not there, and a swap that makes character 4 lead, whose walking
    // sheet is missing: six frames of one held press act once and report it once.
    struct Case {
        const char* what;
        int command;
        size_t messages;
        int leader;
    } cases[] = {
        {"a save that cannot be written", 8, 2, 0},
        {"a swap whose new leader has no sheet", 4, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::u16string nowhere = u"/nonexistent/";
        nowhere.copy(game->pSystem->GetRuntimeState()->exeDir, nowhere.size());
        nowhere.copy(game->pSystem->GetRuntimeState()->dataRoot, nowhere.size());
        std::u16string(u"chr_0004.png").copy(world->ResourceNameTable[CReSur::kWalkingSheetEntries + 4], 12);
        OpenCommand(c.command);
        Open(kButtonConfirm);
        // The order page lies behind the member list and needs one more confirm; the save page
        // opens straight from the command window.
        if (c.command == 4) {
            Open(kButtonConfirm);
            for (int k = 0; k < 4; ++k) Tap(0, kDirectionDown);
        }
        ASSERT_EQ(ws->pageState, 4);
        statetest::MessageCatcher messages;
        Run(kButtonConfirm, 0, 6);
        EXPECT_EQ(messages.messages.size(), c.messages);
        // The swap stands even though the new leader's sheet could not be loaded: roster[0] is 4.
        EXPECT_EQ(world->roster[0], c.leader);
        TearDown();
    }
    SetUp();
}

TEST_F(FieldMenuPages, SavingWritesTheSlotUnderTheCursor) {
    char folder[] = "/tmp/selvo-fieldmenu-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = std::string(folder) + "/";
    char16_t* exeDir = game->pSystem->GetRuntimeState()->exeDir;
    for (size_t i = 0; i < dir.size(); ++i) exeDir[i] = static_cast<char16_t>(dir[i]);
    OpenCommand(8);
    Open(kButtonConfirm);
    Tap(0, kDirectionDown);
    Tap(0, kDirectionDown);
    // Slots lie two to a row, so row 2, column 1 is index 2 x 2 + 1 = 5, written as save0006.
    Tap(0, kDirectionRight);
    Tap(kButtonConfirm);
    FILE* file = std::fopen((dir + "save0006.dat").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 65536);
    std::fclose(file);
    std::remove((dir + "save0006.dat").c_str());
    rmdir(folder);
}

TEST_F(FieldMenuPages, QuitYesFadesOutThenReturnsToTheTitleWhateverTheWindowsDo) {
    struct Case {
        const char* what;
        bool closeMenu;  // cancel closes the command window during the fade
    } cases[] = {{"the command window stays open", false}, {"the command window closed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        world->SceneId = scene::kMap;
        world->mapId = 901;
        world->playerControl = 1;
        OpenCommand(7);
        Open(kButtonConfirm);
        Tap(0, kDirectionDown);
        // MapFrame is needed because Frame alone does not advance the fade. Confirming yes only
        // sets the latch and starts the fade; the scene changes later, once the fade has run.
        MapFrame(kButtonConfirm);
        EXPECT_EQ(g_menuLatches.quitToTitle, 1);
        EXPECT_EQ(world->mapHeader.fadeOutOn, 1);
        EXPECT_EQ(world->SceneId, scene::kMap);
        MapFrames(0, 9);
        ASSERT_EQ(ws->memberState, 0);
        if (c.closeMenu) {
            MapFrames(kButtonCancel, 9);
            // After 1 + 9 + 9 = 19 map frames, or 38 fade steps, the map is still the current
            // scene, so closing the menu must neither cut the fade short nor give control back.
            EXPECT_EQ(ws->menuState, 0);
            EXPECT_EQ(world->SceneId, scene::kMap);
            EXPECT_EQ(world->playerControl, 0) << "nobody walks during the fade";
        }
        // The title must be reached within 1 + 9 + 20 = 30 map frames when the menu stays open,
        // and within 39 when it was closed first.
        MapFrames(0, 20);
        EXPECT_EQ(world->SceneId, scene::kTitle);
        EXPECT_EQ(world->mapId, 0);
        EXPECT_EQ(g_menuLatches.quitToTitle, 0);
        EXPECT_EQ(ws->menuState, 0);
        TearDown();
    }
    SetUp();
}

}  // namespace
