#include "field/MapSceneHooks.h"

// The scripted events, the field menu and the shop are not part of the game yet: their steps in the
// map frame do nothing, so the party walks the maps without them.
namespace mapscene {

int EventUpdate() {
    return 1;
}
void UpdateFieldMenuInput() {}
void UpdateFieldMenu() {}
void UpdateShopInput() {}
void UpdateShop() {}

}  // namespace mapscene
