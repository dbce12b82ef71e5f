#include "app/Game.h"
#include "field/CObjectIcDX.h"
#include "field/CTitleIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CReSur.h"
#include "platform/Message.h"
#include "state/MapSceneEntity.h"

namespace {
constexpr int32_t kNothingFailed = -1;
constexpr int32_t kLeaderSheetFailed = -2;
}  // namespace

// One title frame: the next start-up texture step while they load, then the pictures, the input
// once loading has finished, the fades and the overlays. What fails is tried again every frame; its
// messages are shown the first time only.
int Game::RunTitleScene() {
    CReSur textures;
    const int32_t attempt = pMapScene->textureLoadPending == 1 ? g_textureLoadStep : kLeaderSheetFailed;
    bool loaded = false;
    {
        platform::QuietMessages quiet(attempt == reportedTextureFailure);
        loaded = textures.Reload(0);
        if (!loaded) platform::ShowMessage(u"Error", u"失敗しました。4");
    }
    reportedTextureFailure = loaded ? kNothingFailed : attempt;
    if (!loaded) return 0;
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
