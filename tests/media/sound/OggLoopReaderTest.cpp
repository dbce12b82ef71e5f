/*
 * Compares what COggVStm::Read delivers chunk by chunk with a plain decode of the same file,
 * joined up as the loop points demand. The fixture writes a two-second stereo file, decodes it
 * once for reference and opens it as one track. Each looping test then sets loop points, reads
 * whole chunks and checks where the sound jumps back. The last two tests open files that must be
 * refused, in slots of their own.
 */
#include <gtest/gtest.h>

#include "app/System.h"
#include "media/COggVStm.h"
#include "tests/media/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

constexpr int kTrack = 7;
constexpr size_t kFileFrames = 88200;  // two seconds

class OggLoopReader : public testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir("ogg-loop");
        path_ = dir_ / "track.ogg";
        WriteOgg(path_, TestSignal(kFileFrames, 99), 2);
        straight_ = DecodeStraight(path_);
        // The reader takes its loop points from this System, so these tests need no Game; it is
        // set before the reader is used.
        ogg_.pSystem = &system_;
        ASSERT_TRUE(ogg_.Open(GamePath(path_).c_str(), kTrack));
    }
    void TearDown() override {
        // The stream table is global and outlives the fixture, so the slot is closed here, before
        // its file is deleted.
        ogg_.CloseStream(kTrack);
        std::filesystem::remove_all(dir_);
    }
    void SetLoop(uint32_t start, uint32_t length) {
        // The runtime fields are signed: a start of 4000000000 is stored as -294967296, and the
        // reader must still treat it as lying past the file.
        system_.runtime.loopStart[kTrack] = static_cast<int32_t>(start);
        system_.runtime.loopLength[kTrack] = static_cast<int32_t>(length);
    }
    std::vector<int16_t> ReadChunks(int count) {
        std::vector<int16_t> out;
        // Filled with a pattern, so bytes that the first Read leaves unwritten do not pass for
        // silence.
        std::vector<uint8_t> chunk(kChunkBytes, 0xAB);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(ogg_.Read(kChunkBytes, kTrack, chunk.data()));
            const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
            out.insert(out.end(), s, s + kChunkBytes / 2);
        }
        return out;
    }

    std::filesystem::path dir_, path_;
    // Interleaved stereo samples, so frame n begins at index 2 * n and the frame count is half the
    // size.
    std::vector<int16_t> straight_;
    System system_;
    COggVStm ogg_;
};

TEST_F(OggLoopReader, DecodesLikeAStraightDecodeWithJumpsBackAtTheLoopEnd) {
    const size_t total = straight_.size() / 2;
    ASSERT_GE(total, kFileFrames);
    struct Case {
        const char* name;
        uint32_t loopStart, loopLength;
        size_t expectStart, expectEnd;  // the loop as played
    };
    // A chunk is 8192 frames. An end at 40000 falls 7232 frames into the fifth chunk, an end at
    // 40960 exactly between the fifth and sixth, and a loop of 3000 frames forces several jumps
    // within a single chunk.
    const Case cases[] = {
        {"loop end inside a chunk", 10000, 30000, 10000, 40000},
        {"loop end on a chunk boundary", 5000, 5 * kChunkFrames - 5000, 5000, 5 * kChunkFrames},
        {"loop shorter than a chunk", 20000, 3000, 20000, 23000},
        {"loop length 0 loops to the end of the data", 30000, 0, 30000, total},
        {"loop end past the file loops to the end of the data", 30000, 900000, 30000, total},
        {"loop start past the file loops the whole track", 4000000000u, 1000, 0, total},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLoop(c.loopStart, c.loopLength);
        // The previous case leaves the track somewhere inside its loop; the comparison below
        // counts from frame 0.
        COggVStm::RequestRewind(kTrack);
        const std::vector<int16_t> out = ReadChunks(20);
        int jumps = 0;
        const std::string mismatch =
            CheckLoopedStream(out, straight_, 0, {c.expectStart, c.expectEnd, 4096, false}, &jumps);
        EXPECT_EQ(mismatch, "");
        // Twenty chunks hold 163,840 frames: every case crosses its loop end at least once.
        EXPECT_GE(jumps, 1);
    }
}

TEST_F(OggLoopReader, AJumpOnAChunkBoundaryStartsTheNextChunkAtTheLoopStart) {
    SetLoop(5000, 5 * kChunkFrames - 5000);
    const std::vector<int16_t> out = ReadChunks(6);
    // The first five chunks end exactly at the loop end, 40960, so the sixth must hold nothing
    // from beyond it.
    const std::vector<int16_t> sixth(out.begin() + 5 * kChunkFrames * 2, out.end());
    const std::vector<int16_t> fromLoopStart(straight_.begin() + 5000 * 2,
                                             straight_.begin() + (5000 + kChunkFrames) * 2);
    EXPECT_EQ(sixth, fromLoopStart);
}

TEST_F(OggLoopReader, ARewindAfterFiveChunksStartsTheNextChunkAtSampleZero) {
    SetLoop(10000, 30000);
    // Five chunks are 40960 frames, 960 past the loop end, so the reader has already jumped once.
    // The rewind must still lead to frame 0, not to the loop start at 10000.
    ReadChunks(5);
    COggVStm::RequestRewind(kTrack);
    const std::vector<int16_t> out = ReadChunks(8);
    const std::string mismatch = CheckLoopedStream(out, straight_, 0, {10000, 40000, 4096, false});
    EXPECT_EQ(mismatch, "");
}

TEST_F(OggLoopReader, AMonoTrackDoesNotOpen) {
    const std::filesystem::path mono = dir_ / "mono.ogg";
    WriteOgg(mono, TestSignal(4410, 5, 1), 1);
    // The mono refusal is reported on standard output, while the one for data that is not Ogg goes
    // to standard error.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ogg_.Open(GamePath(mono).c_str(), 8));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("that are entirely stereo."), std::string::npos);
    EXPECT_EQ(g_oggStreams[8].open, 0);
}

TEST_F(OggLoopReader, AFileThatIsNoOggStreamDoesNotOpen) {
    const std::filesystem::path bad = dir_ / "bad.ogg";
    WriteBytes(bad, std::vector<uint8_t>(1000, 0x11));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ogg_.Open(GamePath(bad).c_str(), 9));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Input does not appear to be an Ogg bitstream."),
              std::string::npos);
    EXPECT_EQ(g_oggStreams[9].open, 0);
}

}  // namespace
