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
