// Start-up of the game against the least an SDL2 + OpenGL program does to show a frame, both as fresh
// processes side by side, one after the other in turns: the time from the start of the process to its
// first presented frame (the game's first title frame), and to its end after that frame (the game ends
// as Esc ends it). Both run headless (SDL_VIDEODRIVER=offscreen, ALSOFT_DRIVERS=null), the game in a
// fresh copy of the built game folder with its sound on. SELVO_STARTUP_RUNS sets the number of turns
// (15). The counters give min/median/max in milliseconds and the ratio of the medians.
// SELVO_STARTUP_BASELINE may name the selvo-first-frame program of another build (an earlier commit):
// it runs in the same turns on the same game folder, and the game's medians are also given against its.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path BuildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct RunTimes {
    double firstFrameMs = -1;
    double wholeMs = -1;
};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the program once; its first frame is the byte it writes on the pipe.
RunTimes RunOnce(const std::vector<std::string>& argv) {
    RunTimes times;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return times;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.emplace_back("SDL_VIDEODRIVER=offscreen");
    env.emplace_back("ALSOFT_DRIVERS=null");
    env.emplace_back("SELVO_FRAME_FD=" + std::to_string(pipeFds[1]));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return times;
    }
    char byte = 0;
    if (::read(pipeFds[0], &byte, 1) == 1) times.firstFrameMs = MsSince(start);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) times.wholeMs = MsSince(start);
    return times;
}

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) return {};
    return {values.front(), values[values.size() / 2], values.back()};
}

// A fresh copy of the built game folder, removed at the end.
struct GameFolderCopy {
    fs::path folder;
    GameFolderCopy() {
        std::string pattern = (fs::temp_directory_path() / "selvo-startup-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        fs::copy(BuildFolder() / "game", folder, fs::copy_options::recursive);
    }
    ~GameFolderCopy() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

void SetSpread(benchmark::State& state, const std::string& name, const Spread& s) {
    state.counters[name + "_min_ms"] = s.min;
    state.counters[name + "_median_ms"] = s.median;
    state.counters[name + "_max_ms"] = s.max;
}

}  // namespace

static void BM_StartupAgainstMinimalGl(benchmark::State& state) {
    const char* runsText = std::getenv("SELVO_STARTUP_RUNS");
    const int runs = runsText != nullptr ? std::max(1, std::atoi(runsText)) : 15;
    GameFolderCopy game;
    const std::vector<std::string> gameArgs = {(BuildFolder() / "selvo-first-frame").string(),
                                               game.folder.string()};
    const std::vector<std::string> minimalArgs = {(BuildFolder() / "selvo-minimal-gl").string()};
    const char* baseline = std::getenv("SELVO_STARTUP_BASELINE");
    const std::vector<std::string> baselineArgs = {baseline != nullptr ? baseline : "", game.folder.string()};
    std::vector<double> gameFirst, gameWhole, minimalFirst, minimalWhole, baseFirst, baseWhole;
    auto runInto = [&](const std::vector<std::string>& args, std::vector<double>& first,
                       std::vector<double>& whole) {
        const RunTimes t = RunOnce(args);
        first.push_back(t.firstFrameMs);
        whole.push_back(t.wholeMs);
        return t.firstFrameMs >= 0 && t.wholeMs >= 0;
    };
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            bool ran =
                runInto(gameArgs, gameFirst, gameWhole) && runInto(minimalArgs, minimalFirst, minimalWhole);
            if (baseline != nullptr) ran = ran && runInto(baselineArgs, baseFirst, baseWhole);
            if (!ran) {
                state.SkipWithError("a program did not show its frame or did not end cleanly");
                return;
            }
        }
    }
    const Spread gf = SpreadOf(gameFirst), gw = SpreadOf(gameWhole);
    const Spread mf = SpreadOf(minimalFirst), mw = SpreadOf(minimalWhole);
    SetSpread(state, "game_first_frame", gf);
    SetSpread(state, "game_whole", gw);
    SetSpread(state, "minimal_first_frame", mf);
    SetSpread(state, "minimal_whole", mw);
    state.counters["ratio_first_frame"] = gf.median / mf.median;
    state.counters["ratio_whole"] = gw.median / mw.median;
    std::fprintf(stderr,
                 "start-up over %d turns, ms min/median/max:\n"
                 "  first frame  game %.0f/%.0f/%.0f  minimal %.0f/%.0f/%.0f  ratio of medians %.2f\n"
                 "  whole run    game %.0f/%.0f/%.0f  minimal %.0f/%.0f/%.0f  ratio of medians %.2f\n",
                 runs, gf.min, gf.median, gf.max, mf.min, mf.median, mf.max, gf.median / mf.median, gw.min,
                 gw.median, gw.max, mw.min, mw.median, mw.max, gw.median / mw.median);
    if (baseline == nullptr) return;
    const Spread bf = SpreadOf(baseFirst), bw = SpreadOf(baseWhole);
    SetSpread(state, "baseline_first_frame", bf);
    SetSpread(state, "baseline_whole", bw);
    state.counters["ratio_first_frame_to_baseline"] = gf.median / bf.median;
    state.counters["ratio_whole_to_baseline"] = gw.median / bw.median;
    std::fprintf(
        stderr,
        "  baseline     first frame %.0f/%.0f/%.0f (ratio to minimal %.2f), whole run %.0f/%.0f/%.0f "
        "(ratio to minimal %.2f)\n"
        "  game against baseline, ratio of medians: first frame %.2f, whole run %.2f\n",
        bf.min, bf.median, bf.max, bf.median / mf.median, bw.min, bw.median, bw.max, bw.median / mw.median,
        gf.median / bf.median, gw.median / bw.median);
}
BENCHMARK(BM_StartupAgainstMinimalGl)->Iterations(1)->Unit(benchmark::kMillisecond);
