#include <cstdio>
#include <filesystem>
#include <string_view>

#include "tools/mkdata/SampleData.h"
#include "tools/mkdata/SaveFixtures.h"

// Writes the sample data folder into the folder named on the command line, the same bytes every time;
// with --fixtures, the saved games that stand the party before each scripted event instead; with
// --settings, a new player's "Game.ini" (an existing one is kept).
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--fixtures") {
        return mkdata::WriteSaveFixtures(argv[2]) ? 0 : 1;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--settings") {
        return WriteSampleSettings(argv[2]) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(
            stderr, "usage: selvo-mkdata DIR | selvo-mkdata --fixtures DIR | selvo-mkdata --settings FILE\n");
        return 2;
    }
    const std::filesystem::path dataDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "selvo-mkdata: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    const bool ok = WriteSampleTables(dataDir) && WriteSampleImages(dataDir) && WriteSampleSounds(dataDir) &&
                    WriteSampleMaps(dataDir);
    return ok ? 0 : 1;
}
