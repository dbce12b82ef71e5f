#pragma once

// Battle scenes of the sample world set up through the game's own state, without the test framework, so
// that the benchmarks of the running game can set them up the same way.
#include "app/GameHarness.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"

namespace battletest {

// The map scene hands over to a battle against formation 1 on the grassland backdrop, with no fade; a
// fixed formation, so nothing depends on the draw.
inline void SwitchToFixedBattle(MapSceneEntity* map) {
    map->battleKind = 0;
    map->formationId = 1;
    map->backdropGroup = 1;
    map->battleSetUpDone = 0;
    map->mapHeader.fadeLevel = 0;
    map->mapHeader.fadeInOn = 0;
    map->mapHeader.fadeOutOn = 0;
    map->SceneId = scene::kBattle;
}

// The commands as the menu would leave them: the leader casts spell 45 (a mist) at all enemies and acts
// first, the others guard.
inline void OrderMistOverEveryEnemy(MapSceneEntity* map, BattleSceneEntity* b) {
    for (int m = 0; m < 5; ++m) {
        map->battleCommand[m] = 2;
        b->party[m].choosingCommand = 0;
    }
    PartyBattler& leader = b->party[0];
    map->battleCommand[0] = 1;
    leader.spellId[0] = 45;
    leader.itemId[0] = 0;
    leader.targetOwnSide[0] = 0;
    leader.allTargets[0] = 1;
    leader.mp = leader.maxMp = 99;
    leader.speed = 999;
    map->windowState.menuState = 0;
    map->windowState.menuProgress = 0;
    b->GetTurn()->menuMember = 0;
    map->roundActive = 1;
}

// Frames run until the mist's spirals are mid-flight, at the end of the leader's fourth phase; false when
// the game ends on the way.
inline bool StepToTheMidstOfTheMist(GameHarness& harness, const BattleTurnBlock& t) {
    for (int i = 0; i < 200 && !(t.actor == 0 && t.phase == 3 && t.phaseFrame == 7); ++i) {
        if (!harness.Step(1)) return false;
    }
    return true;
}

}  // namespace battletest
