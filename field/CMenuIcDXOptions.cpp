/*
 * Carries the values chosen on the options page into the running settings and draws the page's
 * texts. The selected row doubles as the index into the option values, so the row numbers and that
 * array must keep the same order. ApplyOptions takes some values only while their row is selected
 * and others whenever they differ from the setting in force; the drawing reads the volumes back
 * from the runtime state.
 */
#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "state/MapSceneEntity.h"

namespace {

using namespace menurules;

// One step of a volume row; 20 steps of 500 make the full 10000.
constexpr int32_t kVolumeStep = 500;
constexpr int32_t kMostVolume = 10000;
constexpr int32_t kTimerNoWait = 3;
constexpr int kPadMode = 1;
constexpr int kSystemTextFullBar = 68;
constexpr int kSystemTextEmptyBar = 69;
constexpr int kVolumeSteps = 20;

}  // namespace

void CMenuIcDX::ApplyOptions() {
    DisplaySettings& display = *pSystem->GetDisplay();
    RuntimeState& runtime = *pSystem->GetRuntimeState();
    InputState& input = *pSystem->GetInput();
    int32_t* values = display.optionValues;
    const int row = pMapScene->windowState.listRow;
    const bool leftOrRight = (input.dirBits & (kDirectionLeft | kDirectionRight)) != 0;

    // Window or fullscreen: the main loop switches and writes the new state back.
    if (row == kOptionFullscreen && values[kOptionFullscreen] != display.fullscreen)
        display.fullscreenToggleRequest = 1;
    // A selected row is applied each frame, another row only when it differs. Values other than 0
    // and 1 are ignored and leave the setting alone.
    if (row == kOptionVsync || values[kOptionVsync] != display.vsync) {
        if (values[kOptionVsync] == 0 || values[kOptionVsync] == 1) display.vsync = values[kOptionVsync];
    }
    const int32_t timer = values[kOptionTimer];
    // Mode 0 is taken only with the cursor on this row, while modes 1 to 3 are taken from any row
    // as soon as they differ.
    if (row == kOptionTimer && timer == 0 && display.timerMode != 0) {
        display.timerMode = 0;
    } else if ((timer == 1 || timer == 2) && display.timerMode != timer) {
        display.timerMode = timer;
    } else if (timer == kTimerNoWait && display.timerMode != kTimerNoWait) {
        // Without a wait the frames are paced by the display; the vertical-sync row shows it, so the
        // next frame's sync step keeps it on.
        display.timerMode = kTimerNoWait;
        display.vsync = 1;
        values[kOptionVsync] = 1;
    }
    if (row == kOptionFrameSkip || values[kOptionFrameSkip] != runtime.frameSkip) {
        if (values[kOptionFrameSkip] == 0 || values[kOptionFrameSkip] == 1)
            runtime.frameSkip = values[kOptionFrameSkip];
    }
    if (row == kOptionBgmVolume) {
        // The runtime volume changes only with a direction held, so merely moving onto the row
        // keeps it. A value of 13 gives 13 * 500 = 6500.
        if (leftOrRight && runtime.bgmVolume <= kMostVolume) {
            runtime.bgmVolume = values[kOptionBgmVolume] * kVolumeStep;
        }
        pSound->ApplyBgmVolume();
    }
    if (row == kOptionSeVolume) {
        // Sound effect 0 plays over and over as a preview of the volume.
        pSound->RestartSeVoice0();
        if (leftOrRight && runtime.seVolume <= kMostVolume) {
            runtime.seVolume = values[kOptionSeVolume] * kVolumeStep;
        }
        pSound->ApplySeVolume();
    }
    if (row >= kOptionFirstPadButton && row <= kOptionLastPadButton) {
        const int k = row - kOptionFirstPadButton;
        // Left and right choose the number by hand; a button pressed on the pad, read below,
        // overrides it on the same frame.
        if (leftOrRight) input.padMap[k] = static_cast<uint8_t>(values[row]);
        if (input.activeMode == kPadMode) {
            // Polled right before the read, so the buttons are those held now.
            pInput->PollPads();
            const uint16_t buttons = pInput->pads[0].buttons;
            for (uint8_t v = 0; v < 4; ++v) {
                if ((buttons & CXi::PadButtonOf(v)) == 0) continue;
                // The loop does not stop at the first hit: with buttons 1 and 3 held, 3 remains.
                // The option value is written as well, so the page and the map agree.
                input.padMap[k] = v;
                values[row] = v;
            }
        }
    }
    if (row == kOptionWindowSkin && leftOrRight) pMapScene->windowSkin = values[kOptionWindowSkin];
}

void CMenuIcDX::DrawOptionsPageTexts() {
    for (int line = 61; line <= 67; ++line) DrawSystemLine(line, 358, 54 + 52 * (line - 61));
    for (int line = 70; line <= 73; ++line) DrawSystemLine(line, 398, 388 + 52 * (line - 70));
    DrawSystemLine(74, 358, 574);
    const RuntimeState& runtime = *pSystem->GetRuntimeState();
    const int32_t volumes[2] = {runtime.bgmVolume, runtime.seVolume};
    for (int v = 0; v < 2; ++v) {
        // A volume of 6500 gives 13 full bars and 7 empty ones, 20 apart.
        const int full = volumes[v] / kVolumeStep;
        for (int k = 0; k < kVolumeSteps; ++k) {
            DrawSystemLine(k < full ? kSystemTextFullBar : kSystemTextEmptyBar, 398 + 20 * k, 284 + 52 * v);
        }
    }
    struct Label {
        const char* text;
        int x, y;
    };
    // Each text is padded with blanks to exactly 29 characters, the count handed to DrawAsciiText;
    // a changed label must keep that length.
    constexpr Label kLabels[] = {
        {"      Window                 ", 398, 76},  {"    FullScreen               ", 586, 76},
        {"       OFF                   ", 398, 128}, {"       ON                    ", 586, 128},
        {"    timeGetTime              ", 398, 180}, {"PerformanceCounter           ", 586, 180},
        {"      Sleep                  ", 774, 180}, {"     No Wait                 ", 962, 180},
        {"       OFF                   ", 398, 232}, {"       ON                    ", 586, 232},
    };
    for (const Label& label : kLabels) DrawAsciiText(label.text, 29, label.x, label.y);
    // The digit rows keep the 52 spacing of the page and lie at 388, 440, 492, 544 and 596.
    for (int k = 0; k < 5; ++k) DrawAsciiText("0  1  2  3  4  5  6  7  8  9 ", 29, 586, 388 + 52 * k);
}
