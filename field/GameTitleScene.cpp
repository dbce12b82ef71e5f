#include "app/Game.h"
#include "field/CObjectIcDX.h"
#include "field/CTitleIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CReSur.h"
#include "platform/Message.h"
#include "state/MapSceneEntity.h"

// One title frame: the next start-up texture step while they load, then the pictures, the input
// once loading has finished, the fades and the overlays.
int Game::RunTitleScene() {
    CReSur textures;
    if (!textures.Reload(0)) {
        platform::ShowMessage(u"Error", u"失敗しました。4");
        return 0;
    }
    CTitleIcDX title;
    CObjectIcDX objects;
    pRenderer->ClearSprites();
    title.Draw();
    if (pMapScene->textureLoadPending == 0) title.Update();
    UpdateScreenFade();
    UpdateBgmFade();
    objects.DrawOverlays();
    return 1;
}
