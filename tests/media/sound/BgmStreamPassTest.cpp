#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>

#include "app/System.h"
#include "media/BgmStream.h"
#include "media/COggVStm.h"
#include "tests/media/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

// A voice that plays a chunk whenever the test says so, and keeps what it played.
class FakeVoice : public BgmVoice {
public:
    int QueuedBuffers() override { return static_cast<int>(queue.size()); }
    bool Submit(const uint8_t* data, int bytes) override {
        queue.emplace_back(data, data + bytes);
        ++submits;
        return true;
    }
    void Stop() override { started = false; }
    void Flush() override { queue.clear(); }
    void Start() override { started = true; }
    void Play(int chunks) {
        for (int i = 0; i < chunks && started && !queue.empty(); ++i) {
            played.push_back(queue.front());
            queue.pop_front();
        }
    }

    std::deque<std::vector<uint8_t>> queue;
    std::vector<std::vector<uint8_t>> played;
    bool started = false;
    int submits = 0;
};

// Each chunk of a fake track holds the track and its running number, so the tests can tell where it came
// from.
struct Tagged {
    int track;
    int number;
};
Tagged tagOf(const std::vector<uint8_t>& chunk) {
    Tagged t{};
    std::memcpy(&t.track, chunk.data(), 4);
    std::memcpy(&t.number, chunk.data() + 4, 4);
    return t;
}

class BgmStreamPasses : public testing::Test {
protected:
    void SetUp() override {
        g_bgmVoiceStarted = 0;
        g_bgmLastTrack = 0;
        for (int32_t& h : g_bgmHalfToggle) {
            h = 0;
        }
        for (auto& b : buffers_) {
            b.assign(3 * kChunkBytes, 0);
        }
        env_.runtime = &system_.runtime;
        env_.voice = &voice_;
        env_.trackBuffers = buffers_;
        env_.chunkBytes = kChunkBytes;
        env_.fill = [this](int track, uint8_t* dst, int bytes) {
            std::memset(dst, 0, static_cast<size_t>(bytes));
            const int number = next_[track]++;
            std::memcpy(dst, &track, 4);
            std::memcpy(dst + 4, &number, 4);
        };
        system_.runtime.windowActive = 1;
    }

    System system_;
    FakeVoice voice_;
    std::vector<uint8_t> buffers_[64];
    int next_[64] = {};
    BgmStreamEnv env_;
};

// A track's buffer is made the first time the track is fed; the tracks never played take none.
TEST_F(BgmStreamPasses, ATracksBufferIsMadeWhenTheTrackIsFirstFed) {
    for (auto& b : buffers_) b.clear();
    system_.runtime.bgmTrack = 7;
    BgmStreamPass(env_);
    ASSERT_EQ(voice_.queue.size(), 2u);
    EXPECT_EQ(tagOf(voice_.queue[1]).track, 7);
    EXPECT_EQ(buffers_[7].size(), 3u * kChunkBytes);
    for (int t = 0; t < 64; ++t) {
        if (t != 7) {
            EXPECT_TRUE(buffers_[t].empty()) << "track " << t;
        }
    }
}

TEST_F(BgmStreamPasses, KeepsTwoChunksOfTheCurrentTrackQueued) {
    system_.runtime.bgmTrack = 5;
    BgmStreamPass(env_);
    ASSERT_EQ(voice_.queue.size(), 2u);
    EXPECT_TRUE(voice_.started);
    EXPECT_EQ(tagOf(voice_.queue[0]).number, 0);
    EXPECT_EQ(tagOf(voice_.queue[1]).number, 1);
    // The same track again changes nothing; a played chunk is replaced by the next one.
    BgmStreamPass(env_);
    EXPECT_EQ(voice_.submits, 3);  // the opening chunk of a run goes in twice: once more for the cut
    voice_.Play(1);
    BgmStreamPass(env_);
    ASSERT_EQ(voice_.queue.size(), 2u);
    EXPECT_EQ(tagOf(voice_.queue[1]).number, 2);
}

TEST_F(BgmStreamPasses, ATrackChangeCutsTheOldTrackAtOnce) {
    system_.runtime.bgmTrack = 5;
    BgmStreamPass(env_);
    voice_.Play(1);
    system_.runtime.bgmTrack = 7;
    BgmStreamPass(env_);
    ASSERT_EQ(voice_.queue.size(), 2u);
    for (const auto& chunk : voice_.queue) {
        EXPECT_EQ(tagOf(chunk).track, 7);
    }
    EXPECT_EQ(tagOf(voice_.queue[0]).number, 0);
    EXPECT_TRUE(voice_.started);
}

TEST_F(BgmStreamPasses, TrackZeroLetsTheQueueRunOutAndTheTrackContinuesAfterwards) {
    system_.runtime.bgmTrack = 5;
    BgmStreamPass(env_);
    system_.runtime.bgmTrack = 0;
    for (int pass = 0; pass < 4; ++pass) {
        voice_.Play(1);
        BgmStreamPass(env_);
    }
    EXPECT_TRUE(voice_.queue.empty());
    EXPECT_EQ(g_bgmVoiceStarted, 0);
    const int submitsWhileSilent = voice_.submits;
    BgmStreamPass(env_);
    EXPECT_EQ(voice_.submits, submitsWhileSilent);

    system_.runtime.bgmTrack = 5;
    BgmStreamPass(env_);
    ASSERT_EQ(voice_.queue.size(), 2u);
    EXPECT_TRUE(voice_.started);
    // Track 5 goes on where it stopped: chunks 0 and 1 were played, 2 comes next.
    EXPECT_EQ(tagOf(voice_.queue[0]).track, 5);
    EXPECT_EQ(tagOf(voice_.queue[0]).number, 2);
}

TEST_F(BgmStreamPasses, AnInactiveWindowQueuesNothing) {
    system_.runtime.bgmTrack = 5;
    system_.runtime.windowActive = 0;
    BgmStreamPass(env_);
    EXPECT_TRUE(voice_.queue.empty());
    EXPECT_EQ(voice_.submits, 0);
    system_.runtime.windowActive = 1;
    BgmStreamPass(env_);
    EXPECT_EQ(voice_.queue.size(), 2u);
    EXPECT_TRUE(voice_.started);
}

TEST_F(BgmStreamPasses, AStarvedVoiceIsFedAndStartedAgain) {
    system_.runtime.bgmTrack = 5;
    BgmStreamPass(env_);
    voice_.Play(2);
    voice_.started = false;  // the output stopped after playing its queue out
    BgmStreamPass(env_);
    EXPECT_EQ(voice_.queue.size(), 2u);
    EXPECT_TRUE(voice_.started);
    EXPECT_EQ(tagOf(voice_.queue[0]).number, 2);
}

TEST_F(BgmStreamPasses, ATrackNumberOutsideTheListPlaysNothing) {
    system_.runtime.bgmTrack = 64;
    BgmStreamPass(env_);
    system_.runtime.bgmTrack = -1;
    BgmStreamPass(env_);
    EXPECT_EQ(voice_.submits, 0);
}

// A clock that plays one chunk per pass and asks the thread to quit at a given pass.
class FakeClock : public BgmClock {
public:
    FakeClock(FakeVoice* voice, RuntimeState* rt, int quitAtPass)
        : voice_(voice), rt_(rt), quitAt_(quitAtPass) {}
    uint32_t NowMs() override { return now_; }
    void WaitUntil(uint32_t passStart, uint32_t passMs) override {
        ++passes;
        now_ = passStart + passMs;
        voice_->Play(1);
        if (passes == quitAt_) {
            rt_->streamQuit = 1;
        }
    }
    int passes = 0;

private:
    FakeVoice* voice_;
    RuntimeState* rt_;
    int quitAt_;
    uint32_t now_ = 0xFFFFFF00u;  // the millisecond clock wraps during the run
};

TEST_F(BgmStreamPasses, QuitEndsTheThreadWithinOnePass) {
    system_.runtime.bgmTrack = 5;
    FakeClock clock(&voice_, &system_.runtime, 7);
    EXPECT_EQ(BgmStreamRun(env_, clock), 0);
    EXPECT_EQ(clock.passes, 7);
    EXPECT_EQ(voice_.played.size(), 7u);
}

TEST(BgmStreamRewind, ARewindDuringFillsNeverCorruptsTheStream) {
    const std::filesystem::path dir = TempDir("rewind");
    const std::filesystem::path path = dir / "t.ogg";
    WriteOgg(path, TestSignal(60000, 3), 2);
    const std::vector<int16_t> straight = DecodeStraight(path);
    System system;
    system.runtime.windowActive = 1;
    system.runtime.bgmTrack = 9;
    system.runtime.loopStart[9] = 12000;
    system.runtime.loopLength[9] = 30000;
    COggVStm ogg;
    ogg.pSystem = &system;
    ASSERT_TRUE(ogg.Open(GamePath(path).c_str(), 9));

    FakeVoice voice;
    std::vector<uint8_t> buffers[64];
    buffers[9].assign(3 * kChunkBytes, 0);
    BgmStreamEnv env;
    env.runtime = &system.runtime;
    env.voice = &voice;
    env.trackBuffers = buffers;
    env.fill = [&ogg](int track, uint8_t* dst, int bytes) { ogg.Read(bytes, track, dst); };
    FakeClock clock(&voice, &system.runtime, 400);
    g_bgmVoiceStarted = 0;
    g_bgmLastTrack = 0;

    std::thread music([&] { BgmStreamRun(env, clock); });
    for (int i = 0; i < 300; ++i) {
        COggVStm::RequestRewind(9);
        std::this_thread::yield();
    }
    music.join();
    ogg.CloseStream(9);

    std::vector<int16_t> out;
    for (const auto& chunk : voice.played) {
        const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
        out.insert(out.end(), s, s + chunk.size() / 2);
    }
    ASSERT_GE(voice.played.size(), 100u);
    // Every chunk goes on from the one before, jumps back at the loop end, or starts again at sample 0.
    EXPECT_EQ(CheckLoopedStream(out, straight, 0, {12000, 42000, 4096, true}), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
