/*
 * Tests the wave file reader and the music fill that draws on it, using RIFF files assembled in
 * memory. The small put functions append little-endian fields, fmtBody and frameData make chunk
 * bodies, and riff wraps them into a file image that each test writes to its own temporary folder.
 * Since a frame's left sample is its own number, the fill test can tell from the bytes alone which
 * frame was played.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/System.h"
#include "media/CWaveReader.h"
#include "media/CXa2.h"
#include "tests/media/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Copies exactly four bytes, so shorter names need their padding space, as in "fmt ".
void putId(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
};

// Gives the 16 bytes of a plain format for 16-bit stereo at 44100 Hz. Only the tag and block
// alignment vary; the byte rate stays 176400 even when a case passes an alignment of 0.
std::vector<uint8_t> fmtBody(uint16_t tag, uint16_t blockAlign = 4) {
    std::vector<uint8_t> b;
    put16(b, tag);
    put16(b, 2);
    put32(b, 44100);
    put32(b, 44100u * 4);
    put16(b, blockAlign);
    put16(b, 16);
    return b;
}

// Stereo frames whose left and right samples are the frame number and its negative.
std::vector<uint8_t> frameData(uint32_t frames) {
    std::vector<uint8_t> b;
    for (uint32_t i = 0; i < frames; ++i) {
        put16(b, i & 0xFFFF);
        put16(b, static_cast<uint16_t>(-static_cast<int32_t>(i & 0x7FFF)));
    }
    return b;
}

std::vector<uint8_t> riff(const std::vector<Chunk>& chunks, const char* riffId = "RIFF",
                          const char* form = "WAVE") {
    // The body is gathered first because the size in the file header counts the form id and all
    // chunks, but not the eight header bytes before them.
    std::vector<uint8_t> body;
    putId(body, form);
    for (const Chunk& c : chunks) {
        putId(body, c.id.c_str());
        put32(body, static_cast<uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // Chunks start at even offsets, and the pad byte is not part of the chunk's size: a 3-byte
        // body is recorded as 3 but takes up 4 bytes.
        if (c.body.size() % 2 == 1) {
            body.push_back(0);  // pad byte
        }
    }
    std::vector<uint8_t> file;
    putId(file, riffId);
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

TEST(WaveReader, OpensOnlyWellFormedFiles) {
    const std::filesystem::path dir = TempDir("wave");
    std::vector<uint8_t> pcm18 = fmtBody(1);
    put16(pcm18, 0);
    std::vector<uint8_t> extensible = fmtBody(0xFFFE);
    // The count of extra bytes that follow. Their values run from 100 to 121, so a lost or shifted
    // byte shows in the comparison at the end of the loop.
    put16(extensible, 22);
    for (int i = 0; i < 22; ++i) {
        extensible.push_back(static_cast<uint8_t>(100 + i));
    }
    const std::vector<uint8_t> data = frameData(100);
    // Cutting at 14 bytes drops the last field, the bits per sample.
    std::vector<uint8_t> fmt14 = fmtBody(1);
    fmt14.resize(14);
    // formatBytes is compared only when the file opens. Plain PCM is expected to report 18 bytes
    // whether the file holds 16 or 18, and the extended format 18 + 22 = 40.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool opens;
        uint32_t formatBytes;
    };
    const Case cases[] = {
        {"PCM with a 16-byte format", riff({{"fmt ", fmtBody(1)}, {"data", data}}), true, 18},
        {"not RIFF", riff({{"fmt ", fmtBody(1)}, {"data", data}}, "RIFX"), false, 0},
        {"not WAVE", riff({{"fmt ", fmtBody(1)}, {"data", data}}, "RIFF", "AVI "), false, 0},
        {"a 14-byte format", riff({{"fmt ", fmt14}, {"data", data}}), false, 0},
        {"PCM padded to 18 bytes", riff({{"fmt ", pcm18}, {"data", data}}), true, 18},
        {"a format with 22 extra bytes", riff({{"fmt ", extensible}, {"data", data}}), true, 40},
        {"a chunk before the data",
         riff({{"fmt ", fmtBody(1)}, {"LIST", std::vector<uint8_t>(26, 7)}, {"data", data}}), true, 18},
        {"an odd-sized chunk and its pad byte",
         riff({{"fmt ", fmtBody(1)}, {"junk", {1, 2, 3}}, {"data", data}}), true, 18},
        {"no data chunk", riff({{"fmt ", fmtBody(1)}}), false, 18},
        {"a block alignment of 0", riff({{"fmt ", fmtBody(1, 0)}, {"data", data}}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / "t.wav";
        WriteBytes(path, c.file);
        CWaveReader reader;
        const bool opened = reader.Open(GamePath(path).c_str());
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            ASSERT_NE(reader.format, nullptr);
            EXPECT_EQ(reader.format->Bytes(), c.formatBytes);
            // Checked before the read below, because reading counts this size down.
            EXPECT_EQ(reader.data.size, data.size());
            uint8_t first[8];
            uint32_t got = 0;
            // The first eight bytes are frames 0 and 1. Getting them back shows that the reader
            // stands at the start of the data, past any chunk in between.
            EXPECT_TRUE(reader.Read(8, first, &got));
            EXPECT_EQ(got, 8u);
            EXPECT_EQ(std::memcmp(first, data.data(), 8), 0);
        }
        // The extra bytes begin at offset 18, after the 16 fixed bytes and the 2-byte count.
        if (c.formatBytes == 40 && reader.format != nullptr) {
            EXPECT_EQ(reader.format->extra, std::vector<uint8_t>(extensible.begin() + 18, extensible.end()));
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(WaveReader, AReadTakesNoMoreThanTheCountdown) {
    const std::filesystem::path dir = TempDir("wave-read");
    WriteBytes(dir / "t.wav", riff({{"fmt ", fmtBody(1)}, {"data", frameData(5000)}}));
    CWaveReader reader;
    ASSERT_TRUE(reader.Open(GamePath(dir / "t.wav").c_str()));
    // The file holds 20000 bytes of data, so it is this lowered countdown, not the end of the
    // file, that must stop the read at 1000.
    reader.data.size = 1000;
    std::vector<uint8_t> chunk(32768, 0xAB);
    uint32_t got = 0;
    EXPECT_TRUE(reader.Read(32768, chunk.data(), &got));
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(reader.data.size, 0u);
    // The filler value is still there, so nothing was written past the bytes reported.
    EXPECT_EQ(chunk[1000], 0xAB);
    std::filesystem::remove_all(dir);
}

TEST(WaveReader, TheMusicFillLoopsInsideTheDataAndNeverRepeatsOldBytes) {
    const std::filesystem::path dir = TempDir("wave-fill");
    System system;
    CXa2 sound;
    sound.pSystem = &system;
    // claimedFrames is what the data chunk's size says, fileFrames what the file really holds.
    // playedEnd is exclusive: the frame after playedEnd - 1 is playedStart.
    struct Case {
        const char* name;
        uint32_t fileFrames, claimedFrames, loopStart, loopLength;
        uint32_t playedStart, playedEnd;
    };
    const Case cases[] = {
        {"a loop inside the data", 5000, 5000, 1000, 3000, 1000, 4000},
        {"loop length 0 loops to the end of the data", 5000, 5000, 1000, 0, 1000, 5000},
        {"a loop end past the data loops to its end", 5000, 5000, 1000, 100000, 1000, 5000},
        {"a data chunk longer than the file ends with the file", 3000, 5000, 500, 0, 500, 3000},
    };
    constexpr int kTrack = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = riff({{"fmt ", fmtBody(1)}, {"data", frameData(c.claimedFrames)}});
        // Cuts frames off the end but leaves the sizes in the headers alone. For 5000 claimed and
        // 3000 real frames this removes 8000 bytes; in the other cases it removes none.
        file.resize(file.size() - (c.claimedFrames - c.fileFrames) * 4);
        WriteBytes(dir / "t.wav", file);
        CWaveReader& reader = g_waveStreams[kTrack];
        ASSERT_TRUE(reader.Open(GamePath(dir / "t.wav").c_str()));
        system.runtime.loopStart[kTrack] = static_cast<int32_t>(c.loopStart);
        system.runtime.loopLength[kTrack] = static_cast<int32_t>(c.loopLength);
        ASSERT_TRUE(reader.RewindToLoopEnd(c.loopStart, c.loopLength));
        std::vector<uint8_t> chunk(32768, 0xAB);
        uint32_t expected = 0;
        // Three fills cover 24576 frames, so every case wraps, also in mid-chunk. In the first
        // case the first chunk holds frames 0 to 3999, then 1000 to 3999, then 1000 to 2191, and
        // the second chunk must go on at 2192.
        for (int n = 0; n < 3; ++n) {
            sound.ReadWaveStream(32768, kTrack, chunk.data());
            for (size_t f = 0; f < 8192; ++f) {
                const auto left = static_cast<uint16_t>(chunk[f * 4] | chunk[f * 4 + 1] << 8);
                ASSERT_EQ(left, expected & 0xFFFF) << "chunk " << n << " frame " << f;
                expected = expected + 1 == c.playedEnd ? c.playedStart : expected + 1;
            }
        }
        // A rewind asked for meanwhile starts the next chunk at the first frame.
        sound.pSystem->runtime.soundMode = 1;
        reader.rewindPending = 1;
        sound.ReadWaveStream(32768, kTrack, chunk.data());
        EXPECT_EQ(chunk[0] | chunk[1] << 8, 0);
        EXPECT_EQ(chunk[4] | chunk[5] << 8, 1);
        // The reader is a shared global slot. Closing it readies it for the next case, and after
        // the last one gives the closed track that the silence check needs.
        reader.Close();
    }
    // A closed track gives silence.
    std::vector<uint8_t> chunk(32768, 0xAB);
    sound.ReadWaveStream(32768, kTrack, chunk.data());
    EXPECT_EQ(chunk, std::vector<uint8_t>(32768, 0));
    std::filesystem::remove_all(dir);
}
