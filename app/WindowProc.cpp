/*
 * Turns window events into state and requests for the game loop, and holds a framed window at
 * 16:9. A resize goes from WndProc to a helper that infers the dragged edge from the last known
 * size, has AdjustSizingRect correct the rectangle, and sets the window only if the result
 * differs. A fullscreen command merely raises a flag; ToggleFullscreen does the switch, clears the
 * flag and, back in a frame, records the new size. WndProc reads g_pGame and its system on entry,
 * so both must exist before the first event.
 */
#include "app/WindowProc.h"

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "platform/Window.h"

namespace {
constexpr double kWide = 1.7777777777777777;
constexpr double kTall = 0.5625;

int g_knownWidth = 0;
int g_knownHeight = 0;

// A resize reports only the new size; the edge that was dragged is told by what changed: the width alone
// is a side drag, the height alone a bottom drag, both a corner drag.
void KeepSixteenByNine(int width, int height) {
    // A resize event that merely reports the size set below ends here, which is why the known size
    // is stored before SetWindowSize is called.
    if (width == g_knownWidth && height == g_knownHeight) return;
    int edge = kSizingBottomRight;
    if (height == g_knownHeight) {
        edge = kSizingRight;
    } else if (width == g_knownWidth) {
        edge = kSizingBottom;
    }
    SizingRect rect{0, 0, width, height};
    // From a known 1280 x 720, a resize to 1600 x 720 counts as a right drag and becomes 1600 x
    // 900.
    AdjustSizingRect(edge, &rect, 0, 0);
    const int newWidth = rect.right - rect.left;
    const int newHeight = rect.bottom - rect.top;
    if (newWidth < 1 || newHeight < 1) return;
    g_knownWidth = newWidth;
    g_knownHeight = newHeight;
    if (newWidth != width || newHeight != height) platform::SetWindowSize(newWidth, newHeight);
}

void CloseWindow() {
    platform::ShowCursor();
    // The window disappears at once; it is destroyed once the device that draws into it is released.
    platform::HideMainWindow();
}
}  // namespace

void AdjustSizingRect(int edge, SizingRect* rect, int frameWidth, int frameHeight) {
    const double cw = static_cast<double>(rect->right - rect->left - frameWidth);
    const double ch = static_cast<double>(rect->bottom - rect->top - frameHeight);
    const auto outerWidth = static_cast<int32_t>(ch * kWide + frameWidth);
    const auto outerHeight = static_cast<int32_t>(cw * kTall + frameHeight);
    // Decides corner drags only. Without a frame, 1600 x 800 is wide, so it keeps its width and
    // gets height 900; 1000 x 800 keeps its height and gets width 1422, the fraction dropped.
    const bool wide = cw / ch >= kWide;
    switch (edge) {
        case kSizingLeft:
        case kSizingRight:
            rect->bottom = rect->top + outerHeight;
            break;
        case kSizingTop:
        case kSizingBottom:
            rect->right = rect->left + outerWidth;
            break;
        // In each corner case the opposite corner stays put, so here only top or left may move.
        case kSizingTopLeft:
            if (wide) {
                rect->top = rect->bottom - outerHeight;
            } else {
                rect->left = rect->right - outerWidth;
            }
            break;
        case kSizingTopRight:
            if (wide) {
                rect->top = rect->bottom - outerHeight;
            } else {
                rect->right = rect->left + outerWidth;
            }
            break;
        case kSizingBottomLeft:
            if (wide) {
                rect->bottom = rect->top + outerHeight;
            } else {
                rect->left = rect->right - outerWidth;
            }
            break;
        case kSizingBottomRight:
            if (wide) {
                rect->bottom = rect->top + outerHeight;
            } else {
                rect->right = rect->left + outerWidth;
            }
            break;
        default:
            break;
    }
}

void SetKnownWindowSize(int width, int height) {
    g_knownWidth = width;
    g_knownHeight = height;
}

bool WndProc(const platform::WindowEvent& event) {
    System* system = g_pGame->pSystem;
    switch (event.type) {
        case platform::WindowEventType::Quit:
        case platform::WindowEventType::CloseCommand:
            CloseWindow();
            return false;
        case platform::WindowEventType::FullscreenCommand:
            system->GetDisplay()->fullscreenToggleRequest = 1;
            break;
        case platform::WindowEventType::Activated:
            system->GetRuntimeState()->windowActive = 1;
            break;
        case platform::WindowEventType::Deactivated:
            system->GetRuntimeState()->windowActive = 0;
            break;
        case platform::WindowEventType::Resized:
            if (system->GetDisplay()->fullscreen == 0) KeepSixteenByNine(event.width, event.height);
            break;
    }
    return true;
}

void ToggleFullscreen() {
    DisplaySettings* display = g_pGame->pSystem->GetDisplay();
    // The complement swaps 0 and -1, the field's two values; a 1 stored here would become -2 and
    // still count as fullscreen.
    display->fullscreen = ~display->fullscreen;
    g_pGame->pRenderer->LeaveFullscreen();
    if (display->fullscreen != 0) {
        // When the switch fails the window stays as it was.
        platform::EnterDesktopFullscreen();
    } else {
        platform::LeaveDesktopFullscreen();
        int width = 0, height = 0;
        platform::GetWindowSize(&width, &height);
        // The next resize must be compared with the restored size, or its dragged edge would be
        // misjudged.
        SetKnownWindowSize(width, height);
    }
    display->pOptionValues[0] = display->fullscreen;
    display->fullscreenToggleRequest = 0;
}
