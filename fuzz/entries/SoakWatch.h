#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game;

namespace fuzzentry {

// Notices a game that is stuck: a long run of frames in which each of confirm, cancel, the menu button
// and the four directions was pressed on its own, and yet nothing that keys move changed: the scene,
// the windows with their cursors, the talk, the party's place and facing, the fade, the battle's turn
// and round, the result pages, the hit points. (Animations that run by themselves, such as a blinking
// cursor, and the key-repeat counters are left out: they change in a stuck game too.)
class StuckWatch {
public:
    explicit StuckWatch(int frames) : frames_(frames) {}

    // After each frame: the keys held for it. True once the game has been stuck for the watch's frames.
    bool Stuck(const std::vector<int>& keys, const Game& game);
    // The frames since the last change.
    int StillFrames() const { return still_; }

private:
    int frames_;
    uint64_t last_ = 0;
    int still_ = 0;
    uint32_t pressedAlone_ = 0;  // the keys pressed on their own since the last change
    std::vector<int> lastKeys_;
};

// What a stuck game shows of its scene and windows, for the report.
std::string StuckScene(const Game& game);

}  // namespace fuzzentry
