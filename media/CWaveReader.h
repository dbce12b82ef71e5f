#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/MusicTracks.h"

// The format of a WAV file as its "fmt " chunk gives it: 18 bytes for PCM (extraSize 0), the
// extra bytes behind them for other tags.
struct WaveFormat {
    uint16_t formatTag = 0;  // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    std::vector<uint8_t> extra;

    // The size of the whole description: 18 + extraSize.
    uint32_t Bytes() const { return 18u + extraSize; }
};

// One RIFF chunk: its identifier, its size (for "data": the countdown of bytes left to read), the form
// type of a "RIFF" chunk, and the file position of its first data byte.
struct ChunkInfo {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    long dataOffset = 0;
};

// A reader of RIFF WAVE files. The 64 music tracks of the WAV sound mode stay open as readers that the
// music thread reads chunk by chunk while the data countdown says how many bytes remain before the loop end.
class CWaveReader {
public:
    CWaveReader();
    virtual ~CWaveReader();

    // Seeks just past "WAVE" and finds the "data" chunk: afterwards data.size is the data length and the
    // file stands at the first sample byte.
    bool ResetToData();
    // Copies the smaller of the wanted bytes and the countdown; the countdown drops by what is taken.
    bool Read(uint32_t bytesWanted, uint8_t* dst, uint32_t* bytesRead);
    bool Seek(long offset);
    bool Open(const char16_t* path);
    void Close();
    // The loop end in bytes from the first sample byte for a loop region in sample frames of 4 bytes: a loop
    // length of 0 or a loop end past the data loops to the end of the data.
    uint32_t LoopEndBytes(uint32_t loopStartFrames, uint32_t loopLengthFrames) const;
    // The loop start in bytes; one past the data loops the whole track.
    uint32_t LoopStartBytes(uint32_t loopStartFrames) const;
    // Back to the first sample byte with the countdown at the loop end.
    bool RewindToLoopEnd(uint32_t loopStartFrames, uint32_t loopLengthFrames);

    WaveFormat* format = nullptr;  // owned
    std::FILE* file = nullptr;     // the open file, null when closed
    ChunkInfo data;
    ChunkInfo riff;
    uint32_t dataBytes = 0;  // the data chunk's whole length, found by ResetToData
    // A rewind asked for by the main thread, carried out by the music thread before its next fill.
    std::atomic<int32_t> rewindPending{0};
};

// Opens a WAV file and reads its format into reader->format; on success *file holds the open file.
bool OpenWaveFile(const char16_t* path, std::FILE** file, CWaveReader* reader, ChunkInfo* riff);
// The format steps of OpenWaveFile on a file already open; the file stays open either way.
bool ParseWaveHeader(std::FILE* file, CWaveReader* reader, ChunkInfo* riff);
bool FindWaveData(std::FILE* file, ChunkInfo* data, const ChunkInfo* riff);
bool ReadWaveChunk(std::FILE* file, ChunkInfo* data, uint32_t bytesWanted, uint8_t* dst, uint32_t* bytesRead);
bool SeekWave(std::FILE* file, long offset);

// The readers of the 64 music tracks in the WAV sound mode.
extern CWaveReader g_waveStreams[kMusicTracks];
