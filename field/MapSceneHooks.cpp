#include "field/MapSceneHooks.h"

#include "app/Game.h"
#include "field/CObjectIcDX.h"

// The scripted events, the message window, the field menu and the shop are not part of the game
// yet: their steps in the map frame do nothing, so the party walks the maps without them.
namespace mapscene {

int EventUpdate() {
    return 1;
}
void UpdateFieldMenuInput() {}
void FaceTalkPartner() {
    FaceTalkPartnerOnMap(g_pGame->pMapScene);
}
void UpdateChoiceWindow() {}
void DrawWindow(int, int, int, int) {}
void DrawMessageText() {}
void DrawPageCursor() {}
void UpdateFieldMenu() {}
void UpdateShopInput() {}
void UpdateShop() {}

}  // namespace mapscene
