#pragma once

#include <cstdint>

// The bits of InputState: the buttons and the directions held this frame.
enum ButtonBit : int32_t {
    kButtonConfirm = 0x01,  // Z
    kButtonCancel = 0x02,   // X
    kButtonMenu = 0x04,     // A
    kButtonFourth = 0x08,   // S
};

enum DirectionBit : int32_t {
    kDirectionUp = 0x01,
    kDirectionDown = 0x02,
    kDirectionLeft = 0x04,
    kDirectionRight = 0x08,
};

inline constexpr int32_t kDirectionsVertical = kDirectionUp | kDirectionDown;
inline constexpr int32_t kDirectionsHorizontal = kDirectionLeft | kDirectionRight;

// The bit of InputState::consumedBits that marks the confirm press now held as acted on, until confirm is
// released: an action inside a menu runs once per press.
inline constexpr int32_t kConfirmActedOn = 0x01;
