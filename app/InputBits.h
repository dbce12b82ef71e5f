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
