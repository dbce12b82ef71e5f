#pragma once

#include <cstdint>

namespace platform {

// Whether the key of this virtual-key code (Z 0x5A, X 0x58, the arrows 0x25..0x28, ...) is down now
// or was pressed since the previous query of the same key.
bool QueryKey(int virtualKey);

// Tests and the headless runner: key states by virtual-key code (non-zero = down) that replace the
// keyboard until cleared.
void SetInjectedKeys(const uint8_t (&down)[256]);
void ClearInjectedKeys();

}  // namespace platform
