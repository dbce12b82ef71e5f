/*
 * Undoes the renderer's conversion from pixels to clip space and from texels to texture
 * coordinates, so that tests can compare queued sprites as whole numbers with == instead of as
 * floats.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "media/CDx_Gr.h"

// The quads of the renderer's batch read back as the rectangles the game queued.
struct QueuedQuad {
    int x, y, w, h;
    int srcX, srcY, srcW, srcH;
    uint32_t argb;
    int texture;
    bool operator==(const QueuedQuad&) const = default;
};

inline std::vector<QueuedQuad> QueuedQuads(const CDx_Gr& renderer, float texelInset = 1e-6f) {
    std::vector<QueuedQuad> quads;
    for (uint32_t i = 0; i < renderer.spriteCount; ++i) {
        const SpriteVertex& bottomLeft = renderer.spriteVertices[4 * i];
        const SpriteVertex& topLeft = renderer.spriteVertices[4 * i + 1];
        const SpriteVertex& bottomRight = renderer.spriteVertices[4 * i + 2];
        // Clip -1 is pixel 0 and clip 0 is pixel 640; rounding absorbs the float error. Clip y
        // runs upwards, so screenY subtracts it from 720.
        auto screenX = [](float clip) {
            return static_cast<int>(std::lround((clip / 0.00078125f + 1280.0f) / 2.0f));
        };
        auto screenY = [](float clip) {
            return static_cast<int>(std::lround((720.0f - clip / 0.00138888f) / 2.0f));
        };
        const int texture = renderer.spriteTexture[i];
        // Slots from 528 up are read as 128 texels wide, lower ones as 512; the wrong size would
        // scale every source rectangle.
        const float texels = texture >= 528 ? 128.0f : 512.0f;
        auto texel = [&](float uv) { return static_cast<int>(std::lround((uv - texelInset) * texels)); };
        QueuedQuad q{};
        q.x = screenX(topLeft.x);
        q.y = screenY(topLeft.y);
        q.w = screenX(bottomRight.x) - q.x;
        // Sizes are differences of rounded edges, so they stay whole.
        q.h = screenY(bottomLeft.y) - q.y;
        q.srcX = texel(topLeft.u);
        q.srcY = texel(topLeft.v);
        q.srcW = texel(bottomRight.u) - q.srcX;
        q.srcH = texel(bottomLeft.v) - q.srcY;
        q.argb = renderer.spriteColour[i];
        q.texture = texture;
        quads.push_back(q);
    }
    return quads;
}
