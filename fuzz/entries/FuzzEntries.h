#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Fuzz entries: each writes the bytes to a file and reads it with the game's own reader, called as the
// game calls it, then checks that what the reader filled stays inside its tables. A broken check
// aborts with its reason, so that libFuzzer and the regression tests both see it as a fault.
namespace fuzzentry {

using Entry = int (*)(const uint8_t* data, size_t size);

struct NamedEntry {
    const char* name;  // also the name of the libFuzzer target fuzz_<name>
    Entry run;
};

std::span<const NamedEntry> Entries();
Entry FindEntry(std::string_view name);

// The readers, one entry each.
int ShortLines(const uint8_t* data, size_t size);
int SixLines(const uint8_t* data, size_t size);
int NameLists(const uint8_t* data, size_t size);
int ItemTable(const uint8_t* data, size_t size);
int MagicTable(const uint8_t* data, size_t size);
int StatTable(const uint8_t* data, size_t size);
int SaveFile(const uint8_t* data, size_t size);
int GameIni(const uint8_t* data, size_t size);
int DirTxt(const uint8_t* data, size_t size);
int LoopPoints(const uint8_t* data, size_t size);
int Png(const uint8_t* data, size_t size);
int Wav(const uint8_t* data, size_t size);
int Ogg(const uint8_t* data, size_t size);
int MapFile(const uint8_t* data, size_t size);
int ObjectPages(const uint8_t* data, size_t size);
int Formations(const uint8_t* data, size_t size);

}  // namespace fuzzentry
