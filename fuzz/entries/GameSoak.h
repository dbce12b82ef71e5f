#pragma once

#include <cstdint>
#include <string>

namespace fuzzentry {

// The soak: the real game, headless, started from a fresh copy of a game folder, driven for a number of
// frames by random key input from a seed (the same seed gives the same keys), with the world checked
// after every frame against the limits of its tables.
struct SoakResult {
    int framesRun = 0;
    int keyChanges = 0;
    uint32_t scenesSeen = 0;  // bit n set when SceneId n ran
    int menuFrames = 0;       // frames with the field menu open on the map
    int messageFrames = 0;    // frames with the message window open
    std::string failure;      // empty when every frame kept the rules
};

SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames);

}  // namespace fuzzentry
