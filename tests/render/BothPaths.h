#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/CDx_Gr.h"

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

}  // namespace rendertest
