#include "app/GameHarness.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/Game.h"
#include "app/GameMain.h"
#include "battle/BattleLatches.h"
#include "field/CBGIcDX.h"
#include "field/CEvent001.h"
#include "field/CObjectIcDX.h"
#include "field/CTitleIcDX.h"
#include "media/CDx_Gr.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Keyboard.h"
#include "platform/Process.h"
#include "state/MenuLatches.h"
#include "ui/WindowStateMachine.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEscape = 0x1B;

// What a run leaves in a game folder and a fresh folder must not have.
bool LeftByEarlierRun(const fs::path& name) {
    const std::string text = name.filename().string();
    if (text == "selvo" || text == "Game.ini" || text == "selvo.lock") return true;
    return text.size() == 12 && text.rfind("save", 0) == 0 && name.extension() == ".dat";
}

// A game started again in this process begins with the latches of a fresh process: what an event, a
// menu, a window's key repeat, the map objects, the tile layers, the title or a battle of the game before
// left set must not carry into it (a question still being asked would keep its event from starting).
void ResetLatches() {
    CEvent001::ClearEventStatics();
    ClearMenuLatches();
    window::ResetWindowLatches();
    ResetMapObjectLatches();
    ResetTileLayerLatches();
    CTitleIcDX::RestartAnimation();
    battle::ResetBattleLatches();
}

}  // namespace

GameHarness::GameHarness() = default;

GameHarness::~GameHarness() {
    if (running_) Quit();
    Finish();
    if (ownsFolder_ && !folder_.empty()) {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
}

bool GameHarness::MakeGameFolder(const std::string& sourceGameFolder) {
    const std::string folder = platform::MakeTempFolder("selvo-game-");
    if (folder.empty()) return false;
    folder_ = folder;
    ownsFolder_ = true;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceGameFolder, error)) {
        if (LeftByEarlierRun(entry.path())) continue;
        fs::copy(entry.path(), fs::path(folder_) / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error) return false;
    }
    return !error;
}

void GameHarness::UseGameFolder(const std::string& folder) {
    std::error_code error;
    folder_ = fs::absolute(folder, error).string();
    ownsFolder_ = false;
}

std::string GameHarness::PathOf(const std::string& name) const {
    return (fs::path(folder_) / name).string();
}

bool GameHarness::Start(platform::Clock* clock) {
    if (running_ || folder_.empty()) return false;
    std::error_code error;
    previousWorkingFolder_ = fs::current_path(error).string();
    if (!platform::SetWorkingFolder(folder_)) return false;
    platform::UseHeadlessVideo();
    if (clock != nullptr) {
        platform::SetClock(clock);
        clockReplaced_ = true;
    }
    HoldKeys({});
    framesRun_ = 0;
    ResetLatches();
    GameStartOptions options;
    options.exeDir = folder_;
    // Each game folder has its own lock, so that games of different folders never block each other.
    options.lockFolder = folder_;
    running_ = GameStartup(options, &exitCode_);
    if (!running_) {
        Finish();
        return false;
    }
    g_pGame->pRenderer->KeepFrames(keepFrames_);
    return true;
}

void GameHarness::HoldKeys(const std::vector<int>& virtualKeys) {
    uint8_t down[256] = {};
    for (int key : virtualKeys) {
        if (key >= 0 && key < 256) down[key] = 1;
    }
    platform::SetInjectedKeys(down);
}

bool GameHarness::Step(int frames) {
    for (int i = 0; i < frames && running_; ++i) {
        int code = 0;
        switch (GameFrame(&code)) {
            case FrameResult::Continue:
                ++framesRun_;
                break;
            case FrameResult::Quit:
                exitCode_ = GameExit();
                running_ = false;
                Finish();
                break;
            case FrameResult::Ended:
                exitCode_ = code;
                running_ = false;
                Finish();
                break;
        }
    }
    return running_;
}

void GameHarness::KeepFrames(bool keep) {
    keepFrames_ = keep;
    if (running_ && g_pGame != nullptr) g_pGame->pRenderer->KeepFrames(keep);
}

bool GameHarness::ReadPixels(std::vector<uint8_t>& rgba) const {
    if (!running_ || g_pGame == nullptr) return false;
    return g_pGame->pRenderer->ReadBackPixels(rgba);
}

std::vector<uint8_t> GameHarness::ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool GameHarness::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool GameHarness::FileExists(const std::string& name) const {
    std::error_code error;
    return fs::exists(PathOf(name), error);
}

int GameHarness::Quit() {
    if (!running_) return exitCode_;
    platform::PostKeyPress(kEscape, false);
    // The close is seen at the next frame's message step; a game that ignored it would be a fault,
    // so a few frames are allowed before giving up.
    for (int i = 0; i < 8 && running_; ++i) Step(1);
    return exitCode_;
}

void GameHarness::Finish() {
    platform::ClearInjectedKeys();
    if (clockReplaced_) {
        platform::SetClock(nullptr);
        clockReplaced_ = false;
    }
    platform::ReleaseSingleInstance();
    if (!previousWorkingFolder_.empty()) {
        platform::SetWorkingFolder(previousWorkingFolder_);
        previousWorkingFolder_.clear();
    }
}
