#include "media/BgmStream.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/Game.h"
#include "app/System.h"
#include "media/CXa2.h"
#include "platform/AudioDevice.h"

int32_t g_bgmVoiceStarted = 0;
int32_t g_bgmLastTrack = 0;
int32_t g_bgmHalfToggle[kMusicTracks] = {};

namespace {

constexpr int kTracks = kMusicTracks;
constexpr int kQueuedChunks = 2;
constexpr int kChunksPerTrack = 3;  // of which the leading two are filled in turn

// The music thread's wake-up. Never destroyed: a thread still waiting on it when the program ends
// must not find it gone (destroying a condition that is waited on blocks for ever).
struct BgmWake {
    std::mutex mutex;
    std::condition_variable wake;
};

BgmWake& Wake() {
    static BgmWake* const wake = new BgmWake;
    return *wake;
}

}  // namespace

void BgmStreamPass(BgmStreamEnv& env) {
    RuntimeState* rt = env.runtime;
    int t = rt->bgmTrack.load();
    if (t < 0 || t >= kTracks) {
        t = 0;  // a track number outside the list plays nothing
    }
    int queued = env.voice->QueuedBuffers();
    // A voice that ran dry while fed is started again by the next chunk.
    if (queued == 0 && g_bgmVoiceStarted == 1) {
        g_bgmVoiceStarted = 0;
    }
    if (queued >= kQueuedChunks) {
        return;
    }
    if (t == 0) {
        g_bgmVoiceStarted = 0;  // the voice plays out what it has
        return;
    }
    while (queued < kQueuedChunks) {
        if (rt->windowActive.load() == 0) {
            g_bgmVoiceStarted = 0;  // the voice drains while the window is inactive
            return;
        }
        std::vector<uint8_t>& buffer = env.trackBuffers[t];
        if (buffer.size() < static_cast<size_t>(env.chunkBytes) * 2) {
            // A track's buffer is made the first time the track is fed: the tracks never played take
            // no memory.
            buffer.assign(static_cast<size_t>(env.chunkBytes) * kChunksPerTrack, 0);
        }
        const int h = g_bgmHalfToggle[t] = 1 - g_bgmHalfToggle[t];
        uint8_t* chunk = buffer.data() + static_cast<size_t>(h) * env.chunkBytes;
        env.fill(t, chunk, env.chunkBytes);
        if (!env.voice->Submit(chunk, env.chunkBytes)) {
            return;  // a voice that takes nothing is tried again next pass
        }
        if (t != g_bgmLastTrack) {
            // A track change cuts the old track at once.
            env.voice->Stop();
            env.voice->Flush();
            if (!env.voice->Submit(chunk, env.chunkBytes)) {
                return;
            }
            env.voice->Start();
        }
        if (g_bgmVoiceStarted == 0) {
            env.voice->Start();
            g_bgmVoiceStarted = 1;
        }
        g_bgmLastTrack = t;
        queued = env.voice->QueuedBuffers();
    }
}

int BgmStreamRun(BgmStreamEnv& env, BgmClock& clock) {
    for (int32_t& half : g_bgmHalfToggle) {
        half = 0;
    }
    for (;;) {
        const uint32_t passStart = clock.NowMs();
        BgmStreamPass(env);
        clock.WaitUntil(passStart, kBgmPassMs);
        if (env.runtime->streamQuit.load() == 1) {
            return 0;
        }
    }
}

int BgmStreamThreadProc() {
    return g_pGame->pSound->StreamLoop();
}

uint32_t SteadyBgmClock::NowMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SteadyBgmClock::WaitUntil(uint32_t passStartMs, uint32_t passMs) {
    const uint32_t elapsed = NowMs() - passStartMs;
    if (elapsed >= passMs) {
        return;
    }
    BgmWake& wake = Wake();
    std::unique_lock<std::mutex> lock(wake.mutex);
    wake.wake.wait_for(lock, std::chrono::milliseconds(passMs - elapsed),
                       [this] { return runtime_->streamQuit.load() == 1; });
}

void WakeBgmStream() {
    BgmWake& wake = Wake();
    { std::lock_guard<std::mutex> lock(wake.mutex); }
    wake.wake.notify_all();
}

int PlatformBgmVoice::QueuedBuffers() {
    return platform::QueuedVoiceBuffers(voice_);
}
bool PlatformBgmVoice::Submit(const uint8_t* data, int bytes) {
    return platform::QueueVoiceBuffer(voice_, data, static_cast<size_t>(bytes), 2, 44100);
}
void PlatformBgmVoice::Stop() {
    platform::PauseVoice(voice_);
}
void PlatformBgmVoice::Flush() {
    platform::FlushVoice(voice_);
}
void PlatformBgmVoice::Start() {
    platform::StartVoice(voice_);
}
