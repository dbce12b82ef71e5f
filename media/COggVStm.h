#pragma once

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/MusicTracks.h"

class System;

// An Ogg Vorbis file open for decoding. The decoder sees the file only up to the end of its Ogg data:
// the end of its last page, found by one walk over the pages, which gives up after
// kOggGapLimit bytes in which no page begins. Bytes past that end (junk appended to a file) are
// never read, so a damaged file costs at most its Ogg data and kOggGapLimit bytes more of reading.
struct OggFile {
    static constexpr int64_t kOggGapLimit = 1 << 20;

    OggFile() = default;
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;
    ~OggFile();  // clears the decoder, which closes the file

    OggVorbis_File vf{};
    bool decoding = false;  // vf holds an open stream
    std::FILE* file = nullptr;
    int64_t dataEnd = 0;     // where the Ogg data ends
    int64_t offset = 0;      // the decoder's place in the file
    uint64_t bytesRead = 0;  // every byte taken from the file, the walk over the pages included
    int positionedFor = -1;  // the music track whose place the decoder holds; -1 none
};

enum class OggOpenResult { Opened, NoFile, NotOgg };
// Opens the file at the native path and its Ogg Vorbis stream; touches nothing shared.
OggOpenResult OpenOggFile(const std::string& nativePath, OggFile& ogg);

// One music track of the Ogg Vorbis sound mode, open for the whole run.
struct OggStreamSlot {
    // The track's file, shared by every track that names the same file; each track keeps its own place.
    std::shared_ptr<OggFile> stream;
    vorbis_info* info = nullptr;
    int32_t section = 0;
    int32_t bytesGot = 0;
    int32_t bytesWanted = 0;
    int32_t lastRead = 0;
    int32_t loopHit = 0;
    int64_t bytesSinceStart = 0;  // since the track's start or since the latest jump back
    int64_t loopAdjust = 0;       // 0 until the track's first jump back, then loopStart x 4
    int64_t position = 0;         // the track's place in its stream, in sample frames
    uint8_t open = 0;
    // A rewind asked for by the main thread; the music thread serves it before its next fill of the track,
    // so a rewind never meets a fill of the same track.
    std::atomic<int32_t> rewindPending{0};

    void ClearOpen() { open = 0; }
    // Back to sample 0 with the intro to play again. Only the thread that fills the track calls it.
    void Rewind();
};

extern OggStreamSlot g_oggStreams[kMusicTracks];

// A music file opened for streaming, or why it did not open.
struct OpenedMusicFile {
    enum class Failure { None, NoFile, NotOgg, NotStereo, NoInfo };
    std::shared_ptr<OggFile> stream;
    Failure failure = Failure::None;
    std::string nativePath;
};
// Opens a music file as the tracks need it (every link stereo, stream information present); prints
// nothing and touches nothing shared, so files open on any thread.
OpenedMusicFile OpenMusicFile(const char16_t* path);

// Opening and reading of the Ogg stream slots.
class COggVStm {
public:
    COggVStm();
    virtual ~COggVStm();

    bool Open(const char16_t* path, int track);
    // The track takes a file opened before: on failure the file's console text is written and the
    // track stays closed.
    bool Attach(const OpenedMusicFile& opened, int track);
    // Fills one chunk of bytes of the track into dst, jumping back to the loop start at the loop end.
    bool Read(int bytes, int track, uint8_t* dst);
    void CloseStream(int track);
    // Asks for the track to start again from sample 0 at its next fill (safe while the music thread runs).
    static void RequestRewind(int track);

    System* pSystem = nullptr;
};

// Decodes a whole Ogg Vorbis file as 16-bit PCM, at most maxBytes of it, into dst; the stream's channel
// count and rate come back through channels and rate. Returns the bytes decoded or -1. The console text
// of a failure goes to failureText when it is given (so that files decode on any thread), else to the
// standard error stream.
long DecodeOggFile(const char16_t* path, std::vector<uint8_t>* dst, size_t maxBytes, int* channels, int* rate,
                   std::string* failureText = nullptr);

// "%s %s" of the path and the text under the caption "Message", when a text is given.
void ShowPathMessage(const char16_t* path, const char16_t* text);
