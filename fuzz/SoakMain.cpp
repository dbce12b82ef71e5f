#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/entries/GameSoak.h"

// selvo-soak GAME_FOLDER [FRAMES [SEED]]: the random-key soak of the running game; exit status 1 when
// a frame broke a rule. The seed replays a run.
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
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoak(argv[1], seed, frames);
    std::printf("soak seed %u: %d frames, %d key changes, scenes seen:", seed, result.framesRun,
                result.keyChanges);
    for (int scene = 0; scene < 32; ++scene) {
        if (result.scenesSeen & (1u << scene)) std::printf(" %d", scene);
    }
    std::printf("; %d frames with the field menu open, %d with the message window open\n", result.menuFrames,
                result.messageFrames);
    if (!result.failure.empty()) {
        std::printf("soak FAILED: %s\n", result.failure.c_str());
        return 1;
    }
    std::printf("soak ok\n");
    return 0;
}
