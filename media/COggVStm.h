#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

class System;

// One music track of the Ogg Vorbis sound mode, open for the whole run.
struct OggStreamSlot {
    OggVorbis_File vf{};
    vorbis_info* info = nullptr;
    int32_t section = 0;
    std::FILE* file = nullptr;  // owned by the decoder once the stream is open
    int32_t bytesGot = 0;
    int32_t bytesWanted = 0;
    int32_t lastRead = 0;
    int32_t loopHit = 0;
    int64_t bytesSinceStart = 0;  // since the track's start or since the latest jump back
    int64_t loopAdjust = 0;       // 0 until the track's first jump back, then loopStart x 4
    uint8_t open = 0;
    // A rewind asked for by the main thread; the music thread serves it before its next fill of the track,
    // so a rewind never meets a fill of the same track.
    std::atomic<int32_t> rewindPending{0};

    void ClearOpen() { open = 0; }
    // Back to sample 0 with the intro to play again. Only the thread that fills the track calls it.
    void Rewind();
};

extern OggStreamSlot g_oggStreams[64];

// Opening and reading of the Ogg stream slots.
class COggVStm {
public:
    COggVStm();
    virtual ~COggVStm();

    bool Open(const char16_t* path, int track);
    // Fills one chunk of bytes of the track into dst, jumping back to the loop start at the loop end.
    bool Read(int bytes, int track, uint8_t* dst);
    void CloseStream(int track);
    // Asks for the track to start again from sample 0 at its next fill (safe while the music thread runs).
    static void RequestRewind(int track);

    System* pSystem = nullptr;
};

// Decodes a whole Ogg Vorbis file as 16-bit PCM, at most maxBytes of it, into dst; the stream's channel
// count and rate come back through channels and rate. Returns the bytes decoded or -1.
long DecodeOggFile(const char16_t* path, std::vector<uint8_t>* dst, size_t maxBytes, int* channels,
                   int* rate);

// "%s %s" of the path and the text under the caption "Message", when a text is given.
void ShowPathMessage(const char16_t* path, const char16_t* text);
