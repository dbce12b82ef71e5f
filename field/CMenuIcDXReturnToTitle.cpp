#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "field/LeaveCurrentMap.h"
#include "media/GameFades.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

// The one reset every return to the title makes. Callers call it every frame once their fade-out
// has started; it acts only on the frame the screen is fully covered.
void CMenuIcDX::ReturnToTitle(int toEnd) {
    MapHeader& header = pMapScene->mapHeader;
    if (header.fadeLevel != kFadedOut) return;
    LeaveCurrentMap(pMapScene, pSystem);
    RuntimeState* runtime = pSystem->GetRuntimeState();
    runtime->bgmTrack = 0;
    runtime->bgmRestartPending = 0;
    pMapScene->mapId = 0;
    pMapScene->previousMapId = 0;
    pBattleScene->Reset();
    pMapScene->ResetWorld();
    pMapScene->ClearWindowState();
    header.endRequest = 0;
    pMapScene->SceneId = toEnd != 0 ? scene::kEndPicture : scene::kTitle;
    FadeInFromBlack(header);
}
