#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/GameMain.h"
#include "app/System.h"
#include "field/CBGIcDX.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "platform/AudioDevice.h"
#include "state/MapSceneEntity.h"

namespace eventtest {

// The whole game, started headless in a fresh copy of the built game folder, put straight onto the
// maps of the sample world with keys held frame by frame.
class EventWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
        ASSERT_TRUE(harness.Start());
        // Frames run back to back: nothing here depends on the frame pacing.
        g_pGame->pSystem->display.timerMode = 3;
        for (int i = 0; i < 300 && Map()->textureLoadPending == 1; ++i) ASSERT_TRUE(harness.Step());
        ASSERT_EQ(Map()->textureLoadPending, 0);
    }

    static MapSceneEntity* Map() { return g_pGame->pMapScene; }
    static MapObject& Object(int n) { return Map()->mapObjects[n]; }
    static ObjectPage& Page(int n) { return Map()->mapObjects[n].pages[Map()->objectPage]; }
    static WindowState& Windows() { return Map()->windowState; }

    // A new game put on a map with the player at (x, y), facing as given; the map fades in first.
    bool Enter(int mapId, int x, int y, int facing = 0) {
        MapSceneEntity* map = Map();
        map->ResetForNewGame();
        if (!g_pGame->LoadCharacterBaseStats()) return false;
        return Reenter(mapId, x, y, facing);
    }
    // The same game, on a map again: the scenario's progress stays.
    bool Reenter(int mapId, int x, int y, int facing = 0) {
        MapSceneEntity* map = Map();
        map->mapObjects[0].worldX = x;
        map->mapObjects[0].worldY = y;
        map->mapObjects[0].facing = facing;
        map->mapObjects[0].stepProgress = 48;
        map->mapObjects[0].dirX = 0;
        map->mapObjects[0].dirY = 0;
        map->mapId = mapId;
        map->previousMapId = mapId;
        map->mapChanged = 1;
        map->objectsResetPending = 1;
        map->playerControl = 1;
        map->ClearWindowState();
        map->messageTextState.talkActive = 0;
        if (!LoadScenarioSet(mapId)) return false;
        map->mapHeader.fadeLevel = 255;
        map->mapHeader.fadeOutOn = 0;
        map->mapHeader.fadeInOn = 1;
        map->SceneId = scene::kMap;
        return Frames(30) && map->mapHeader.fadeLevel == 0;
    }
    // Where a map object starts on its map, read from the map file.
    static std::pair<int, int> StartOf(int mapId, int object) {
        MapSceneEntity* map = Map();
        const MapObject player = map->mapObjects[0];
        if (!LoadScenarioSet(mapId)) return {-1, -1};
        const std::pair<int, int> at = {map->mapObjects[object].worldX, map->mapObjects[object].worldY};
        map->mapObjects[0] = player;
        return at;
    }
    // A new game standing on the cell below the object, facing it.
    bool EnterBelow(int mapId, int object) {
        const auto [x, y] = StartOf(mapId, object);
        if (x < 0) return false;
        return Enter(mapId, x, y + 48, 0);
    }

    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The walks and talks here meet no random battle.
            Map()->encounterSteps = 1000;
            Map()->encounterArmed = 1;
            if (!Frame()) return false;
            Observe();
        }
        return true;
    }
    // One frame of the game's logic as the main loop runs it, without drawing it: the scenes decide
    // everything checked here, and a drawn frame costs many times more on the software renderer.
    bool Frame() {
        if (drawFrames) return harness.Step();
        Game* game = g_pGame;
        game->pInput->Update();
        RunScene(game, game->pMapScene->SceneId);
        game->pSound->RearmSeVoices();
        return true;
    }
    bool Hold(const std::vector<int>& keys, int frames) {
        harness.HoldKeys(keys);
        const bool ok = Frames(frames);
        harness.HoldKeys({});
        return ok;
    }
    // Runs frames until the condition holds; false when it never does.
    bool Until(const std::function<bool()>& done, int maxFrames = 1500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!Frames(1)) return false;
        }
        return done();
    }

    // Turns the pages of the open talk as each completes, until the end picture takes over; false when it
    // never does.
    bool TurnPagesUntilEndPicture() {
        return Until(
            [this] {
                if (Map()->SceneId == scene::kEndPicture) return true;
                if (Map()->messageTextState.pageComplete == 1 && Windows().messageState == 4) {
                    Hold({gamekey::kConfirm}, 3);
                }
                return false;
            },
            1500);
    }

    // The talk messages shown and the sound effects started, frame by frame.
    void Observe() {
        const MapSceneEntity* map = Map();
        if (map->windowState.messageState >= 1 && map->windowState.messageState <= 16 &&
            map->windowState.menuProgress == 8) {
            shown.insert(map->messageTextState.talkMessage);
        }
        CXa2* sound = g_pGame->pSound;
        for (int id = 0; id < CXa2::kSeCount; ++id) {
            // Counted from the voice's starts: on a busy machine a short effect may play out within a frame.
            const int starts = platform::VoiceStarts(sound->seVoices[id]);
            if (starts > seStartsSeen[id]) seStarts[id] += starts - seStartsSeen[id];
            seStartsSeen[id] = starts;
        }
    }

    // Stops the sound effects still playing.
    void SilenceEffects() {
        CXa2* sound = g_pGame->pSound;
        for (int id = 0; id < CXa2::kSeCount; ++id) {
            if (sound->seVoices[id] != 0) platform::PauseVoice(sound->seVoices[id]);
        }
    }
    // Starts the talk in front of the player with a press.
    bool Press() { return Hold({gamekey::kConfirm}, 2); }
    // Turns every page of the running talk and closes it, answering its question when it has one.
    bool ReadTalk(int answer = 0, int maxFrames = 2500) {
        bool answered = false;
        for (int i = 0; i < maxFrames; ++i) {
            const WindowState& ws = Windows();
            if (ws.messageState == 0 || ws.messageState == 16 || Map()->SceneId != scene::kMap)
                return Frames(2);
            const bool pageShown = Map()->messageTextState.pageComplete == 1 && ws.messageState == 4;
            if (pageShown && ws.memberState == 4 && !answered) {
                if (answer == 1 && ws.memberCursor != 1 && !Hold({gamekey::kDown}, 1)) return false;
                answered = true;
                if (!Hold({gamekey::kConfirm}, 6) || !Frames(2)) return false;
                continue;
            }
            // A press turns a page only after a release.
            if (pageShown && (Map()->eventTalkActive == 0 || Map()->messageTextState.pagesLeft > 1)) {
                if (!Hold({gamekey::kConfirm}, 6) || !Frames(2)) return false;
                continue;
            }
            if (!Frames(1)) return false;
        }
        return false;
    }

    // The messages shown since the last call.
    std::set<int> TakeShown() {
        std::set<int> out;
        out.swap(shown);
        return out;
    }

    GameHarness harness;
    bool drawFrames = false;
    std::set<int> shown;
    int seStartsSeen[CXa2::kSeCount] = {};
    int seStarts[CXa2::kSeCount] = {};
};

inline int Quantity(const MapSceneEntity* map, int item) {
    for (int k = 0; k < map->inventoryCount; ++k) {
        if (map->InventoryList[k].itemId == item) return map->inventoryQuantity[k];
    }
    return 0;
}

}  // namespace eventtest
