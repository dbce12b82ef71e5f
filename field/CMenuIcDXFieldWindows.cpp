#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

// The talk window, then the field menu; a menu that has closed is cleared once it has been drawn closed.
// A quit or a return spell once asked for ends with its fade, whichever windows are open by then.
void CMenuIcDX::DrawFieldWindows() {
    DrawMessageWindow();
    FinishQuitToTitle();
    RunReturnSpellWarp();
    WindowState& ws = pMapScene->windowState;
    if (menurules::InRange(ws.menuState, 1, window::kClosedWaiting)) {
        UpdateFieldMenu();
        if (ws.menuState == window::kClosedWaiting) ws.menuState = window::kClosed;
    }
}
