#pragma once

#include <cstddef>

namespace platform {

// Large blocks are taken from the system one by one and given back to it as soon as they are freed, so
// that what a load used and let go of does not stay with the program.
void GiveLargeBlocksBackWhenFreed();

// The whole pages of [data, data + bytes) that hold nothing but zeros are given back to the system; they
// read as zeros again, and take memory again only once written. Only for a block that no other thread
// reads or writes meanwhile.
void GiveBackZeroPages(void* data, size_t bytes);

// Memory freed amid the heap is given back to the system.
void GiveBackFreeMemory();

}  // namespace platform
