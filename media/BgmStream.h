#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "media/MusicTracks.h"

struct RuntimeState;

// The music voice as the music thread drives it: a queue of chunks that plays while started.
class BgmVoice {
public:
    virtual ~BgmVoice() = default;
    virtual int QueuedBuffers() = 0;
    virtual bool Submit(const uint8_t* data, int bytes) = 0;
    virtual void Stop() = 0;   // pauses; the queue stays
    virtual void Flush() = 0;  // drops the queue
    virtual void Start() = 0;
};

// The music voice of the sound output: 16-bit stereo chunks at 44,100 Hz.
class PlatformBgmVoice : public BgmVoice {
public:
    explicit PlatformBgmVoice(uint32_t voice) : voice_(voice) {}
    int QueuedBuffers() override;
    bool Submit(const uint8_t* data, int bytes) override;
    void Stop() override;
    void Flush() override;
    void Start() override;

private:
    uint32_t voice_;
};

// The thread's clock: milliseconds modulo 2^32, and a sleep that a quit request cuts short.
class BgmClock {
public:
    virtual ~BgmClock() = default;
    virtual uint32_t NowMs() = 0;
    virtual void WaitUntil(uint32_t passStartMs, uint32_t passMs) = 0;
};

// What one pass works on: the shared settings, the voice, the 64 track buffers of three chunks each
// (a track's made when the track is first fed), and the fill of one chunk from a track.
struct BgmStreamEnv {
    RuntimeState* runtime = nullptr;
    BgmVoice* voice = nullptr;
    std::vector<uint8_t>* trackBuffers = nullptr;  // 64 of them
    int chunkBytes = 32768;
    std::function<void(int track, uint8_t* dst, int bytes)> fill;
};

// The music thread's own state.
extern int32_t g_bgmVoiceStarted;
extern int32_t g_bgmLastTrack;
extern int32_t g_bgmHalfToggle[kMusicTracks];

constexpr uint32_t kBgmPassMs = 100;

// One pass: tops the voice's queue up to two chunks of the current track.
void BgmStreamPass(BgmStreamEnv& env);
// Passes every 100 ms until streamQuit is 1; returns the exit code 0.
int BgmStreamRun(BgmStreamEnv& env, BgmClock& clock);
// The music thread itself, on the sound engine of the game.
int BgmStreamThreadProc();

// The real clock; WakeBgmStream ends its current wait at once (used when streamQuit is set).
class SteadyBgmClock : public BgmClock {
public:
    explicit SteadyBgmClock(const RuntimeState* runtime) : runtime_(runtime) {}
    uint32_t NowMs() override;
    void WaitUntil(uint32_t passStartMs, uint32_t passMs) override;

private:
    const RuntimeState* runtime_;
};
void WakeBgmStream();
