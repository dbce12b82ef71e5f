#pragma once

#include <cstdint>

#include "media/CSetVerTex.h"

// The request for one quad of any texture at scale 1, unmirrored, unrotated, normal blending, with its pivot
// at its top-left corner.
inline SpriteRequest SpriteQuadRequest(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH,
                                       uint32_t argb, int texture) {
    SpriteRequest request{};
    request.x = x;
    request.y = y;
    request.w = w;
    request.h = h;
    request.srcX = srcX;
    request.srcY = srcY;
    request.srcW = srcW;
    request.srcH = srcH;
    request.scaleX = 1.0f;
    request.scaleY = 1.0f;
    request.argb = argb;
    request.texture = texture;
    return request;
}

// That quad queued.
inline void QueueSpriteQuad(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, uint32_t argb,
                            int texture) {
    const SpriteRequest request = SpriteQuadRequest(x, y, w, h, srcX, srcY, srcW, srcH, argb, texture);
    CSetVerTex vertices;
    vertices.Set(&request);
}
