/*
 * Draws menu windows and cursors into the renderer's batch and checks the exact quads left there.
 * The fixture builds a whole Game, because Menu is handed no renderer and takes the skin and the
 * pulse from the map scene. A test sets those fields, calls the draw methods and compares Quads()
 * with NinePieces(), the order of the quads included. The batch and the latched cursor colour both
 * outlive a draw call, so tests clear or reset them where a check needs a fresh start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Game.h"
#include "media/CDx_Gr.h"
#include "state/MapSceneEntity.h"
#include "tests/ui/MenuSprites.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace {

struct MenuDrawing : testing::Test {
    Game* game = nullptr;
    void SetUp() override {
        game = new Game();
        g_pGame = game;
        game->pRenderer->AttachGame();
        game->pRenderer->ClearSprites();
    }
    void TearDown() override {
        game->Release();
        delete game;
        // Nulled so that nothing can reach the deleted game before the next SetUp.
        g_pGame = nullptr;
    }
    std::vector<QueuedQuad> Quads() const { return QueuedQuads(*game->pRenderer); }
};

// The nine pieces of a frame at (x, y, w, h) from skin column k.
std::vector<QueuedQuad> NinePieces(int x, int y, int w, int h, int k, uint32_t fill, uint32_t border) {
    // The fill comes first, then the four corners, then the top, left, bottom and right edges.
    // Only the edges and the fill stretch: a 64 x 32 window keeps 4 x 4 corners around a 56 x 24
    // fill.
    return {
        {x + 4, y + 4, w - 8, h - 8, k, 0, 16, 16, fill, 5},
        {x, y, 4, 4, k, 16, 4, 4, border, 5},
        {x + w - 4, y, 4, 4, k + 12, 16, 4, 4, border, 5},
        {x, y + h - 4, 4, 4, k, 28, 4, 4, border, 5},
        {x + w - 4, y + h - 4, 4, 4, k + 12, 28, 4, 4, border, 5},
        {x + 4, y, w - 8, 4, k + 4, 16, 4, 4, border, 5},
        {x, y + 4, 4, h - 8, k, 20, 4, 4, border, 5},
        {x + 4, y + h - 4, w - 8, 4, k + 4, 28, 4, 4, border, 5},
        {x + w - 4, y + 4, 4, h - 8, k + 12, 20, 4, 4, border, 5},
    };
}

}  // namespace

TEST_F(MenuDrawing, WindowFramesOfEverySkinAndSize) {
    struct Case {
        const char* name;
        int skin;
        int kind;  // 0 DrawWindow, 1 grow from the corner, 2 grow from the centre
        int x, y, w, h, progress;
        int ex, ey, ew, eh;  // the frame drawn
    };
    // Growth is in eighths of the full size. Centred at 1, 1248 x 144 becomes 156 x 18, and x is
    // 16 + (1248 - 156) / 2 = 562, y is 576 + (144 - 18) / 2 = 639.
    const Case cases[] = {
        {"skin 0", 0, 0, 100, 50, 400, 200, 8, 100, 50, 400, 200},
        {"skin 9", 9, 0, 10, 20, 64, 32, 8, 10, 20, 64, 32},
        {"corner growth at 4", 3, 1, 100, 50, 400, 200, 4, 100, 50, 200, 100},
        {"centred growth at 1 of a 1248 x 144 window", 2, 2, 16, 576, 1248, 144, 1, 562, 639, 156, 18},
        {"centred growth at 8", 2, 2, 16, 576, 1248, 144, 8, 16, 576, 1248, 144},
        {"the two-choice window at progress 1 is 25 x 6", 0, 0, 938, 521, 25, 6, 8, 938, 521, 25, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->pRenderer->ClearSprites();
        game->pMapScene->windowSkin = c.skin;
        Menu menu;
        if (c.kind == 0) menu.DrawWindow(c.x, c.y, c.w, c.h);
        if (c.kind == 1) menu.DrawWindowGrow(c.x, c.y, c.w, c.h, c.progress);
        if (c.kind == 2) menu.DrawWindowGrowCentered(c.x, c.y, c.w, c.h, c.progress);
        EXPECT_EQ(Quads(), NinePieces(c.ex, c.ey, c.ew, c.eh, 16 * c.skin, 0x7FFFFFFF, 0xBFFFFFFF));
    }
}

TEST_F(MenuDrawing, NothingGrowsAtProgressZero) {
    Menu menu;
    menu.DrawWindowGrow(0, 0, 100, 100, 0);
    menu.DrawWindowGrowCentered(0, 0, 100, 100, 0);
    menu.DrawCursor(0, 0, 100, 20, 0);
    // A progress below zero must draw nothing either.
    menu.DrawMemberCursor(0, 100, 0, 0, -3);
    EXPECT_TRUE(Quads().empty());
}

// Cursors keep their width and grow in height only. Each draw uses the latched border colour and
// then latches a new one with alpha 64 + pulse, so a change of pulse shows one draw later.
TEST_F(MenuDrawing, CursorsGrowFromTheirCentreAndPulse) {
    game->pMapScene->mapHeader.cursorPulse = 128;
    Menu menu;
    window::ResetWindowLatches();
    menu.DrawCursor(855, 500, 190, 20, 4);
    // y' = 500 + 4 * 20 / 16 = 505, h' = 10; borders in the colour of the previous frame.
    EXPECT_EQ(Quads(), NinePieces(855, 505, 190, 10, 160, 0x7FFFFFFF, 0xBFFFFFFF));
    EXPECT_EQ(window::g_windowLatches.cursorColour, 0xC0FFFFFFu);  // alpha 128 + 64

    game->pRenderer->ClearSprites();
    game->pMapScene->mapHeader.cursorPulse = 0;
    // The latch is deliberately not reset: this border shows the 0xC0 left by the draw above.
    menu.DrawCursorStatic(855, 500, 190, 20);
    EXPECT_EQ(Quads(), NinePieces(855, 500, 190, 20, 160, 0x7FFFFFFF, 0xC0FFFFFF));
    EXPECT_EQ(window::g_windowLatches.cursorColour, 0x40FFFFFFu);

    game->pRenderer->ClearSprites();
    window::ResetWindowLatches();
    // The 999s show that x, width and height are ignored: the member cursor is fixed at x 28 and
    // 158 x 88, and only y counts.
    menu.DrawMemberCursor(999, 100, 999, 999, 8);
    EXPECT_EQ(Quads(), NinePieces(28, 100, 158, 88, 176, 0x7FFFFFFF, 0xBFFFFFFF));
    game->pRenderer->ClearSprites();
    menu.DrawMemberCursor(0, 100, 0, 0, 1);
    // y' = 100 + (704 - 88) / 16 = 138, 11 px high.
    EXPECT_EQ(Quads(), NinePieces(28, 138, 158, 11, 176, 0x7FFFFFFF, 0x40FFFFFF));
}
