#pragma once

// The battle state: turn block, party and enemy battlers, attribute masks.
class BattleSceneEntity {
public:
    BattleSceneEntity();
    virtual ~BattleSceneEntity();

    void Reset();
};
