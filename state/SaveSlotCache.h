#pragma once

#include <cstdint>

struct SaveSlotImage;

// How the save-slot lists read the save files. A slot's file is opened, read and unpacked again only
// when it may have changed since the lists last read it: another file stands at its name, its size,
// modification or status-change time differ, the game itself wrote it, or its modification time is
// so recent that a later change within the same tick of the file system's clock could not be told
// apart. Otherwise the image read before is given again, so the lists show what reading the file on
// every frame would show.
enum class SaveSlotListRead {
    Missing,  // the file cannot be opened: the slot is empty
    Read,     // the image holds the file's contents
    Failed,   // the reader failed (and has said so when asked to)
};
SaveSlotListRead ReadSaveSlotForList(int slot, const char16_t* path, SaveSlotImage& image,
                                     bool reportFailure);

// Whether the slot's file is taken (can be opened for reading), without opening a file the lists
// read before and that has not changed since.
bool SaveSlotTakenForList(int slot, const char16_t* path);

// The game wrote (or tried to write) the file at this path: the lists read it again.
void ForgetSaveSlotFile(const char16_t* path);

// How many times the lists have read a save file so far.
uint64_t SaveSlotListFileReads();
