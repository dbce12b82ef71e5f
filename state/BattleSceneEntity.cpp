#include "state/BattleSceneEntity.h"

BattleSceneEntity::BattleSceneEntity() {
    Reset();
}
BattleSceneEntity::~BattleSceneEntity() = default;
void BattleSceneEntity::Reset() {}
