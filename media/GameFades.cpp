#include "app/Game.h"

void Game::UpdateScreenFade() {}
void Game::UpdateBgmFade() {}
