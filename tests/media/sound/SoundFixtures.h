#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Small sound files built in code for the sound tests.
namespace soundtest {

constexpr int kChunkBytes = 32768;
constexpr int kChunkFrames = kChunkBytes / 4;

// A fresh folder for one test's files.
std::filesystem::path TempDir(const std::string& name);

// A stereo signal that never repeats itself: two wandering tones and a little noise, as 16-bit frames.
std::vector<int16_t> TestSignal(size_t frames, uint32_t seed, int channels = 2);

// Writes the interleaved 16-bit frames as an Ogg Vorbis file at the rate.
void WriteOgg(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
              int rate = 44100);

// Decodes a whole Ogg Vorbis file straight through, as 16-bit frames.
std::vector<int16_t> DecodeStraight(const std::filesystem::path& path);

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// UTF-16 little-endian with byte-order mark; the text's "\n" become CR LF.
std::vector<uint8_t> Utf16File(const std::string& text);

std::u16string GamePath(const std::filesystem::path& path);

// Checks that frames (stereo) are the straight decode from position `from`, jumping back to loopStart only
// once a read has reached loopEnd (at most `slack` frames past it), and, where allowed, back to 0 at the
// start of a chunk (a rewind). Returns an empty string when they are, else where they are not.
struct LoopModel {
    size_t loopStart = 0;
    size_t loopEnd = 0;
    size_t slack = 4096;
    bool rewindsAtChunks = false;
};
std::string CheckLoopedStream(const std::vector<int16_t>& out, const std::vector<int16_t>& straight,
                              size_t from, const LoopModel& model, int* jumps = nullptr,
                              size_t* endPosition = nullptr);

}  // namespace soundtest
