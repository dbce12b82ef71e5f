#include "app/Game.h"

bool Game::LoadAllData() {
    return true;
}
int Game::SumExpTable(int) {
    return 0;
}
bool Game::LoadCharacterBaseStats() {
    return true;
}
void Game::RecalcCharacters() {}
