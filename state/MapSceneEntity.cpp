#include "state/MapSceneEntity.h"

MapSceneEntity::MapSceneEntity() {
    Init();
}
MapSceneEntity::~MapSceneEntity() = default;

void MapSceneEntity::Init() {
    mapHeader = {};
    messageTextState = {};
    SceneId = 1;
    textureLoadPending = 1;
}
