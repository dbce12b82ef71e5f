#pragma once

#include <cstdint>

// The colours sprites are queued with (alpha in the top byte): the texels as they are, the same fully
// clear, and the grey of texts and icons that cannot be chosen now.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kClearWhite = 0x00FFFFFF;
inline constexpr uint32_t kGrey = 0xFF9F9F9F;
