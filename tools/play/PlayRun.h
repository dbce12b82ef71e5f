#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class GameHarness;
struct PlayScript;

// How a script wants its frames run: `fast` runs them back to back and draws only the frames asked
// for; `seed N` makes every random draw repeat from run to run.
struct PlayPace {
    bool fast = false;
    bool seeded = false;
    uint32_t seed = 0;
};

// Runs a started game frame by frame under a script's pace, with the keys the harness holds. A seeded
// run seeds every draw from the seed and the frames run so far, sixty to a second, as a player's clock
// would count them. The game's own frame pacing and seeding come back with Finish (or the destructor),
// so that "Game.ini" is written as the game had it.
class PlayDriver {
public:
    PlayDriver(GameHarness& harness, const PlayPace& pace);
    ~PlayDriver();
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    // Runs the next frame; `draw` asks for it to be drawn also when running fast. False when the game
    // ended on the way.
    bool Step(bool draw);
    // Frames run so far; the next Step runs frame Frame() + 1.
    int Frame() const { return frame_; }
    void Finish();

private:
    GameHarness& harness_;
    PlayPace pace_;
    int frame_ = 0;
    int32_t gameTimerMode_ = 0;
    bool finished_ = false;
};

// Writes a 1280 x 720 RGBA frame as an RGB PNG file.
bool WriteFramePng(const std::string& path, const std::vector<uint8_t>& rgba);

// Runs a whole script in a started harness: its keys, its screenshots (into shotFolder), its pace; then
// ends the game as Esc would. afterFrame, when given, sees every frame's number once it has run.
// Returns what selvo-play exits with: the game's code, or 1 when a screenshot could not be written.
int RunPlayScript(GameHarness& harness, const PlayScript& script, const std::filesystem::path& shotFolder,
                  const std::function<void(int frame)>& afterFrame = {});
