#pragma once

#include <cstdint>

struct MapHeader;

// The screen fade's level: 0 a clear screen, 255 a black one; a fade moves it by 5 a frame, so a fade-out
// from clear reaches black after 51 steps.
inline constexpr uint8_t kFadedIn = 0;
inline constexpr uint8_t kFadedOut = 255;  // the fade level of a black screen
inline constexpr int kFadeLevelStep = 5;

// Set on the opening step of a music fade and cleared when it ends, so that a fade requested again
// while one runs continues from the current step.
extern int32_t g_bgmFadeInStarted;
extern int32_t g_bgmFadeOutStarted;

// The screen black and the fade-out stopped, so that the screen fades in from the next frame: the start of
// every new scene.
void FadeInFromBlack(MapHeader& header);
