#include "field/MapSceneHooks.h"

#include "field/CEvent001.h"
#include "field/CMenuIcDX.h"

// The steps of the map frame that belong to the scripted events, the field menu and the shop.
namespace mapscene {

int EventUpdate() {
    CEvent001 events;
    return events.Update();
}
void UpdateFieldMenuInput() {
    CMenuIcDX().UpdateFieldMenuInput();
}
void UpdateShopInput() {
    CMenuIcDX().UpdateShopInput();
}
void UpdateShop() {
    CMenuIcDX().UpdateShop();
}

}  // namespace mapscene
