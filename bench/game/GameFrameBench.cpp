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

// The resident memory of the game itself (the headless runner on a fresh copy of the game folder, with its
// settings, so with sound) once the staged load is over: read while the title shows, after the runner has
// written its picture of frame 150.
long ResidentKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    }
    return -1;
}

void BM_ResidentMemoryAfterStagedLoad(benchmark::State& state) {
    const fs::path runner = ProgramFolder() / "tools" / "selvo-play";
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = platform::MakeTempFolder("selvo-memory-");
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(GameDir(), error)) {
            const std::string name = entry.path().filename().string();
            if (name == "selvo" || name == "selvo.lock" || name.rfind("save", 0) == 0) continue;
            fs::copy(entry.path(), folder / name, fs::copy_options::recursive, error);
        }
        if (folder.empty() || error) {
            state.SkipWithError("no game folder");
            return;
        }
        const fs::path shot = folder / "loaded.png";
        const fs::path script = folder / "memory.txt";
        std::ofstream(script) << "shot 150 " << shot.string() << "\nend 210\n";
        const std::string runnerText = runner.string(), folderText = folder.string(),
                          scriptText = script.string();
        char* argv[] = {const_cast<char*>(runnerText.c_str()), const_cast<char*>(folderText.c_str()),
                        const_cast<char*>(scriptText.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, runnerText.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the headless runner did not start");
            return;
        }
        long rss = -1;
        int status = 0;
        for (int waited = 0; waited < 60000; waited += 5) {
            if (fs::exists(shot)) {
                rss = ResidentKb(pid, "VmRSS");
                break;
            }
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pid > 0) waitpid(pid, &status, 0);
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
