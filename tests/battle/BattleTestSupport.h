#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "app/Game.h"
#include "app/Random.h"
#include "app/System.h"
#include "battle/CObjectIcDXBtl30.h"
#include "media/CDx_Gr.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace battletest {

// A game root without a window, a party of five with plain statistics and formation 0 of two
// monsters (slots 2..5 empty), ready for the opening battle frame.
class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>();
        g_pGame = game.get();
        game->pRenderer->AttachGame();
        window::ResetWindowLatches();
        SetRandomTimeSource([this] { return seconds; });
        map = game->pMapScene;
        b = game->pBattleScene;
        game->pSystem->display.areaWidth = 1280;
        game->pSystem->display.areaHeight = 720;
        game->pSystem->display.screenWidth = 1280;
        game->pSystem->display.screenHeight = 720;
        map->partyCount = 5;
        map->enemySlots = 6;
        for (int i = 0; i < 5; ++i) {
            map->roster[i] = i;
            CharacterRecord& c = map->characters[i];
            c.level = 1;
            c.maxHp = c.hp = 40;
            c.maxEn = c.en = 10;
            c.maxMp = c.mp = 10;
            c.baseStats[kStatSpeed] = 10 + i;
            c.pow = 20;
            c.def = 5;
            c.hitRate = 100;
            c.evade = 0;
        }
        MonsterRecord& m = map->monsterStats[0];
        m.maxHp = m.hp = 30;
        m.stats[kStatSpeed] = 5;
        m.attackPower = 12;
        m.defence = 4;
        m.hitRate = 100;
        m.expReward = 10;
        m.goldReward = 7;
        map->monsterActions[0].entries[0] = {kActAttack, 0, 0, 100};
        map->formationMonsters[0][0] = 1;
        map->formationMonsters[0][1] = 1;
        for (int e = 0; e < 6; ++e) map->formationTexture[0][e] = 200;
        for (int level = 1; level < kExpTableLength; ++level) map->expTotal[level] = 1000 * (level - 1);
        map->battleKind = 0;
        map->formationId = 0;
        map->SceneId = scene::kBattle;
        game->pSystem->runtime.bgmTrackBeforeBattle = 9;
    }
    void TearDown() override {
        SetRandomTimeSource(nullptr);
        game->Release();
        g_pGame = nullptr;
    }

    // Buttons held for the next frames (0x01 confirm, 0x02 cancel), directions likewise.
    void Hold(int32_t buttons, int32_t directions = 0) {
        game->pSystem->input.buttonBits = buttons;
        game->pSystem->input.dirBits = directions;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->RunBattleScene();
            ++seconds;  // every frame draws from a new second
        }
    }
    // One press of the buttons: held for a frame, then released for a frame.
    void Press(int32_t buttons) {
        Hold(buttons);
        Frames(1);
        Hold(0);
        Frames(1);
    }

    // The cosine and sine tables turned sprites are placed with, 1/256 turn a step.
    void FillTrigTables() {
        for (int k = 0; k < kTrigTableLength; ++k) {
            map->cosTable[k] = std::cos(k * std::numbers::pi / 128.0);
            map->sinTable[k] = std::sin(k * std::numbers::pi / 128.0);
        }
    }
    // The battler display alone on an empty sprite batch, at the turn's phase and frame as they stand.
    void DrawBattlers() {
        game->pRenderer->ClearSprites();
        CObjectIcDXBtl30 display;
        display.UpdateAndDraw();
    }
    // The same at the given phase and frame of the turn.
    void DrawBattlersAt(int phase, int phaseFrame) {
        BattleTurnBlock& t = *b->GetTurn();
        t.phase = phase;
        t.phaseFrame = phaseFrame;
        DrawBattlers();
    }

    std::unique_ptr<Game> game;
    MapSceneEntity* map = nullptr;
    BattleSceneEntity* b = nullptr;
    uint64_t seconds = 1000;
};

}  // namespace battletest
