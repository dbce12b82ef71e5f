#pragma once

#include <cstdint>

namespace platform {

// The pad button word: the D-pad in the low four bits, the four face buttons in the high four.
constexpr uint16_t kPadUp = 0x0001;
constexpr uint16_t kPadDown = 0x0002;
constexpr uint16_t kPadLeft = 0x0004;
constexpr uint16_t kPadRight = 0x0008;
constexpr uint16_t kPadA = 0x1000;
constexpr uint16_t kPadB = 0x2000;
constexpr uint16_t kPadX = 0x4000;
constexpr uint16_t kPadY = 0x8000;

constexpr int kPadCount = 4;

// Reads pad 0..3 (the game controllers in the order they were found). False when that pad is not
// connected; *buttons is then 0.
bool ReadPad(int pad, uint16_t* buttons);

// Tests and the headless runner: pad states that replace the real pads until cleared.
void SetInjectedPad(int pad, bool connected, uint16_t buttons);
void ClearInjectedPads();

}  // namespace platform
