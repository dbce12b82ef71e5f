#include <cstdio>
#include <system_error>

#include "app/System.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "tools/mkdata/SampleData.h"

// A game started without "Game.ini" has both volumes at 0 and plays silent until the options page turns
// them up, and puts all four pad functions on button A, so that one press confirms, cancels and opens the
// menu at once. The game folder ships with the settings a new player expects: everything else at the
// game's own start values, music and sound effects at step 10 of 20, and confirm, cancel, menu and the
// page key on the pad buttons A, B, X and Y.
namespace {
// The pad buttons as the options page numbers them, and the four functions they serve.
constexpr uint8_t kPadA = 0;
constexpr uint8_t kPadB = 1;
constexpr uint8_t kPadX = 2;
constexpr uint8_t kPadY = 3;
constexpr int kPadFunctions = 4;
}  // namespace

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
    const uint8_t padButtons[kPadFunctions] = {kPadA, kPadB, kPadX, kPadY};
    for (int k = 0; k < kPadFunctions; ++k) system.input.padMap[k] = padButtons[k];
    if (!settings.WriteGameIni(path.c_str())) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", iniPath.string().c_str());
        return false;
    }
    return true;
}
