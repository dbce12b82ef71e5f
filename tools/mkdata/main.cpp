#include <cstdio>
#include <filesystem>

#include "tools/mkdata/SampleData.h"

// Writes the sample data folder into the folder named on the command line, the same bytes every time.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: selvo-mkdata DIR\n");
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
