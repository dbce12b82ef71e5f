/*
 * Plays sound effects from memory and streams music from a thread, both through the platform audio
 * layer. AttachSystem comes first, then CreateEngine; the music voice must exist before the thread
 * starts, because StreamLoop builds its output from bgmVoice. Loading an effect decodes it, stores
 * it and queues it on its own voice, so a play only has to flush, queue again and start. The main
 * thread steers the music thread through the runtime state and per-track rewind requests, and
 * Release joins that thread before it destroys voices.
 */
#include "media/CXa2.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>

#include "app/Game.h"
#include "app/System.h"
#include "media/BgmStream.h"
#include "media/COggVStm.h"
#include "media/CWaveReader.h"
#include "platform/AudioDevice.h"
#include "platform/Message.h"

namespace {

// Turns a stored volume into the voice's factor: 10000 becomes 1.0 and 5000 becomes 0.5.
constexpr float kVolumeScale = 0.0001f;
constexpr int kSeSeconds = 3;
constexpr int kBgmRate = 44100;

}  // namespace

CXa2::CXa2() = default;

// Everything is released by Release at shutdown; a music thread still running here would end the process,
// so it is stopped first.
CXa2::~CXa2() {
    if (streamThread.joinable()) {
        JoinStreamThread();
    }
}

// Until this has run pSystem is null, SoundOn gives false, and the calls that test it do nothing.
void CXa2::AttachSystem() {
    pSystem = g_pGame->pSystem;
}

// Looks at the sound mode alone. Release relies on this rather than on SoundOn, so that it still
// cleans up after soundFailed has been set.
bool CXa2::ModeOn() const {
    if (pSystem == nullptr) {
        return false;
    }
    const int mode = pSystem->GetRuntimeState()->soundMode.load();
    return mode == 1 || mode == 2;
}

bool CXa2::SoundOn() const {
    return ModeOn() && pSystem->GetRuntimeState()->soundFailed == 0;
}

bool CXa2::CreateEngine() {
    if (!SoundOn()) {
        return true;
    }
    switch (platform::OpenAudio()) {
        case platform::AudioOpenResult::Opened:
            engine = true;
            masteringVoice = true;
            return true;
        case platform::AudioOpenResult::NoDevice:
            // From here on SoundOn is false, so later loads report success without opening a file
            // and plays return at once.
            pSystem->GetRuntimeState()->soundFailed = 1;
            return true;
        case platform::AudioOpenResult::OutputFailed:
            break;
    }
    return false;
}

// Queues the whole effect once without starting the voice. Samples kept by the output are
// preferred, because audioData is null once KeepSeSamples has handed them over.
bool CXa2::SubmitSe(int id) {
    const SoundBuffer& buffer = seBuffers[id];
    if (seVoices[id] == 0 || buffer.audioBytes == 0) {
        return false;
    }
    if (seSounds[id] != 0) {
        return platform::QueueVoiceSound(seVoices[id], seSounds[id]);
    }
    if (buffer.audioData == nullptr) {
        return false;
    }
    return platform::QueueVoiceBuffer(seVoices[id], buffer.audioData, buffer.audioBytes, buffer.channels,
                                      buffer.rate);
}

CXa2::DecodedSe CXa2::DecodeSeOgg(const char16_t* path) {
    // An effect keeps its own channel count and rate and is cut at three seconds.
    DecodedSe decoded;
    // The file's own rate is not known before decoding, so the first limit assumes 44100 Hz stereo
    // with 2-byte samples: 44100 * 2 * 2 * 3 = 529200 bytes.
    const size_t maxBytes = static_cast<size_t>(kBgmRate) * 2 * 2 * kSeSeconds;
    std::vector<uint8_t>& pcm = decoded.pcm;
    long got = DecodeOggFile(path, &pcm, maxBytes, &decoded.channels, &decoded.rate, &decoded.failureText);
    if (got > 0) {
        // Three seconds at 48000 Hz stereo take 576000 bytes, more than the first limit, so the
        // file is decoded again with the larger one. At 22050 Hz mono they take 132300, and the
        // surplus is cut off.
        const size_t ownMax = static_cast<size_t>(decoded.rate) * decoded.channels * 2 * kSeSeconds;
        if (ownMax > maxBytes) {
            got = DecodeOggFile(path, &pcm, ownMax, &decoded.channels, &decoded.rate, &decoded.failureText);
        } else if (pcm.size() > ownMax) {
            pcm.resize(ownMax);
            got = static_cast<long>(ownMax);
        }
    }
    // StoreSeOgg recognises a failed decode by an empty pcm.
    if (got <= 0) pcm.clear();
    return decoded;
}

// The effect's samples handed to the output to keep: every play queues them without a copy, and the
// engine's own copy goes. Where the output cannot keep them, the engine keeps its copy for each play.
void CXa2::KeepSeSamples(int id) {
    const SoundBuffer& buffer = seBuffers[id];
    seSounds[id] = platform::MakeSound(buffer.audioData, buffer.audioBytes, buffer.channels, buffer.rate);
    if (seSounds[id] == 0) {
        return;
    }
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<uint8_t>().swap(seData[id]);
    // The pointer would now refer to freed memory. audioBytes keeps its value, because SubmitSe
    // refuses an effect of size 0.
    seBuffers[id].audioData = nullptr;
}

// The effect's voice flushed and its samples dropped, before new ones are loaded.
void CXa2::ForgetSe(int id) {
    // The voice is made at the first load and kept for later ones.
    if (seVoices[id] == 0) {
        seVoices[id] = platform::CreateVoice();
    }
    // Kept samples are queued without a copy, so the voice has to let go of them before they are
    // freed.
    platform::FlushVoice(seVoices[id]);
    platform::FreeSound(seSounds[id]);
    seSounds[id] = 0;
    seBuffers[id] = SoundBuffer{};
}

bool CXa2::LoadSeOgg(const char16_t* path, int id) {
    if (!SoundOn()) {
        return true;
    }
    if (id < 0 || id >= kSeCount) {
        return false;
    }
    return StoreSeOgg(id, DecodeSeOgg(path));
}

bool CXa2::StoreSeOgg(int id, DecodedSe decoded) {
    if (!SoundOn()) {
        return true;
    }
    if (id < 0 || id >= kSeCount) {
        return false;
    }
    // Must come before seData is replaced, and also means that a failed load leaves the effect
    // silent instead of keeping the old one.
    ForgetSe(id);
    if (!decoded.failureText.empty()) {
        std::fputs(decoded.failureText.c_str(), stderr);
    }
    if (decoded.pcm.empty()) {
        seData[id].clear();
        return false;
    }
    const int channels = decoded.channels;
    const int rate = decoded.rate;
    seData[id] = std::move(decoded.pcm);
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    const uint32_t oneSecond = static_cast<uint32_t>(rate) * frameBytes;
    SoundBuffer& buffer = seBuffers[id];
    // The flag marks effects shorter than one second; at 44100 Hz stereo the limit is 44100 * 4 =
    // 176400 bytes.
    buffer.flags = seData[id].size() < oneSecond ? kEndOfStream : 0;
    buffer.audioBytes = static_cast<uint32_t>(seData[id].size());
    buffer.audioData = seData[id].data();
    buffer.playBegin = 0;
    buffer.playLength = buffer.audioBytes / frameBytes;
    buffer.channels = channels;
    buffer.rate = rate;
    KeepSeSamples(id);
    // This only queues the effect; PlaySe flushes and queues it afresh before starting the voice.
    if (!SubmitSe(id)) {
        return false;
    }
    platform::SetVoiceVolume(seVoices[id], pSystem->GetRuntimeState()->seVolume * kVolumeScale);
    return true;
}

bool CXa2::LoadSeWave(const char16_t* path, int id) {
    if (!SoundOn()) {
        return true;
    }
    if (id < 0 || id >= kSeCount) {
        return false;
    }
    // A local reader: its destructor closes the file and frees the format on every return, while
    // the samples live on in seData.
    CWaveReader reader;
    if (!OpenWaveFile(path, &reader.file, &reader, &reader.riff) || !reader.ResetToData()) {
        platform::ShowMessage(u"Error", u"Waveファイルのオープンに失敗");
        return false;
    }
    const WaveFormat& format = *reader.format;
    ForgetSe(id);

    // At most one second is loaded, rounded down to a multiple of 4: a byte rate of 22050 gives
    // 22048.
    const uint32_t oneSecond = format.avgBytesPerSec - format.avgBytesPerSec % 4;
    // The byte rate is the file's word: the buffer holds no more than the data chunk can give.
    const uint32_t wanted = oneSecond < reader.data.size ? oneSecond : reader.data.size;
    seData[id].assign(wanted, 0);
    uint32_t got = 0;
    // The result is not tested, because a short read still yields a usable effect; got says how
    // much arrived, and the buffer is trimmed to it.
    reader.Read(wanted, seData[id].data(), &got);
    if (got == 0) {
        seData[id].clear();
        return false;
    }
    seData[id].resize(got);
    SoundBuffer& buffer = seBuffers[id];
    buffer.flags = got < oneSecond ? kEndOfStream : 0;
    buffer.audioBytes = got;
    buffer.audioData = seData[id].data();
    buffer.playBegin = 0;
    // The division is sound because ParseWaveHeader refuses a blockAlign of 0.
    buffer.playLength = got / format.blockAlign;
    buffer.channels = format.channels;
    buffer.rate = static_cast<int>(format.samplesPerSec);
    KeepSeSamples(id);
    if (!SubmitSe(id)) {
        return false;
    }
    platform::SetVoiceVolume(seVoices[id], pSystem->GetRuntimeState()->seVolume * kVolumeScale);
    return true;
}

void CXa2::PlaySe(int id) {
    if (!SoundOn() || id < 0 || id >= kSeCount || seVoices[id] == 0) {
        return;
    }
    // The effect restarts from its beginning; it never overlaps itself.
    platform::FlushVoice(seVoices[id]);
    // The flush also removed what a load or RearmSeVoices had queued, so the samples go in again,
    // and the voice starts only if that worked.
    if (SubmitSe(id)) {
        platform::StartVoice(seVoices[id]);
    }
}

void CXa2::StopSe(int id) {
    if (!SoundOn() || id < 0 || id >= kSeCount) {
        return;
    }
    // Pauses without flushing; the next PlaySe clears the queue.
    platform::PauseVoice(seVoices[id]);
}

void CXa2::RestartSeVoice0() {
    if (!SoundOn()) {
        return;
    }
    // Nothing is flushed or queued here, so voice 0 has only what it already holds.
    platform::PauseVoice(seVoices[0]);
    platform::StartVoice(seVoices[0]);
}

void CXa2::RearmSeVoices() {
    if (!SoundOn()) {
        return;
    }
    for (int id = 0; id < kSeCount; ++id) {
        if (seVoices[id] != 0 && platform::QueuedVoiceBuffers(seVoices[id]) == 0) {
            // An empty queue means the effect has played out. Pausing before queueing keeps the
            // new samples from sounding at once; voices with something still queued are left
            // alone.
            platform::PauseVoice(seVoices[id]);
            platform::FlushVoice(seVoices[id]);
            SubmitSe(id);
        }
    }
}

void CXa2::ApplyBgmVolume() {
    if (!SoundOn()) {
        return;
    }
    platform::SetVoiceVolume(bgmVoice, pSystem->GetRuntimeState()->bgmVolume * kVolumeScale);
}

void CXa2::ApplySeVolume() {
    if (!SoundOn()) {
        return;
    }
    const float volume = pSystem->GetRuntimeState()->seVolume * kVolumeScale;
    for (uint32_t voice : seVoices) {
        platform::SetVoiceVolume(voice, volume);
    }
}

void CXa2::SetBgmVolume(const int* volume) {
    if (!SoundOn() || volume == nullptr) {
        return;
    }
    // Changes the voice only: bgmVolume in the runtime state stays as it was, so ApplyBgmVolume
    // brings the stored level back.
    platform::SetVoiceVolume(bgmVoice, *volume * kVolumeScale);
}

bool CXa2::CreateStreamVoice() {
    if (!SoundOn()) {
        return true;
    }
    // A repeated call keeps the existing voice and just applies the volume again.
    if (bgmVoice == 0) {
        bgmVoice = platform::CreateVoice();
        if (bgmVoice == 0) {
            return false;
        }
    }
    // Each track's buffer of three chunks is made by the music thread when it first feeds the track.
    platform::SetVoiceVolume(bgmVoice, pSystem->GetRuntimeState()->bgmVolume * kVolumeScale);
    return true;
}

bool CXa2::StartStreamThread() {
    // Assigning a new thread over one that is still joinable would end the process, so an existing
    // one counts as success.
    if (!SoundOn() || streamThread.joinable()) {
        return true;
    }
    // JoinStreamThread leaves this at 1, so it is cleared before the new thread can look at it.
    pSystem->GetRuntimeState()->streamQuit = 0;
    try {
        streamThread = std::thread(BgmStreamThreadProc);
    } catch (const std::system_error&) {
        platform::ShowMessage(u"Error", u"スレッドの生成に失敗");
        return false;
    }
    streamThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(streamThread.get_id()));
    return true;
}

// The body of the music thread. The voice, decoder and clock are locals that last until
// BgmStreamRun returns, which keeps the pointers in env and the references in its fill function
// valid.
int CXa2::StreamLoop() {
    RuntimeState* rt = pSystem->GetRuntimeState();
    PlatformBgmVoice voice(bgmVoice);
    COggVStm ogg;
    ogg.pSystem = pSystem;
    BgmStreamEnv env;
    env.runtime = rt;
    env.voice = &voice;
    env.trackBuffers = trackBuffers;
    env.chunkBytes = streamChunkBytes;
    env.fill = [this, rt, &ogg](int track, uint8_t* dst, int bytes) {
        // The mode is read at each fill: 1 takes the open WAV readers, any other value the Ogg
        // decoder.
        if (rt->soundMode.load() == 1) {
            ReadWaveStream(bytes, track, dst);
        } else {
            ogg.Read(bytes, track, dst);
        }
    };
    SteadyBgmClock clock(rt);
    return BgmStreamRun(env, clock);
}

void CXa2::ReadWaveStream(int bytes, int track, uint8_t* dst) {
    if (track < 0 || track >= kTrackCount || dst == nullptr || bytes <= 0) {
        return;
    }
    CWaveReader& reader = g_waveStreams[track];
    const RuntimeState* rt = pSystem->GetRuntimeState();
    const auto loopStart = static_cast<uint32_t>(rt->loopStart[track].load());
    const auto loopLength = static_cast<uint32_t>(rt->loopLength[track].load());
    int got = 0;
    if (reader.file != nullptr) {
        // exchange takes and clears the request in one step, so a rewind asked for after this
        // point stays pending for the next fill.
        if (reader.rewindPending.exchange(0) != 0) {
            reader.RewindToLoopEnd(loopStart, loopLength);
        }
        // One fill may cross the loop end: with 32768 bytes wanted and 10000 left, the first pass
        // reads 10000 and the next continues from the loop start with 22768, if the loop is that
        // long.
        while (got < bytes) {
            if (reader.data.size == 0) {
                // At the loop end: back to the loop start with a countdown of one loop.
                const uint32_t start = reader.LoopStartBytes(loopStart);
                const uint32_t end = reader.LoopEndBytes(loopStart, loopLength);
                // Both are 0 when the track has no data; the loop then stops and the chunk becomes
                // silence.
                if (end <= start || !reader.Seek(reader.data.dataOffset + static_cast<long>(start))) {
                    break;
                }
                reader.data.size = end - start;
            }
            uint32_t n = 0;
            const bool ok = reader.Read(static_cast<uint32_t>(bytes - got), dst + got, &n);
            // Counted before the failure test, so bytes from a short read are kept and only the
            // remainder is silenced.
            got += static_cast<int>(n);
            if (!ok || n == 0) {
                break;
            }
        }
    }
    // What could not be read is silence, never the bytes of an older chunk.
    if (got < bytes) {
        std::memset(dst + got, 0, static_cast<size_t>(bytes - got));
    }
}

void CXa2::RewindTrack(int track) {
    if (!SoundOn() || track < 0 || track >= kTrackCount) {
        return;
    }
    if (pSystem->GetRuntimeState()->soundMode.load() == 1) {
        // Only a request is left here, because the file position and countdown are in use by the
        // music thread and moving them could spoil a fill in progress.
        g_waveStreams[track].rewindPending = 1;
    } else {
        COggVStm::RequestRewind(track);
    }
}

void CXa2::JoinStreamThread() {
    // The destructor can get here without AttachSystem ever having run.
    if (pSystem != nullptr) {
        pSystem->GetRuntimeState()->streamQuit = 1;
    }
    if (streamThread.joinable()) {
        // The quit flag is set before the wake, so the woken thread finds it and join can return.
        WakeBgmStream();
        streamThread.join();
    }
}

void CXa2::Release() {
    if (!ModeOn()) {
        return;
    }
    // No voice is destroyed while the music thread may still use one.
    JoinStreamThread();
    for (int id = kSeCount - 1; id >= 0; --id) {
        if (seVoices[id] != 0) {
            platform::DestroyVoice(seVoices[id]);
            seVoices[id] = 0;
        }
        // Freed after its voice is gone, since the voice may have had these samples queued without
        // a copy.
        platform::FreeSound(seSounds[id]);
        seSounds[id] = 0;
        seBuffers[id] = SoundBuffer{};
        seData[id].clear();
        seData[id].shrink_to_fit();
    }
    if (bgmVoice != 0) {
        platform::DestroyVoice(bgmVoice);
        bgmVoice = 0;
    }
    for (std::vector<uint8_t>& buffer : trackBuffers) {
        buffer.clear();
        buffer.shrink_to_fit();
    }
    // CreateEngine sets neither flag when the output fails, so the platform is asked as well.
    if (masteringVoice || engine || platform::AudioIsOpen()) {
        platform::CloseAudio();
    }
    masteringVoice = false;
    engine = false;
    streamThreadId = 0;
}
