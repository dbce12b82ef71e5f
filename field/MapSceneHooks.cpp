#include "field/MapSceneHooks.h"

#include "field/CMenuIcDX.h"

// The scripted events are not part of the game yet: their step in the map frame does nothing, so the
// party walks the maps without them.
namespace mapscene {

int EventUpdate() {
    return 1;
}
void UpdateFieldMenuInput() {
    CMenuIcDX().UpdateFieldMenuInput();
}
void UpdateFieldMenu() {
    CMenuIcDX().UpdateFieldMenu();
}
void UpdateShopInput() {
    CMenuIcDX().UpdateShopInput();
}
void UpdateShop() {
    CMenuIcDX().UpdateShop();
}

}  // namespace mapscene
