/*
 * Moves the screen fade and the music fades on by one step per call. The screen level lives in the
 * map header; both music fades count in the shared bgmFadeStep, each with its own started flag.
 */
#include "media/GameFades.h"

#include "app/Game.h"
#include "app/System.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"

int32_t g_bgmFadeInStarted = 0;
int32_t g_bgmFadeOutStarted = 0;

void FadeInFromBlack(MapHeader& header) {
    header.fadeLevel = kFadedOut;
    // With both flags on, each call would raise the level and lower it again.
    header.fadeOutOn = 0;
    header.fadeInOn = 1;
}

void Game::UpdateScreenFade() {
    MapHeader& header = pMapScene->mapHeader;
    if (header.fadeOutOn != 0) {
        // An int, so that 253 + 5 is capped at 255 and does not wrap to 2.
        const int level = header.fadeLevel + kFadeLevelStep;
        header.fadeLevel = static_cast<uint8_t>(level > kFadedOut ? kFadedOut : level);
    }
    if (header.fadeInOn != 0) {
        if (header.fadeLevel > kFadedIn) {
            const int level = header.fadeLevel - kFadeLevelStep;
            header.fadeLevel = static_cast<uint8_t>(level < kFadedIn ? kFadedIn : level);
        } else {
            header.fadeOutOn = 0;
            header.fadeInOn = 0;
        }
    }
}

// The music volume ramps in steps of a hundredth of the set volume (500 below a volume of 100).
// The counters run whether or not sound is on; the sound engine decides whether the volume changes.
void Game::UpdateBgmFade() {
    RuntimeState& rt = pSystem->runtime;
    const int volume = rt.bgmVolume;
    // A hundredth of a volume below 100 is 0, which the divisions below cannot take. A volume of
    // 250 gives step 2 and 125 steps.
    const int step = volume < 100 ? 500 : volume / 100;
    if (rt.bgmFadeOut != 0) {
        if (g_bgmFadeOutStarted == 0) {
            g_bgmFadeOutStarted = 1;
            rt.bgmFadeStep = volume / step;
        }
        if (rt.bgmFadeStep >= 1) {
            const int level = step * rt.bgmFadeStep;
            pSound->SetBgmVolume(&level);
            rt.bgmFadeStep -= 1;
        } else {
            const int silent = 0;
            pSound->SetBgmVolume(&silent);
            rt.bgmFadeStep = 0;
            rt.bgmFadeOut = 0;
            g_bgmFadeOutStarted = 0;
        }
    }
    if (rt.bgmFadeIn != 0) {
        if (g_bgmFadeInStarted == 0) {
            g_bgmFadeInStarted = 1;
            rt.bgmFadeStep = 0;
        }
        if (rt.bgmFadeStep < volume / step) {
            const int level = step * rt.bgmFadeStep;
            pSound->SetBgmVolume(&level);
            rt.bgmFadeStep += 1;
        } else {
            rt.bgmFadeStep = 0;
            rt.bgmFadeIn = 0;
            // The ramp's last multiple is 248 for a volume of 250, so the exact volume is set at
            // the end.
            pSound->SetBgmVolume(&volume);
            g_bgmFadeInStarted = 0;
        }
    }
}
