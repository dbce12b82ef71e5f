#include "app/GameMain.h"

#include "app/Game.h"

int GameMain() {
    g_pGame = new Game();
    g_pGame->Release();
    delete g_pGame;
    g_pGame = nullptr;
    return 0;
}
