// The game side of the start-up benchmark: the game folder given as the only argument starts as the
// game starts, runs its first title frame, tells the benchmark (a byte on the descriptor named by
// SELVO_FRAME_FD) and ends as Esc ends it.
#include <cstdio>

#include "app/GameHarness.h"
#include "bench/startup/TellFirstFrame.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: selvo-first-frame GAMEDIR\n");
        return 2;
    }
    GameHarness harness;
    harness.UseGameFolder(argv[1]);
    // As the game itself draws: no frame is kept for reading back.
    harness.KeepFrames(false);
    if (!harness.Start()) return harness.ExitCode() != 0 ? harness.ExitCode() : 1;
    if (!harness.Step(1)) return 1;
    TellFirstFrame();
    return harness.Quit();
}
