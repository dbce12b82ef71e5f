/*
 * Puts the input bytes through a read, write and read round trip, once for each of two settings
 * files. Each entry stores the bytes as a file, loads it into a new System through CLoadFile,
 * checks the limits of what was taken, writes it to a second file and loads that into another new
 * System. The two in-memory results are compared, not the files, so input that is laid out
 * differently from the written form can still pass.
 */
#include <cstring>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "state/CLoadFile.h"

// "Game.ini" and "dir.txt" as the start-up reads them into fresh settings and the exit writes them back;
// what was written reads back to the same settings.

namespace fuzzentry {

namespace {

struct Settings {
    // The defaulted comparison covers every member, padMap byte by byte, so a field added here
    // must also be filled in Take or it stays zero on both sides and compares equal.
    int32_t fullscreen, vsync, timerMode, framePattern, frameSkip, soundMode, bgmVolume, seVolume;
    uint8_t padMap[10];
    bool operator==(const Settings&) const = default;
};

Settings Take(System* system) {
    Settings s{};
    s.fullscreen = system->GetDisplay()->fullscreen;
    s.vsync = system->GetDisplay()->vsync;
    s.timerMode = system->GetDisplay()->timerMode;
    s.framePattern = system->GetDisplay()->framePattern;
    s.frameSkip = system->GetRuntimeState()->frameSkip;
    s.soundMode = system->GetRuntimeState()->soundMode;
    s.bgmVolume = system->GetRuntimeState()->bgmVolume;
    s.seVolume = system->GetRuntimeState()->seVolume;
    // Copies ten bytes, the size of the array in Settings, so pPadMap must point to at least that
    // many.
    std::memcpy(s.padMap, system->GetInput()->pPadMap, sizeof s.padMap);
    return s;
}

}  // namespace

int GameIni(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("Game.ini", data, size);
    const std::u16string written = world.PathOf("Game.ini.written");
    auto system = std::make_unique<System>();
    CLoadFile loader;
    // The loader reaches the settings through this pointer, so it is set before each read.
    loader.pSystem = system.get();
    loader.ReadGameIni(path.c_str());
    const Settings read = Take(system.get());
    Check(read.timerMode >= 0 && read.timerMode <= 3, "the timer mode is one of the four");
    Check(read.framePattern >= 0 && read.framePattern <= 2, "the frame pattern is one of the three");
    Check(read.bgmVolume >= 0 && read.bgmVolume <= 10000 && read.seVolume >= 0 && read.seVolume <= 10000,
          "the volumes stay within 0..10000");
    loader.WriteGameIni(written.c_str());

    // A second System keeps values of the first read from standing in for ones the written file
    // lacks.
    auto again = std::make_unique<System>();
    loader.pSystem = again.get();
    loader.ReadGameIni(written.c_str());
    Check(Take(again.get()) == read, "a written Game.ini reads back to the same settings");
    return 0;
}

int DirTxt(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("dir.txt", data, size);
    const std::u16string written = world.PathOf("dir.txt.written");
    auto system = std::make_unique<System>();
    CLoadFile loader;
    loader.pSystem = system.get();
    // Input that the reader turns down ends the run here, with nothing to compare.
    if (!loader.ReadDirTxt(path.c_str())) return 0;
    const std::u16string text(system->GetRuntimeState()->dataDirText);
    // The size counts UTF-16 units, so a surrogate pair takes two of the 80.
    Check(text.size() <= 80, "at most 80 characters are taken");
    loader.WriteDirTxt(written.c_str());

    auto again = std::make_unique<System>();
    loader.pSystem = again.get();
    // Here a failed read breaks the rule, since the file comes from the writer and not from the
    // input.
    Check(loader.ReadDirTxt(written.c_str()), "a written dir.txt opens");
    Check(std::u16string(again->GetRuntimeState()->dataDirText) == text,
          "a written dir.txt reads back to the same folder");
    return 0;
}

}  // namespace fuzzentry
