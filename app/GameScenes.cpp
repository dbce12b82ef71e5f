#include "app/Game.h"

// Scenes that are not built yet run nothing; the frame stays as the last scene left it.
int Game::RunBattleScene() {
    return 0;
}
