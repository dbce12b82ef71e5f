// The running game's own frames, drawn again by both drawing paths: the title once its pictures have
// loaded, the town after a new game, and a grassland battle with a spell's trails mid-flight. And the
// resident memory of the game itself once its staged load is over. The game runs headless in a fresh
// copy of the game folder next to this program (SDL_VIDEODRIVER=offscreen unless set otherwise).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "bench/FramePaths.h"
#include "media/CDx_Gr.h"
#include "media/CReSur.h"
#include "platform/Process.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "tests/battle/BattleScenes.h"
#include "tests/field/map/EnterMap.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kKeyConfirm = 'Z';
constexpr int kFramesEach = 6;  // iterations of a repetition: each draws the frame twice

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string GameDir() {
    if (const char* dir = std::getenv("SELVO_GAME_DIR")) return dir;
    return (ProgramFolder() / "game").string();
}

enum class Scene { None, Title, Town, Battle };

// One game at a time, started afresh for a scene it cannot walk on to.
class RunningGame {
public:
    CDx_Gr* Reach(Scene scene) {
        if (scene == reached && harness) return g_pGame->pRenderer;
        const bool onward = harness && reached == Scene::Title && scene == Scene::Town;
        if (!onward && !Restart()) return nullptr;
        bool ok = false;
        switch (scene) {
            case Scene::Title:
                ok = ToTitle();
                break;
            case Scene::Town:
                ok = (onward || ToTitle()) && ToTown();
                break;
            case Scene::Battle:
                ok = ToBattle();
                break;
            case Scene::None:
                break;
        }
        reached = ok ? scene : Scene::None;
        return ok ? g_pGame->pRenderer : nullptr;
    }

private:
    bool Restart() {
        harness.reset();
        // A new process would start its staged texture load from the first step.
        g_textureLoadStep = 0;
        harness = std::make_unique<GameHarness>();
        // The frames are drawn as the game itself draws them: none is kept for reading back.
        harness->KeepFrames(false);
        return harness->MakeGameFolder(GameDir()) && harness->Start();
    }
    bool ToTitle() {
        for (int i = 0; i < 300 && g_pGame->pMapScene->textureLoadPending != 0; ++i) {
            if (!harness->Step()) return false;
        }
        return harness->Step(60) && g_pGame->pMapScene->SceneId == scene::kTitle;
    }
    bool ToTown() {
        harness->HoldKeys({kKeyConfirm});
        if (!harness->Step(1)) return false;
        harness->HoldKeys({});
        return harness->Step(150) && g_pGame->pMapScene->SceneId == scene::kMap;
    }
    // On the grassland as a new game would stand there, then into a battle against a fixed formation in
    // which the leader casts a mist over every enemy, to the middle of its spirals.
    bool ToBattle() {
        MapSceneEntity* map = g_pGame->pMapScene;
        if (!maptest::EnterMap(900, 10, 10) || !g_pGame->LoadCharacterBaseStats() || !harness->Step(40))
            return false;
        battletest::SwitchToFixedBattle(map);
        if (!harness->Step(30)) return false;
        BattleSceneEntity* b = g_pGame->pBattleScene;
        battletest::OrderMistOverEveryEnemy(map, b);
        const BattleTurnBlock& t = *b->GetTurn();
        return battletest::StepToTheMidstOfTheMist(*harness, t) && t.actor == 0 && t.phase == 3;
    }

    std::unique_ptr<GameHarness> harness;
    Scene reached = Scene::None;
};

RunningGame& Game_() {
    static RunningGame game;
    return game;
}

void BM_GameFrame(benchmark::State& state, Scene scene) {
    CDx_Gr* renderer = Game_().Reach(scene);
    if (renderer == nullptr) {
        state.SkipWithError("the game did not reach the scene");
        return;
    }
    framepaths::DrawBothPaths(state, renderer);
}
BENCHMARK_CAPTURE(BM_GameFrame, title, Scene::Title)
    ->Apply(framepaths::FiveRuns)
    ->Iterations(kFramesEach)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, town, Scene::Town)
    ->Apply(framepaths::FiveRuns)
    ->Iterations(kFramesEach)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, battle_with_trails, Scene::Battle)
    ->Apply(framepaths::FiveRuns)
    ->Iterations(kFramesEach)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The resident memory of the game itself once the staged load is over: the game as it draws itself (no
// frame kept for reading back, no screenshot), on a fresh copy of the game folder with its settings, so
// with sound, read while the title shows, after its frame 150.
constexpr int kFramesToLoad = 150;

long ResidentKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    }
    return -1;
}

// A copy of the game folder without its program, lock and saves; empty when it cannot be made.
fs::path FreshGameFolder() {
    const fs::path folder = platform::MakeTempFolder("selvo-memory-");
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(GameDir(), error)) {
        const std::string name = entry.path().filename().string();
        if (name == "selvo" || name == "selvo.lock" || name.rfind("save", 0) == 0) continue;
        fs::copy(entry.path(), folder / name, fs::copy_options::recursive, error);
    }
    if (error) fs::remove_all(folder, error);
    return error ? fs::path() : folder;
}

// The game started on the folder; its resident kilobytes once it has run its frames, or -1.
long ResidentAfterLoad(const fs::path& folder) {
    int frameFds[2], inputFds[2];
    if (::pipe(frameFds) != 0) return -1;
    if (::pipe(inputFds) != 0) {
        ::close(frameFds[0]);
        ::close(frameFds[1]);
        return -1;
    }
    const std::string program = (ProgramFolder() / "selvo-after-load").string();
    const std::string folderText = folder.string(), framesText = std::to_string(kFramesToLoad);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folderText.c_str()),
                    const_cast<char*>(framesText.c_str()), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.emplace_back("SELVO_FRAME_FD=" + std::to_string(frameFds[1]));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, frameFds[0]);
    posix_spawn_file_actions_addclose(&actions, inputFds[1]);
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(frameFds[1]);
    ::close(inputFds[0]);
    long rss = -1;
    char byte = 0;
    if (spawned == 0 && ::read(frameFds[0], &byte, 1) == 1) rss = ResidentKb(pid, "VmRSS");
    ::close(frameFds[0]);
    ::close(inputFds[1]);  // the game ends
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    return rss;
}

void BM_ResidentMemoryAfterStagedLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = FreshGameFolder();
        if (folder.empty()) {
            state.SkipWithError("no game folder");
            return;
        }
        const long rss = ResidentAfterLoad(folder);
        std::error_code error;
        fs::remove_all(folder, error);
        state.ResumeTiming();
        if (rss < 0) {
            state.SkipWithError("no reading of the game's memory");
            return;
        }
        state.counters["resident_mb"] = static_cast<double>(rss) / 1024.0;
    }
}
BENCHMARK(BM_ResidentMemoryAfterStagedLoad)
    ->Apply(framepaths::FiveRuns)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
