#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/TextTables.h"

class System;
class CXa2;

// Loading of the sound list, the effects, the music stream slots and their loop points.
class CLoadSnd {
public:
    CLoadSnd();
    virtual ~CLoadSnd();

    // The sound step of the start-up data load: the sound list, the 32 effects, the 64 music
    // tracks with their loop points, the music voice and the music thread. False ends start-up.
    bool LoadAllSounds();

    // Start-up marks the 64 music stream slots closed; shutdown closes the open ones.
    void MarkStreamsClosed();
    void CloseAllStreams();

    // One effect: WAV in sound mode 1, Ogg Vorbis in sound mode 2; other modes load nothing.
    bool LoadSe(const char16_t* path, int mode, int id);
    // Reads a ".sli" file into loopStart[track] and loopLength[track].
    bool LoadLoopPoints(const char16_t* path, int track);
    // The same with the file's bytes read before (none: the file could not be read).
    bool StoreLoopPoints(const char16_t* path, int track, const std::vector<uint8_t>* bytes);
    bool CreateStreamVoice();
    bool StartStreamThread();
    bool OpenBgmWave(const char16_t* path, int track);
    void CloseBgmWave(int track);

    int32_t lastResult = 0;
    CXa2* pSound = nullptr;
    System* pSystem = nullptr;

private:
    struct PreparedSounds;
    std::unique_ptr<PreparedSounds> PrepareSounds(int mode, const FileNameTable& names) const;
};

// The loop points of one ".sli" file: "LoopStart=%u" after any comment lines, one line that is passed
// over, "LoopLength=%u" after any comment lines. A value whose line does not match is 0.
struct LoopPoints {
    uint32_t start = 0;
    uint32_t length = 0;
};
LoopPoints ParseLoopPoints(const uint8_t* bytes, unsigned long size);
