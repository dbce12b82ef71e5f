/*
 * Runs the title one frame at a time: one part draws the pictures, the other reads input, moves
 * the entry window and the slot list through their states, and starts play. New closes its window,
 * fades out and then loads the first map. Continue first opens the list, where a good slot is
 * copied into the live game, and then closes and fades the same way. The object itself keeps
 * nothing between frames, so progress sits in the map scene's window state and in g_titleLatches.
 * The steps of Update depend on their order, because each one acts on states the earlier ones have
 * just changed.
 */
#include "field/CTitleIcDX.h"

#include <string>

#include "app/Game.h"
#include "app/InputBits.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/LeaveCurrentMap.h"
#include "media/CXa2.h"
#include "media/GameFades.h"
#include "media/SoundEffectId.h"
#include "media/SpriteColours.h"
#include "media/TextureSlots.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"
#include "state/SceneId.h"
#include "ui/WindowStateMachine.h"

// Global because a title object lasts one frame; Game::RunEndScene also counts its own frames in
// it.
TitleLatches g_titleLatches{};

namespace {

constexpr int kEntryNew = 0;
constexpr int kEntryContinue = 1;
// A slot's number is 2 * row + column, so row 3, column 1 is slot 7 and the last is 15.
constexpr int kSlotRows = 8;
constexpr int kSlotColumns = 2;

// Where a new game starts.
constexpr int kNewGameMap = 901;
// World pixels on the 48-pixel cell grid: column 46, row 57.
constexpr int kNewGameX = 2208;
constexpr int kNewGameY = 2736;
constexpr char16_t kDamagedSave[] = u"セーブデータが壊れています";

// Both ends are included. The window checks below use it on state ranges, so they rely on the
// numeric order of the window states.
bool between(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

}  // namespace

// The game root must already exist. pMapScene belongs to the base class, so it is set in the body
// and not in the initialiser list.
CTitleIcDX::CTitleIcDX() : pSound(g_pGame->pSound), pSystem(g_pGame->pSystem) {
    pMapScene = g_pGame->pMapScene;
}

CTitleIcDX::~CTitleIcDX() = default;

void CTitleIcDX::Draw() {
    // The pulse climbs from 0 to 16 and falls back to 0, a cycle of 32 frames, and keeps running
    // while textures load.
    if (g_titleLatches.entryPulseFalling) {
        if (--g_titleLatches.entryPulse <= 0) g_titleLatches.entryPulseFalling = false;
    } else {
        if (++g_titleLatches.entryPulse >= 16) g_titleLatches.entryPulseFalling = true;
    }
    // While loading, only the title picture's texture is used, and the early return holds the
    // backdrop scroll still.
    if (pMapScene->textureLoadPending == 1) {
        QueueQuad(0, 0, 1536, 768, 0, 256, 512, 256, kWhite, kTitlePictureSlot);
        QueueQuad(400, 241 + g_titleLatches.entryPulse, 768, 132, 256, 0, 256, 44, kWhite, kTitlePictureSlot);
        return;
    }
    // Two copies stacked 768 pixels apart leave no gap: at scroll 300 one covers -468 to 299 and
    // the other starts at 300. The scroll wraps after 256 frames.
    g_titleLatches.backdropScroll = (g_titleLatches.backdropScroll + 3) % 768;
    QueueQuad(16, g_titleLatches.backdropScroll, 1536, 768, 0, 0, 512, 256, kWhite, kTitleBackdropSlot);
    QueueQuad(16, g_titleLatches.backdropScroll - 768, 1536, 768, 0, 0, 512, 256, kWhite, kTitleBackdropSlot);
    QueueQuad(413, 144, 480, 144, 0, 0, 160, 48, kWhite, kTitlePictureSlot);
    const int32_t choice = pMapScene->titleChoice;
    // The chosen entry bobs between 457 and 473, while the other rests at the middle of that
    // range, 465. The Continue line does the same around 561.
    const int newY = choice == kEntryNew ? 457 + g_titleLatches.entryPulse : 465;
    const int continueY = choice == kEntryContinue ? 553 + g_titleLatches.entryPulse : 561;
    QueueQuad(512, newY, 288, 96, 160, 0, 96, 32, kWhite, kTitlePictureSlot);
    QueueQuad(512, continueY, 288, 96, 160, 32, 96, 32, kWhite, kTitlePictureSlot);
}

void CTitleIcDX::RestartAnimation() {
    // This also clears continueChosen. Doing so during Continue's fade-out would make StartPlay
    // begin a new game.
    g_titleLatches = TitleLatches{};
}

void CTitleIcDX::DrawEndPicture() {
    QueueQuad(16, 0, 1536, 768, 0, 0, 512, 256, kWhite, kEndPictureSlot);
}

// A save found by ChooseSlot is acted on by UpdateEntryWindow in a later frame, since that step
// has already run. RecoverFromEmptyContinue must come before StartPlay, which would otherwise see
// a closed window with nothing chosen as New.
int CTitleIcDX::Update() {
    const bool loading = pMapScene->textureLoadPending == 1;
    const int32_t buttons = pSystem->GetInput()->buttonBits;
    const bool confirm = (buttons & kButtonConfirm) != 0;
    const bool cancel = (buttons & kButtonCancel) != 0;

    UpdateEntryWindow(confirm, loading);
    UpdateSlotList(confirm, cancel, loading);
    ChooseSlot(confirm, loading);
    RecoverFromEmptyContinue();
    const int result = StartPlay();
    // After an abandoned start the cursors and windows are left alone for this frame, as their
    // state has just been cleared.
    if (result == 0) return 0;
    MoveEntryCursor(confirm);
    MoveSlotCursor(confirm);
    window::AdvanceCursorPulse(pMapScene->mapHeader.cursorPulse);
    DrawWindows();
    return 1;
}

// The New/Continue window opens by itself; confirming an entry closes it and starts the fade-out.
void CTitleIcDX::UpdateEntryWindow(bool confirm, bool loading) {
    WindowState& ws = pMapScene->windowState;
    MapHeader& header = pMapScene->mapHeader;
    if (ws.memberState == window::kClosed || ws.memberState == window::kOpening) {
        window::OpenStep(ws.memberState, ws.memberProgress);
    } else if (ws.memberState == window::kOpened && !confirm && !loading) {
        // Waiting for confirm to be released keeps a press held since before the window opened
        // from choosing an entry.
        ws.memberState = window::kActive;
    }

    // Used for the first closing step and for each later one; menuState follows only when
    // CloseStep reports true.
    auto closeStep = [&]() {
        if (window::CloseStep(ws.memberState, ws.memberProgress)) ws.menuState = window::kClosed;
    };
    // This only sets the direction of the fade. StartPlay waits for the level to reach black, so
    // repeating the call on later frames does no harm.
    auto startFadeOut = [&]() {
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
    };

    if (ws.memberCursor == kEntryNew) {
        if (ws.memberState == window::kActive && confirm) {
            pSound->PlaySe(SeCursor);
            closeStep();
        } else if (ws.memberState == window::kClosing && !loading) {
            closeStep();
        } else if (ws.memberState == window::kClosedWaiting && !confirm) {
            startFadeOut();
        }
    } else if (ws.memberCursor == kEntryContinue &&
               between(ws.pageState, window::kActive, window::kClosedWaiting) &&
               pMapScene->saveFileFound == 1) {
        if (ws.memberState == window::kActive && confirm) {
            pSound->PlaySe(SeCursor);
            // The list is only marked as closing here; UpdateSlotList takes its first closing step
            // later in the same frame.
            ws.pageState = window::kClosing;
            closeStep();
        } else if (ws.memberState == window::kClosing && !loading) {
            closeStep();
        } else if (ws.memberState == window::kClosedWaiting && !confirm) {
            // Set before the list returns to kClosed, so that a confirm press during the fade
            // cannot open it again.
            g_titleLatches.continueChosen = 1;
            startFadeOut();
        }
    }
}

// Continue's list of the 16 slots opens on a confirm press and closes on cancel.
void CTitleIcDX::UpdateSlotList(bool confirm, bool cancel, bool loading) {
    WindowState& ws = pMapScene->windowState;
    if (ws.memberCursor != kEntryContinue || loading) return;
    if ((confirm && ws.pageState == window::kClosed && g_titleLatches.continueChosen == 0) ||
        ws.pageState == window::kOpening) {
        // The state is still kClosed only on the first step, so the sound plays once per opening.
        if (ws.pageState == window::kClosed) pSound->PlaySe(SeCursor);
        window::OpenStep(ws.pageState, ws.pageProgress);
    } else if (ws.pageState == window::kOpened) {
        // Without this wait for release, the press that opened the list would also choose a slot.
        if (!confirm) ws.pageState = window::kActive;
    } else if (ws.pageState == window::kActive && cancel) {
        pSound->PlaySe(SeCursor);
        window::CloseStep(ws.pageState, ws.pageProgress);
    } else if (ws.pageState == window::kClosing) {
        window::CloseStep(ws.pageState, ws.pageProgress);
    } else if (ws.pageState == window::kClosedWaiting && !confirm && !cancel) {
        // A confirm still held here would open the list again on the next frame.
        ws.pageState = window::kClosed;
    }
}

// A confirm press on the list takes the slot under the cursor once: a slot whose file holds a
// game that can be continued is copied into the live game at once.
void CTitleIcDX::ChooseSlot(bool confirm, bool loading) {
    WindowState& ws = pMapScene->windowState;
    InputState* input = pSystem->GetInput();
    if (!between(ws.pageState, window::kOpening, window::kClosedWaiting)) return;
    if (!confirm) {
        // Releasing confirm arms the next press, so one press reads the file once however long it
        // is held.
        input->consumedBits &= ~kConfirmActedOn;
        return;
    }
    if ((input->consumedBits & kConfirmActedOn) != 0 || ws.pageState != window::kActive || loading) return;
    // The condition below tests the slot's range first, before the number is used as an index into
    // saveSlots.
    const int slot = kSlotColumns * ws.listRow + ws.listColumn;
    const std::u16string path = SaveSlotPath(pSystem->GetRuntimeState()->exeDir, slot);
    CLoadFile loader;
    loader.pMapScene = pMapScene;
    loader.pSystem = pSystem;
    // The slot's image is taken fresh from its file; a damaged file cannot be continued.
    if (between(slot, 0, kSaveSlots - 1) && loader.FileExists(path.c_str()) &&
        ReadSaveSlotImage(path.c_str(), pMapScene->saveSlots[slot], false) &&
        pMapScene->saveSlots[slot].usable == 1) {
        // This flag lets UpdateEntryWindow close both windows when it next sees confirm down.
        pMapScene->saveFileFound = 1;
        loader.ApplySaveSlot(slot);
    } else {
        pMapScene->saveFileFound = 0;
    }
    // Marked after a failure too, or a held button would read the file again every frame.
    input->consumedBits |= kConfirmActedOn;
}

// Continue's windows can close for a slot that then had no file to continue from; the title then
// starts over as it opened, with the entry window opening by itself.
void CTitleIcDX::RecoverFromEmptyContinue() {
    WindowState& ws = pMapScene->windowState;
    if (ws.memberCursor != kEntryContinue || g_titleLatches.continueChosen != 0 ||
        pMapScene->saveFileFound == 1)
        return;
    if (ws.pageState != window::kClosed) return;
    if (ws.memberState != window::kClosing && ws.memberState != window::kClosedWaiting) return;
    // From kClosed, UpdateEntryWindow opens the window again on the next frame.
    ws.memberState = window::kClosed;
    ws.memberProgress = 0;
    ws.menuState = window::kClosed;
}

int CTitleIcDX::StartPlay() {
    MapHeader& header = pMapScene->mapHeader;
    WindowState& ws = pMapScene->windowState;
    // Both are needed: the screen is black and the entry window has finished closing. Until then
    // the title simply carries on.
    if (header.fadeLevel != kFadedOut || ws.memberState != window::kClosedWaiting) return 1;
    RuntimeState* runtime = pSystem->GetRuntimeState();
    const bool continuing = g_titleLatches.continueChosen == 1;
    if (!continuing) {
        pMapScene->ResetForNewGame();
        LeaveCurrentMap(pMapScene, pSystem);
        runtime->playFramesLow = 0;
        runtime->playFramesHigh = 0;
        // The position is set before the load because LoadMap leaves object 0 where its caller put
        // it.
        pMapScene->mapObjects[0].worldX = kNewGameX;
        pMapScene->mapObjects[0].worldY = kNewGameY;
        runtime->bgmRestartPending = 0;
        pMapScene->textureLoadPending = 0;
        pMapScene->mapId = kNewGameMap;
        pMapScene->previousMapId = kNewGameMap;
        // SceneId has not changed yet, so a failed load stays on the title.
        if (!LoadScenarioSet(kNewGameMap)) return AbandonStart();
        pMapScene->ClearWindowState();
        pMapScene->SceneId = scene::kMap;
        g_pGame->LoadCharacterBaseStats();
    } else {
        LeaveCurrentMap(pMapScene, pSystem);
        runtime->bgmRestartPending = 0;
        g_titleLatches.continueChosen = 0;
        pMapScene->textureLoadPending = 0;
        pMapScene->previousMapId = pMapScene->mapId;
        if (!LoadScenarioSet(pMapScene->mapId)) return AbandonStart();
        // This has to follow the load, which brings in the map's width and height.
        if (!PlayerStandsOnTheMap()) {
            // The list cursor still names the chosen slot, because ClearWindowState runs only
            // after this point.
            const int slot = kSlotColumns * ws.listRow + ws.listColumn;
            const std::u16string path = SaveSlotPath(runtime->exeDir, slot);
            platform::ShowMessage(u"Message", (path + u" " + kDamagedSave).c_str());
            return AbandonStart();
        }
        pMapScene->ClearWindowState();
        pMapScene->SceneId = scene::kMap;
        g_pGame->RecalcCharacters();
    }
    // ResetForNewGame cleared the map header, so the fade is set after it.
    FadeInFromBlack(pMapScene->mapHeader);
    pMapScene->titleChoice = 0;
    runtime->bgmFadeOut = 0;
    runtime->bgmFadeIn = 1;
    return 1;
}

// A saved cell outside the map it names would leave the party where no step can be taken.
bool CTitleIcDX::PlayerStandsOnTheMap() const {
    // Pixels are divided down to cells and compared with the size in cells: on a map 20 wide,
    // column 19 passes and column 20 does not.
    const MapHeader& header = pMapScene->mapHeader;
    const MapObject& player = pMapScene->mapObjects[0];
    return player.worldX / kCellPixels < header.mapWidth && player.worldY / kCellPixels < header.mapHeight;
}

// A map that cannot be loaded, or a save whose cell lies outside its map, has shown its message once;
// rather than trying again on every frame, the title fades back in and opens its entries again.
int CTitleIcDX::AbandonStart() {
    // With both flags cleared, the next start needs a fresh choice and a fresh read of the slot.
    g_titleLatches.continueChosen = 0;
    pMapScene->saveFileFound = 0;
    pMapScene->ClearWindowState();
    FadeInFromBlack(pMapScene->mapHeader);
    return 0;
}

void CTitleIcDX::MoveEntryCursor(bool confirm) {
    WindowState& ws = pMapScene->windowState;
    // While the list is up the direction keys belong to it, so the entry cursor stays on Continue.
    if (ws.memberState != window::kActive || ws.pageState != window::kClosed) return;
    const int32_t dir = pSystem->GetInput()->dirBits;
    const bool up = (dir & 0x01) != 0;
    const bool down = (dir & 0x02) != 0;
    // Up does not move while confirm is held; down does.
    const int move = window::StepRepeat(ws.memberRepeat, window::g_windowLatches.verticalRepeat,
                                        up && !(confirm && down), down, confirm && !down);
    // With two entries, up from 0 wraps to 1 and down from 1 wraps to 0.
    if (move < 0) ws.memberCursor = ws.memberCursor - 1 < 0 ? 1 : ws.memberCursor - 1;
    if (move > 0) ws.memberCursor = ws.memberCursor + 1 > 1 ? 0 : ws.memberCursor + 1;
}

void CTitleIcDX::MoveSlotCursor(bool confirm) {
    WindowState& ws = pMapScene->windowState;
    // A list that closes keeps its cursor on the slot it was closed on.
    if (!between(ws.pageState, window::kOpening, window::kActive) || confirm) return;
    const InputState& input = *pSystem->GetInput();
    // The slot before any movement, compared at the end to see whether the cursor left it.
    const int slot = kSlotColumns * ws.listRow + ws.listColumn;
    const int rowMove = window::StepVerticalRepeat(ws.listRowRepeat, input);
    if (rowMove < 0) ws.listRow = ws.listRow - 1 < 0 ? kSlotRows - 1 : ws.listRow - 1;
    if (rowMove > 0) ws.listRow = (ws.listRow + 1) % kSlotRows;
    const int columnMove = window::StepHorizontalRepeat(ws.listColumnRepeat, input);
    if (columnMove < 0) ws.listColumn = ws.listColumn - 1 < 0 ? kSlotColumns - 1 : ws.listColumn - 1;
    if (columnMove > 0) ws.listColumn = (ws.listColumn + 1) % kSlotColumns;
    // The save found belongs to the slot it was found in: Continue only ever loads the slot under the
    // cursor, so another slot needs a press of its own.
    if (kSlotColumns * ws.listRow + ws.listColumn != slot) pMapScene->saveFileFound = 0;
}

void CTitleIcDX::DrawWindows() {
    WindowState& ws = pMapScene->windowState;
    DrawCursor(468, 518 + 96 * ws.memberCursor, 384, 6, ws.memberProgress);
    // Hands the cursor to Draw, which picks the bobbing entry from it.
    pMapScene->titleChoice = ws.memberCursor;
    if (!between(ws.pageState, window::kOpening, window::kClosedWaiting)) return;
    const int p = ws.pageProgress;
    if (p > 0) {
        // Each box grows with p: at 4 it is 220 by 45, and at 8 it is 440 by 90, where the two
        // columns meet at x 744.
        for (int r = 0; r < kSlotRows; ++r) {
            DrawWindow(304, 90 * r, 55 * p, 90 * p / 8);
            DrawWindow(744, 90 * r, 55 * p, 90 * p / 8);
        }
    }
    DrawCursor(308 + 440 * ws.listColumn, 5 + 90 * ws.listRow, 430, 80, p);
    // The slot texts wait until the boxes have their full size.
    if (p > 7) {
        CMenuIcDX menu;
        menu.DrawSaveSlotList();
        menu.DrawSaveSlotTimes();
    }
}
