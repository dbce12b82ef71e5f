#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Game;

// How the game is started. The executable uses the defaults; the test harness and the headless runner
// name a game folder of their own.
struct GameStartOptions {
    // The folder of "Game.ini", "dir.txt" and the save files; empty: the executable's own folder.
    std::string exeDir;
    // The folder of the one-instance lock; empty: the user's runtime folder.
    std::string lockFolder;
    bool hiddenWindow = false;
};

// State of the main loop that lives for the whole run.
struct MainLoopState {
    uint32_t patternIndex = 0;     // position in FrameExtraMs
    int32_t skipNextDraw = 0;      // 1: the next active frame runs its scene but does not draw
    uint32_t ticksPerFrame = 0;    // budget of timer mode 1
    uint32_t frameStartMs = 0;     // the millisecond clock at the start of the frame
    uint32_t frameStartTicks = 0;  // low 32 bits of the performance counter at the start (timer mode 1)
    uint64_t framesRun = 0;        // passes through the loop
    uint64_t framesDrawn = 0;      // frames that were drawn and presented
    // Tests: work done where the scene's own work is done, to make a frame run late.
    std::function<void()> afterScene;
};

// Extra milliseconds over the 16-ms budget of each frame: 27 frames of 16 ms plus 18 ones make 450 ms,
// exactly 60 frames per second; the leading three (0, 1, 1) make 50 ms for 3 frames.
inline constexpr int32_t FrameExtraMs[27] = {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1,
                                             0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1};

enum class FrameResult {
    Continue,  // the frame ran
    Quit,      // the window was closed: GameExit makes the normal exit
    Ended,     // the process ends now with the code given, without the normal exit
};

// Start-up up to the main loop. True: the loop may run. False: the process ends now with *exitCode
// (everything already torn down).
bool GameStartup(const GameStartOptions& options, int* exitCode);

// The logic of one frame of the scene with that id (title 1, battle 3, map 4, end picture 5); nothing for any
// other id.
void RunScene(Game* game, int32_t sceneId);

// One pass of the main loop.
FrameResult GameFrame(int* exitCode);

// The normal exit after the loop: "Game.ini" and "dir.txt" written, everything released. Returns the
// process exit code.
int GameExit();

// Releases everything the start-up built; the one teardown of every exit.
bool ShutdownAll();

MainLoopState& GetMainLoopState();

// The game's entry: start-up, the main loop and the exit. Returns the process exit code.
int GameMain();
