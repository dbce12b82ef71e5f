#include "platform/AudioDevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
bool g_loopback = false;
bool g_directChannels = false;

constexpr int kOutputRate = 44100;

// The buffers each voice has queued, oldest first: a voice that never played cannot hand its buffers back
// one by one, so they are freed from this list when its queue is dropped. The music thread and the main
// thread queue to different voices; the list itself is shared.
std::mutex g_queuedMutex;
std::unordered_map<ALuint, std::deque<ALuint>> g_queued;
std::unordered_map<ALuint, int> g_starts;  // under g_queuedMutex
// The buffers of the kept sounds: queued again and again, and freed only as sounds.
std::unordered_set<ALuint> g_kept;  // under g_queuedMutex

// Frees a buffer that has left a voice's queue, unless it is a kept sound's; under g_queuedMutex.
void deleteLeftBuffer(ALuint name) {
    if (g_kept.count(name) == 0) alDeleteBuffers(1, &name);
}

AudioOpenResult finishOpen(const ALCint* attributes) {
    g_context = alcCreateContext(g_device, attributes);
    if (g_context == nullptr || alcMakeContextCurrent(g_context) == ALC_FALSE) {
        if (g_context != nullptr) {
            alcDestroyContext(g_context);
            g_context = nullptr;
        }
        alcCloseDevice(g_device);
        g_device = nullptr;
        return AudioOpenResult::OutputFailed;
    }
    // Volumes are plain factors: no distance attenuation, every voice at the listener.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    g_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    return AudioOpenResult::Opened;
}

// Takes every buffer that has left the voice's queue back and frees it.
void reclaimProcessed(ALuint source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0) {
        return;
    }
    std::vector<ALuint> names(static_cast<size_t>(processed));
    alSourceUnqueueBuffers(source, processed, names.data());
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    for (ALuint name : names) deleteLeftBuffer(name);
    std::deque<ALuint>& queued = g_queued[source];
    for (size_t i = 0; i < names.size() && !queued.empty(); ++i) {
        queued.pop_front();
    }
}

// Drops the voice's whole queue and brings it back to its initial state, so that buffers queued from now on
// are the only ones it plays.
void resetStopped(ALuint source) {
    alSourceStop(source);
    alSourceRewind(source);
    alSourcei(source, AL_BUFFER, 0);
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    std::deque<ALuint>& queued = g_queued[source];
    for (ALuint name : queued) deleteLeftBuffer(name);
    queued.clear();
}

ALint stateOf(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

namespace {

AudioOpenResult openDefault() {
    if (g_device != nullptr) {
        return AudioOpenResult::Opened;
    }
    g_device = alcOpenDevice(nullptr);
    if (g_device == nullptr) {
        return AudioOpenResult::NoDevice;
    }
    g_loopback = false;
    return finishOpen(nullptr);
}

// The opening started by OpenAudioAhead (never destroyed: a process that ends while it runs must not
// be ended by its destructor), and its result once it has ended.
std::thread& Opening() {
    static std::thread* const opening = new std::thread;
    return *opening;
}
std::optional<AudioOpenResult> g_openedAhead;

// The opening started ahead, waited for; its result is kept for OpenAudio.
void settleOpening() {
    if (Opening().joinable()) Opening().join();
}

}  // namespace

void OpenAudioAhead() {
    settleOpening();
    if (g_device != nullptr) return;
    try {
        Opening() = std::thread([] { g_openedAhead = openDefault(); });
    } catch (const std::system_error&) {
        // OpenAudio opens it itself.
    }
}

AudioOpenResult OpenAudio() {
    settleOpening();
    if (std::optional<AudioOpenResult> ahead = std::exchange(g_openedAhead, std::nullopt)) return *ahead;
    return openDefault();
}

AudioOpenResult OpenAudioLoopback() {
    settleOpening();
    g_openedAhead.reset();
    if (g_device != nullptr) {
        CloseAudio();
    }
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        return AudioOpenResult::NoDevice;
    }
    g_device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (g_device == nullptr) {
        return AudioOpenResult::NoDevice;
    }
    if (alcIsRenderFormatSupportedSOFT(g_device, kOutputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE) {
        alcCloseDevice(g_device);
        g_device = nullptr;
        return AudioOpenResult::OutputFailed;
    }
    g_loopback = true;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kOutputRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    return finishOpen(attributes);
}

void CloseAudio() {
    settleOpening();
    g_openedAhead.reset();
    alcMakeContextCurrent(nullptr);
    if (g_context != nullptr) {
        alcDestroyContext(g_context);
        g_context = nullptr;
    }
    if (g_device != nullptr) {
        alcCloseDevice(g_device);
        g_device = nullptr;
    }
    g_loopback = false;
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    g_kept.clear();  // they went with the device
}

bool AudioIsOpen() {
    settleOpening();
    return g_context != nullptr;
}

void RenderAudio(float* dst, int frameCount) {
    if (g_device == nullptr || !g_loopback || frameCount <= 0) {
        return;
    }
    alcRenderSamplesSOFT(g_device, dst, frameCount);
}

VoiceId CreateVoice() {
    if (g_context == nullptr) {
        return 0;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (g_directChannels) {
        // Stereo material reaches the two speakers as it is, without being re-panned.
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    return source;
}

void DestroyVoice(VoiceId voice) {
    if (voice == 0 || g_context == nullptr) {
        return;
    }
    ALuint source = voice;
    resetStopped(source);
    alDeleteSources(1, &source);
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    g_queued.erase(source);
    g_starts.erase(source);
}

namespace {

// The frames of a PCM block a buffer can hold: its bytes cut to whole frames; 0 for a block no buffer takes.
size_t usableBytes(const void* data, size_t bytes, int channels, int rate) {
    if (data == nullptr || bytes == 0 || rate <= 0 || (channels != 1 && channels != 2)) return 0;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    return bytes - bytes % frameBytes;
}

// A new buffer holding a copy of the block; 0 when the output cannot make it.
ALuint makeBuffer(const void* data, size_t bytes, int channels, int rate) {
    const size_t usable = usableBytes(data, bytes, channels, rate);
    if (usable == 0) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data,
                 static_cast<ALsizei>(usable), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// The buffer appended to the voice's queue; false when the voice cannot take it.
bool queueBuffer(ALuint source, ALuint buffer) {
    if (stateOf(source) == AL_STOPPED) {
        resetStopped(source);
    } else {
        reclaimProcessed(source);
    }
    alGetError();
    alSourceQueueBuffers(source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    g_queued[source].push_back(buffer);
    return true;
}

}  // namespace

bool QueueVoiceBuffer(VoiceId voice, const void* data, size_t bytes, int channels, int rate) {
    if (voice == 0 || g_context == nullptr || usableBytes(data, bytes, channels, rate) == 0) {
        return false;
    }
    const ALuint buffer = makeBuffer(data, bytes, channels, rate);
    if (buffer == 0) return false;
    if (!queueBuffer(voice, buffer)) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    return true;
}

SoundId MakeSound(const void* data, size_t bytes, int channels, int rate) {
    if (g_context == nullptr) return 0;
    const ALuint buffer = makeBuffer(data, bytes, channels, rate);
    if (buffer == 0) return 0;
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    g_kept.insert(buffer);
    return buffer;
}

void FreeSound(SoundId sound) {
    if (sound == 0 || g_context == nullptr) return;
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    if (g_kept.erase(sound) == 0) return;
    ALuint name = sound;
    alDeleteBuffers(1, &name);
}

bool QueueVoiceSound(VoiceId voice, SoundId sound) {
    if (voice == 0 || sound == 0 || g_context == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(g_queuedMutex);
        if (g_kept.count(sound) == 0) return false;
    }
    return queueBuffer(voice, sound);
}

void StartVoice(VoiceId voice) {
    if (voice == 0 || g_context == nullptr) {
        return;
    }
    const ALuint source = voice;
    const ALint state = stateOf(source);
    if (state == AL_PLAYING) {
        return;
    }
    if (state == AL_STOPPED) {
        // Played out and given nothing new: there is nothing to play.
        resetStopped(source);
        return;
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        alSourcePlay(source);
        std::lock_guard<std::mutex> lock(g_queuedMutex);
        ++g_starts[source];
    }
}

void PauseVoice(VoiceId voice) {
    if (voice == 0 || g_context == nullptr) {
        return;
    }
    if (stateOf(voice) == AL_PLAYING) {
        alSourcePause(voice);
    }
}

void FlushVoice(VoiceId voice) {
    if (voice == 0 || g_context == nullptr) {
        return;
    }
    resetStopped(voice);
}

int QueuedVoiceBuffers(VoiceId voice) {
    if (voice == 0 || g_context == nullptr) {
        return 0;
    }
    const ALuint source = voice;
    if (stateOf(source) == AL_STOPPED) {
        resetStopped(source);
        return 0;
    }
    reclaimProcessed(source);
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

bool VoicePlaying(VoiceId voice) {
    return voice != 0 && g_context != nullptr && stateOf(voice) == AL_PLAYING;
}

int VoiceStarts(VoiceId voice) {
    std::lock_guard<std::mutex> lock(g_queuedMutex);
    const auto it = g_starts.find(voice);
    return it != g_starts.end() ? it->second : 0;
}

void SetVoiceVolume(VoiceId voice, float volume) {
    if (voice == 0 || g_context == nullptr) {
        return;
    }
    alSourcef(voice, AL_GAIN, volume < 0.0f ? 0.0f : volume);
}

}  // namespace platform
