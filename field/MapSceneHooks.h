#pragma once

// The parts of the map frame that belong to the scripted events, the field menu and the shop. The map
// scene calls them in its fixed order every frame.
namespace mapscene {

int EventUpdate();            // the scripted events of the current map
void UpdateFieldMenuInput();  // opening the field menu
void UpdateShopInput();       // the shop's keys
void UpdateShop();            // the shop's windows

}  // namespace mapscene
