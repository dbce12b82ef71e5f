#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

    // Starts preparing what the sound step reads and decodes, on threads of its own, as soon as the data
    // folder and the sound mode are known, so that it is done while the window and the devices are made:
    // the sound list is read without a message, then the effects, music files and loop points it names
    // are prepared. The sound step takes the result only where its own reading of the list names the
    // same files in the same folder and mode; it prepares them itself otherwise.
    static void PrepareSoundsAhead(const std::u16string& dataRoot, int mode);
    // What was prepared ahead and not taken (the sound step did not run) is let go.
    static void DropSoundsAhead();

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

    struct PreparedSounds;

private:
    // On at most `threads` threads at once.
    static std::unique_ptr<PreparedSounds> PrepareSounds(const std::u16string& dataRoot, int mode,
                                                         const FileNameTable& names, int threads);
    // The sounds prepared ahead from these names, once they are ready; null when none were, or from
    // other names.
    static std::unique_ptr<PreparedSounds> TakeSoundsAhead(const std::u16string& dataRoot, int mode,
                                                           const FileNameTable& names);
};

// The loop points of one ".sli" file: "LoopStart=%u" after any comment lines, one line that is passed
// over, "LoopLength=%u" after any comment lines. A value whose line does not match is 0.
struct LoopPoints {
    uint32_t start = 0;
    uint32_t length = 0;
};
LoopPoints ParseLoopPoints(const uint8_t* bytes, unsigned long size);
