#include <cstdint>

#include "app/Game.h"
#include "app/InputBits.h"
#include "app/Random.h"
#include "app/System.h"
#include "field/CBGIcDX.h"
#include "field/CDungeon.h"
#include "field/CMenuIcDX.h"
#include "field/CObjectIcDX.h"
#include "field/MapSceneHooks.h"
#include "media/CDx_Gr.h"
#include "media/CReSur.h"
#include "media/CXa2.h"
#include "media/GameFades.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "ui/WindowStateMachine.h"

namespace {

// Levels follow the experience table and never drop; spells whose level is reached are learnt.
void UpdateLevelsAndSpells(MapSceneEntity* map) {
    for (int s = 0; s < map->partyCount && s < kPartySlotCount; ++s) {
        const int c = map->roster[s];
        if (c < 0 || c >= kCharacterCount) continue;
        CharacterRecord& character = map->characters[c];
        for (int level = 1; level <= kMaxLevel; ++level) {
            if (character.exp >= map->expTotal[level] && character.level < level) character.level = level;
        }
        if (character.level < 1) character.level = 1;
        map->LearnSpells(c);
    }
}

// The motion clock of one object after its move.
void AdvanceMotionClock(MapSceneEntity* map, MapObject& o) {
    if (o.motionMode == 1) {
        const int index =
            o.profileIndex >= 0 && o.profileIndex < kMoveSpeedTableLength ? o.profileIndex : kRestProfile;
        o.moveClock += o.speed * map->MoveSpeedTable[index];
        if (o.frameDivisor != 0 && o.moveClock % o.frameDivisor == 0) {
            o.profileIndex += o.speed;
            if (o.profileIndex > kRestProfile) o.profileIndex = kRestProfile;
        }
    } else if (o.motionMode == 0) {
        o.moveClock += o.speed;
    }
    const int extra = o.frameDivisor == 3 ? 1 : o.frameDivisor == 6 ? 2 : 0;
    const int period = kCellPixels * o.frameDivisor + extra;
    if (period > 0) o.moveClock %= period;
}

// Shell sort of the objects by worldY with the gaps 121, 40, 13, 4, 1; within one gap an entry moves
// down only past strictly greater keys.
void SortByDepth(MapSceneEntity* map) {
    MapObject* objects = map->mapObjects;
    for (int k = 0; k < kMapObjectCount; ++k) {
        objects[k].drawOrderObject = k;
        objects[k].drawOrderKey = objects[k].worldY;
    }
    int gap = 1;
    while (gap < kMapObjectCount / 3) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < kMapObjectCount; ++i) {
            const int object = objects[i].drawOrderObject;
            const int key = objects[i].drawOrderKey;
            int j = i;
            while (j >= gap && objects[j - gap].drawOrderKey > key) {
                objects[j].drawOrderObject = objects[j - gap].drawOrderObject;
                objects[j].drawOrderKey = objects[j - gap].drawOrderKey;
                j -= gap;
            }
            objects[j].drawOrderObject = object;
            objects[j].drawOrderKey = key;
        }
    }
}

// The player stands on a cell: the field menu's keys, the next step and the camera, the settings of a
// map just entered, and the encounter countdown of one cell reached.
void ReadPlayerAtRest(MapSceneEntity* map, CObjectIcDX& objects, CBGIcDX& bg, CDungeon& dungeon) {
    mapscene::UpdateFieldMenuInput();
    objects.ReadPlayerMoveInput();
    objects.CheckMapObjectBlocked(0);
    bg.FollowPlayer();
    bool settingsApplied = false;
    if (map->mapChanged == 1) {
        dungeon.ApplyMapSettings(map->mapId);
        settingsApplied = true;
    }
    if (map->encountersOn != 1 || map->stepCounted != 0) return;
    // The countdown draws 40..49 cells and counts one per cell reached; a step that changed maps counts
    // none and never meets a monster.
    if (map->encounterArmed == 0) {
        map->encounterSteps = RandomU(0, 9) + 40;
        map->encounterArmed = 1;
    }
    if (!settingsApplied) --map->encounterSteps;
    if (map->encounterSteps <= 0) {
        map->encounterDue = 1;
        map->encounterArmed = 0;
        if (map->mapId == map->previousMapId && !settingsApplied) map->encounterPending = 1;
    }
    map->stepCounted = 1;
}

// The player's move; the others shift on the screen while the camera scrolls with it.
void MovePlayer(MapSceneEntity* map, CObjectIcDX& objects) {
    MapObject& player = map->mapObjects[0];
    player.baseSpeed = 3;
    player.frameDivisor = 1;
    const bool playerMoving = !IsMapObjectAtRest(map, 0);
    objects.MoveMapObject(0);
    objects.AnimateMapObject(0);
    if (playerMoving) {
        for (int i = 1; i < kMapObjectCount; ++i) objects.ScrollMapObject(i);
    }
    AdvanceMotionClock(map, player);
}

// The others' speeds, and a fresh start of their clocks after a map change.
void ResetOtherObjectSpeeds(MapSceneEntity* map) {
    for (int i = 1; i < kMapObjectCount; ++i) {
        map->mapObjects[i].baseSpeed = 1;
        map->mapObjects[i].frameDivisor = 1;
    }
    if (map->objectsResetPending != 1) return;
    for (int i = 1; i < kMapObjectCount; ++i) {
        MapObject& o = map->mapObjects[i];
        o.speed = 1;
        o.moveClock = kCellPixels * o.frameDivisor;
        o.stepProgress = kCellPixels;
        o.profileIndex = kRestProfile;
    }
    map->objectsResetPending = 0;
}

// The motion command of an object at rest: it stands while the field menu is open, while a shop or its
// own talk runs (facing its partner) and while its page fixes it; else it follows its page. Only an
// object near the play area is given its page's motion and checked for a blocked step.
void CommandObjectAtRest(MapSceneEntity* map, CObjectIcDX& objects, CMenuIcDX& menu, int i, bool inWindow) {
    const WindowState& windows = map->windowState;
    const MessageTextState& message = map->messageTextState;
    MapObject& o = map->mapObjects[i];
    const int objectPage = map->objectPage >= 0 && map->objectPage < kObjectPageCount ? map->objectPage : 0;
    const ObjectPage& page = o.pages[objectPage];
    MotionCommand command{};
    command.object = i;
    command.facing = page.pageFacing;
    command.kind = page.motionKind;
    command.restProgress = kCellPixels;
    command.restProfileIndex = kRestProfile;
    MotionCommand stand = command;
    stand.kind = 0;
    if (o.fixedMotion == 1 || window::IsOpenOrClosing(windows.menuState)) {
        objects.SetMapObjectMotion(&stand);
    } else if (window::IsOpenOrClosing(windows.shopState)) {
        menu.FaceTalkPartner();
        objects.SetMapObjectMotion(&stand);
    } else if (inWindow) {
        if (window::IsOpenOrClosing(windows.messageState) && i == message.talkTarget &&
            message.talkActive == 1) {
            menu.FaceTalkPartner();
            objects.SetMapObjectMotion(&stand);
        } else {
            objects.SetMapObjectMotion(&command);
        }
        objects.CheckMapObjectBlocked(i);
    }
}

// The people, chests and triggers near the play area: each at rest gets its command, and each moves on
// its own clock while the field menu is closed. The others stand still.
void MoveOtherObjects(MapSceneEntity* map, CObjectIcDX& objects, CMenuIcDX& menu, int areaWidth,
                      int areaHeight) {
    for (int i = 1; i < kMapObjectCount; ++i) {
        MapObject& o = map->mapObjects[i];
        const bool inWindow = o.screenX >= -96 && o.screenX < areaWidth + 96 && o.screenY >= -240 &&
                              o.screenY < areaHeight + 240;
        if (IsMapObjectAtRest(map, i)) CommandObjectAtRest(map, objects, menu, i, inWindow);
        if (inWindow && !window::IsOpenOrClosing(map->windowState.menuState)) {
            if (o.frameDivisor != 0 && o.moveClock % o.frameDivisor == 0) {
                objects.MoveMapObject(i);
                objects.AnimateMapObject(i);
            }
            AdvanceMotionClock(map, o);
        }
    }
}

// Into battle once the player has finished the step: the screen fades out, and once it is black the
// battle's music starts from its beginning, every window closes and the battle scene takes over.
void SwitchToBattleWhenDue(MapSceneEntity* map, RuntimeState& runtime, CXa2* sound) {
    MapHeader& header = map->mapHeader;
    if (!IsMapObjectAtRest(map, 0) || (map->encounterPending != 1 && map->eventBattleKind < 1)) return;
    map->playerControl = 0;
    if (header.fadeLevel == kFadedIn) {
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
        return;
    }
    if (header.fadeLevel != kFadedOut) return;
    runtime.bgmTrackBeforeBattle = runtime.bgmTrack;
    const int track = map->eventBattleKind == 2 ? 2 : map->eventBattleKind == 3 ? 3 : 4;
    runtime.bgmTrack = track;
    if (sound != nullptr) sound->RewindTrack(track);
    map->ClearWindowState();
    if (map->eventBattleKind == 0) {
        map->battleKind = 1;
        map->formationId = 0;
    }
    runtime.bgmRestartPending = 0;
    map->encounterPending = 0;
    FadeInFromBlack(header);
    map->eventBattleKind = 0;
    map->playerControl = 1;
    map->encounterDue = 0;
    map->SceneId = scene::kBattle;
}

// The tiles under the objects, the objects in depth order, the tiles over them.
void DrawMap(CBGIcDX& bg, CObjectIcDX& objects) {
    bg.DrawMapLayers(0);
    for (int position = 0; position < kMapObjectCount; ++position) objects.DrawMapObject(position);
    bg.DrawMapLayers(1);
}

}  // namespace

int Game::RunMapScene() {
    // The frame's objects and an empty sprite batch.
    CDungeon dungeon;
    CBGIcDX bg;
    CObjectIcDX objects;
    CMenuIcDX menu;
    CReSur textures;
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    const MessageTextState& message = map->messageTextState;
    pRenderer->ClearSprites();

    if (!textures.ReloadLeaderSheet()) return 0;
    UpdateLevelsAndSpells(map);
    if (IsMapObjectAtRest(map, 0) && map->eventLock == 0) {
        ReadPlayerAtRest(map, objects, bg, dungeon);
    } else {
        map->stepCounted = 0;
        map->previousMapId = map->mapId;
    }
    mapscene::EventUpdate();

    MovePlayer(map, objects);
    ResetOtherObjectSpeeds(map);
    MoveOtherObjects(map, objects, menu, pSystem->display.areaWidth, pSystem->display.areaHeight);
    UpdateScreenFade();
    UpdateBgmFade();
    SortByDepth(map);
    g_mapObjectLatches.animFrame = (g_mapObjectLatches.animFrame + 1) % 48;
    SwitchToBattleWhenDue(map, pSystem->runtime, pSound);
    DrawMap(bg, objects);

    // The yes/no prompt of a talk.
    if (map->eventTalkActive != 0 && message.pageComplete != 0 && message.pagesLeft == 1) {
        menu.UpdateChoiceWindow();
    }
    // The end of the game (request 1), or back to the title (request 2), once the screen is black.
    if (header.endRequest == 1 || header.endRequest == 2) menu.ReturnToTitle(header.endRequest == 1 ? 1 : 0);
    // Message glyphs go once the closed window's keys are released.
    if ((pSystem->input.buttonBits & (kButtonConfirm | kButtonCancel)) == 0 &&
        map->windowState.messageState == window::kClosedWaiting) {
        map->windowState.messageState = window::kClosed;
        menu.ReleaseGlyphTextures();
    }
    // The message window, at the bottom, or at the top while the player stands low on the screen; then
    // the field menu and the shop.
    menu.DrawFieldWindows();
    if (map->shopActive != 0) {
        mapscene::UpdateShopInput();
        mapscene::UpdateShop();
    }

    // The map's second fade step: map fades run at twice the speed of the other scenes.
    UpdateScreenFade();
    UpdateBgmFade();
    objects.DrawOverlays();
    return 1;
}
