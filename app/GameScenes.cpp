#include "app/Game.h"

// Scenes that are not built yet run nothing; the frame stays as the last scene left it.
int Game::RunMapScene() {
    return 0;
}
int Game::RunBattleScene() {
    return 0;
}
bool Game::LoadMap(const char16_t*, const char16_t*, const char16_t*) {
    return false;
}
