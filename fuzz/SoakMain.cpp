#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/entries/GameSoak.h"

// selvo-soak GAME_FOLDER [FRAMES [SEED]]: the soak of the running game, from the title's new game and
// from each save file in the game folder, the frames shared out; exit status 1 when a frame broke a
// rule. The seed replays a run.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: selvo-soak GAME_FOLDER [FRAMES [SEED]]\n", stderr);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10000;
    const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoakFromEveryStart(argv[1], seed, frames);
    std::printf(
        "soak seed %u: %d frames from %d starts, %d key hands; %d frames with the field menu open, %d "
        "with the message window open; %d in battle, %d of them choosing commands\n",
        seed, result.framesRun, result.starts, result.keyChanges, result.menuFrames, result.messageFrames,
        result.battleFrames, result.commandFrames);
    for (const fuzzentry::SoakStart& start : result.perStart) {
        std::printf("  %-9s %6d frames: %s\n", start.name.c_str(), start.frames,
                    start.reach.Describe().c_str());
    }
    std::printf("soak seed %u reached: %s\n", seed, result.reach.Describe().c_str());
    if (!result.failure.empty()) {
        std::printf("soak FAILED: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("soak ok\n");
    return 0;
}
