#include "app/System.h"

#include <cstring>

namespace {
constexpr char16_t kDefaultDataDir[] = u"data\\";
}

System::System() {
    // Bytes 1, 3, 4, 13, 16, 17, 19, 21, 22 and 23 default to 1; the float to 1e-6.
    gameIniImage.bytes0to4[1] = 1;
    gameIniImage.bytes0to4[3] = 1;
    gameIniImage.bytes0to4[4] = 1;
    gameIniImage.texelInsetValue = 1e-6f;
    for (int byte : {13, 16, 17, 19, 21, 22, 23}) gameIniImage.bytes13to23[byte - 13] = 1;
    std::memcpy(dataDirSetting, kDefaultDataDir, sizeof kDefaultDataDir);

    display.screenWidth = 1280;
    display.screenHeight = 720;
    display.areaWidth = 1248;
    display.areaHeight = 720;
    // A "Game.ini" byte 19 outside 0..2 leaves the pattern that gives 60 frames a second.
    display.framePattern = 1;
    display.pOptionValues = display.optionValues;

    input.pPadMap = input.padMap;

    runtime.texelInset = 1e-6f;
    runtime.windowActive = 1;
    runtime.bgmRestartPending = 1;
}

System::~System() = default;
