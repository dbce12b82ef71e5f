#include "battle/GameBattleScene.h"

#include "app/Game.h"
#include "battle/CMenuIcDXBtl.h"
#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl20.h"
#include "battle/CObjectIcDXBtl21.h"
#include "battle/CObjectIcDXBtl30.h"
#include "battle/CObjectIcDXBtl40.h"
#include "field/CObjectIcDX.h"
#include "media/CDx_Gr.h"
#include "media/SpriteRequest.h"
#include "media/TextureSlots.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"

// The backdrop is 8 pixels wider than the screen on each side and 48 taller; the rest is clipped.
int DrawBattleBackdrop(int group) {
    const int slot = group >= 0 && group < kBackdropGroups ? kFirstBackdropSlot + group : kFirstBackdropSlot;
    const SpriteRequest r = SpriteQuadRequest(-8, 0, 1296, 768, 0, 0, 432, 256, 0xFFFFFFFF, slot);
    return g_pGame->pRenderer->QueueSprite(&r);
}

// One battle frame; the order of the layers is also the order in which they are drawn.
int Game::RunBattleScene() {
    CObjectIcDXBtl turn;
    CObjectIcDXBtl20 action;
    CObjectIcDXBtl21 hit;
    CObjectIcDXBtl30 battlers;
    CObjectIcDXBtl40 status;
    CMenuIcDXBtl menu;
    CObjectIcDX overlays;
    pRenderer->ClearSprites();

    turn.SetUpBattle();
    menu.Update();
    DrawBattleBackdrop(pMapScene->backdropGroup);
    turn.UpdateTurn();
    action.ExecuteAction();
    hit.ApplyHit();
    battlers.UpdateAndDraw();
    status.UpdateStatus();
    menu.Draw();
    status.DrawAilmentIcons();
    battlers.DrawFlashOverlay();
    UpdateScreenFade();
    UpdateBgmFade();
    overlays.DrawOverlays();
    return 1;
}
