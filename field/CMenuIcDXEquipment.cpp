/*
 * Changes and shows what the party member under the menu cursor wears. EquipItem turns a confirm
 * press on the field menu's equipment page into an exchange between one of five worn slots and the
 * inventory entry under the target cursor, while DrawEquipmentPageTexts writes the member's
 * figures, the worn items and the list to choose from. Both find the member through the roster and
 * reach the worn item through SlotItem, so a slot number means the same in each.
 */
#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;

constexpr int kFixedWeaponCharacter = 6;  // this character's weapon never changes

// Slot 0 the weapon, 1..4 the armour pieces; the item type each accepts is 14 + slot.
int32_t& SlotItem(CharacterRecord& c, int slot) {
    // The result refers into the record itself, so assigning to it changes what the character
    // wears. Slot 2, for example, is armourItems[1]; callers keep slot within 0..4.
    return slot == 0 ? c.weaponItem : c.armourItems[slot - 1];
}

}  // namespace

void CMenuIcDX::EquipItem() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    InputState& input = *pSystem->GetInput();
    if (ws.menuCursor != kCommandEquipment || ws.targetState != window::kActive ||
        ws.memberState != window::kActive || ws.pageState != window::kActive || !ConfirmPressReady(input)) {
        return;
    }
    const int c = InRange(ws.memberCursor, 0, kPartySlotCount - 1) ? map->roster[ws.memberCursor] : -1;
    if (!InRange(c, 0, kCharacterCount - 1) || map->characterAbsent[c] != 0) return;
    // Marked before the slot and item checks, so a refused choice uses up the press as well and
    // holding confirm does not try it again.
    MarkConfirmPress(input);
    const int slot = ws.listRow;
    if (!InRange(slot, 0, 4) || (slot == 0 && c == kFixedWeaponCharacter)) return;
    CharacterRecord& ch = map->characters[c];
    int32_t& worn = SlotItem(ch, slot);
    // The list has three entries to a row: target row 2, scroll 6 and column 1 give entry 2 * 3 +
    // 6 + 1 = 13. An index outside the inventory reads as item 0.
    const int e = ws.targetRow * 3 + map->itemListScroll + ws.targetColumn;
    const int itemId = InRange(e, 0, kInventoryCapacity - 1) ? map->InventoryList[e].itemId : 0;
    const int type = InRange(itemId, 0, kItemCount - 1) ? map->items[itemId].type : 0;
    if (type == kItemNone) {
        // Taking off.
        if (worn != 0) {
            AddInventoryItem(worn, 1);
            worn = 0;
        }
        return;
    }
    // An entry with none left (shown faded) has nothing to hand over.
    if (type != kItemWeapon + slot || map->items[itemId].cannotEquip[c] != 0 ||
        map->inventoryQuantity[e] <= 0)
        return;
    // The old piece goes back while worn still holds its id; the assignment below overwrites it.
    if (worn != 0) AddInventoryItem(worn, 1);
    --map->inventoryQuantity[e];
    worn = itemId;
    // Removal comes last because the entries behind e move up, after which e would name a
    // different entry.
    if (map->inventoryQuantity[e] <= 0) RemoveInventoryEntry(e);
}

void CMenuIcDX::DrawEquipmentPageTexts() {
    MapSceneEntity* map = pMapScene;
    const WindowState& ws = map->windowState;
    const int c = InRange(ws.memberCursor, 0, kPartySlotCount - 1) ? map->roster[ws.memberCursor] : -1;
    if (!InRange(c, 0, kCharacterCount - 1) || map->characterAbsent[c] != 0) return;
    CharacterRecord& ch = map->characters[c];

    DrawGlyphText(LineText(map->CharacterNames, c), LineLength(map->CharacterNames, c), 320, 8);
    for (int line = 45; line <= 55; ++line) DrawSystemLine(line, 586, 6 + 20 * (line - 45));
    for (int line = 56; line <= 60; ++line) DrawSystemLine(line, 850, 16 + 40 * (line - 56));
    for (int k = 0; k < 5; ++k) {
        const int itemId = SlotItem(ch, k);
        DrawItemEntry(itemId, 894, 36 + 40 * k, kWhite);
    }
    char text[128];
    std::snprintf(text, sizeof text, "Level   %8d", ch.level);
    DrawAsciiText(text, 16, 362, 44);
    std::snprintf(text, sizeof text, "Exp %12d", ch.exp);
    DrawAsciiText(text, 16, 362, 64);
    std::snprintf(text, sizeof text, "ExpNext %8d", ch.expNext);
    DrawAsciiText(text, 16, 362, 84);
    std::snprintf(text, sizeof text, "HP   %5d/%5d", ch.hp, ch.maxHp);
    DrawAsciiText(text, 16, 362, 124);
    std::snprintf(text, sizeof text, "EN   %5d/%5d", ch.en, ch.maxEn);
    DrawAsciiText(text, 16, 362, 144);
    std::snprintf(text, sizeof text, "MP   %5d/%5d", ch.mp, ch.maxMp);
    DrawAsciiText(text, 16, 362, 164);

    // The attack and defence of the current equipment.
    map->DeriveStatistics(c);
    // Read only after DeriveStatistics has run, so the column matches the equipment worn now.
    const int32_t values[11] = {ch.growth[0], ch.growth[1], ch.growth[2], ch.growth[3],  ch.pow,     ch.def,
                                ch.hitRate,   ch.evade,     ch.magicRate, ch.magicEvade, ch.critRate};
    for (int k = 0; k < 11; ++k) {
        // Both formats come to eight characters, the count drawn below: the first six values are
        // plain numbers, the other five have seven places and a percent sign.
        std::snprintf(text, sizeof text, k < 6 ? "%8d" : "%7d%%", values[k]);
        DrawAsciiText(text, 8, 706, 6 + 20 * k);
    }
    for (int k = 0; k < 6; ++k) {
        if (ch.ailments[k] != 0)
            QueueQuad(358 + 28 * k, 198, 32, 32, 96 + 16 * k, 0, 16, 16, kWhite, kSystemAtlasSlot);
    }

    ForEachListedItem(*map, 57, [&](const ListedItem& entry) {
        const int itemId = entry.itemId;
        const bool barred = InRange(itemId, 0, kItemCount - 1) && map->items[itemId].cannotEquip[c] != 0;
        // An entry with none left takes kClearWhite even when this character cannot equip it; grey
        // is for barred items still in stock.
        const uint32_t colour = entry.quantity == 0 ? kClearWhite : (barred ? kGrey : kWhite);
        DrawItemEntry(itemId, 318 + 288 * entry.column, 322 + 20 * entry.row, colour);
        // Ids from 300 up show two blanks in place of a quantity.
        if (itemId > 299) {
            std::snprintf(text, sizeof text, "  ");
        } else {
            std::snprintf(text, sizeof text, "%2d", entry.quantity);
        }
        DrawAsciiText(text, 2, 554 + 288 * entry.column, 322 + 20 * entry.row, barred ? kGrey : kWhite);
    });
    DrawHelpText(kHelpForEquipmentPage, 0, kHelpForFieldMenu);
}
