#pragma once

class System;
class MapSceneEntity;
class BattleSceneEntity;
namespace battle {
class Draws;
}
struct EnemyBattler;

// Battle set-up and turn flow: a per-frame view over the battle state that keeps nothing of its own.
class CObjectIcDXBtl {
public:
    CObjectIcDXBtl();
    virtual ~CObjectIcDXBtl();

    // The opening frame of a battle builds every battler; later frames return at once.
    void SetUpBattle();
    // The round: enemy plans, turn order, the acting combatant's phases, sprite cells, attribute masks.
    void UpdateTurn();
    // Stores one planned action in an action slot of an enemy; a kind above 7 changes nothing.
    void SetEnemyAction(EnemyBattler* enemy, int slot, int kind, int param, int side);

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    void ChooseEncounterFormation(battle::Draws& draw);
    void TakeParty(battle::Draws& draw);
    void TakeEnemy(int slot);
    void PlaceBattlers();
};
