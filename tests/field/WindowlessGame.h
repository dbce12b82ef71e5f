#pragma once

#include <gtest/gtest.h>

#include "app/Game.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "state/MapSceneEntity.h"

// A game root without a window, its renderer, input and sound attached: the message window and the
// field menu run on it frame by frame as the map scene runs them.
class WindowlessGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game = new Game();
        g_pGame = game;
        game->pRenderer->AttachGame();
        game->pInput->AttachSystem();
        game->pSound->AttachSystem();
        world = game->pMapScene;
        ws = &world->windowState;
    }
    void TearDown() override {
        game->Release();
        delete game;
        g_pGame = nullptr;
    }

    Game* game = nullptr;
    MapSceneEntity* world = nullptr;
    WindowState* ws = nullptr;
};
