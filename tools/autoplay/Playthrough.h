#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class GameHarness;

namespace autoplay {

struct PlaythroughResult {
    std::string script;   // every key held, as selvo-play reads it
    std::string failure;  // empty when the game was played to its end
    std::string summary;  // the party at the end picture
    int endPictureFrame = 0;
    int titleFrame = 0;
};

// Plays the sample world from a new game through the town, the fields and dungeons, both bosses, the
// captives and the king, to the end picture and back to the title, in a started harness.
PlaythroughResult PlayThrough(GameHarness& harness, uint32_t seed, const std::filesystem::path& shotFolder);

}  // namespace autoplay
