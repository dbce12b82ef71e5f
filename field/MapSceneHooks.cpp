#include "field/MapSceneHooks.h"

#include "field/CEvent001.h"

// The field menu and the shop are not part of the game yet: their steps in the map frame do nothing.
namespace mapscene {

int EventUpdate() {
    CEvent001 events;
    return events.Update();
}
void UpdateFieldMenuInput() {}
void UpdateFieldMenu() {}
void UpdateShopInput() {}
void UpdateShop() {}

}  // namespace mapscene
