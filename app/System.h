#pragma once

#include <atomic>
#include <cstdint>

#include "app/InputBits.h"

// Settings and shared run-time state. Most requests between the game's parts are plain
// integer fields here that the main loop, the music thread or the next frame acts on.
// Fields the music thread reads are atomics; it tolerates an old value for one pass.

// The leading 24 bytes of "Game.ini" exactly as read; bytes without a setting are written back as read.
struct GameIniImage {
    uint8_t bytes0to4[5];   // byte 2 is startFullscreen
    float texelInsetValue;  // bytes 5..8
    uint8_t bytes9to12[4];
    uint8_t bytes13to23[11];
};

using OptionValues = int32_t[11];

struct DisplaySettings {
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t areaWidth;
    int32_t areaHeight;
    int32_t framePattern;
    int32_t timerMode;   // 0 timeGetTime, 1 PerformanceCounter, 2 Sleep, 3 No Wait
    int32_t fullscreen;  // 0 windowed, -1 borderless fullscreen
    int32_t vsync;
    OptionValues optionValues;
    int32_t* pOptionValues;
    int32_t deviceLost;
    int32_t fullscreenToggleRequest;
};

struct InputState {
    int32_t dirBits;  // DirectionBit: 1 up, 2 down, 4 left, 8 right
    int32_t consumedDirBits;
    int32_t buttonBits;  // ButtonBit: 0x01 confirm, 0x02 cancel, 0x04 menu, 0x08 fourth, 0x10..0x80 more keys
    int32_t consumedBits;  // bit 0: the confirm press now held has been acted on
    int32_t activeMode;    // 0 keyboard only, 1 keyboard or pad 0
    int32_t configuredMode;
    uint8_t padMap[16];
    uint8_t* pPadMap;
};

struct RuntimeState {
    uint8_t keyState[256];  // by virtual-key code, 0x80 when down this frame
    float texelInset;
    int32_t fontFace;
    int32_t fontSmoothing;
    std::atomic<int32_t> windowActive;
    int32_t frameSkip;
    uint32_t playFramesLow;
    uint32_t playFramesHigh;
    int32_t soundFailed;
    std::atomic<int32_t> soundMode;  // 0 off, 1 WAV, 2 Ogg Vorbis
    std::atomic<int32_t> bgmTrack;   // 0..63, 0 = silence
    int32_t bgmTrackBeforeBattle;
    int32_t bgmPrevTrack;
    int32_t bgmRestartPending;
    int32_t bgmVolume;
    int32_t seVolume;
    int32_t bgmFadeStep;
    int32_t bgmFadeOut;
    int32_t bgmFadeIn;
    int32_t dataDirRelative;
    std::atomic<int32_t> streamQuit;
    std::atomic<int32_t> loopStart[64];
    std::atomic<int32_t> loopLength[64];
    char16_t exeDir[520];
    char16_t dataDirText[520];
    char16_t dataRoot[520];
};

class System {
public:
    System();
    virtual ~System();

    DisplaySettings* GetDisplay() { return &display; }
    InputState* GetInput() { return &input; }
    RuntimeState* GetRuntimeState() { return &runtime; }

    GameIniImage gameIniImage{};
    char16_t dataDirSetting[160]{};
    DisplaySettings display{};
    InputState input{};
    RuntimeState runtime{};
};
