#pragma once

// The parts of the map scene that run in the message window, the field menu, the shop and the
// scripted events. The map scene calls them in its fixed order every frame.
namespace mapscene {

int EventUpdate();                                     // the scripted events of the current map
void UpdateFieldMenuInput();                           // opening the field menu
void FaceTalkPartner();                                // the player and the talk target face each other
void UpdateChoiceWindow();                             // the yes/no prompt of a talk
void DrawWindow(int x, int y, int width, int height);  // the message window's frame
void DrawMessageText();                                // one more glyph of the message page
void DrawPageCursor();                                 // the marker of a complete page
void UpdateFieldMenu();                                // the field menu
void UpdateShopInput();                                // the shop's keys
void UpdateShop();                                     // the shop's windows

}  // namespace mapscene
