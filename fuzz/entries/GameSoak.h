#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Game;

namespace fuzzentry {

// What a soak reached, scene by scene.
struct SoakReach {
    uint32_t scenes = 0;          // bit n: SceneId n ran
    uint32_t fieldMenuPages = 0;  // bit n: the field menu's command n had its page or member list up
    bool fieldMenu = false;
    bool shop = false;
    bool inn = false;              // the inn's question was asked
    int battles = 0;               // battles entered
    uint32_t battleCommands = 0;   // bit n: a round was fought with command n chosen (0 attack .. 5 escape)
    uint32_t targets = 0;          // bit n: a round's action aimed at 0 one enemy, 1 all enemies, 2 one
                                   // member, 3 all members
    uint32_t menuStates = 0;       // bit n: the command window was in state n
    uint32_t pressedTogether = 0;  // bit n: confirm and cancel were held together in command state n
    bool helpWindow = false;       // the help window over a battle list
    int victories = 0;
    int escapes = 0;
    int defeats = 0;
    bool dropsPage = false;
    bool levelUpPage = false;
    bool endPicture = false;

    bool ResultPages() const { return victories + escapes + defeats > 0; }
    void Add(const SoakReach& more);
    // The scenes reached, as a line of words.
    std::string Describe() const;
    // What of everything a long soak should reach was not reached, in the words of Describe (a bit
    // list names each missing bit: "pages[7] commands[4]"); empty when nothing is missing.
    std::string Missing() const;
};

// What one start of the soak reached.
struct SoakStart {
    std::string name;  // "new game" or "slot N"
    int frames = 0;
    SoakReach reach;
};

// The soak: the real game, headless, started from a fresh copy of a game folder, driven for a number of
// frames by key input from a seed (the same seed gives the same keys), with the world checked after
// every frame against the limits of its tables, and watched for a game that no key moves any more.
struct SoakResult {
    int framesRun = 0;
    int keyChanges = 0;
    int starts = 0;         // the runs the frames were shared out to
    int menuFrames = 0;     // frames with the field menu open on the map
    int messageFrames = 0;  // frames with the message window open
    int battleFrames = 0;   // frames in battle
    int commandFrames = 0;  // of those, frames of command input
    SoakReach reach;
    std::vector<SoakStart> perStart;
    std::string failure;  // empty when every frame kept the rules
};

struct SoakOptions {
    // The run from the title's new game, before the runs from the saves.
    bool newGame = true;
    // Frames without a change, with every key pressed on its own, after which the game counts as stuck.
    int stuckFrames = 3600;
    // Runs after every frame, before the checks (a test stalls the game with it).
    std::function<void(Game&)> afterFrame;
    // Runs as each start ends, with what it reached (a long soak shows its progress with it).
    std::function<void(const SoakStart&)> startDone;
};

// From the title's new game only.
SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames,
                       const SoakOptions& options = {});

// One run from the title's new game (unless the options leave it out), and one from each save file of
// the game folder (continued from the title), the frames shared out evenly.
SoakResult RunGameSoakFromEveryStart(const std::string& gameFolder, uint32_t seed, int frames,
                                     const SoakOptions& options = {});

}  // namespace fuzzentry
