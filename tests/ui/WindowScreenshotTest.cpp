// Window frames of every skin, growing windows and cursors as they are drawn.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "state/MapSceneEntity.h"
#include "tests/ui/WindowScreenshot.h"
#include "ui/Menu.h"

using windowshot::WindowScreenshot;

// Skins fill two rows of five, so skin 7 stands at x 520, y 240.
TEST_F(WindowScreenshot, AWindowOfEachSkinWithTheCursors) {
    game->pRenderer->ClearSprites();
    Menu menu;
    for (int skin = 0; skin < 10; ++skin) {
        game->pMapScene->windowSkin = skin;
        menu.DrawWindow(40 + (skin % 5) * 240, 40 + (skin / 5) * 200, 220, 170);
    }
    game->pMapScene->windowSkin = 0;
    // Half grown: 250 x 100 at (165, 510).
    menu.DrawWindowGrowCentered(40, 460, 500, 200, 4);
    menu.DrawWindow(600, 460, 600, 220);
    // A fixed pulse keeps the border colours the same on every run; the first cursor still shows
    // the colour latched before it.
    game->pMapScene->mapHeader.cursorPulse = 128;
    menu.DrawCursorStatic(620, 480, 300, 25);
    menu.DrawCursor(620, 520, 300, 25, 4);
    menu.DrawMemberCursorStatic(0, 560, 0, 0);
    ExpectScreen("tests/ui/expected", "window_skins");
}
