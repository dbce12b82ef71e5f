#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "media/MusicTracks.h"

class System;

// What is submitted to a voice: the PCM bytes and how to play them.
struct SoundBuffer {
    uint32_t flags = 0;  // kEndOfStream: nothing follows this buffer
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;
    uint32_t playLength = 0;  // in sample frames
    int channels = 2;
    int rate = 44100;
};

// The sound engine: one output, 32 sound-effect voices (voice n plays only effect n) and the music voice.
// Every operation tests by itself whether sound is on (sound mode 1 or 2, soundFailed 0); callers never test.
class CXa2 {
public:
    static constexpr uint32_t kEndOfStream = 0x40;
    static constexpr int kSeCount = 32;
    static constexpr int kTrackCount = kMusicTracks;

    CXa2();
    virtual ~CXa2();

    void AttachSystem();
    // Opens the output. No output device at all sets soundFailed and returns true (the game runs silent);
    // a device whose output cannot be set up returns false, and start-up then shows its message and ends.
    bool CreateEngine();
    void Release();
    // Shutdown: tells the music thread to end and waits for it (nothing to wait for when it never started).
    void JoinStreamThread();

    bool LoadSeOgg(const char16_t* path, int id);
    // LoadSeOgg in two halves: the decoding, which touches nothing shared (so effects decode on any
    // thread), and the storing of what it gave into voice id, with the console text of a failure.
    struct DecodedSe {
        std::vector<uint8_t> pcm;  // empty: the file gave nothing
        int channels = 2;
        int rate = 44100;
        std::string failureText;
    };
    static DecodedSe DecodeSeOgg(const char16_t* path);
    bool StoreSeOgg(int id, DecodedSe decoded);
    bool LoadSeWave(const char16_t* path, int id);
    void PlaySe(int id);
    void StopSe(int id);
    void RestartSeVoice0();
    void RearmSeVoices();
    void ApplyBgmVolume();
    void ApplySeVolume();
    void SetBgmVolume(const int* volume);

    // The music voice and its 64 track buffers, and the music thread.
    bool CreateStreamVoice();
    bool StartStreamThread();
    int StreamLoop();
    // The WAV chunk fill of the music thread: bytes of the track into dst, wrapping at the loop end.
    void ReadWaveStream(int bytes, int track, uint8_t* dst);
    // Starts the track again from its beginning, intro included. Safe while the music thread runs:
    // the thread carries the rewind out before it next fills that track.
    void RewindTrack(int track);

    bool SoundOn() const;

    System* pSystem = nullptr;
    bool engine = false;          // the output device is open
    bool masteringVoice = false;  // its mixer is set up
    uint32_t seVoices[kSeCount] = {};
    uint32_t bgmVoice = 0;
    std::thread streamThread;
    uint32_t streamThreadId = 0;
    int32_t streamChunkBytes = 32768;
    std::vector<uint8_t> seData[kSeCount];
    SoundBuffer seBuffers[kSeCount];
    // The effects' samples as the output keeps them (0: the engine keeps them in seData).
    uint32_t seSounds[kSeCount] = {};
    std::vector<uint8_t> trackBuffers[kTrackCount];  // made when the music thread first feeds the track
    SoundBuffer bgmBuffers[kTrackCount];

private:
    bool ModeOn() const;
    bool SubmitSe(int id);
    void KeepSeSamples(int id);
    void ForgetSe(int id);
};
