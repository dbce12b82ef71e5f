// selvo-autoplay GAMEDIR SCRIPT [SEED]: plays the sample world through from a new game to the end
// picture and back to the title, as a player would with the keys, and writes the script of every key
// it held (the kept tools/play/scripts/playthrough.txt is one). GAMEDIR is used as it is: give it a
// fresh copy of build/game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameHarness.h"
#include "tools/autoplay/Playthrough.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: selvo-autoplay GAMEDIR SCRIPT [SEED]\n");
        return 2;
    }
    const uint32_t seed = argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    const std::filesystem::path scriptPath = std::filesystem::absolute(argv[2]);
    const std::filesystem::path shotFolder = std::filesystem::current_path();
    GameHarness harness;
    harness.UseGameFolder(argv[1]);
    if (!harness.Start()) return harness.ExitCode();
    autoplay::PlaythroughResult result = autoplay::PlayThrough(harness, seed, shotFolder);
    std::ofstream out(scriptPath);
    out << result.script;
    if (!result.failure.empty()) {
        std::fprintf(stderr, "selvo-autoplay: %s\n", result.failure.c_str());
        return 1;
    }
    std::fprintf(stderr, "selvo-autoplay: the end picture at frame %d, the title at frame %d\n%s\n",
                 result.endPictureFrame, result.titleFrame, result.summary.c_str());
    return 0;
}
