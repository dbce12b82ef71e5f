// selvo-play GAMEDIR SCRIPT: runs a game folder headless from a script of held keys per frame, writes
// the screenshots the script asks for and ends the game as Esc would after the last frame.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/GameHarness.h"
#include "tools/play/PlayRun.h"
#include "tools/play/PlayScript.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: selvo-play GAMEDIR SCRIPT\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "selvo-play: cannot read %s\n", argv[2]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    PlayScript script;
    std::string error;
    if (!ParsePlayScript(text.str(), &script, &error)) {
        std::fprintf(stderr, "selvo-play: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    // Screenshot names are taken from the folder selvo-play was started in, not the game folder.
    const std::filesystem::path startFolder = std::filesystem::current_path();

    GameHarness harness;
    harness.UseGameFolder(argv[1]);
    if (!harness.Start()) return harness.ExitCode();
    return RunPlayScript(harness, script, startFolder);
}
