#pragma once

#include <cstdint>

namespace platform {

// Whether the key of this virtual-key code (Z 0x5A, X 0x58, the arrows 0x25..0x28, ...) is down now
// or was pressed since the previous query of the same key. Text input stays off, so an input method
// never swallows a key.
bool QueryKey(int virtualKey);

// Whether the window takes text input; the first key query switches it off for good.
bool TextInputActive();

// The virtual-key code of a physical key, given by its USB keyboard usage code (Z 29, A 4, Up 82),
// 0 for keys the game has no code for.
int VirtualKeyOfScancode(int scancode);

// Tests and the headless runner: a key going down or up, exactly as the window's event pump hands it on.
void SimulateKeyEvent(int scancode, bool down);

// Forgets every key state (the window lost the keyboard; keys held then are no longer down).
void ResetKeys();

// Tests and the headless runner: key states by virtual-key code (non-zero = down) that replace the
// keyboard until cleared.
void SetInjectedKeys(const uint8_t (&down)[256]);
void ClearInjectedKeys();

}  // namespace platform
