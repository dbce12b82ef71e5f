#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The Ogg Vorbis encoder of the sample music and sound effects; the sound tests write their test files
// with it too.
namespace synth {

// Fills buffer[channel][0..count) with the frames from `from` on, as floats in [-1, 1].
using FillFrames = std::function<void(float* const* buffer, size_t from, size_t count)>;

// Ogg Vorbis of `frames` frames of audio; the same audio gives the same bytes. False when the encoder
// cannot be set up for the channels, rate and quality.
bool EncodeOggVorbis(int channels, int rate, float quality, uint32_t serial, size_t frames,
                     const FillFrames& fill, std::vector<uint8_t>* out);

}  // namespace synth
