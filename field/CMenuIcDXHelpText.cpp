#include "app/Game.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "state/MapSceneEntity.h"

namespace {

using namespace menurules;

// Marker places of the page cursor: 1 the items and magic pages, 2 the shop, 3 the equipment page.
constexpr int kMarkerListPage = 1;
constexpr int kMarkerShop = 2;
constexpr int kMarkerEquipmentPage = 3;

}  // namespace

int CMenuIcDX::DrawHelpText(int which, int magic, int caller) {
    MapSceneEntity* map = pMapScene;
    const WindowState& ws = map->windowState;
    MessageTextState& m = map->messageTextState;

    // A new subject restarts the typing, one frame after the cursor reached it.
    if (m.helpText != m.helpTextShown) {
        m.pageComplete = 0;
        m.glyphCount = 0;
        m.helpTextShown = m.helpText;
    }

    // The subject under the cursor: its own index + 1.
    int xOffset = 288;
    int yOffset = 0;
    int marker = kMarkerListPage;
    int source = 0;
    auto itemSubject = [&](int entry) {
        const int itemId = InRange(entry, 0, kInventoryCapacity - 1) ? map->InventoryList[entry].itemId : 0;
        if (InRange(itemId, 0, kItemCount - 1)) m.helpText = map->items[itemId].index + 1;
    };
    if (caller == kHelpForFieldMenu) {
        if (which == kHelpForListPage && magic == 1) {
            source = 1;
            const int c =
                InRange(ws.memberCursor, 0, kPartySlotCount - 1) ? map->roster[ws.memberCursor] : -1;
            if (InRange(c, 0, kCharacterCount - 1)) {
                const int e = ws.listRow * 3 + map->magicListScroll[c] + ws.listColumn;
                const int spellId = InRange(e, 0, kSpellListCapacity - 1) ? map->SpellList[c][e].spellId : 0;
                if (InRange(spellId, 0, kMagicCount - 1)) m.helpText = map->magic[spellId].index + 1;
            }
        } else if (which == kHelpForListPage) {
            itemSubject(ws.listRow * 3 + map->itemListScroll + ws.listColumn);
        } else {
            itemSubject(ws.targetRow * 3 + map->itemListScroll + ws.targetColumn);
            yOffset = 240;
            marker = kMarkerEquipmentPage;
        }
    } else {
        xOffset = 176;
        yOffset = 26;
        marker = kMarkerShop;
        if (caller == kHelpForBuyList) {
            const int itemId = InRange(ws.targetRow, 0, 14) ? map->shopItems[ws.targetRow] : 0;
            if (InRange(itemId, 0, kItemCount - 1)) m.helpText = map->items[itemId].index + 1;
        } else {
            itemSubject(ws.targetRow * 3 + map->itemListScroll + ws.targetColumn);
        }
    }

    // One more character, or the whole page at once.
    if (ws.menuProgress > 7) {
        if (m.instantPage == 1) {
            FillMessagePage(1, xOffset, yOffset, source);
        } else {
            DrawMessageText(1, xOffset, yOffset, source);
        }
    }
    // The blinking marker of a complete page.
    if (m.pageComplete == 1) DrawPageCursor(marker);
    return 1;
}
