/*
 * Makes sound files for the tests and checks what a looping player produced from them.
 * TestSignal's samples go through WriteOgg into a file, and DecodeStraight reads it back from
 * start to end. Vorbis is lossy, so CheckLoopedStream compares the player's output with that
 * decode, not with the samples that were encoded.
 */
#include "tests/media/sound/SoundFixtures.h"

#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/Text.h"
#include "tools/mkdata/OggVorbisWriter.h"

namespace soundtest {

constexpr double kPi = 3.14159265358979323846;

// The process id keeps test programs running at the same time apart. Within one process, a second
// call with the same name deletes the first folder's files.
std::filesystem::path TempDir(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("selvo-sound-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<int16_t> TestSignal(size_t frames, uint32_t seed, int channels) {
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    uint32_t state = seed;
    double phaseA = 0, phaseB = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // Phases count cycles and are summed frame by frame, so each tone stays continuous while
        // its pitch drifts, here between 100 and 500 Hz.
        phaseA += (300.0 + 200.0 * std::sin(t * 1.7)) / 44100.0;
        phaseB += (700.0 + 300.0 * std::sin(t * 2.3 + 1.0)) / 44100.0;
        for (int c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(static_cast<int32_t>(state)) / 2147483648.0;
            // The second channel swaps the two tones. The peak is at most 0.35 + 0.2 + 0.08 =
            // 0.63, about 20643 after scaling, so the cast cannot overflow.
            const double v = 0.35 * std::sin(2 * kPi * (c == 0 ? phaseA : phaseB)) +
                             0.2 * std::sin(2 * kPi * (c == 0 ? phaseB : phaseA) * 1.5) + 0.08 * noise;
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(v * 32767.0);
        }
    }
    return out;
}

void WriteOgg(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
              int rate) {
    std::vector<uint8_t> bytes;
    const auto fill = [&samples, channels](float* const* buffer, size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                buffer[ch][i] =
                    samples[(from + i) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] / 32768.0f;
            }
        }
    };
    if (!synth::EncodeOggVorbis(channels, rate, 0.4f, 1234, samples.size() / static_cast<size_t>(channels),
                                fill, &bytes)) {
        throw std::runtime_error("vorbis encoder set-up failed");
    }
    WriteBytes(path, bytes);
}

std::vector<int16_t> DecodeStraight(const std::filesystem::path& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.string().c_str(), &vf) != 0) {
        throw std::runtime_error("cannot decode " + path.string());
    }
    std::vector<int16_t> out;
    char buffer[4096];
    int section = 0;
    long n = 0;
    // The arguments ask for little-endian signed 16-bit samples. A call may fill only part of the
    // buffer, and n counts bytes, hence n / 2 samples.
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        out.insert(out.end(), s, s + n / 2);
    }
    ov_clear(&vf);
    return out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Utf16File(const std::string& text) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (const char16_t c : platform::FromUtf8(text)) {
        // A "\n" becomes the bytes 0D 00 0A 00: the CR is added here, the LF by the pushes below.
        if (c == u'\n') {
            bytes.push_back('\r');
            bytes.push_back(0);
        }
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

std::u16string GamePath(const std::filesystem::path& path) {
    return platform::FromUtf8(path.string());
}

namespace {

bool framesEqual(const std::vector<int16_t>& a, size_t i, const std::vector<int16_t>& b, size_t j,
                 size_t count) {
    // Positions and counts are in stereo frames. A range that runs past either vector is unequal,
    // not read.
    if ((i + count) * 2 > a.size() || (j + count) * 2 > b.size()) {
        return false;
    }
    for (size_t k = 0; k < count * 2; ++k) {
        if (a[i * 2 + k] != b[j * 2 + k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string CheckLoopedStream(const std::vector<int16_t>& out, const std::vector<int16_t>& straight,
                              size_t from, const LoopModel& model, int* jumps, size_t* endPosition) {
    const size_t frames = out.size() / 2;
    const size_t total = straight.size() / 2;
    constexpr size_t kProbe = 32;
    size_t p = from;
    int jumpCount = 0;
    for (size_t i = 0; i < frames; ++i) {
        // A rewind is accepted only if the output matches the stream's beginning and does not also
        // match at p, so a passage that fits both counts as plain playing on. The probe shrinks
        // near the end of the output.
        if (model.rewindsAtChunks && i % kChunkFrames == 0 && p != 0 &&
            framesEqual(out, i, straight, 0, std::min(kProbe, frames - i)) &&
            !framesEqual(out, i, straight, p, std::min(kProbe, frames - i))) {
            p = 0;
        }
        if (p >= model.loopEnd &&
            framesEqual(out, i, straight, model.loopStart, std::min(kProbe, frames - i))) {
            p = model.loopStart;
            ++jumpCount;
        }
        // With loopEnd 10000 and slack 4096, the jump may come at any position from 10000 on, but
        // reaching 14096 without one is an error.
        if (p >= model.loopEnd + model.slack) {
            return "no jump back by frame " + std::to_string(i) + " (stream position " + std::to_string(p) +
                   ")";
        }
        if (p >= total || !framesEqual(out, i, straight, p, 1)) {
            return "frame " + std::to_string(i) + " is not stream frame " + std::to_string(p) +
                   (p < model.loopEnd ? " (before the loop end)" : "");
        }
        ++p;
    }
    // Both results are optional and are written only on success. Rewinds are not counted as jumps,
    // and the end position is the next frame expected.
    if (jumps != nullptr) {
        *jumps = jumpCount;
    }
    if (endPosition != nullptr) {
        *endPosition = p;
    }
    return "";
}

}  // namespace soundtest
