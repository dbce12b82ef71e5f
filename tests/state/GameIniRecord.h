#pragma once

#include <cstdint>
#include <vector>

// The 40 bytes a missing "Game.ini" stands for: what the game writes back after a run with defaults.
inline std::vector<uint8_t> DefaultGameIni() {
    std::vector<uint8_t> r(40, 0);
    for (int byte : {1, 3, 4, 13, 16, 17, 19, 21, 22, 23}) r[byte] = 1;
    const uint8_t inset[4] = {0xBD, 0x37, 0x86, 0x35};  // 1e-6f
    for (int i = 0; i < 4; ++i) r[5 + i] = inset[i];
    return r;
}

// The defaults with sound off: for tests of the loop and the window, which need no music thread running
// beside a fake clock.
inline std::vector<uint8_t> SilentGameIni() {
    std::vector<uint8_t> r = DefaultGameIni();
    r[21] = 0;
    return r;
}
