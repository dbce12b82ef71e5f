/*
 * Runs the sound engine against an output that the test renders itself, so what would be heard can
 * be compared sample by sample with the decoded files. The fixture sets up the runtime state,
 * opens the loopback output and creates the engine, in that order. Tests then load and play
 * effects through CXa2, or drive the music by calling BgmStreamPass by hand instead of starting
 * the stream thread. The last test needs no output: it marks sound as failed and checks that each
 * call made still succeeds and leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/Game.h"
#include "app/System.h"
#include "media/BgmStream.h"
#include "media/COggVStm.h"
#include "media/CXa2.h"
#include "platform/AudioDevice.h"
#include "tests/media/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

// The sound engine on a loopback output: nothing plays until the test renders it.
class OpenAlLoopback : public testing::Test {
protected:
    void SetUp() override {
        g_pGame = new Game();
        RuntimeState& rt = g_pGame->pSystem->runtime;
        rt.soundMode = 2;
        rt.seVolume = 10000;
        rt.bgmVolume = 10000;
        rt.windowActive = 1;
        ASSERT_EQ(platform::OpenAudioLoopback(), platform::AudioOpenResult::Opened);
        sound_ = g_pGame->pSound;
        sound_->AttachSystem();
        ASSERT_TRUE(sound_->CreateEngine());
        // CreateEngine also returns true when sound has failed, as the SoundOff test shows, so its
        // result alone does not prove that there is an engine.
        ASSERT_EQ(rt.soundFailed, 0);
        dir_ = TempDir("openal");
    }
    void TearDown() override {
        // The engine goes first, while the Game that owns the runtime state and the stream it may
        // play are still there.
        sound_->Release();
        // Streams sit in a global table, so a fresh COggVStm can close one that another object
        // opened.
        COggVStm().CloseStream(1);
        g_pGame->Release();
        delete g_pGame;
        g_pGame = nullptr;
        std::filesystem::remove_all(dir_);
    }
    std::vector<float> Render(int frames) {
        // Two floats per frame, left and right interleaved. Each call moves playback on by that
        // many frames, so consecutive calls return consecutive sound.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        platform::RenderAudio(out.data(), frames);
        return out;
    }

    CXa2* sound_ = nullptr;
    std::filesystem::path dir_;
};

// The largest difference between rendered frames and 16-bit frames, from frame `skip` on.
float maxDifference(const std::vector<float>& rendered, const std::vector<int16_t>& expected, size_t skip) {
    float worst = 0.0f;
    // Stops at the shorter of the two, so a render may be longer or shorter than the effect.
    // Samples are scaled to floats by 32768: 16384 becomes 0.5, and the limit of 0.002 used below
    // is about 65 steps of 16-bit sound.
    for (size_t i = skip * 2; i < rendered.size() && i < expected.size(); ++i) {
        worst = std::max(worst, std::fabs(rendered[i] - expected[i] / 32768.0f));
    }
    return worst;
}

TEST_F(OpenAlLoopback, AnEffectPlayedTwiceWithinAFramePlaysOnceFromItsStart) {
    const std::filesystem::path path = dir_ / "se.ogg";
    WriteOgg(path, TestSignal(22050, 11), 2);
    const std::vector<int16_t> effect = DecodeStraight(path);
    ASSERT_TRUE(sound_->LoadSeOgg(GamePath(path).c_str(), 0));

    // Loaded and stopped: silent.
    const std::vector<float> idle = Render(2048);
    // Against zeros the difference is simply the loudest sample, and silence has to be exact.
    EXPECT_EQ(maxDifference(idle, std::vector<int16_t>(idle.size(), 0), 0), 0.0f);

    sound_->PlaySe(0);
    const std::vector<float> first = Render(4096);
    EXPECT_LT(maxDifference(first, effect, 0), 0.002f);

    // Two presses in one frame, half-way through: the effect starts over once, not twice on top of itself.
    sound_->PlaySe(0);
    sound_->PlaySe(0);
    // Every press counts as a start, one from before and two now, although only one copy of the
    // effect is heard.
    EXPECT_EQ(platform::VoiceStarts(sound_->seVoices[0]), 3);
    const std::vector<float> again = Render(8192);
    // The voice was still playing when it was restarted, and the first 256 frames are left out of
    // the comparison. Starts from silence are compared from frame 0.
    EXPECT_LT(maxDifference(again, effect, 256), 0.002f);

    // Played out, re-armed each frame, it stays silent and plays from its start when asked.
    Render(22050);
    sound_->RearmSeVoices();
    const std::vector<float> after = Render(2048);
    EXPECT_EQ(maxDifference(after, std::vector<int16_t>(after.size(), 0), 0), 0.0f);
    EXPECT_EQ(platform::VoiceStarts(sound_->seVoices[0]), 3) << "re-arming starts nothing";
    sound_->PlaySe(0);
    EXPECT_LT(maxDifference(Render(4096), effect, 0), 0.002f);
    EXPECT_EQ(platform::VoiceStarts(sound_->seVoices[0]), 4);
}

// An effect's samples are kept once, by the output: the engine keeps no copy of its own, a play queues
// them again without copying, and an effect loaded anew in the same place plays the new samples.
TEST_F(OpenAlLoopback, AnEffectsSamplesAreKeptOnceByTheOutput) {
    const std::filesystem::path first = dir_ / "first.ogg";
    const std::filesystem::path second = dir_ / "second.ogg";
    WriteOgg(first, TestSignal(11025, 21), 2);
    WriteOgg(second, TestSignal(11025, 22), 2);
    for (const std::filesystem::path& path : {first, second}) {
        SCOPED_TRACE(path.filename().string());
        // The second round loads into slot 3 while the first effect is there and only 4096 of its
        // 11025 frames have been heard, so leftover old samples would show in the comparison.
        ASSERT_TRUE(sound_->LoadSeOgg(GamePath(path).c_str(), 3));
        EXPECT_NE(sound_->seSounds[3], 0u);
        // Capacity rather than size, because a cleared vector can be empty and still hold on to
        // its memory.
        EXPECT_EQ(sound_->seData[3].capacity(), 0u);
        EXPECT_GT(sound_->seBuffers[3].audioBytes, 0u);
        const std::vector<int16_t> effect = DecodeStraight(path);
        for (int play = 0; play < 2; ++play) {
            sound_->PlaySe(3);
            EXPECT_LT(maxDifference(Render(4096), effect, 0), 0.002f) << "play " << play;
        }
    }
}

TEST_F(OpenAlLoopback, AnEffectIsKeptInItsOwnFormatAndCutAtThreeSeconds) {
    struct Case {
        const char* name;
        size_t frames;
        int channels, rate;
        // Counted in frames at the file's own rate, not in samples or bytes.
        uint32_t playLength;
        bool endOfStream;
    };
    // The limit is three seconds, 3 * 44100 = 132300 frames, which makes 529200 bytes in 16-bit
    // stereo. The end-of-stream flag does not say whether the whole file was kept: the two-second
    // effect keeps all of its 88200 frames and is expected without it.
    const Case cases[] = {
        {"half a second", 22050, 2, 44100, 22050, true},
        {"two seconds", 88200, 2, 44100, 88200, false},
        {"five seconds play their leading three", 220500, 2, 44100, 132300, false},
        {"a mono effect at 22,050 Hz", 11025, 1, 22050, 11025, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir_ / ("se" + std::to_string(id) + ".ogg");
        WriteOgg(path, TestSignal(c.frames, 40u + static_cast<uint32_t>(id), c.channels), c.channels, c.rate);
        ASSERT_TRUE(sound_->LoadSeOgg(GamePath(path).c_str(), id));
        const SoundBuffer& buffer = sound_->seBuffers[id];
        EXPECT_EQ(buffer.channels, c.channels);
        EXPECT_EQ(buffer.rate, c.rate);
        EXPECT_EQ(buffer.playLength, c.playLength);
        EXPECT_EQ(buffer.audioBytes, c.playLength * 2u * static_cast<uint32_t>(c.channels));
        EXPECT_EQ((buffer.flags & CXa2::kEndOfStream) != 0, c.endOfStream);
        ++id;
    }
}

TEST_F(OpenAlLoopback, SeVolumeZeroSilencesTheEffects) {
    const std::filesystem::path path = dir_ / "se.ogg";
    WriteOgg(path, TestSignal(8000, 12), 2);
    ASSERT_TRUE(sound_->LoadSeOgg(GamePath(path).c_str(), 3));
    // The volume changes after the effect is loaded, so the new value has to reach an effect that
    // is already there.
    g_pGame->pSystem->runtime.seVolume = 0;
    sound_->ApplySeVolume();
    sound_->PlaySe(3);
    const std::vector<float> out = Render(4096);
    EXPECT_EQ(maxDifference(out, std::vector<int16_t>(out.size(), 0), 0), 0.0f);
}

TEST_F(OpenAlLoopback, ALoopedTrackCrossesItsLoopPointWithoutAGap) {
    const std::filesystem::path path = dir_ / "track.ogg";
    WriteOgg(path, TestSignal(30000, 21), 2);
    const std::vector<int16_t> straight = DecodeStraight(path);
    RuntimeState& rt = g_pGame->pSystem->runtime;
    rt.loopStart[1] = 6000;
    rt.loopLength[1] = 20000;
    COggVStm ogg;
    ASSERT_TRUE(ogg.Open(GamePath(path).c_str(), 1));
    g_oggStreams[1].Rewind();
    ASSERT_TRUE(sound_->CreateStreamVoice());

    // Wraps the voice that CreateStreamVoice has just made, so it cannot be built any earlier.
    PlatformBgmVoice voice(sound_->bgmVoice);
    BgmStreamEnv env;
    env.runtime = &rt;
    env.voice = &voice;
    env.trackBuffers = sound_->trackBuffers;
    std::vector<int16_t> fed;
    // Feeds the stream as the reader delivers it and keeps a copy, the reference for what is
    // heard.
    env.fill = [&](int track, uint8_t* dst, int bytes) {
        ogg.Read(bytes, track, dst);
        const auto* s = reinterpret_cast<const int16_t*>(dst);
        fed.insert(fed.end(), s, s + bytes / 2);
    };
    // These globals outlive a test, so the state left by earlier playback is cleared before the
    // first pass.
    g_bgmVoiceStarted = 0;
    g_bgmLastTrack = 0;
    rt.bgmTrack = 1;

    // One pass per 100 ms of sound: the queue never runs dry.
    std::vector<float> heard;
    for (int pass = 0; pass < 30; ++pass) {
        BgmStreamPass(env);
        const std::vector<float> part = Render(4410);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    // Whole chunks are queued ahead of playback, so more is fed than heard. The check then goes in
    // two steps: the sound heard equals the sound fed, and the part of the feed that was heard
    // follows the loop.
    ASSERT_GE(fed.size(), heard.size());
    EXPECT_LT(maxDifference(heard, fed, 0), 0.002f);

    int jumps = 0;
    const std::vector<int16_t> heardFrames(fed.begin(),
                                           fed.begin() + static_cast<std::ptrdiff_t>(heard.size()));
    EXPECT_EQ(CheckLoopedStream(heardFrames, straight, 0, {6000, 26000, 4096, false}, &jumps), "");
    // 30 passes play 132300 frames. The first jump comes at 26000 and another every 20000 frames
    // after it, which gives six.
    EXPECT_GE(jumps, 4);
}

TEST(SoundOff, EveryOperationDoesNothingWhenSoundFailed) {
    g_pGame = new Game();
    RuntimeState& rt = g_pGame->pSystem->runtime;
    rt.soundMode = 2;
    rt.soundFailed = 1;
    CXa2* sound = g_pGame->pSound;
    sound->AttachSystem();
    EXPECT_TRUE(sound->CreateEngine());
    // The path does not exist, yet the call succeeds: with sound failed, a missing file is no
    // reason to stop the game.
    EXPECT_TRUE(sound->LoadSeOgg(u"/nowhere/at/all.ogg", 0));
    EXPECT_TRUE(sound->CreateStreamVoice());
    EXPECT_TRUE(sound->StartStreamThread());
    sound->PlaySe(0);
    sound->RearmSeVoices();
    sound->RestartSeVoice0();
    sound->ApplySeVolume();
    EXPECT_EQ(sound->seVoices[0], 0u);
    EXPECT_EQ(sound->bgmVoice, 0u);
    EXPECT_FALSE(sound->streamThread.joinable());
    EXPECT_FALSE(platform::AudioIsOpen());
    sound->Release();
    g_pGame->Release();
    delete g_pGame;
    g_pGame = nullptr;
}

}  // namespace
