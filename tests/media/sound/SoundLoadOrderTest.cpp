// The sound step of the start-up load fails at the earliest sound that does not load, in the order
// effects 0..31, then for each track 0..63 its file and its loop points, with that sound's message
// only, and leaves exactly the sounds before it loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "media/COggVStm.h"
#include "platform/Message.h"
#include "tests/media/sound/SoundFolder.h"

using namespace soundtest;

namespace {

constexpr char kNotOgg[] = "Input does not appear to be an Ogg bitstream.";
constexpr char kNotStereo[] = "that are entirely stereo.";

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Tracks play three files in turn; every effect has a file of its own.
std::vector<std::string> TrackFiles() {
    std::vector<std::string> tracks;
    for (int t = 0; t < SoundFolder::kTracks; ++t) tracks.push_back(SoundFolder::Name("tune", t % 3));
    return tracks;
}
std::vector<std::string> EffectFiles() {
    std::vector<std::string> effects;
    for (int e = 0; e < SoundFolder::kEffects; ++e) effects.push_back(SoundFolder::Name("efct", e));
    return effects;
}

void WriteSounds(const SoundFolder& folder) {
    for (int n = 0; n < 3; ++n) folder.WriteTune(SoundFolder::Name("tune", n), 22050, 10 + n);
    for (int e = 0; e < SoundFolder::kEffects; ++e) {
        WriteOgg(folder.File(SoundFolder::Name("efct", e)), TestSignal(2205, 40 + e), 2);
    }
    folder.WriteTune("mono_000.ogg", 4410, 7, 1);
    WriteBytes(folder.File("junk_000.ogg"), std::vector<uint8_t>(3000, 0x11));
    folder.WriteLoop("junk_000.ogg", 0, 0);
}

struct Case {
    const char* name;
    std::function<void(SoundFolder&, std::vector<std::string>& tracks, std::vector<std::string>& effects)>
        damage;
    bool loads;
    int effectsLoaded;  // effects 0..n-1 hold their sound, the others none
    int tracksOpen;     // tracks 0..n-1 are open, the others closed
    std::string stderrHas, stderrLacks, stdoutHas, stdoutLacks;
    std::string message;  // the one message box, after the data folder; empty: none
};

TEST(SoundLoadOrder, TheEarliestSoundThatFailsEndsTheLoadWithItsOwnMessageOnly) {
    const Case cases[] = {
        {"every sound loads", [](SoundFolder&, auto&, auto&) {}, true, 32, 64, "", kNotOgg, "", kNotStereo,
         ""},
        {"effect 5 is missing and effect 9 is no Ogg file",
         [](SoundFolder& f, auto&, auto& effects) {
             std::filesystem::remove(f.File(effects[5]));
             effects[9] = "junk_000.ogg";
         },
         false, 5, 0, "", kNotOgg, "", "", ""},
        {"effect 9 is no Ogg file and neither is track 0's",
         [](SoundFolder&, auto& tracks, auto& effects) {
             effects[9] = "junk_000.ogg";
             tracks[0] = "junk_000.ogg";
         },
         false, 9, 0, kNotOgg, "", "", "", ""},
        {"track 4 is mono and track 7's file is missing",
         [](SoundFolder&, auto& tracks, auto&) {
             tracks[4] = "mono_000.ogg";
             tracks[7] = "gone_000.ogg";
         },
         false, 32, 4, "", "Open Error", kNotStereo, "", ""},
        {"track 7's file is missing", [](SoundFolder&, auto& tracks, auto&) { tracks[7] = "gone_000.ogg"; },
         false, 32, 7, "Open Error : ", kNotOgg, "", kNotStereo, ""},
        {"track 2's loop points are missing and track 4 is mono",
         [](SoundFolder& f, auto& tracks, auto&) {
             std::filesystem::remove(f.File(tracks[2] + ".sli"));
             tracks[4] = "mono_000.ogg";
         },
         false, 32, 3, "", "", "", kNotStereo, "ogg\\tune_002.ogg.sli ファイルが見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFolder folder("load-order");
        WriteSounds(folder);
        std::vector<std::string> tracks = TrackFiles();
        std::vector<std::string> effects = EffectFiles();
        c.damage(folder, tracks, effects);
        folder.WriteList(tracks, effects);
        folder.StartGame();
        std::vector<std::u16string> messages;
        platform::SetMessageSink([&](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool loaded = folder.LoadAllSounds();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        platform::SetMessageSink({});

        EXPECT_EQ(loaded, c.loads);
        const CXa2& sound = *g_pGame->pSound;
        for (int e = 0; e < SoundFolder::kEffects; ++e) {
            EXPECT_EQ(sound.seBuffers[e].audioBytes > 0, e < c.effectsLoaded) << "effect " << e;
        }
        for (int t = 0; t < SoundFolder::kTracks; ++t) {
            EXPECT_EQ(g_oggStreams[t].open, t < c.tracksOpen ? 1 : 0) << "track " << t;
        }
        // Each text given appears once (has) or not at all (lacks).
        const std::pair<const std::string*, const std::string*> texts[] = {
            {&err, &c.stderrHas}, {&err, &c.stderrLacks}, {&out, &c.stdoutHas}, {&out, &c.stdoutLacks}};
        for (size_t i = 0; i < 4; ++i) {
            const auto [stream, part] = texts[i];
            if (part->empty()) continue;
            EXPECT_EQ(Occurrences(*stream, *part), i % 2 == 0 ? 1u : 0u) << *stream;
        }
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], platform::FromUtf8(folder.dir.string() + "/" + c.message));
        }
    }
}

// The sounds prepared ahead of the sound step are taken only from the same folder, mode and list: a
// preparation from another folder with the same names is not played.
TEST(SoundLoadOrder, SoundsPreparedAheadFromAnotherFolderAreNotTaken) {
    SoundFolder other("ahead-other");
    WriteSounds(other);
    other.WriteList(TrackFiles(), EffectFiles());
    SoundFolder folder("ahead");
    WriteSounds(folder);
    for (int e = 0; e < SoundFolder::kEffects; ++e) {
        WriteOgg(folder.File(SoundFolder::Name("efct", e)), TestSignal(2205, 90 + e), 2);
    }
    folder.WriteList(TrackFiles(), EffectFiles());
    CLoadSnd::PrepareSoundsAhead(platform::FromUtf8(other.dir.string() + "/"), 2);
    folder.StartGame();
    ASSERT_TRUE(folder.LoadAllSounds());

    const std::vector<int16_t> expected = DecodeStraight(folder.File(SoundFolder::Name("efct", 0)));
    g_pGame->pSound->PlaySe(0);
    std::vector<float> heard(expected.size());
    platform::RenderAudio(heard.data(), static_cast<int>(heard.size() / 2));
    // Played at the effect volume: what is heard is the folder's own effect scaled, nothing like the
    // other folder's.
    double heardExpected = 0, expectedSquared = 0, heardSquared = 0;
    for (size_t i = 0; i < heard.size(); ++i) {
        const double e = expected[i] / 32768.0;
        heardExpected += heard[i] * e;
        expectedSquared += e * e;
        heardSquared += static_cast<double>(heard[i]) * heard[i];
    }
    ASSERT_GT(heardSquared, 0.0);
    EXPECT_GT(heardExpected / std::sqrt(expectedSquared * heardSquared), 0.99);
}

}  // namespace
