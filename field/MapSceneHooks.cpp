#include "field/MapSceneHooks.h"

#include "app/Game.h"
#include "field/CMenuIcDX.h"
#include "field/CObjectIcDX.h"
#include "state/MapSceneEntity.h"

// The scripted events, the field menu and the shop are not part of the game yet: their steps in the
// map frame do nothing, so the party walks the maps without them.
namespace mapscene {

int EventUpdate() {
    return 1;
}
void UpdateFieldMenuInput() {}
void FaceTalkPartner() {
    FaceTalkPartnerOnMap(g_pGame->pMapScene);
}
void UpdateChoiceWindow() {
    CMenuIcDX menu;
    menu.UpdateChoiceWindow();
}
void DrawWindow(int x, int y, int width, int height) {
    CMenuIcDX menu;
    menu.DrawWindow(x, y, width, height);
}
// A page shown whole at once is typed to its end first and its glyphs queued once; the page is then
// complete, so the map frame calls this only once for it.
void DrawMessageText() {
    CMenuIcDX menu;
    if (g_pGame->pMapScene->messageTextState.instantPage == 1) {
        menu.FillMessagePage(0, 0, 0, 0);
    } else {
        menu.DrawMessageText(0, 0, 0, 0);
    }
}
void DrawPageCursor() {
    CMenuIcDX menu;
    menu.DrawPageCursor(0);
}
void UpdateFieldMenu() {}
void UpdateShopInput() {}
void UpdateShop() {}

}  // namespace mapscene
