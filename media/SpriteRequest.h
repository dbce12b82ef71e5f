#pragma once

#include <cstdint>

// One quad for the renderer, built by the caller (usually zeroed whole, then filled) and only read.
struct SpriteRequest {
    int32_t x;  // destination left on the 1280 x 720 virtual screen; y grows downward
    int32_t y;  // destination top
    int32_t z;  // carried for the caller; the queue ignores it
    int32_t w;  // destination size in pixels
    int32_t h;
    int32_t srcX;  // source rectangle in texels
    int32_t srcY;
    int32_t srcW;
    int32_t srcH;
    int32_t reserved0;  // always 0; ignored
    int32_t reserved1;
    float scaleX;  // scale about the pivot (1.0 = the w x h quad)
    float scaleY;
    int32_t flip;  // 0 none, 1 mirror left-right, 2 mirror top-bottom, 3 both; any other value acts as 0
    float pivotX;  // centre of scaling and rotation, as an offset from (x, y) in pixels
    float pivotY;
    float pivotZ;    // carried for the caller; ignored
    int32_t angleX;  // rotations, 256 steps to a full turn, each 0..255
    int32_t angleY;
    int32_t angleZ;
    int32_t blendMode;  // 0 normal, 1 effect
    uint32_t argb;      // alpha in bits 31..24, then red, green, blue
    int32_t texture;    // texture slot 0..1567
};

// One corner of a queued quad: clip-space position, colour, texture coordinates.
struct SpriteVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 36);
