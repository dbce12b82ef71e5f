#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The sound output: one device with one mixer, and voices on it. A voice plays a queue of PCM buffers
// (16-bit signed, interleaved) in order; each voice has its own volume and no position in space.
// A voice that has played its queue out is silent until it is given new buffers and started again;
// what it has played is never played a second time.

enum class AudioOpenResult {
    Opened,
    NoDevice,      // no sound output on this machine: the game runs silent
    OutputFailed,  // a device exists, but its output cannot be set up
};

// Opens the default output. The loopback form renders 44,100-Hz stereo float frames only when asked
// (RenderAudio), so tests hear exactly what would have been played.
AudioOpenResult OpenAudio();
// Starts opening the default output on a thread of its own, so that the opening costs no time where
// OpenAudio is called later (it then only takes the result). Every other call here waits for it first.
void OpenAudioAhead();
AudioOpenResult OpenAudioLoopback();
void CloseAudio();
bool AudioIsOpen();

// Loopback only: mixes the next frameCount frames into dst (2 floats per frame).
void RenderAudio(float* dst, int frameCount);

using VoiceId = uint32_t;  // 0 = no voice

VoiceId CreateVoice();
void DestroyVoice(VoiceId voice);

// Appends a buffer to the voice's queue (the data is copied). False when the voice cannot take it.
bool QueueVoiceBuffer(VoiceId voice, const void* data, size_t bytes, int channels, int rate);
// A sound the output keeps: a copy of a PCM block made once, queued on voices again and again without
// being copied each time. 0 when the output cannot keep it. A sound is freed only while no voice holds it
// queued (after the voice is flushed); closing the output frees them all.
using SoundId = uint32_t;  // 0 = no sound
SoundId MakeSound(const void* data, size_t bytes, int channels, int rate);
void FreeSound(SoundId sound);
// Appends a kept sound to the voice's queue. False when the voice cannot take it.
bool QueueVoiceSound(VoiceId voice, SoundId sound);
// Starts or resumes playing the queue; a voice already playing goes on.
void StartVoice(VoiceId voice);
// Pauses the voice; its queue stays and a later start resumes where it was.
void PauseVoice(VoiceId voice);
// Stops the voice and drops its whole queue.
void FlushVoice(VoiceId voice);
// Buffers queued and not yet played out (the one playing now included).
int QueuedVoiceBuffers(VoiceId voice);
bool VoicePlaying(VoiceId voice);
// How many times the voice has been started from silence since it was made. A short sound can start and
// play out between two looks at VoicePlaying; this count cannot miss it.
int VoiceStarts(VoiceId voice);
void SetVoiceVolume(VoiceId voice, float volume);

}  // namespace platform
