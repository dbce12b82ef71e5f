#pragma once

#include <cstdint>
#include <string>

namespace fuzzentry {

// What a soak reached, scene by scene.
struct SoakReach {
    uint32_t scenes = 0;          // bit n: SceneId n ran
    uint32_t fieldMenuPages = 0;  // bit n: the field menu's command n had its page or member list up
    bool fieldMenu = false;
    bool shop = false;
    bool inn = false;             // the inn's question was asked
    uint32_t battleCommands = 0;  // bit n: a round was fought with command n chosen (0 attack .. 5 escape)
    bool resultPages = false;     // a battle's result window showed its pages
    bool endPicture = false;

    // The scenes reached, as a line of words.
    std::string Describe() const;
};

// The soak: the real game, headless, started from a fresh copy of a game folder, driven for a number of
// frames by key input from a seed (the same seed gives the same keys), with the world checked after
// every frame against the limits of its tables. The keys come in hands of a few kinds: random keys,
// runs of confirm taps (talks, menus and battles get through), and keys held together.
struct SoakResult {
    int framesRun = 0;
    int keyChanges = 0;
    int starts = 0;           // the runs the frames were shared out to
    uint32_t scenesSeen = 0;  // bit n set when SceneId n ran
    int menuFrames = 0;       // frames with the field menu open on the map
    int messageFrames = 0;    // frames with the message window open
    SoakReach reach;
    std::string failure;  // empty when every frame kept the rules
};

// From the title's new game only.
SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames);

// One run from the title's new game, and one from each save file of the game folder (continued from
// the title), the frames shared out evenly.
SoakResult RunGameSoakFromEveryStart(const std::string& gameFolder, uint32_t seed, int frames);

}  // namespace fuzzentry
