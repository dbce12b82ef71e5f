#pragma once

#include <cstdint>

class System;

// One pad's state as last read, and whether it is read at all: a pad that reports itself not connected
// is never read again in this run.
struct PadSlot {
    uint16_t buttons = 0;  // D-pad 0x0001 up, 0x0002 down, 0x0004 left, 0x0008 right; 0x1000 A .. 0x8000 Y
    bool enabled = true;
};

// Keyboard and pad reader: rebuilds the held direction and button bits once per frame.
class CXi {
public:
    CXi();
    virtual ~CXi();

    void AttachSystem();
    // The per-frame poll: key states, then the direction and button bits by the input mode.
    void Update();
    // Reads every enabled pad 0..3 (the options page learns the pressed button from pad 0).
    void PollPads();

    // The pad button that a "Game.ini" pad-map value selects: 0 A, 1 B, 2 X, 3 Y, any other value none.
    static uint16_t PadButtonOf(uint8_t padMapValue);

    System* pSystem = nullptr;
    PadSlot pads[4];

private:
    void ReadPad(int pad);
};
