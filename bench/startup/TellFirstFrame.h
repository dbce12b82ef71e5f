#pragma once

#include <unistd.h>

#include <cstdlib>

// Tells the start-up benchmark that the first frame has been presented: one byte on the descriptor
// that SELVO_FRAME_FD names (nothing when it names none).
inline void TellFirstFrame() {
    const char* fd = std::getenv("SELVO_FRAME_FD");
    if (fd == nullptr) return;
    const char byte = 'f';
    if (::write(std::atoi(fd), &byte, 1) != 1) std::_Exit(3);
}
