#pragma once

class CXa2;
class System;
class MapSceneEntity;
class BattleSceneEntity;

// Action execution: carries out the blow of the combatant whose turn it is on the frames of its phases.
// A per-frame view that keeps no state of its own.
class CObjectIcDXBtl20 {
public:
    CObjectIcDXBtl20();
    virtual ~CObjectIcDXBtl20();

    void ExecuteAction();
    void PlaySeHit();
    void PlaySeEffect();
    void PlaySe(int n);

    // What the acting combatant's spell does to one battler, named by its party or enemy slot. A one-target
    // operation leaves its number with member 0 or enemy 0 of the target's side, an all-target one with the
    // target itself. 1 when the spell's type is handled here (landed or not), 0 when it is not.
    int ApplyMagicPartyToEnemy(int enemy);
    int ApplyMagicPartyToAllEnemies(int enemy);
    int ApplyMagicPartyToParty(int member);
    int ApplyMagicPartyToAllParty(int member);
    int ApplyMagicEnemyToParty(int member);
    int ApplyMagicEnemyToAllParty(int member);
    int ApplyMagicEnemyToEnemy(int enemy);
    int ApplyMagicEnemyToAllEnemies(int enemy);

    // What the acting combatant's item does to one battler; the number goes to member 0 or enemy 0 of the
    // target's side. Always 1.
    int ApplyItemPartyToEnemy(int enemy);
    int ApplyItemPartyToParty(int member);
    int ApplyItemEnemyToEnemy(int enemy);
    int ApplyItemEnemyToParty(int member);

    CXa2* pSound = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
};

namespace battle {
// The variance of a number: for n of at least 1, U(0, n - 1) / 32 + n - n / 64; smaller n stay as they are.
class Draws;
int Varied(Draws& draw, int n);
}  // namespace battle
