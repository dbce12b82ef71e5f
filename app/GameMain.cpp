#include "app/GameMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/Random.h"
#include "app/System.h"
#include "app/WindowProc.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CLoadSnd.h"
#include "media/CLoadTex.h"
#include "media/CReSur.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/FileWrite.h"
#include "platform/Memory.h"
#include "platform/Message.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "state/BattleSceneEntity.h"
#include "state/CLoadFile.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"

namespace {

constexpr char16_t kCaptionMessage[] = u"Message";
constexpr char16_t kCaptionError[] = u"Error";
constexpr char16_t kFolderTooLong[] = u"フォルダのパスが長すぎます";
constexpr uint32_t kFrameMs = 16;
constexpr uint32_t kInactiveFrameMs = 16;

MainLoopState g_loop;
std::vector<platform::WindowEvent> g_events;

template <size_t N>
void CopyText(char16_t (&dst)[N], std::u16string_view src) {
    const size_t n = src.size() < N - 1 ? src.size() : N - 1;
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    dst[n] = 0;
}

// A folder whose name does not fit its buffer would be cut, and the game would read and write in
// another folder: the start-up refuses it instead.
template <size_t N>
bool FitsFolderBuffer(const char16_t (&)[N], std::u16string_view folder) {
    if (folder.size() < N) return true;
    const std::u16string text = std::u16string(folder) + u" " + kFolderTooLong;
    platform::ShowMessage(kCaptionMessage, text.c_str());
    return false;
}

std::u16string ExeDirPath(const char16_t* name) {
    return std::u16string(g_pGame->pSystem->GetRuntimeState()->exeDir) + name;
}

// Tear-down of a start-up that cannot go on: the window goes, everything is released, the window system
// ends. The device is released before its window is destroyed.
int StartupTearDown() {
    platform::ShowCursor();
    platform::HideMainWindow();
    ShutdownAll();
    platform::DestroyMainWindow();
    platform::QuitVideo();
    return 0;
}

int FailStartup(const char16_t* text) {
    platform::ShowMessage(kCaptionMessage, text);
    return StartupTearDown();
}

// The clock's elapsed milliseconds since a start value, modulo 2^32, so a wrap of the clock ends no wait
// early or late.
uint32_t ElapsedMs(uint32_t since) {
    return platform::MilliClock() - since;
}

uint32_t ElapsedTicks(uint32_t since) {
    return static_cast<uint32_t>(platform::PerformanceCounter()) - since;
}

// Late: the elapsed time exceeds the budget. An excess of more than 2^31 counts as not late.
bool IsLate(uint32_t elapsed, uint32_t budget) {
    return static_cast<int32_t>(elapsed - budget) > 0;
}

// A lost device comes back inside the same renderer, with every start-up texture loaded again.
FrameResult RecreateDevice(Game* game, int* exitCode) {
    MapSceneEntity* map = game->pMapScene;
    map->textureLoadPending = 1;
    game->pRenderer->ReleaseDevice();
    if (game->pRenderer->CreateDevice() < 0) {
        *exitCode = FailStartup(u"DirectGraphicsの初期化に失敗しました。");
        return FrameResult::Ended;
    }
    g_textureLoadStep = 0;
    CReSur reload;
    while (map->textureLoadPending != 0) {
        // The loader has shown its message; the process ends at once, without writing the settings.
        if (!reload.Reload(0)) {
            *exitCode = 0;
            return FrameResult::Ended;
        }
    }
    map->messageTextState.instantPage = 1;
    game->pSystem->GetDisplay()->deviceLost = 0;
    return FrameResult::Continue;
}

void WaitOutFrame(int32_t timerMode, bool active, uint32_t budgetMs) {
    if (!active) {
        do {
            platform::SleepMs(1);
        } while (ElapsedMs(g_loop.frameStartMs) < kInactiveFrameMs);
        return;
    }
    switch (timerMode) {
        case 0:
            do {
                platform::SleepMs(0);
            } while (ElapsedMs(g_loop.frameStartMs) < budgetMs);
            break;
        case 1:
            platform::SleepMs(0);
            while (ElapsedTicks(g_loop.frameStartTicks) < g_loop.ticksPerFrame) {
            }
            break;
        case 2:
            do {
                platform::SleepMs(1);
            } while (ElapsedMs(g_loop.frameStartMs) < kFrameMs);
            break;
        default:
            break;
    }
}

// An end of the process the game did not choose (a library's exit, the display gone): the threads are
// told to stop; the music thread is waited for, the loader's only when they are not on a job.
void StopThreadsAtUnexpectedExit() {
    Game* game = g_pGame;
    if (game != nullptr && game->pSound != nullptr) game->pSound->JoinStreamThread();
    CLoadTex::StopDecodeAhead(false);
}

void AdvancePlayTime(RuntimeState* runtime) {
    if (runtime->playFramesLow == 0xFFFFFFFFu) {
        runtime->playFramesLow = 0;
        if (runtime->playFramesHigh != 0xFFFFFFFFu) ++runtime->playFramesHigh;
    } else {
        ++runtime->playFramesLow;
    }
}

}  // namespace

void RunScene(Game* game, int32_t sceneId) {
    switch (sceneId) {
        case scene::kTitle:
            game->RunTitleScene();
            break;
        case scene::kBattle:
            game->RunBattleScene();
            break;
        case scene::kMap:
            game->RunMapScene();
            break;
        case scene::kEndPicture:
            game->RunEndScene();
            break;
        default:
            break;
    }
}

MainLoopState& GetMainLoopState() {
    return g_loop;
}

namespace {

// The game's folder, what interrupted writes left there, the settings files, the saves and the data
// root. False when the start-up must end (its message shown).
bool ReadFoldersAndSettings(const GameStartOptions& options, RuntimeState* runtime) {
    const std::string exeDir = options.exeDir.empty() ? platform::ExecutableFolder() : options.exeDir;
    std::u16string exeDir16 = platform::FromUtf8(exeDir);
    if (!exeDir16.empty() && exeDir16.back() != u'/' && exeDir16.back() != u'\\') exeDir16 += u'/';
    if (!FitsFolderBuffer(runtime->exeDir, exeDir16)) return false;
    CopyText(runtime->exeDir, exeDir16);

    // What writes interrupted in an earlier run left behind goes: only the game's own temporary names.
    platform::RemoveLeftTemporaries(platform::NativePath(ExeDirPath(u"Game.ini")));
    platform::RemoveLeftTemporaries(platform::NativePath(ExeDirPath(u"dir.txt")));
    for (int slot = 0; slot < kSaveSlots; ++slot)
        platform::RemoveLeftTemporaries(platform::NativePath(SaveSlotPath(runtime->exeDir, slot)));

    CLoadFile settings;
    settings.ReadGameIni(ExeDirPath(u"Game.ini").c_str());
    if (!settings.ReadDirTxt(ExeDirPath(u"dir.txt").c_str())) return false;

    for (int slot = 0; slot < kSaveSlots; ++slot) {
        const std::u16string path = SaveSlotPath(runtime->exeDir, slot);
        if (!settings.FileExists(path.c_str())) continue;
        if (!settings.ReadSaveFile(path.c_str(), slot)) return false;
    }

    std::u16string dataRoot(runtime->dataDirText);
    if (runtime->dataDirRelative == 1) dataRoot = std::u16string(runtime->exeDir) + dataRoot;
    if (!FitsFolderBuffer(runtime->dataRoot, dataRoot)) return false;
    CopyText(runtime->dataRoot, dataRoot);
    return true;
}

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// How far the video system and the main window got while the game's records were made and its
// settings read, and whether those were.
struct EarlyWindow {
    bool videoStarted = false;
    bool windowMade = false;
    bool settingsRead = false;
};

// What the sound step reads and decodes and the opening texture step, prepared, and the sound output
// opened, while the window and the devices are made.
void PrepareAhead(System* system) {
    const int32_t soundMode = system->GetRuntimeState()->soundMode;
    CLoadSnd::PrepareSoundsAhead(system->GetRuntimeState()->dataRoot, soundMode);
    if (soundMode == 1 || soundMode == 2) platform::OpenAudioAhead();
    CReSur().PrepareOpeningStepAhead();
}

// The video system and the main window, made hidden: the window is shown where the start-up opens it,
// once the settings have been read (a start-up that ends before that has shown no window).
EarlyWindow StartVideoAndWindow() {
    EarlyWindow early;
    early.videoStarted = platform::InitVideo();
    early.windowMade =
        early.videoStarted && platform::CreateMainWindow("Selvo", kScreenWidth, kScreenHeight, true);
    return early;
}

// The game's records made and its settings read on a thread of their own while this one starts the
// video system and makes the window (the two share nothing), and what can be prepared ahead started.
// The messages of the settings are shown here afterwards, in their order and still before any window;
// a failure of the window is told where the start-up would have met it.
EarlyWindow MakeGameWhileWindowStarts(const GameStartOptions& options) {
    EarlyWindow early;
    std::exception_ptr failure;
    platform::HeldMessages messages;
    auto makeGame = [&] {
        messages.HoldOnThisThread();
        try {
            g_pGame = new Game();
            early.settingsRead = ReadFoldersAndSettings(options, g_pGame->pSystem->GetRuntimeState());
            if (early.settingsRead) PrepareAhead(g_pGame->pSystem);
        } catch (...) {
            failure = std::current_exception();
        }
        messages.StopHolding();
    };
    std::thread maker;
    try {
        maker = std::thread(makeGame);
    } catch (const std::system_error&) {
        makeGame();
    }
    const EarlyWindow window = StartVideoAndWindow();
    if (maker.joinable()) maker.join();
    early.videoStarted = window.videoStarted;
    early.windowMade = window.windowMade;
    messages.ShowHeld();
    if (failure) std::rethrow_exception(failure);
    return early;
}

// The main window opened: shown unless asked hidden. The window's thread and process seed the random
// draws.
bool OpenMainWindow(const GameStartOptions& options, const EarlyWindow& early, DisplaySettings* display,
                    int* exitCode) {
    if (!early.videoStarted) {
        *exitCode = FailStartup(u"失敗");
        return false;
    }
    platform::SetScreenSaverEnabled(false);

    display->screenWidth = kScreenWidth;
    display->screenHeight = kScreenHeight;
    if (!early.windowMade) {
        *exitCode = FailStartup(u"失敗");
        return false;
    }
    if (!options.hiddenWindow) platform::ShowMainWindow();
    int windowWidth = 0, windowHeight = 0;
    platform::GetWindowSize(&windowWidth, &windowHeight);
    SetKnownWindowSize(windowWidth, windowHeight);

    g_windowThreadId = platform::CurrentThreadId();
    g_windowProcessId = platform::CurrentProcessId();
    return true;
}

// The font, the drawing device, the sound engine and the game's data.
bool StartDevicesAndData(System* system, int* exitCode) {
    RuntimeState* runtime = system->GetRuntimeState();
    g_pGame->pRenderer->pSystem = system;
    g_pGame->pRenderer->pMapScene = g_pGame->pMapScene;
    g_pGame->pInput->pSystem = system;
    g_pGame->pSound->pSystem = system;

    // The shipped font is opened by the glyph maker itself; nothing is registered with the system. Every
    // text is drawn with it, or with the system's copy of its face; with neither no text could be seen,
    // so the start-up ends with the missing-file message.
    if (CFontDX::FontFileFor(runtime->dataRoot).empty()) {
        datafile::ShowNotFound(CFontDX::ShippedFontFile(runtime->dataRoot).c_str());
        *exitCode = StartupTearDown();
        return false;
    }

    if (runtime->soundMode == 2) CLoadSnd().MarkStreamsClosed();

    if (g_pGame->pRenderer->CreateDevice() < 0) {
        *exitCode = FailStartup(u"DirectGraphicsの初期化に失敗しました。");
        return false;
    }

    system->GetInput()->activeMode = system->GetInput()->configuredMode;

    // An engine that is not there at all sets soundFailed and reports success: the game runs silent.
    if (runtime->soundMode == 1 || runtime->soundMode == 2) {
        if (!g_pGame->pSound->CreateEngine()) {
            *exitCode = FailStartup(u"XAudio2の初期化に失敗しました。");
            return false;
        }
    }

    const bool loaded = g_pGame->LoadAllData();
    CLoadSnd::DropSoundsAhead();
    if (!loaded) {
        *exitCode = FailStartup(u"ゲームの初期化に失敗しました。");
        return false;
    }
    return true;
}

}  // namespace

bool GameStartup(const GameStartOptions& options, int* exitCode) {
    *exitCode = 0;
    g_loop = MainLoopState{};
    // The pictures are loaded in stages from the first step, whatever an earlier game in this process
    // left (tests start one game after another).
    g_textureLoadStep = 0;

    // A second start while the first one runs ends silently.
    if (!platform::AcquireSingleInstance(options.lockFolder)) return false;
    platform::IgnoreFileSizeSignal();

    platform::GiveLargeBlocksBackWhenFreed();
    const EarlyWindow early = MakeGameWhileWindowStarts(options);
    platform::ArmExitGuard(StopThreadsAtUnexpectedExit);
    System* system = g_pGame->pSystem;
    if (!early.settingsRead) {
        *exitCode = StartupTearDown();
        return false;
    }
    if (!OpenMainWindow(options, early, system->GetDisplay(), exitCode)) return false;
    if (!StartDevicesAndData(system, exitCode)) return false;

    g_loop.ticksPerFrame = static_cast<uint32_t>(platform::PerformanceFrequency() / 60);
    return true;
}

FrameResult GameFrame(int* exitCode) {
    *exitCode = 0;
    Game* game = g_pGame;
    System* system = game->pSystem;
    DisplaySettings* display = system->GetDisplay();
    RuntimeState* runtime = system->GetRuntimeState();

    // Every waiting event is handled, so that input never lags behind; a closed window ends the loop
    // here, before anything of this frame runs.
    g_events.clear();
    platform::PumpEvents(g_events);
    for (const platform::WindowEvent& event : g_events) {
        if (!WndProc(event)) return FrameResult::Quit;
    }
    ++g_loop.framesRun;

    const int32_t sceneId = game->pMapScene->SceneId;
    const int32_t timerMode = display->timerMode;
    g_loop.frameStartMs = platform::MilliClock();
    if (timerMode == 1) g_loop.frameStartTicks = static_cast<uint32_t>(platform::PerformanceCounter());

    game->pInput->Update();

    const bool active = runtime->windowActive == 1;
    if (active) {
        RunScene(game, sceneId);
        if (g_loop.afterScene) g_loop.afterScene();
        if (g_loop.skipNextDraw == 1) {
            g_loop.skipNextDraw = 0;
        } else {
            game->Render();
            ++g_loop.framesDrawn;
        }
    }

    if ((runtime->soundMode == 1 || runtime->soundMode == 2) && runtime->soundFailed == 0) {
        game->pSound->RearmSeVoices();
    }

    if (display->fullscreenToggleRequest != 0) ToggleFullscreen();

    game->pRenderer->CheckDeviceLost();
    if (display->deviceLost != 0) {
        const FrameResult result = RecreateDevice(game, exitCode);
        if (result != FrameResult::Continue) return result;
    }

    const uint32_t budgetMs = kFrameMs + static_cast<uint32_t>(FrameExtraMs[g_loop.patternIndex]);
    if (runtime->frameSkip == 1) {
        bool late = false;
        if (timerMode == 1) {
            late = IsLate(ElapsedTicks(g_loop.frameStartTicks), g_loop.ticksPerFrame);
        } else if (timerMode == 0 || timerMode == 2) {
            late = IsLate(ElapsedMs(g_loop.frameStartMs), budgetMs);
        }
        if (late) g_loop.skipNextDraw = 1;
    }

    WaitOutFrame(timerMode, active, budgetMs);

    if (display->framePattern == 1) {
        g_loop.patternIndex = (g_loop.patternIndex + 1) % 3;
    } else if (display->framePattern == 2) {
        g_loop.patternIndex = (g_loop.patternIndex + 1) % 27;
    }

    if (sceneId != scene::kTitle) AdvancePlayTime(runtime);

    platform::KeepDisplayAwake();
    platform::SleepMs(0);
    return FrameResult::Continue;
}

int GameExit() {
    CLoadFile settings;
    if (!settings.WriteGameIni(ExeDirPath(u"Game.ini").c_str())) {
        platform::ShowMessage(kCaptionError, u"ini書き込みに失敗しました。");
        return StartupTearDown();
    }
    if (!settings.WriteDirTxt(ExeDirPath(u"dir.txt").c_str())) {
        platform::ShowMessage(kCaptionError, u"txt書き込みに失敗しました。");
        return StartupTearDown();
    }
    ShutdownAll();
    platform::DestroyMainWindow();
    platform::QuitVideo();
    return 0;
}

bool ShutdownAll() {
    platform::SetScreenSaverEnabled(true);
    Game* game = g_pGame;
    if (game == nullptr) return true;
    RuntimeState* runtime = game->pSystem->GetRuntimeState();

    // The shipped font was never registered with the system, so there is nothing to remove.

    CLoadFile().FreeMapData();

    const int32_t soundMode = runtime->soundMode;
    if (soundMode == 1 || soundMode == 2) {
        runtime->streamQuit = 1;
        game->pSound->JoinStreamThread();
        game->pSound->Release();
    }

    // The loader's threads may still be decoding pictures for the device.
    CLoadTex::StopDecodeAhead(true);
    game->pRenderer->ReleaseDevice();

    if (soundMode == 1 || soundMode == 2) CLoadSnd().CloseAllStreams();

    delete game->pSound;
    game->pSound = nullptr;
    delete game->pInput;
    game->pInput = nullptr;
    delete game->pRenderer;
    game->pRenderer = nullptr;
    delete game->pBattleScene;
    game->pBattleScene = nullptr;
    delete game->pMapScene;
    game->pMapScene = nullptr;
    delete game->pSystem;
    game->pSystem = nullptr;
    delete game;
    g_pGame = nullptr;
    platform::DisarmExitGuard();
    return true;
}

int GameMain() {
    int exitCode = 0;
    if (!GameStartup(GameStartOptions{}, &exitCode)) return exitCode;
    for (;;) {
        switch (GameFrame(&exitCode)) {
            case FrameResult::Continue:
                break;
            case FrameResult::Quit:
                return GameExit();
            case FrameResult::Ended:
                // At once: no destructor of this process runs while the music thread may still run.
                std::fflush(nullptr);
                std::_Exit(exitCode);
        }
    }
}
