#include "media/CReSur.h"

#include "app/Game.h"
#include "state/MapSceneEntity.h"

int32_t g_textureLoadStep = 0;

CReSur::CReSur() = default;
CReSur::~CReSur() = default;

// No textures are loaded yet: the staged load ends at once.
bool CReSur::Reload(int) {
    g_pGame->pMapScene->textureLoadPending = 0;
    return true;
}
bool CReSur::ReloadLeaderSheet() {
    return true;
}
