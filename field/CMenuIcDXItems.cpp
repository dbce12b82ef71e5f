/*
 * Runs the items page of the field menu: using an item on one member or on the party, discarding
 * it, and drawing the list with its action, confirm and target windows. The methods share the
 * window state, and each tests which windows are open before it acts, so one confirm press reaches
 * only the step it belongs to. Cursor and scroll give the entry, the entry gives the item id, and
 * the item's type picks the effect. Entries and quantities lie in two parallel arrays that must be
 * changed together.
 */
#include <cstdio>

#include "app/Game.h"
#include "app/Random.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;
// The discardRule value that holds the confirm cursor on 0 in AnswerDiscard.
constexpr int kUndiscardable = 2;
// The consumable value that makes UseItem take one from the stack; an item with another value
// works without being spent.
constexpr int kUsedUp = 1;

// Down is one of the ailments, so this lifts it too; a revival needs that as well as HP above 0.
void ClearAilments(CharacterRecord& c) {
    for (int32_t& a : c.ailments) a = 0;
}

// Compares with != and not <, so a value above its maximum also counts as not full, and Fill then
// brings it back to the maximum.
bool NotFull(const CharacterRecord& c) {
    return c.hp != c.maxHp || c.mp != c.maxMp || c.en != c.maxEn;
}

void Fill(CharacterRecord& c) {
    c.hp = c.maxHp;
    c.mp = c.maxMp;
    c.en = c.maxEn;
}

// One item on one member; true when it took effect.
bool UseOnMember(int type, int amount, CharacterRecord& c) {
    // Each case tests first and changes afterwards, so a false result means the record is
    // untouched and UseItem spends nothing.
    switch (type) {
        case kItemHealHp:
            if (!Able(c) || c.hp == c.maxHp) return false;
            c.hp += amount;
            return true;
        case kItemRestoreMp:
            if (!Able(c) || c.mp == c.maxMp) return false;
            c.mp += amount;
            return true;
        case kItemCurePoison:
        case kItemCureSleep:
        case kItemCureParalysis:
        case kItemCureConfusion:
        case kItemCureSilence: {
            const int ailment = type == kItemCurePoison      ? kAilmentPoison
                                : type == kItemCureSleep     ? kAilmentSleep
                                : type == kItemCureParalysis ? kAilmentParalysis
                                : type == kItemCureConfusion ? kAilmentConfusion
                                                             : kAilmentSilence;
            if (!Able(c) || c.ailments[ailment] == 0) return false;
            c.ailments[ailment] = 0;
            return true;
        }
        case kItemCureFive: {
            // Stone is not among the five; the magic page's cure of six ailments includes it.
            const int cured[5] = {kAilmentPoison, kAilmentSleep, kAilmentParalysis, kAilmentConfusion,
                                  kAilmentSilence};
            bool any = false;
            for (int a : cured) any = any || c.ailments[a] != 0;
            if (!Able(c) || !any) return false;
            for (int a : cured) c.ailments[a] = 0;
            return true;
        }
        case kItemRevive:
            // Only HP decides here, not the down ailment, which the revive spell also asks for.
            if (c.hp != 0) return false;
            ClearAilments(c);
            // Starting from 1 keeps a draw of 0 from leaving the member at 0 HP, which would still
            // count as dead.
            c.hp = 1 + RandomU(0, 8);
            return true;
        case kItemFullRevive:
            if (!AnyAilment(c) && !NotFull(c)) return false;
            ClearAilments(c);
            Fill(c);
            return true;
        default:
            // Items of types 3 and 8 open the target list but do nothing in the field.
            return false;
    }
}

}  // namespace

// Closes the gap by moving later entries one place forward. With 4 entries and e = 1, entries 2
// and 3 move to 1 and 2, place 3 is cleared and the count becomes 3. In an empty inventory the
// range is 0 to -1, so no e passes.
void CMenuIcDX::RemoveInventoryEntry(int e) {
    MapSceneEntity* map = pMapScene;
    if (!InRange(e, 0, map->inventoryCount - 1)) return;
    for (int k = e; k + 1 < map->inventoryCount; ++k) {
        map->InventoryList[k] = map->InventoryList[k + 1];
        map->inventoryQuantity[k] = map->inventoryQuantity[k + 1];
    }
    const int last = map->inventoryCount - 1;
    map->InventoryList[last] = InventoryEntry{0, 0};
    map->inventoryQuantity[last] = 0;
    --map->inventoryCount;
}

// Adds to the first entry that holds the item, even one whose quantity has fallen to 0, and
// otherwise appends a new entry. When the list is full, a new item is dropped without a word to
// the caller.
void CMenuIcDX::AddInventoryItem(int itemId, int amount) {
    MapSceneEntity* map = pMapScene;
    for (int k = 0; k < map->inventoryCount; ++k) {
        if (map->InventoryList[k].itemId == itemId) {
            map->inventoryQuantity[k] += amount;
            return;
        }
    }
    if (map->inventoryCount < 0 || map->inventoryCount >= kInventoryCapacity) return;
    const int e = map->inventoryCount;
    map->InventoryList[e] = InventoryEntry{e, itemId};
    map->inventoryQuantity[e] = amount;
    ++map->inventoryCount;
}

void CMenuIcDX::AnswerDiscard() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    InputState& input = *pSystem->GetInput();
    // The confirm window belongs to the discard question only while the target list is closed.
    if (ws.menuCursor != kCommandItems || ws.pageState != window::kActive ||
        ws.actionState != window::kActive || ws.targetState != window::kClosed ||
        !window::IsShown(ws.confirmState)) {
        return;
    }
    // The scroll counts entries, not rows: row 2, scroll 6 and column 1 give 2 * 3 + 6 + 1 = 13.
    const int e = ws.listRow * 3 + map->itemListScroll + ws.listColumn;
    if (!InRange(e, 0, kInventoryCapacity - 1)) return;
    const int itemId = map->InventoryList[e].itemId;
    // Done on each frame and before the press is read, so a confirm can never find the cursor on 1
    // for such an item.
    if (InRange(itemId, 0, kItemCount - 1) && map->items[itemId].discardRule == kUndiscardable)
        ws.confirmCursor = 0;
    if (!ConfirmPressReady(input)) return;
    if (ws.confirmCursor == 1) {
        int32_t& quantity = map->inventoryQuantity[e];
        // Action 1 throws away one, action 2 the whole stack; action 0 is use, which UseItem
        // handles.
        if (ws.actionCursor == 1) {
            if (quantity > 0) --quantity;
        } else if (ws.actionCursor == 2) {
            quantity = 0;
        }
        // After the removal the reference quantity names the entry that moved into this place, so
        // it must not be read below.
        if (quantity == 0 && itemId != 0) RemoveInventoryEntry(e);
        if (ws.confirmState == window::kActive) pSound->PlaySe(SeCursor);
        MarkConfirmPress(input);
        ws.confirmState = window::kClosing;
    } else if (ws.confirmState == window::kActive) {
        pSound->PlaySe(SeCursor);
        MarkConfirmPress(input);
        ws.confirmState = window::kClosing;
    }
}

void CMenuIcDX::DrawItemActionWindows() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    if (ws.menuCursor != kCommandItems) return;
    const int e = ws.listRow * 3 + map->itemListScroll + ws.listColumn;
    const int itemId = InRange(e, 0, kInventoryCapacity - 1) ? map->InventoryList[e].itemId : 0;
    const int type = InRange(itemId, 0, kItemCount - 1) ? map->items[itemId].type : 0;
    if (type != kItemNone && ws.pageState == window::kActive && window::IsShown(ws.actionState)) {
        DrawWindowGrow(304, 680, 527, 40, ws.actionProgress);
        // The three actions stand 150 apart: action 2 puts the cursor at 347 + 300 = 647.
        DrawCursor(347 + 150 * ws.actionCursor, 690, 120, 20, ws.actionProgress);
        if (ws.actionState == window::kActive && ws.targetState == window::kClosed &&
            window::IsShown(ws.confirmState)) {
            DrawWindowGrow(831, 680, 351, 40, ws.confirmProgress);
            DrawCursor(881 + 150 * ws.confirmCursor, 690, 80, 20, ws.confirmProgress);
        }
    }
    // The target cursors stay while the target list closes, also after the item was used up.
    if (ws.pageState == window::kActive && window::IsShown(ws.targetState) && ws.actionCursor == 0) {
        // The latch keeps the last known target shape: once the entry is empty its type is
        // kItemNone and could no longer tell whether one box or several were shown.
        if (type != kItemNone) g_menuLatches.itemTargetsAll = UsedOnParty(type) ? 1 : 0;
        if (g_menuLatches.itemTargetsAll == 1) {
            for (int s = 0; s < kPartySlotCount && s < map->partyCount; ++s) {
                const int c = map->roster[s];
                if (InRange(c, 0, kCharacterCount - 1) && map->characterAbsent[c] == 0) {
                    DrawMemberCursor(28, 218 + 96 * s, 158, 88, ws.targetProgress);
                }
            }
        } else {
            DrawMemberCursor(28, 218 + 96 * ws.targetRow, 158, 88, ws.targetProgress);
        }
    }
}

// Works out whether the item takes effect, applies it, and only then spends one. The early returns
// leave the press unmarked, while a use without effect marks it but costs nothing. An entry that
// reaches 0 stays in the list here.
void CMenuIcDX::UseItem() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    InputState& input = *pSystem->GetInput();
    if (ws.menuCursor != kCommandItems || ws.pageState != window::kActive ||
        ws.actionState != window::kActive || ws.actionCursor != 0 || ws.targetState != window::kActive ||
        !ConfirmPressReady(input)) {
        return;
    }
    const int e = ws.listRow * 3 + map->itemListScroll + ws.listColumn;
    if (!InRange(e, 0, kInventoryCapacity - 1)) return;
    const int itemId = map->InventoryList[e].itemId;
    if (!InRange(itemId, 0, kItemCount - 1)) return;
    const ItemRecord& item = map->items[itemId];
    const bool one = UsedOnOneMember(item.type);
    const bool party = UsedOnParty(item.type);
    int32_t& quantity = map->inventoryQuantity[e];
    if ((!one && !party) || quantity <= 0) return;

    bool took = false;
    if (one) {
        const int slot = ws.targetRow;
        const int c = InRange(slot, 0, kPartySlotCount - 1) ? map->roster[slot] : -1;
        // An absent target does nothing and leaves the press for another target.
        if (!InRange(c, 0, kCharacterCount - 1) || map->characterAbsent[c] != 0) return;
        took = UseOnMember(item.type, item.amount, map->characters[c]);
    } else {
        // Gathers the present members without gaps: three slots with the middle one absent give n
        // = 2. The effect loops below then need no further check for absence.
        CharacterRecord* members[kPartySlotCount] = {};
        int n = 0;
        for (int s = 0; s < kPartySlotCount && s < map->partyCount; ++s) {
            const int c = map->roster[s];
            if (InRange(c, 0, kCharacterCount - 1) && map->characterAbsent[c] == 0) {
                members[n++] = &map->characters[c];
            }
        }
        if (item.type == kItemFullReviveAll) {
            // One member in need is enough for the item to take effect; if nobody needs it, no
            // record changes and the item is kept.
            for (int k = 0; k < n; ++k) took = took || AnyAilment(*members[k]) || NotFull(*members[k]);
            if (took) {
                for (int k = 0; k < n; ++k) {
                    ClearAilments(*members[k]);
                    Fill(*members[k]);
                }
            }
        } else {
            for (int k = 0; k < n; ++k)
                took = took || (Able(*members[k]) && members[k]->hp != members[k]->maxHp);
            if (took) {
                for (int k = 0; k < n; ++k) {
                    if (Able(*members[k])) members[k]->hp += item.amount;
                }
            }
        }
    }
    // Marked also when nothing happened, so a held button does not try again on the next frame.
    MarkConfirmPress(input);
    if (took && item.consumable == kUsedUp && quantity >= 1) {
        --quantity;
        pSound->PlaySe(SeItem);
    }
}

void CMenuIcDX::DrawItemsPageTexts() {
    // 87 entries are 29 rows of 3 columns. A used-up entry keeps its cell but gets another colour
    // and no number.
    ForEachListedItem(*pMapScene, 87, [&](const ListedItem& entry) {
        const uint32_t colour = entry.quantity == 0 ? kClearWhite : kWhite;
        DrawItemEntry(entry.itemId, 318 + 288 * entry.column, 84 + 20 * entry.row, colour);
        char text[128];
        // The blank is two characters wide because DrawAsciiText is told to take two in either
        // case.
        if (entry.quantity == 0 || entry.itemId > 299) {
            std::snprintf(text, sizeof text, "  ");
        } else {
            std::snprintf(text, sizeof text, "%2d", entry.quantity);
        }
        DrawAsciiText(text, 2, 554 + 288 * entry.column, 83 + 20 * entry.row);
    });
    DrawHelpText(kHelpForListPage, 0, kHelpForFieldMenu);
}
