/*
 * Passes sprite requests on to the renderer, through pointers copied from g_pGame, which must
 * therefore be set before construction.
 */
#include "media/CSetVerTex.h"

#include "app/Game.h"
#include "media/CDx_Gr.h"

CSetVerTex::CSetVerTex() {
    pRenderer = g_pGame->pRenderer;
    pSystem = g_pGame->pSystem;
    pMapScene = g_pGame->pMapScene;
}

CSetVerTex::~CSetVerTex() = default;

int CSetVerTex::Set(const SpriteRequest* request) {
    pRenderer->QueueSprite(request);
    return 1;
}
