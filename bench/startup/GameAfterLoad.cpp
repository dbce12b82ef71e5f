// The game side of the resident-memory benchmark: the game folder given first starts as the game starts
// and runs the number of frames given second, drawing as the game itself draws (no frame kept for reading
// back, no screenshot). Then it tells the benchmark (a byte on the descriptor named by SELVO_FRAME_FD),
// waits until its standard input ends, and ends as Esc ends it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/GameHarness.h"
#include "bench/startup/TellFirstFrame.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: selvo-after-load GAMEDIR FRAMES\n");
        return 2;
    }
    GameHarness harness;
    harness.UseGameFolder(argv[1]);
    harness.KeepFrames(false);
    if (!harness.Start()) return harness.ExitCode() != 0 ? harness.ExitCode() : 1;
    if (!harness.Step(std::atoi(argv[2]))) return 1;
    TellFirstFrame();
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return harness.Quit();
}
