// The battler display's frame at the heaviest spell trail: a member's all-target spell of type 20 at six
// enemies, spreading to the five members and coming back to the caster, twelve trails of 4 x 96 sprites.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/Game.h"
#include "app/System.h"
#include "battle/CObjectIcDXBtl30.h"
#include "media/CDx_Gr.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace {

void BM_BattlerDisplayWithTwelveTrails(benchmark::State& state) {
    auto game = std::make_unique<Game>();
    // AttachGame and the display's constructor are handed no game, so the global is set before
    // either of them runs.
    g_pGame = game.get();
    game->pRenderer->AttachGame();
    MapSceneEntity* map = game->pMapScene;
    BattleSceneEntity* b = game->pBattleScene;
    // One step is pi/128, so 256 entries make a full circle: entry 64 is a quarter turn, with
    // cosine about 0 and sine 1.
    for (int k = 0; k < kTrigTableLength; ++k) {
        map->cosTable[k] = std::cos(k * M_PI / 128.0);
        map->sinTable[k] = std::sin(k * M_PI / 128.0);
    }
    game->pSystem->display.areaWidth = 1280;
    game->pSystem->display.areaHeight = 720;
    map->partyCount = 5;
    map->enemySlots = 6;
    map->roundActive = 1;
    map->battleCommand[0] = 1;
    // The caster's spellId below is 45, so that number and this index must change together.
    map->magic[45].type = 20;
    for (int m = 0; m < 5; ++m) {
        b->party[m].hp = b->party[m].maxHp = 40;
        b->party[m].screenX = 740 + 40 * m;
        b->party[m].screenY = 100 * m;
    }
    for (int e = 0; e < 6; ++e) {
        b->enemies[e].hp = b->enemies[e].maxHp = 30;
        b->enemies[e].screenX = 100 + 60 * e;
        b->enemies[e].screenY = 90 * e;
    }
    BattleTurnBlock& t = *b->GetTurn();
    t.actor = 0;
    t.counterDamage = 1;
    b->party[0].spellId[0] = 45;
    b->party[0].allTargets[0] = 1;
    t.phase = 2;
    t.phaseFrame = 3;
    for (auto _ : state) {
        // Emptied inside the timed loop, so its cost is measured too; without it the sprites of
        // earlier iterations would still be counted.
        game->pRenderer->ClearSprites();
        CObjectIcDXBtl30 display;
        display.UpdateAndDraw();
        benchmark::DoNotOptimize(game->pRenderer->spriteCount);
    }
    // Read after the loop, this is the last iteration's count, not a sum over the iterations.
    state.counters["sprites"] = static_cast<double>(game->pRenderer->spriteCount);
    // Release runs while the global still points at the game; the unique_ptr frees the object
    // itself on return.
    game->Release();
    g_pGame = nullptr;
}
BENCHMARK(BM_BattlerDisplayWithTwelveTrails);

}  // namespace
