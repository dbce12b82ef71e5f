#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CLoadSnd.h"
#include "media/CXa2.h"
#include "platform/AudioDevice.h"
#include "platform/Text.h"
#include "tests/media/sound/SoundFixtures.h"

namespace soundtest {

// The game root with the sound engine on (Ogg Vorbis mode, the output rendered on demand) over a data
// folder, as start-up has it before the sounds load. False when the output cannot be set up.
inline bool StartGameWithSound(const std::filesystem::path& dataFolder) {
    g_pGame = new Game();
    RuntimeState& rt = g_pGame->pSystem->runtime;
    rt.soundMode = 2;
    rt.bgmVolume = 5000;
    rt.seVolume = 5000;
    const std::u16string root = platform::FromUtf8(dataFolder.string() + "/");
    std::copy(root.begin(), root.end(), rt.dataRoot);
    g_pGame->pSound->AttachSystem();
    CLoadSnd().MarkStreamsClosed();
    return platform::OpenAudioLoopback() == platform::AudioOpenResult::Opened &&
           g_pGame->pSound->CreateEngine();
}

// A data folder of small sounds and the game root that loads it with sound on (Ogg Vorbis mode) and
// the sound output rendered on demand.
class SoundFolder {
public:
    static constexpr int kTracks = 64;
    static constexpr int kEffects = 32;

    explicit SoundFolder(const std::string& name) : dir(TempDir(name)) {
        std::filesystem::create_directories(dir / "ogg");
    }
    ~SoundFolder() {
        if (g_pGame != nullptr) {
            g_pGame->pSound->Release();
            CLoadSnd().CloseAllStreams();
            g_pGame->Release();
            delete g_pGame;
            g_pGame = nullptr;
        }
        std::filesystem::remove_all(dir);
    }

    // "ogg\NAME" as the sound list holds it: every name is 12 characters (16 with the folder).
    static std::string Entry(const std::string& name) { return "ogg\\" + name; }
    std::filesystem::path File(const std::string& name) const { return dir / "ogg" / name; }

    // The sound list: the files of tracks 0..63, then of effects 0..31.
    void WriteList(const std::vector<std::string>& tracks, const std::vector<std::string>& effects) const {
        std::string text;
        for (const std::string& name : tracks) text += Entry(name) + "\n";
        for (const std::string& name : effects) text += Entry(name) + "\n";
        WriteBytes(dir / "ogg" / "ogg_0000.txt", Utf16File(text));
    }
    void WriteTune(const std::string& name, size_t frames, uint32_t seed, int channels = 2) const {
        WriteOgg(File(name), TestSignal(frames, seed, channels), channels);
        WriteLoop(name, 0, 0);
    }
    void WriteLoop(const std::string& name, uint32_t start, uint32_t length) const {
        WriteBytes(File(name + ".sli"), Utf16File("LoopStart=" + std::to_string(start) +
                                                  "\n\nLoopLength=" + std::to_string(length) + "\n\n"));
    }
    // Names a file of a single list entry with the number n, 12 characters: "tune_NNN.ogg".
    static std::string Name(const char* stem, int n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%03d.ogg", stem, n);
        return name;
    }

    // The game root with the sound engine, as start-up has it before the sounds load.
    void StartGame() { StartGameWithSound(dir); }
    bool LoadAllSounds() { return CLoadSnd().LoadAllSounds(); }
    // Ends the music thread; the tracks stay open.
    void StopMusicThread() { g_pGame->pSound->Release(); }

    std::filesystem::path dir;
};

}  // namespace soundtest
