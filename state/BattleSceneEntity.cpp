/*
 * Zeroes the battle state at construction and again on Reset, leaving trailLasting alone, then
 * sets the few colours whose starting value is not zero.
 */
#include "state/BattleSceneEntity.h"

#include "state/ClearBlock.h"

BattleSceneEntity::BattleSceneEntity() {
    Reset();
}

BattleSceneEntity::~BattleSceneEntity() = default;

void BattleSceneEntity::Reset() {
    ClearBlock(turnArea);
    ClearBlock(party);
    ClearBlock(enemies);
    ClearBlock(partyAttributes);
    ClearBlock(enemyAttributes);
    turnArea.turn.highlightColour = 0x7FFFFFFF;
    for (PartyBattler& member : party) {
        member.colour = -1;
    }
    for (EnemyBattler& enemy : enemies) {
        enemy.colour = -1;
    }
}
