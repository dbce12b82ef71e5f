#pragma once

#include <cstdint>

// The field menu's module-wide state, kept between frames. It belongs to the menu's windows: whatever
// closes every window at once (MapSceneEntity::ClearWindowState and the world resets) clears it too, so
// that nothing a closed menu left set carries into the next menu or the next game.
extern int32_t g_memberCursorSet;     // the member list has placed its cursor on a present member
extern int32_t g_targetCursorSet;     // the same for the target list
extern int32_t g_itemTargetsAll;      // the item under the cursor acts on the whole party
extern int32_t g_returnSpellPending;  // from the return spell's cast until its warp
extern int32_t g_quitToTitle;         // from the quit answer yes until the return is made

// The return spell as it was cast: its caster (a character id) pays its costs at the warp, whatever
// the windows show by then.
struct ReturnSpellCast {
    int32_t caster;
    int32_t mpCost;
    int32_t enCost;
};
extern ReturnSpellCast g_returnSpellCast;

void ClearMenuLatches();
