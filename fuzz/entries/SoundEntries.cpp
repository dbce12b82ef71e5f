#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "media/CLoadSnd.h"
#include "media/COggVStm.h"
#include "media/CWaveReader.h"
#include "media/CXa2.h"

// The sound files: a ".sli" loop-point file, a WAV file as a music track (opened, rewound to its loop
// end and read for a few chunks by the music thread's fill) and as a sound effect, and an Ogg Vorbis
// file the same two ways.

namespace fuzzentry {

namespace {

constexpr int kTrack = 9;
constexpr int kEffect = 4;
constexpr int kChunkBytes = 32768;
constexpr int kChunksRead = 3;
// A loop region that starts inside the data and ends past the end of a short track.
constexpr int32_t kLoopStart = 1000;
constexpr int32_t kLoopLength = 20000;

void SetLoop(RuntimeState& runtime) {
    runtime.loopStart[kTrack] = kLoopStart;
    runtime.loopLength[kTrack] = kLoopLength;
}

}  // namespace

int LoopPoints(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("track.ogg.sli", data, size);
    CLoadSnd sound;
    sound.LoadLoopPoints(path.c_str(), kTrack);
    return 0;
}

int Wav(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    world.EnsureSound(1);
    const std::u16string path = world.WriteInput("track.wav", data, size);
    RuntimeState& runtime = world.game->pSystem->runtime;
    SetLoop(runtime);

    CLoadSnd sound;
    if (sound.OpenBgmWave(path.c_str(), kTrack)) {
        CWaveReader& reader = g_waveStreams[kTrack];
        Check(reader.format != nullptr, "an open track has its format");
        if (reader.RewindToLoopEnd(kLoopStart, kLoopLength)) {
            std::vector<uint8_t> chunk(kChunkBytes);
            for (int i = 0; i < kChunksRead; ++i)
                world.game->pSound->ReadWaveStream(kChunkBytes, kTrack, chunk.data());
        }
        sound.CloseBgmWave(kTrack);
    }
    // Each run starts with an effect slot that holds no room from the run before.
    std::vector<uint8_t>().swap(world.game->pSound->seData[kEffect]);
    world.game->pSound->LoadSeWave(path.c_str(), kEffect);
    Check(world.game->pSound->seData[kEffect].capacity() <= size,
          "an effect takes no more room than its file");
    return 0;
}

int Ogg(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    world.EnsureSound(2);
    const std::u16string path = world.WriteInput("track.ogg", data, size);
    RuntimeState& runtime = world.game->pSystem->runtime;
    SetLoop(runtime);

    COggVStm ogg;
    if (ogg.Open(path.c_str(), kTrack)) {
        g_oggStreams[kTrack].Rewind();
        std::vector<uint8_t> chunk(kChunkBytes);
        for (int i = 0; i < kChunksRead; ++i) ogg.Read(kChunkBytes, kTrack, chunk.data());
        ogg.CloseStream(kTrack);
    }
    world.game->pSound->LoadSeOgg(path.c_str(), kEffect);
    return 0;
}

}  // namespace fuzzentry
