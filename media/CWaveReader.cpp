/*
 * Parses RIFF WAVE files and hands out their sample bytes piece by piece. Opening checks the RIFF
 * header, builds a WaveFormat from the "fmt " chunk, then finds the "data" chunk, whose size field
 * becomes the countdown that reads lower. Loop points come in as sample frames and are turned into
 * byte offsets held within dataBytes, so ResetToData must have succeeded before they are asked
 * for. The free functions do the file work, and the class methods lend them the reader's own file,
 * riff and data.
 */
#include "media/CWaveReader.h"

#include <string>

#include "platform/Text.h"

CWaveReader g_waveStreams[kMusicTracks];

namespace {

// The first character goes into the lowest byte, the order in which readU32le assembles file
// bytes, so identifiers compare as plain integers.
constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kRiff = fourCc('R', 'I', 'F', 'F');
constexpr uint32_t kWave = fourCc('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = fourCc('f', 'm', 't', ' ');
constexpr uint32_t kData = fourCc('d', 'a', 't', 'a');

uint16_t readU16le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t readU32le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool readExact(std::FILE* file, void* dst, size_t bytes) {
    return std::fread(dst, 1, bytes, file) == bytes;
}

// Measures by seeking to the end, then puts the position back so the caller keeps its place; -1
// means the length could not be found.
long fileLength(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long length = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return length;
}

// The end of the RIFF chunk's data, never past the end of the file.
long riffEnd(std::FILE* file, const ChunkInfo* riff) {
    const long length = fileLength(file);
    // Summed in 64 bits, since a size near 4 GB would overflow where long has 32 bits.
    const long long end = static_cast<long long>(riff->dataOffset) + riff->size;
    return (length >= 0 && end > length) ? length : static_cast<long>(end);
}

// Walks the chunks inside the RIFF chunk from the file's current position to the one named id.
// Chunks of odd size are followed by one pad byte.
bool findChunk(std::FILE* file, const ChunkInfo* riff, uint32_t id, ChunkInfo* found) {
    const long end = riffEnd(file, riff);
    long pos = std::ftell(file);
    // A chunk header takes 8 bytes, so the walk stops once fewer remain.
    while (pos >= 0 && pos + 8 <= end) {
        uint8_t header[8];
        if (std::fseek(file, pos, SEEK_SET) != 0 || !readExact(file, header, 8)) {
            return false;
        }
        const uint32_t chunkId = readU32le(header);
        const uint32_t size = readU32le(header + 4);
        if (chunkId == id) {
            found->id = chunkId;
            found->size = size;
            found->formType = 0;
            found->dataOffset = pos + 8;
            return true;
        }
        // The size field leaves out header and pad byte: a 5-byte chunk at 12 puts the next one at
        // 12 + 8 + 5 + 1 = 26. A 64-bit sum keeps a huge size from wrapping back to an earlier
        // position.
        const long long next = static_cast<long long>(pos) + 8 + size + (size & 1u);
        if (next > end) {
            return false;
        }
        pos = static_cast<long>(next);
    }
    return false;
}

}  // namespace

bool ParseWaveHeader(std::FILE* file, CWaveReader* reader, ChunkInfo* riff) {
    // The old format goes first, so a failed parse leaves null here and not the description of an
    // earlier file.
    delete reader->format;
    reader->format = nullptr;

    uint8_t header[12];
    if (std::fseek(file, 0, SEEK_SET) != 0 || !readExact(file, header, 12)) {
        return false;
    }
    if (readU32le(header) != kRiff || readU32le(header + 8) != kWave) {
        return false;
    }
    riff->id = kRiff;
    riff->size = readU32le(header + 4);
    riff->formType = kWave;
    // The RIFF data starts with the form type itself, so the first inner chunk lies 4 bytes
    // further on, at 12, where the header read has left the file.
    riff->dataOffset = 8;

    ChunkInfo fmt;
    if (!findChunk(file, riff, kFmt, &fmt) || fmt.size < 16) {
        return false;
    }
    uint8_t fields[16];
    if (std::fseek(file, fmt.dataOffset, SEEK_SET) != 0 || !readExact(file, fields, 16)) {
        return false;
    }
    auto* format = new WaveFormat();
    format->formatTag = readU16le(fields);
    format->channels = readU16le(fields + 2);
    format->samplesPerSec = readU32le(fields + 4);
    format->avgBytesPerSec = readU32le(fields + 8);
    format->blockAlign = readU16le(fields + 12);
    format->bitsPerSample = readU16le(fields + 14);
    // Other tags carry an extra size and extra bytes, which must lie inside the chunk.
    if (format->formatTag != 1 && fmt.size >= 18) {
        uint8_t extraSize[2];
        if (!readExact(file, extraSize, 2)) {
            delete format;
            return false;
        }
        format->extraSize = readU16le(extraSize);
        // An extraSize of 22 needs 18 + 22 = 40 bytes: a chunk of 40 passes, one of 38 is refused
        // before the extra bytes are read.
        if (format->Bytes() > fmt.size) {
            delete format;
            return false;
        }
        format->extra.resize(format->extraSize);
        if (format->extraSize > 0 && !readExact(file, format->extra.data(), format->extraSize)) {
            delete format;
            return false;
        }
    }
    // A block alignment of 0 describes no playable sample frame.
    if (format->blockAlign == 0) {
        delete format;
        return false;
    }
    // The reader takes ownership only after every check has passed; until here each failure
    // deletes the format itself.
    reader->format = format;
    return true;
}

bool OpenWaveFile(const char16_t* path, std::FILE** file, CWaveReader* reader, ChunkInfo* riff) {
    std::FILE* opened = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (opened == nullptr) {
        return false;
    }
    if (!ParseWaveHeader(opened, reader, riff)) {
        // The caller's *file is written only on success, so a file that opens but does not parse
        // has to be closed here.
        std::fclose(opened);
        return false;
    }
    *file = opened;
    return true;
}

bool FindWaveData(std::FILE* file, ChunkInfo* data, const ChunkInfo* riff) {
    // Skipping the 4-byte form type restarts the search at the first inner chunk, wherever earlier
    // reads left the file.
    if (file == nullptr || std::fseek(file, riff->dataOffset + 4, SEEK_SET) != 0) {
        return false;
    }
    if (!findChunk(file, riff, kData, data)) {
        return false;
    }
    return std::fseek(file, data->dataOffset, SEEK_SET) == 0;
}

bool ReadWaveChunk(std::FILE* file, ChunkInfo* data, uint32_t bytesWanted, uint8_t* dst,
                   uint32_t* bytesRead) {
    *bytesRead = 0;
    if (file == nullptr) {
        return false;
    }
    const uint32_t n = bytesWanted < data->size ? bytesWanted : data->size;
    // The countdown drops by the amount asked for, even if fread delivers less; a short read shows
    // in *bytesRead and the false result. At a countdown of 0 the call succeeds with 0 bytes.
    data->size -= n;
    const size_t got = std::fread(dst, 1, n, file);
    *bytesRead = static_cast<uint32_t>(got);
    return got == n;
}

bool SeekWave(std::FILE* file, long offset) {
    return file != nullptr && std::fseek(file, offset, SEEK_SET) == 0;
}

CWaveReader::CWaveReader() = default;

CWaveReader::~CWaveReader() {
    if (file != nullptr) {
        std::fclose(file);
    }
    delete format;
}

bool CWaveReader::ResetToData() {
    if (!FindWaveData(file, &data, &riff)) {
        return false;
    }
    // A data chunk that claims more than the file holds ends where the file ends.
    const long length = fileLength(file);
    // For a file of 1044 bytes with data at 44, 1000 are available, so a claimed 4000 is cut to
    // 1000. An unknown length counts as nothing available.
    const long long available = length < 0 ? 0 : static_cast<long long>(length) - data.dataOffset;
    if (available < static_cast<long long>(data.size)) {
        data.size = available < 0 ? 0 : static_cast<uint32_t>(available);
    }
    // Kept apart from data.size, which reads count down, because the loop calculations need the
    // full length.
    dataBytes = data.size;
    return true;
}

bool CWaveReader::Read(uint32_t bytesWanted, uint8_t* dst, uint32_t* bytesRead) {
    return ReadWaveChunk(file, &data, bytesWanted, dst, bytesRead);
}

bool CWaveReader::Seek(long offset) {
    return SeekWave(file, offset);
}

bool CWaveReader::Open(const char16_t* path) {
    Close();
    // Close leaves the format in place, so it is dropped separately before the new file is tried.
    delete format;
    format = nullptr;
    if (!OpenWaveFile(path, &file, this, &riff)) {
        return false;
    }
    return ResetToData();
}

void CWaveReader::Close() {
    if (file != nullptr) {
        std::fclose(file);
        // A null file makes later reads, seeks and resets return false.
        file = nullptr;
    }
}

uint32_t CWaveReader::LoopStartBytes(uint32_t loopStartFrames) const {
    // A frame counts as 4 bytes whatever the format says: frame 44100 starts at byte 176400. The
    // 64-bit product cannot wrap.
    const uint64_t start = static_cast<uint64_t>(loopStartFrames) * 4;
    return start >= dataBytes ? 0 : static_cast<uint32_t>(start);
}

uint32_t CWaveReader::LoopEndBytes(uint32_t loopStartFrames, uint32_t loopLengthFrames) const {
    // Start 1000 and length 2000 give (1000 + 2000) * 4 = 12000; with only 10000 data bytes the
    // result is 10000.
    const uint64_t end = (static_cast<uint64_t>(loopStartFrames) + loopLengthFrames) * 4;
    if (loopLengthFrames == 0 || end > dataBytes) {
        return dataBytes;
    }
    return static_cast<uint32_t>(end);
}

bool CWaveReader::RewindToLoopEnd(uint32_t loopStartFrames, uint32_t loopLengthFrames) {
    if (!ResetToData()) {
        return false;
    }
    // Replaces the full length set by ResetToData, so the intro and the first pass of the loop are
    // read in one run before any jump back.
    data.size = LoopEndBytes(loopStartFrames, loopLengthFrames);
    return true;
}
