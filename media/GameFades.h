#pragma once

#include <cstdint>

// Set on the opening step of a music fade and cleared when it ends, so that a fade requested again
// while one runs continues from the current step.
extern int32_t g_bgmFadeInStarted;
extern int32_t g_bgmFadeOutStarted;
