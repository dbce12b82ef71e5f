/*
 * Checks the sample game's own sounds, from the files on disk up to a full load. The sound list is
 * decoded by hand into names, and those names lead to the tracks, their .sli files and the
 * effects. Further tests measure how well each chosen tune joins at its loop point and regenerate
 * the data to compare it byte for byte. The last two run LoadAllSounds, once on the sample data
 * and once on a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/Game.h"
#include "app/System.h"
#include "media/CLoadSnd.h"
#include "media/COggVStm.h"
#include "media/CXa2.h"
#include "platform/AudioDevice.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "tests/media/sound/SoundFixtures.h"
#include "tests/media/sound/SoundFolder.h"

using namespace soundtest;

namespace {

const std::filesystem::path kData = std::filesystem::path(SELVO_GAME_DIR) / "data";

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The sound list's entries, as the game's name-list reader sees them.
std::vector<std::string> soundList() {
    const std::vector<uint8_t> bytes = readBytes(kData / "ogg" / "ogg_0000.txt");
    std::vector<std::string> names;
    // Entries have a fixed size: 16 UTF-16 units of name and a CR LF, 18 units or 36 bytes. They
    // start after the two bytes of the byte-order mark, so 96 names take 2 + 96 * 36 = 3458 bytes.
    // A shorter remainder at the end is not read.
    for (size_t pos = 2; pos + 36 <= bytes.size(); pos += 36) {
        std::u16string line;
        for (size_t u = 0; u < 18; ++u) {
            // The low byte comes first.
            line += static_cast<char16_t>(bytes[pos + 2 * u] | bytes[pos + 2 * u + 1] << 8);
        }
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(line.substr(16), u"\r\n") << names.size();
        names.push_back(platform::ToUtf8(line.substr(0, 16)));
    }
    return names;
}

std::filesystem::path onDisk(const std::string& name) {
    return kData / platform::NativePath(platform::FromUtf8(name));
}

}  // namespace

TEST(SampleSounds, TheSoundListNamesSixtyFourTracksAndThirtyTwoEffects) {
    const std::vector<std::string> names = soundList();
    ASSERT_EQ(names.size(), 96u);
    std::set<std::string> effects;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(std::filesystem::exists(onDisk(names[i])));
        if (i < 64) {
            EXPECT_TRUE(std::filesystem::exists(onDisk(names[i] + ".sli")));
        } else {
            effects.insert(names[i]);
        }
    }
    // A set drops repeats, so 32 entries mean that no effect is named twice. Tracks are not held
    // to this.
    EXPECT_EQ(effects.size(), 32u);
    // The battle and map tracks are tunes of their own.
    std::set<std::vector<uint8_t>> tunes;
    for (int t : {2, 3, 4, 5, 6, 11}) {
        // Whole contents are compared, so the same tune under two names would count once.
        tunes.insert(readBytes(onDisk(names[static_cast<size_t>(t)])));
    }
    EXPECT_EQ(tunes.size(), 6u);
}

TEST(SampleSounds, EveryTuneLoopsInsideItsFileWithoutASeam) {
    const std::vector<std::string> names = soundList();
    for (int t : {0, 2, 3, 4, 5, 6, 11}) {
        SCOPED_TRACE(names[static_cast<size_t>(t)]);
        const std::vector<uint8_t> sli = readBytes(onDisk(names[static_cast<size_t>(t)] + ".sli"));
        const LoopPoints loop = ParseLoopPoints(sli.data(), static_cast<unsigned long>(sli.size()));
        const std::vector<int16_t> pcm = DecodeStraight(onDisk(names[static_cast<size_t>(t)]));
        const size_t frames = pcm.size() / 2;
        ASSERT_GT(loop.length, 44100u);
        const size_t end = static_cast<size_t>(loop.start) + loop.length;
        // The comparison reads 4096 frames beyond the loop end, so the file must go on at least
        // that far.
        ASSERT_LE(end + 4096, frames);
        // Past the loop end the file goes on as the loop start does, so the jump back is not heard.
        double diff = 0, level = 0;
        for (size_t i = 0; i < 4096 * 2; ++i) {
            const double a = pcm[end * 2 + i], b = pcm[static_cast<size_t>(loop.start) * 2 + i];
            diff += (a - b) * (a - b);
            level += b * b;
        }
        // The level is the divisor below, and a silent loop start would make it zero.
        EXPECT_GT(level, 0.0);
        // The difference is taken relative to the loudness of the passage: below 0.15 means the
        // squared differences add up to less than 2.25 percent of the squared level.
        EXPECT_LT(std::sqrt(diff / level), 0.15);
    }
}

TEST(SampleSounds, TheSampleDataIsTheSameOnEveryRun) {
    const std::filesystem::path dir = TempDir("mkdata");
    const std::string command = std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& entry : std::filesystem::directory_iterator(kData / "ogg")) {
        SCOPED_TRACE(entry.path().filename().string());
        // A file that the new run did not write reads as empty, and so differs from any original
        // that has content.
        EXPECT_EQ(readBytes(entry.path()), readBytes(dir / "ogg" / entry.path().filename()));
    }
    std::filesystem::remove_all(dir);
}

TEST(SampleSounds, LoadAllSoundsLoadsEverySoundAndStartsTheMusicThread) {
    ASSERT_TRUE(StartGameWithSound(kData));
    RuntimeState& rt = g_pGame->pSystem->runtime;
    CXa2* sound = g_pGame->pSound;
    CLoadSnd loader;
    ASSERT_TRUE(loader.LoadAllSounds());
    for (int id = 0; id < 32; ++id) {
        EXPECT_NE(sound->seVoices[id], 0u) << id;
        EXPECT_GT(sound->seBuffers[id].audioBytes, 0u) << id;
    }
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(g_oggStreams[t].open, 1) << t;
        EXPECT_GT(rt.loopLength[t], 0) << t;
    }
    EXPECT_TRUE(sound->streamThread.joinable());
    // Asks for a track while the music thread is running, so Release has to end the thread with
    // music wanted.
    rt.bgmTrack = 4;
    // The thread is joined before the streams are closed, since it reads from them.
    sound->Release();
    EXPECT_FALSE(sound->streamThread.joinable());
    loader.CloseAllStreams();
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(g_oggStreams[t].open, 0) << t;
    }
    g_pGame->Release();
    delete g_pGame;
    g_pGame = nullptr;
}

TEST(SampleSounds, AMissingSoundListFailsTheLoadWithItsMessage) {
    g_pGame = new Game();
    RuntimeState& rt = g_pGame->pSystem->runtime;
    rt.soundMode = 2;
    const std::u16string root = u"/nonexistent/data/";
    std::copy(root.begin(), root.end(), rt.dataRoot);
    g_pGame->pSound->AttachSystem();
    // Output and engine are in working order here, so the load fails because of the list and not
    // because of the sound device.
    ASSERT_EQ(platform::OpenAudioLoopback(), platform::AudioOpenResult::Opened);
    ASSERT_TRUE(g_pGame->pSound->CreateEngine());
    std::u16string text;
    platform::SetMessageSink([&](const char16_t*, const char16_t* t) { text = t; });
    EXPECT_FALSE(CLoadSnd().LoadAllSounds());
    platform::SetMessageSink(nullptr);
    // Searched for rather than compared whole, as the message also carries the path.
    EXPECT_NE(text.find(u"ファイルが見つかりません"), std::u16string::npos);
    g_pGame->pSound->Release();
    g_pGame->Release();
    delete g_pGame;
    g_pGame = nullptr;
}
