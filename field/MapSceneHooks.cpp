#include "field/MapSceneHooks.h"

#include "app/Game.h"
#include "field/CEvent001.h"
#include "field/CMenuIcDX.h"
#include "field/CObjectIcDX.h"

// The field menu and the shop are not part of the game yet: their steps in the map frame do nothing.
namespace mapscene {

int EventUpdate() {
    CEvent001 events;
    return events.Update();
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
void DrawMessageText() {
    CMenuIcDX menu;
    menu.DrawMessageText(0, 0, 0, 0);
}
void DrawPageCursor() {
    CMenuIcDX menu;
    menu.DrawPageCursor(0);
}
void UpdateFieldMenu() {}
void UpdateShopInput() {}
void UpdateShop() {}

}  // namespace mapscene
