#include "app/Game.h"
#include "field/CMenuIcDX.h"
#include "field/CObjectIcDX.h"
#include "field/CTitleIcDX.h"
#include "media/CDx_Gr.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {
constexpr int kEndPictureFrames = 180;
}  // namespace

// One frame of the end picture. The picture fades in, stays until the first 182-frame mark, fades
// out, and at the second mark the title takes over with the world reset.
int Game::RunEndScene() {
    CTitleIcDX title;
    CObjectIcDX objects;
    CMenuIcDX menu;
    pRenderer->ClearSprites();
    title.DrawEndPicture();
    UpdateScreenFade();
    UpdateBgmFade();
    objects.DrawOverlays();
    if (g_titleLatches.endSceneFrames <= kEndPictureFrames) {
        ++g_titleLatches.endSceneFrames;
    } else {
        MapHeader& header = pMapScene->mapHeader;
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
        pMapScene->windowState.messageState = window::kClosed;
        g_titleLatches.endSceneFrames = 0;
        menu.ReturnToTitle(0);
    }
    return 1;
}
