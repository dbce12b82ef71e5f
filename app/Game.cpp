#include "app/Game.h"

#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

Game* g_pGame = nullptr;

// Each pointer is stored as soon as its object exists; the back-pointers of the renderer,
// the input and the sound engine are set by the start-up once the window exists.
Game::Game() {
    pSystem = new System();
    pMapScene = new MapSceneEntity();
    pBattleScene = new BattleSceneEntity();
    pRenderer = new CDx_Gr();
    pInput = new CXi();
    pSound = new CXa2();
}

Game::~Game() = default;

int Game::Release() {
    delete pSound;
    pSound = nullptr;
    delete pInput;
    pInput = nullptr;
    delete pRenderer;
    pRenderer = nullptr;
    delete pBattleScene;
    pBattleScene = nullptr;
    delete pMapScene;
    pMapScene = nullptr;
    delete pSystem;
    pSystem = nullptr;
    return 1;
}

int Game::Render() {
    pRenderer->Render();
    return 1;
}
