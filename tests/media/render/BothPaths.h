#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/CDx_Gr.h"
#include "platform/Window.h"

namespace rendertest {

// The frame the renderer holds, drawn by the batched path and again by one draw call per sprite (the
// reference): the number of pixel bytes that differ. The renderer is left drawing batched.
inline size_t BytesDifferingFromOneCallPerSprite(CDx_Gr* renderer) {
    std::vector<uint8_t> batched, single;
    renderer->SetBatchedDrawing(true);
    renderer->Render();
    renderer->ReadBackPixels(batched);
    renderer->SetBatchedDrawing(false);
    renderer->Render();
    renderer->ReadBackPixels(single);
    renderer->SetBatchedDrawing(true);
    renderer->Render();
    if (batched.size() != single.size() || batched.empty()) return SIZE_MAX;
    size_t differing = 0;
    for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != single[i];
    return differing;
}

// The frame the renderer holds, drawn straight into the window (whose client area has the virtual
// screen's size) and again into the offscreen back buffer (as for a client area of another size): the
// number of pixels that differ. The window gets its size back.
inline size_t PixelsDifferingFromTheOffscreenBackBuffer(CDx_Gr* renderer) {
    std::vector<uint8_t> window, offscreen;
    renderer->Render();
    renderer->ReadBackPixels(window);
    platform::SetWindowSize(1920, 1080);
    renderer->Render();
    renderer->ReadBackPixels(offscreen);
    platform::SetWindowSize(1280, 720);
    renderer->Render();
    if (window.size() != offscreen.size() || window.empty()) return SIZE_MAX;
    size_t differing = 0;
    for (size_t i = 0; i < window.size(); i += 4) differing += std::memcmp(&window[i], &offscreen[i], 4) != 0;
    return differing;
}

// The window's rows lie in memory the other way up from the offscreen buffer's. Where a pixel's centre
// lies within the rasteriser's precision of a slanted sprite edge or of a texel's border, the driver's
// rounding may then decide it the other way: at most one pixel in 10,000 (a trail frame has one).
inline constexpr size_t kPixelsOnAnEdgeOrBorder = 1280 * 720 / 10000;

}  // namespace rendertest
