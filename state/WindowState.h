#pragma once

#include <cstdint>

// Open/close states, open progress, cursors and key-repeat counters of every menu window. The title,
// the message window, the field menu, the shop and the battle menu never run together, so a field
// means different things in different scenes; the names are the field menu's. All 0 when cleared.
//
// Window states: 0 closed, 1 opening, 2 opened and waiting for the opening button to be released,
// 4 active, 8 closing, 16 closed and waiting for release, -1 locked by another menu.
struct WindowState {
    int32_t messageState;
    int32_t menuState;
    int32_t memberState;
    int32_t pageState;
    int32_t targetState;
    int32_t actionState;
    int32_t confirmState;

    // Open progress 0..8.
    int32_t menuProgress;
    int32_t memberProgress;
    int32_t pageProgress;
    int32_t targetProgress;
    int32_t actionProgress;
    int32_t confirmProgress;

    int32_t menuCursor;
    int32_t memberCursor;
    int32_t listRow;
    int32_t targetRow;
    int32_t choiceMode;
    int32_t choiceCursor;
    int32_t listColumn;
    int32_t targetColumn;
    int32_t actionCursor;
    int32_t confirmCursor;

    // Key-repeat counters 0..48 (0..56 in the battle menu).
    int32_t menuRepeat;
    int32_t memberRepeat;
    int32_t listRowRepeat;
    int32_t targetRowRepeat;
    int32_t shopRepeat;
    int32_t shopAmountRepeat;
    int32_t listColumnRepeat;
    int32_t targetColumnRepeat;
    int32_t actionRepeat;
    int32_t confirmRepeat;

    int32_t shopState;
    int32_t shopAmountState;
    int32_t shopConfirmState;
    int32_t shopListState;
};
