#pragma once

#include <cstdint>

// The return spell as it was cast: its caster (a character id) pays its costs at the warp, whatever
// the windows show by then.
struct ReturnSpellCast {
    int32_t caster;
    int32_t mpCost;
    int32_t enCost;
};

// The field menu's and the message window's module-wide state, kept between frames. It belongs to the
// menu's windows: whatever closes every window at once (MapSceneEntity::ClearWindowState and the world
// resets) clears it with ClearMenuLatches, so that nothing a closed menu left set carries into the next
// menu or the next game.
struct MenuLatches {
    int32_t memberCursorSet;     // the member list has placed its cursor on a present member
    int32_t targetCursorSet;     // the same for the target list
    int32_t itemTargetsAll;      // the item under the cursor acts on the whole party
    int32_t returnSpellPending;  // from the return spell's cast until its warp
    int32_t quitToTitle;         // from the quit answer yes until the return is made
    ReturnSpellCast returnSpellCast;
    // The pages of a talk: even while a page waits for a press, odd while the press that turned it is
    // still held. A talk starts it at 0.
    int32_t talkPageClock;
};
extern MenuLatches g_menuLatches;

void ClearMenuLatches();
