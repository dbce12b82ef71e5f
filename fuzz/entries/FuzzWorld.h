#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Game;

namespace fuzzentry {

// The game root the entries run in, built once per process and reached through g_pGame as in the
// game; a temporary folder for the files the entries write; every message the readers show is
// counted instead of shown.
class FuzzWorld {
public:
    static FuzzWorld& Get();

    // Writes the bytes to the file name under the folder (sub-folders made as needed) and returns its
    // full path as the readers take it.
    std::u16string WriteInput(const std::string& name, const uint8_t* data, size_t size) const;
    std::u16string WriteInput(const std::string& name, const std::string& text) const;
    // Removes a file of the folder, if it is there.
    void RemoveFile(const std::string& name) const;
    // The folder (ending in a slash) under the temporary folder, as a data root for the loaders.
    void SetDataRoot(const std::string& subFolder) const;
    std::u16string PathOf(const std::string& name) const;

    // The hidden window and the renderer's device, made at the first call; false when there is none.
    bool EnsureRenderer();
    // The sound engine in the given sound mode (1 WAV, 2 Ogg Vorbis), opened at the first call.
    bool EnsureSound(int soundMode);

    Game* game = nullptr;
    std::string folder;  // ends in a slash
    long messages = 0;

private:
    FuzzWorld();
    bool rendererTried_ = false;
    bool rendererReady_ = false;
    bool soundTried_ = false;
    bool soundReady_ = false;
};

// A broken rule of a reader's result: prints it and aborts.
void Check(bool holds, const char* rule);

}  // namespace fuzzentry
