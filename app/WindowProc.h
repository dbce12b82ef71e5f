#pragma once

#include <cstdint>

#include "platform/Events.h"

// A window rectangle in the window system's units; right and bottom lie one past the last pixel.
struct SizingRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The edge or corner being dragged.
enum SizingEdge : int {
    kSizingLeft = 1,
    kSizingRight = 2,
    kSizingTop = 3,
    kSizingTopLeft = 4,
    kSizingTopRight = 5,
    kSizingBottom = 6,
    kSizingBottomLeft = 7,
    kSizingBottomRight = 8,
};

// Keeps the client area of a dragged window rectangle at 16:9. frameWidth and frameHeight are what the
// window frame adds to the client area. A side drag makes the height follow, a top or bottom drag the
// width; a corner drag keeps the axis that changed more and moves the other edge on the corner's side.
// Edges outside 1..8 change nothing.
void AdjustSizingRect(int edge, SizingRect* rect, int frameWidth, int frameHeight);

// The window's life turned into the loop's requests: quit, window active, fullscreen toggle, the 16:9
// shape after a resize. False when the loop must end (the window was closed).
bool WndProc(const platform::WindowEvent& event);

// Framed window <-> borderless fullscreen, as a served toggle request.
void ToggleFullscreen();

// The framed window's size the 16:9 rule last left; a resize compares against it.
void SetKnownWindowSize(int width, int height);
