#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;

// Hit resolution: turns the raw number of a blow into what it does to the target, on the impact frame.
class CObjectIcDXBtl21 {
public:
    CObjectIcDXBtl21();
    virtual ~CObjectIcDXBtl21();

    int ApplyHit();

private:
    int ApplyMemberBlow();
    int ApplyEnemyBlow();
    // The spells and items, resolved on the frame their action begins.
    int ApplySpellHit();
    int ApplyMemberSpell();
    int ApplyEnemySpell();

public:
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
};

namespace battle {

enum class Relation { kNeutral, kWeak, kResisted, kImmune };

// Immunity wins over resistance, resistance over weakness; only the eight element bits count.
Relation RelationOf(uint32_t attack, uint32_t weak, uint32_t resist, uint32_t immune);

// The number times 2 to the power k: one doubling or one division that truncates toward zero.
int ScaleByPowerOfTwo(int number, int k);

// The ailment bits to try and the chance (percent) of each, from the single-target table
// (normal 40, weak 66, resist 20); an empty set when the target is immune to one of them.
struct AilmentTry {
    uint32_t bits;
    int chance;
};
AilmentTry AilmentsToTry(uint32_t attack, uint32_t weak, uint32_t resist, uint32_t immune);

}  // namespace battle
