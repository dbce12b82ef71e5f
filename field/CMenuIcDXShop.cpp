#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;

// Which window has the focus.
constexpr int kModeMain = 0;
constexpr int kModeAmount = 1;
constexpr int kModeConfirm = 2;
constexpr int kModeList = 3;
// The main window waits here for the release after handing the focus on or back.
constexpr int32_t kShopHandOver = 5;

constexpr int kBuying = 0;
constexpr int kHalfPrice = 1;
constexpr int kNotForSale = 2;
constexpr int32_t kMostHeld = 99;
constexpr int32_t kMostHeldForTen = 90;
constexpr int kShopSlots = 15;

constexpr int kSellRows = 22;
// The sell list over the inventory: rows scroll by three entries at the ends, S with left/right by a
// whole page.
constexpr ScrollList kSellList{kSellRows - 1, 237, 66, 170, 237};

// The item the shop's cursor stands on, and what the party holds of it.
struct ShopChoice {
    int itemId = 0;
    int entry = -1;  // inventory entry, -1 when not held
    int32_t held = 0;
    bool listed = false;  // the cursor stands on an entry of the list: something to buy or to sell
};

int OfferedCount(const MapSceneEntity* map) {
    const int count = map->shopItemCount;
    return count < 0 ? 0 : (count > kShopSlots ? kShopSlots : count);
}

ShopChoice ChoiceOf(const MapSceneEntity* map) {
    const WindowState& ws = map->windowState;
    ShopChoice choice;
    if (ws.choiceMode == kBuying) {
        // Only the rows the shopkeeper offers hold anything; the slots behind them may keep the ids
        // of an earlier shop.
        if (!InRange(ws.targetRow, 0, OfferedCount(map) - 1)) return choice;
        choice.itemId = map->shopItems[ws.targetRow];
        for (int k = 0; k < map->inventoryCount && k < kInventoryCapacity; ++k) {
            if (map->InventoryList[k].itemId == choice.itemId) {
                choice.entry = k;
                choice.held = map->inventoryQuantity[k];
                break;
            }
        }
    } else {
        const int e = ws.targetRow * 3 + map->itemListScroll + ws.targetColumn;
        if (!InRange(e, 0, kInventoryCapacity - 1)) return choice;
        choice.entry = e;
        choice.itemId = map->InventoryList[e].itemId;
        choice.held = map->inventoryQuantity[e];
    }
    if (!InRange(choice.itemId, 0, kItemCount - 1)) choice.itemId = 0;
    choice.listed =
        ws.choiceMode == kBuying ? choice.itemId != 0 : map->items[choice.itemId].type != kItemNone;
    return choice;
}

// The keys of one frame of the shop, with the windows they act on.
struct ShopFrame {
    CMenuIcDX& menu;
    MapSceneEntity* map;
    WindowState& ws;
    InputState& input;
    CXa2* sound;
    bool confirm;
    bool cancel;

    bool Neither() const { return !confirm && !cancel; }
};

// The main window: the shop's opening locks the message window and the field menu; confirm hands the
// focus on (to the amount, then the list, then the confirmation of a listed entry), cancel back, and a
// cancel on the main window closes the shop without a sound, the event then ending it.
void UpdateShopMainWindow(ShopFrame& f) {
    MapSceneEntity* map = f.map;
    WindowState& ws = f.ws;
    auto lockOthers = [&ws]() {
        ws.messageState = window::kLocked;
        ws.menuState = window::kLocked;
    };
    auto handOver = [&f](int mode) {
        f.sound->PlaySe(SeCursor);
        f.map->shopMode = mode;
        f.ws.shopState = kShopHandOver;
    };
    const bool active = ws.shopState == window::kActive;
    if (ws.shopState == window::kClosed && map->shopActive == 1) {
        f.sound->PlaySe(SeCursor);
        window::OpenStep(ws.shopState, ws.menuProgress);
        lockOthers();
    } else if (ws.shopState == window::kOpening) {
        window::OpenStep(ws.shopState, ws.menuProgress);
        lockOthers();
    } else if (ws.shopState == window::kOpened && f.Neither()) {
        ws.shopState = window::kActive;
    } else if (active && f.confirm && ws.shopAmountState == window::kClosed && map->shopMode == kModeMain) {
        handOver(kModeAmount);
    } else if (active && f.confirm && ws.shopListState == window::kClosed && map->shopMode == kModeAmount &&
               ws.memberProgress == window::kFullProgress) {
        handOver(kModeList);
    } else if (active && f.confirm && ws.shopConfirmState == window::kClosed && map->shopMode == kModeList &&
               ws.targetProgress == window::kFullProgress && ChoiceOf(map).listed) {
        handOver(kModeConfirm);
        // The press that opens the confirmation is not also its answer.
        MarkConfirmPress(f.input);
    } else if (active && f.cancel &&
               (map->shopMode == kModeAmount ||
                (map->shopMode == kModeList && ws.shopListState == window::kClosed) ||
                (map->shopMode == kModeConfirm && ws.shopConfirmState == window::kClosed))) {
        f.sound->PlaySe(SeCursor);
        ws.shopState = kShopHandOver;
    } else if (ws.shopState == kShopHandOver && f.Neither()) {
        ws.shopState = window::kActive;
    } else if ((active && f.cancel && map->shopMode == kModeMain && ws.shopAmountState == window::kClosed) ||
               ws.shopState == window::kClosing) {
        if (window::CloseStep(ws.shopState, ws.menuProgress)) {
            ws.messageState = window::kClosed;
            ws.menuState = window::kClosed;
            ws.menuCursor = 0;
            ws.choiceCursor = 0;
            ws.listColumn = 0;
            ws.choiceMode = 0;
            map->itemListScroll = 0;
        }
    } else if (ws.shopState == window::kClosedWaiting && !f.cancel) {
        ws.shopState = window::kClosed;
        f.menu.RestartHelpText();
    }
}

// The window that has the focus (the amount, the list or the confirmation): confirm opens it, cancel
// closes it and resets its cursor, and once the keys are up the focus goes back to the window before.
void UpdateShopFocusWindow(ShopFrame& f) {
    MapSceneEntity* map = f.map;
    WindowState& ws = f.ws;
    if (ws.shopState != window::kOpened && ws.shopState != window::kActive && ws.shopState != kShopHandOver) {
        return;
    }
    int32_t* state = nullptr;
    int32_t* progress = nullptr;
    int previous = kModeMain;
    if (map->shopMode == kModeAmount) {
        state = &ws.shopAmountState;
        progress = &ws.memberProgress;
        previous = kModeMain;
    } else if (map->shopMode == kModeList) {
        state = &ws.shopListState;
        progress = &ws.targetProgress;
        previous = kModeAmount;
    } else if (map->shopMode == kModeConfirm) {
        state = &ws.shopConfirmState;
        progress = &ws.pageProgress;
        previous = kModeList;
    }
    if (state == nullptr) return;
    const bool waiting = *state == window::kClosedWaiting;
    const int result =
        window::UpdateWindow(*state, *progress, {f.confirm, f.confirm, f.cancel, !f.Neither()});
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) f.sound->PlaySe(SeCursor);
    if (waiting && *state == window::kClosed) {
        f.menu.RestartHelpText();
        map->shopMode = previous;
    }
    if ((result & window::kWindowClosed) != 0) {
        if (map->shopMode == kModeAmount) ws.choiceCursor = 0;
        if (map->shopMode == kModeList) ws.targetRow = ws.targetColumn = 0;
        if (map->shopMode == kModeConfirm) ws.listColumn = 0;
    }
}

// The cursor of the window that has the focus: buy or sell, one or ten (all), yes or no, or the list's.
void MoveShopCursors(ShopFrame& f) {
    MapSceneEntity* map = f.map;
    WindowState& ws = f.ws;
    const InputState& input = f.input;
    const bool up = (input.dirBits & kDirectionUp) != 0;
    const bool down = (input.dirBits & kDirectionDown) != 0;
    const bool left = (input.dirBits & kDirectionLeft) != 0;
    const bool right = (input.dirBits & kDirectionRight) != 0;
    auto horizontal = [&](int32_t& counter) {
        return window::StepRepeat(counter, window::g_windowLatches.horizontalRepeat, left, right, f.confirm);
    };
    auto vertical = [&](int32_t& counter) {
        return window::StepRepeat(counter, window::g_windowLatches.verticalRepeat, up, down, f.confirm);
    };
    switch (map->shopMode) {
        case kModeMain:
            if (horizontal(ws.shopRepeat) != 0) ws.choiceMode = ws.choiceMode == 0 ? 1 : 0;
            break;
        case kModeAmount:
            if (horizontal(ws.shopAmountRepeat) != 0) ws.choiceCursor = ws.choiceCursor == 0 ? 1 : 0;
            break;
        case kModeConfirm:
            if (horizontal(ws.listColumnRepeat) != 0) ws.listColumn = ws.listColumn == 0 ? 1 : 0;
            break;
        case kModeList:
            if (ws.choiceMode == kBuying) {
                const int move = vertical(ws.targetRowRepeat);
                const int count = OfferedCount(map);
                if (move != 0 && count > 0) ws.targetRow = Wrap(ws.targetRow + move, count);
            } else {
                const int rowMove = vertical(ws.targetRowRepeat);
                if (rowMove != 0) MoveListRow(ws.targetRow, map->itemListScroll, rowMove, kSellList);
                const int columnMove = horizontal(ws.targetColumnRepeat);
                const bool page = (input.buttonBits & kButtonFourth) != 0;
                if (columnMove != 0)
                    MoveListColumn(ws.targetColumn, map->itemListScroll, columnMove, page, kSellList);
            }
            break;
        default:
            break;
    }
}

// The deal under the cursor: what it is, what it costs, and whether it can be made.
struct ShopDeal {
    ShopChoice choice;
    const ItemRecord* item;
    bool buying;
    bool ten;  // ten at once when buying, the whole entry when selling
    int64_t cost;
    bool heldLimit;  // buying would take the party past what it can hold
    bool tooDear;
};

ShopDeal DealOf(const MapSceneEntity* map) {
    const WindowState& ws = map->windowState;
    ShopDeal deal{};
    deal.choice = ChoiceOf(map);
    deal.item = &map->items[deal.choice.itemId];
    deal.buying = ws.choiceMode == kBuying;
    deal.ten = ws.choiceCursor == 1;
    deal.cost = static_cast<int64_t>(deal.item->price) * (deal.ten ? 9 : 1);
    deal.heldLimit = deal.ten ? deal.choice.held >= kMostHeldForTen : deal.choice.held >= kMostHeld;
    deal.tooDear = map->gold < deal.cost;
    return deal;
}

// The deal answered yes: a purchase adds the items and takes the gold; a sale takes one piece or the
// whole entry and pays half the price of what was handed over. Either answer closes the confirmation.
void MakeDealOnConfirm(CMenuIcDX& menu, MapSceneEntity* map, InputState& input, const ShopDeal& deal) {
    WindowState& ws = map->windowState;
    if ((input.buttonBits & kButtonConfirm) == 0) input.consumedBits &= ~kConfirmActedOn;
    if (map->shopMode != kModeConfirm || !ConfirmPressReady(input)) return;
    if (ws.listColumn == 1) {
        if (deal.buying) {
            menu.AddInventoryItem(deal.choice.itemId, deal.ten ? 10 : 1);
            map->AddGold(-deal.cost);
        } else if (deal.choice.entry >= 0) {
            int32_t& quantity = map->inventoryQuantity[deal.choice.entry];
            if (!deal.ten) {
                // Only a piece actually handed over is paid for.
                if (quantity >= 1) {
                    --quantity;
                    map->AddGold(deal.item->price / 2);
                }
            } else {
                map->AddGold(static_cast<int64_t>(quantity) * deal.item->price / 2);
                quantity = 0;
            }
            if (quantity == 0 && deal.choice.itemId != 0) menu.RemoveInventoryEntry(deal.choice.entry);
        }
    }
    if (ws.shopConfirmState == window::kActive) menu.pSound->PlaySe(SeCursor);
    ws.shopConfirmState = window::kClosing;
    MarkConfirmPress(input);
}

// The shop's windows and cursors, each growing with its open progress: the main window with buy and
// sell, the amount, the confirmation and the list.
void DrawShopWindows(CMenuIcDX& menu, const MapSceneEntity* map, const ShopDeal& deal) {
    const WindowState& ws = map->windowState;
    const int mp = ws.menuProgress;
    menu.DrawWindow(200, 24, 879 * mp / 8, 12 * mp);
    menu.DrawWindow(200, 120, 879 * mp / 8, 5 * mp);
    menu.DrawCursor(308 + 80 * ws.choiceMode, 130, 60, 20, mp);
    if (window::IsShown(ws.shopAmountState)) {
        menu.DrawCursor(558 + 80 * ws.choiceCursor, 130, 40, 20, ws.memberProgress);
    }
    const int cp = ws.pageProgress;
    if (window::IsShown(ws.shopConfirmState)) {
        if (deal.buying) {
            menu.DrawWindow(200, 554, 879 * cp / 8, 5 * cp);
            menu.DrawCursor(708 + 80 * ws.listColumn, 564, 80, 20, cp);
        } else if (deal.item->type != kItemNone) {
            menu.DrawWindow(200, 620, 879 * cp / 8, 5 * cp);
            menu.DrawCursor(708 + 80 * ws.listColumn, 630, 80, 20, cp);
        }
    }
    const int lp = ws.targetProgress;
    if (window::IsShown(ws.shopListState)) {
        if (deal.buying) {
            menu.DrawWindow(200, 160, 879 * lp / 8, 354 * lp / 8);
            if (OfferedCount(map) > 0) menu.DrawCursor(208, 170 + 20 * ws.targetRow, 863, 20, lp);
            menu.DrawWindow(200, 514, 879 * lp / 8, 5 * lp);
        } else {
            menu.DrawWindow(200, 160, 879 * lp / 8, 460 * lp / 8);
            menu.DrawCursor(208 + 288 * ws.targetColumn, 170 + 20 * ws.targetRow, 272, 20, lp);
        }
    }
}

// The sell list: the inventory in three columns with the quantities; a spent entry stays clear.
void DrawSellList(CMenuIcDX& menu, const MapSceneEntity& map) {
    char text[128];
    ForEachListedItem(map, kSellRows * 3, [&](const ListedItem& entry) {
        const uint32_t colour = entry.quantity == 0 ? kClearWhite : kWhite;
        menu.DrawItemEntry(entry.itemId, 214 + 288 * entry.column, 168 + 20 * entry.row, colour);
        if (entry.itemId > 299) {
            std::snprintf(text, sizeof text, "  ");
        } else {
            std::snprintf(text, sizeof text, "%2d", entry.quantity);
        }
        menu.DrawAsciiText(text, 2, 450 + 288 * entry.column, 168 + 20 * entry.row);
    });
}

// The buy list: the offered items with their prices, of one or of ten.
void DrawBuyList(CMenuIcDX& menu, const MapSceneEntity& map, bool ten) {
    char text[128];
    const int count = OfferedCount(&map);
    for (int j = 0; j < count; ++j) {
        const int itemId = map.shopItems[j];
        if (!InRange(itemId, 0, kItemCount - 1)) continue;
        menu.DrawItemEntry(itemId, 278, 170 + 20 * j, kWhite);
        std::snprintf(text, sizeof text, "%8d", map.items[itemId].price * (ten ? 9 : 1));
        menu.DrawAsciiText(text, 8, 798, 170 + 20 * j);
    }
}

// Who can wear the item under the buy cursor, and whether it is better than what they wear.
void DrawWearers(CMenuIcDX& menu, const MapSceneEntity& map, const ShopDeal& deal) {
    const ItemRecord& item = *deal.item;
    const bool equipment = IsEquipment(item.type);
    for (int k = 0; k < kPartySlotCount && k < map.partyCount; ++k) {
        const int c = map.roster[k];
        if (!InRange(c, 0, kCharacterCount - 1) || map.characterAbsent[c] != 0) continue;
        if (LineLength(map.CharacterNames, c) == 0) continue;
        const bool barred = equipment && item.cannotEquip[c] != 0;
        menu.DrawGlyphText(LineText(map.CharacterNames, c), LineLength(map.CharacterNames, c), 216 + 176 * k,
                           522, barred ? kGrey : kWhite);
        if (!equipment || barred) continue;
        const CharacterRecord& ch = map.characters[c];
        const int slot = item.type - kItemWeapon;
        const int worn = slot == 0 ? ch.weaponItem : ch.armourItems[slot - 1];
        const int wornPower = InRange(worn, 0, kItemCount - 1) ? map.items[worn].amount : 0;
        int line = 26;
        if (worn == deal.choice.itemId) {
            line = 27;
        } else if (item.amount > wornPower) {
            line = 24;
        } else if (item.amount < wornPower) {
            line = 25;
        }
        menu.DrawSystemLine(line, 326 + 176 * k, 522);
    }
}

// The confirmation's question: yes and no, what the deal comes to, or why it cannot be made.
void DrawDealLine(CMenuIcDX& menu, const MapSceneEntity& map, const ShopDeal& deal) {
    const ItemRecord& item = *deal.item;
    const int y = deal.buying ? 562 : 628;
    menu.DrawSystemLine(15, 718, y);
    menu.DrawSystemLine(16, 808, y);
    int64_t price = -1;
    if (!deal.buying) {
        // A sale class of its own says what the shop pays: 1 half the price, 2 nothing.
        if (item.shopFlag == kHalfPrice) menu.DrawSystemLine(17, 358, y);
        if (item.shopFlag == kNotForSale) menu.DrawSystemLine(18, 358, y);
        if (item.shopFlag == kHalfPrice) {
            price = deal.ten ? static_cast<int64_t>(deal.choice.held) * item.price / 2 : item.price / 2;
        }
    } else if (deal.heldLimit) {
        menu.DrawSystemLine(20, 358, y);
    } else if (map.gold >= deal.cost) {
        menu.DrawSystemLine(17, 358, y);
        price = deal.cost;
    } else {
        menu.DrawSystemLine(19, 358, y);
    }
    if (price >= 0) {
        char text[128];
        std::snprintf(text, sizeof text, "%8lld", static_cast<long long>(price));
        menu.DrawAsciiText(text, 8, 278, y);
    }
}

}  // namespace

void CMenuIcDX::ClearClosedMenu() {
    if (pMapScene->windowState.menuState == window::kClosedWaiting)
        pMapScene->windowState.menuState = window::kClosed;
}

int CMenuIcDX::UpdateShopInput() {
    InputState& input = *pSystem->GetInput();
    ShopFrame f{*this,
                pMapScene,
                pMapScene->windowState,
                input,
                pSound,
                (input.buttonBits & kButtonConfirm) != 0,
                (input.buttonBits & kButtonCancel) != 0};
    UpdateShopMainWindow(f);
    UpdateShopFocusWindow(f);
    MoveShopCursors(f);
    return 1;
}

void CMenuIcDX::UpdateShop() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    SortInventory();
    if (!window::IsShown(ws.shopState)) return;
    window::AdvanceCursorPulse(map->mapHeader.cursorPulse);
    // A deal that cannot be made stands on the answer no.
    const ShopDeal deal = DealOf(map);
    const bool impossible =
        deal.buying ? (deal.heldLimit || deal.tooDear) : deal.item->shopFlag == kNotForSale;
    if (!deal.choice.listed || impossible) ws.listColumn = 0;
    MakeDealOnConfirm(*this, map, *pSystem->GetInput(), deal);
    DrawShopWindows(*this, map, deal);
    DrawShopTexts();
}

void CMenuIcDX::DrawShopTexts() {
    const MapSceneEntity* map = pMapScene;
    const WindowState& ws = map->windowState;
    const ShopDeal deal = DealOf(map);
    if ((map->shopMode == kModeConfirm || map->shopMode == kModeList) && ws.targetProgress > 7) {
        if (!deal.buying) {
            DrawSellList(*this, *map);
            DrawHelpText(kHelpForListPage, 0, kHelpForSellList);
        } else {
            DrawBuyList(*this, *map, deal.ten);
            DrawWearers(*this, *map, deal);
            DrawHelpText(kHelpForListPage, 0, kHelpForBuyList);
        }
    }
    if (ws.menuProgress > 7) {
        char text[128];
        DrawSystemLine(11, 878, 128);
        DrawSystemLine(13, 313, 128);
        DrawSystemLine(14, 393, 128);
        std::snprintf(text, sizeof text, "%8d", map->gold);
        DrawAsciiText(text, 8, 798, 128);
    }
    if (ws.memberProgress > 7) {
        DrawAsciiText(" 1", 2, 563, 128);
        DrawAsciiText(deal.buying ? "10" : "ALL", 3, 643, 128);
    }
    if (map->shopMode == kModeConfirm && ws.pageProgress > 7) DrawDealLine(*this, *map, deal);
}
