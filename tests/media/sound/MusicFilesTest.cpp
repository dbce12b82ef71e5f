// Music files: each distinct file is opened once and shared by the tracks that name it, each track
// with its own place in it; and the decoder never reads past the file's Ogg data, so junk after it
// costs a bounded amount of reading.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "media/COggVStm.h"
#include "tests/media/sound/SoundFolder.h"

using namespace soundtest;

namespace {

constexpr size_t kTuneFrames = 88200;  // two seconds
constexpr size_t kJunkBytes = 3 << 20;
constexpr int64_t kWalkBlock = 65536;

// Bytes that are no Ogg data and never turn into any.
std::vector<uint8_t> Junk(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 7;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void AppendBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> all = ReadBytes(path);
    all.insert(all.end(), bytes.begin(), bytes.end());
    WriteBytes(path, all);
}

std::vector<int16_t> ReadChunks(int track, int count) {
    COggVStm ogg;
    std::vector<int16_t> out;
    std::vector<uint8_t> chunk(kChunkBytes);
    for (int i = 0; i < count; ++i) {
        ogg.Read(kChunkBytes, track, chunk.data());
        const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
        out.insert(out.end(), s, s + kChunkBytes / 2);
    }
    return out;
}

std::vector<int16_t> Frames(const std::vector<int16_t>& straight, size_t from, size_t count) {
    return {straight.begin() + static_cast<std::ptrdiff_t>(from * 2),
            straight.begin() + static_cast<std::ptrdiff_t>((from + count) * 2)};
}

// The sample world's case: one file named by 58 of the 64 tracks, another by the rest; every effect
// is one short file.
class MusicFiles : public testing::Test {
protected:
    void SetUp() override {
        folder.WriteTune("tune_000.ogg", kTuneFrames, 3);
        folder.WriteTune("tune_001.ogg", kTuneFrames, 4);
        WriteOgg(folder.File("efct_000.ogg"), TestSignal(2205, 5), 2);
        std::vector<std::string> tracks(SoundFolder::kTracks, "tune_000.ogg");
        for (int t = 58; t < SoundFolder::kTracks; ++t) tracks[t] = "tune_001.ogg";
        folder.WriteList(tracks, std::vector<std::string>(SoundFolder::kEffects, "efct_000.ogg"));
        straight = DecodeStraight(folder.File("tune_000.ogg"));
    }
    bool Load() {
        folder.StartGame();
        const bool loaded = folder.LoadAllSounds();
        folder.StopMusicThread();
        return loaded;
    }

    SoundFolder folder{"music-files"};
    std::vector<int16_t> straight;
};

TEST_F(MusicFiles, TracksThatNameOneFileShareItAndEachKeepsItsOwnPlace) {
    ASSERT_TRUE(Load());
    std::set<const OggFile*> files;
    for (int t = 0; t < SoundFolder::kTracks; ++t) {
        ASSERT_EQ(g_oggStreams[t].open, 1) << t;
        files.insert(g_oggStreams[t].stream.get());
    }
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(g_oggStreams[0].stream.get(), g_oggStreams[57].stream.get());
    EXPECT_NE(g_oggStreams[57].stream.get(), g_oggStreams[58].stream.get());

    // Track 3 plays two chunks, track 5 (the same file) starts from its beginning, track 3 goes on
    // where it stopped, and a rewind of track 5 leaves track 3 where it is.
    EXPECT_EQ(ReadChunks(3, 2), Frames(straight, 0, 2 * kChunkFrames));
    EXPECT_EQ(ReadChunks(5, 1), Frames(straight, 0, kChunkFrames));
    EXPECT_EQ(ReadChunks(3, 1), Frames(straight, 2 * kChunkFrames, kChunkFrames));
    COggVStm::RequestRewind(5);
    EXPECT_EQ(ReadChunks(5, 1), Frames(straight, 0, kChunkFrames));
    EXPECT_EQ(ReadChunks(3, 1), Frames(straight, 3 * kChunkFrames, kChunkFrames));
    EXPECT_EQ(ReadChunks(5, 1), Frames(straight, kChunkFrames, kChunkFrames));
}

TEST_F(MusicFiles, JunkAfterTheOggDataIsReadAtMostOnceAndOnlyUpToTheGapLimit) {
    const auto clean = static_cast<int64_t>(std::filesystem::file_size(folder.File("tune_000.ogg")));
    AppendBytes(folder.File("tune_000.ogg"), Junk(kJunkBytes));
    ASSERT_TRUE(Load());
    const OggFile& file = *g_oggStreams[0].stream;
    EXPECT_EQ(file.dataEnd, clean);
    // One walk over the data and the gap, and the decoder's own reading of the data (its headers,
    // its last page) for the 58 tracks together.
    EXPECT_LE(file.bytesRead, static_cast<uint64_t>(3 * clean + OggFile::kOggGapLimit + 2 * kWalkBlock));
    EXPECT_EQ(ReadChunks(9, 4), Frames(straight, 0, 4 * kChunkFrames));
}

// What opening a file reads, and what it opens as.
TEST(OggFileOpen, ReadsNoMoreThanTheOggDataAndTheGapAfterIt) {
    const std::filesystem::path dir = TempDir("ogg-open");
    const std::filesystem::path tune = dir / "tune.ogg";
    WriteOgg(tune, TestSignal(22050, 8), 2);
    const auto clean = static_cast<int64_t>(std::filesystem::file_size(tune));
    const std::vector<uint8_t> tuneBytes = ReadBytes(tune);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        OggOpenResult result;
        int64_t dataEnd;
    };
    std::vector<uint8_t> junkAfter = tuneBytes;
    const std::vector<uint8_t> junk = Junk(kJunkBytes);
    junkAfter.insert(junkAfter.end(), junk.begin(), junk.end());
    // A short stretch of junk between two copies of the stream: both stay data.
    std::vector<uint8_t> gapInside = tuneBytes;
    gapInside.insert(gapInside.end(), junk.begin(), junk.begin() + 100000);
    gapInside.insert(gapInside.end(), tuneBytes.begin(), tuneBytes.end());
    const Case cases[] = {
        {"a clean file", tuneBytes, OggOpenResult::Opened, clean},
        {"3 MB of junk after the data", junkAfter, OggOpenResult::Opened, clean},
        {"100 KB of junk between two streams", gapInside, OggOpenResult::Opened, 2 * clean + 100000},
        {"junk only", junk, OggOpenResult::NotOgg, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / "case.ogg";
        WriteBytes(path, c.bytes);
        OggFile ogg;
        EXPECT_EQ(OpenOggFile(path.string(), ogg), c.result);
        EXPECT_EQ(ogg.dataEnd, c.dataEnd);
        EXPECT_LE(ogg.bytesRead,
                  static_cast<uint64_t>(3 * c.dataEnd + OggFile::kOggGapLimit + 2 * kWalkBlock));
    }
    OggFile missing;
    EXPECT_EQ(OpenOggFile((dir / "missing.ogg").string(), missing), OggOpenResult::NoFile);
    std::filesystem::remove_all(dir);
}

}  // namespace
