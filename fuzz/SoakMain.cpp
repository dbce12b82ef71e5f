#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/entries/GameSoak.h"

// selvo-soak GAME_FOLDER [FRAMES [SEED]]: the soak of the running game, from the title's new game and
// from each save file in the game folder, the frames shared out; exit status 1 when a frame broke a
// rule. The seed replays a run. Each start's line comes as the start ends, so that a long run shows
// how far it has got.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: selvo-soak GAME_FOLDER [FRAMES [SEED]]\n", stderr);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10000;
    const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    Clock::time_point startBegan = began;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - from).count();
    };
    fuzzentry::SoakOptions options;
    options.startDone = [&](const fuzzentry::SoakStart& start) {
        std::printf("  %-9s %6d frames %5lld s: %s\n", start.name.c_str(), start.frames,
                    static_cast<long long>(seconds(startBegan)), start.reach.Describe().c_str());
        startBegan = Clock::now();
    };
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoakFromEveryStart(argv[1], seed, frames, options);
    std::printf(
        "soak seed %u: %d frames from %d starts in %lld s, %d key hands; %d frames with the field menu open, "
        "%d with the message window open; %d in battle, %d of them choosing commands\n",
        seed, result.framesRun, result.starts, static_cast<long long>(seconds(began)), result.keyChanges,
        result.menuFrames, result.messageFrames, result.battleFrames, result.commandFrames);
    std::printf("soak seed %u reached: %s\n", seed, result.reach.Describe().c_str());
    std::printf("soak seed %u missed: %s\n", seed, result.reach.Missing().c_str());
    if (!result.failure.empty()) {
        std::printf("soak FAILED: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("soak ok\n");
    return 0;
}
