#include <cstdio>
#include <system_error>

#include "app/System.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "tools/mkdata/SampleData.h"

// A game started without "Game.ini" has both volumes at 0 and plays silent until the options page turns
// them up; the game folder ships with the settings a new player expects: everything at the game's own
// start values, music and sound effects at step 10 of 20.
bool WriteSampleSettings(const std::filesystem::path& iniPath) {
    std::error_code ec;
    if (std::filesystem::exists(iniPath, ec)) {
        return true;  // the player's own settings stay
    }
    const std::u16string path = platform::FromUtf8(iniPath.string());
    System system;
    CLoadFile settings;
    settings.pSystem = &system;
    settings.ReadGameIni(path.c_str());  // missing: the settings derived from the defaults
    system.runtime.bgmVolume = 10 * 500;
    system.runtime.seVolume = 10 * 500;
    if (!settings.WriteGameIni(path.c_str())) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", iniPath.string().c_str());
        return false;
    }
    return true;
}
