/*
 * Fills a zeroed sprite request with the caller's target rectangle, source rectangle, colour and
 * texture, and hands it to a local CSetVerTex. Fields not assigned here stay zero; the scales are
 * fixed.
 */
#pragma once

#include <cstdint>

#include "media/CSetVerTex.h"

// One quad of any texture at scale 1, unrotated, normal blending.
inline void QueueSpriteQuad(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, uint32_t argb,
                            int texture) {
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
    CSetVerTex vertices;
    vertices.Set(&request);
}
