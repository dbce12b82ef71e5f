#pragma once

// The shaders of the batched path. They read the same vertices and sprite words as the setup's shaders
// and pick the same texel for every fragment (the texel floor(u x size) modulo the size, inside the
// image's own part of its layer), but fetch it by its integer coordinates, wrap by a mask where the
// image's sides are powers of two, and put each sprite at the depth it is given: the later in the
// queue, the nearer.
namespace platform::internal {

inline constexpr const char* kBatchVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aTexCoord;
// x: ARGB colour; y: bits 0..11 the layer, 12..15 the cell, 16 a quarter-size cell, 17 the factor is the
// texel alpha, 18 no image.
layout(location = 3) in uvec2 aSprite;
layout(location = 4) in float aDepth;

uniform sampler2DArray uImages;

out vec2 vTexCoord;
flat out ivec3 vImage;  // the image's corner in its layer, and the layer
flat out ivec2 vSize;   // the image's size in texels
flat out vec2 vTexelSize;
flat out uint vTexelAlphaFactor;
flat out vec4 vFactor;

void main() {
    uint d = aSprite.y;
    gl_Position = (d & 0x40000u) != 0u ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(aPosition.xy, aDepth, 1.0);
    vTexCoord = aTexCoord;
    int quarter = int((d >> 16) & 1u);
    ivec2 layer = textureSize(uImages, 0).xy;
    ivec2 size = layer >> (2 * quarter);
    int cell = int((d >> 12) & 15u);
    vImage = ivec3(ivec2(cell & 3, cell >> 2) * size, int(d & 0xFFFu));
    vSize = size;
    vTexelSize = 1.0 / vec2(layer);
    vTexelAlphaFactor = d & 0x20000u;
    uint argb = aSprite.x;
    float a = float((argb >> 24) & 0xFFu) / 256.0;
    vFactor = vec4(float((argb >> 16) & 0xFFu) / 256.0 * a, float((argb >> 8) & 0xFFu) / 256.0 * a,
                   float(argb & 0xFFu) / 256.0 * a, a);
}
)";

// Its text after the version line, the rule of the wrap (`#define WRAP n`, see WrapRule) and whether
// every texel the draw's sprites read passes the alpha test (`#define SOLID 1`: nothing is discarded).
inline constexpr const char* kBatchPixelShader = R"(
in vec2 vTexCoord;
flat in ivec3 vImage;
flat in ivec2 vSize;
flat in vec2 vTexelSize;
flat in uint vTexelAlphaFactor;
flat in vec4 vFactor;

uniform sampler2DArray uImages;
layout(location = 0, index = 0) out vec4 oColour;
layout(location = 0, index = 1) out vec4 oFactor;

void main() {
#if WRAP == 2
    // Every image of the draw fills its layer and has sides that are powers of two: the sampler's own
    // wrap (point sampling, repeat) reads the texel.
    vec4 texel = textureLod(uImages, vec3(vTexCoord, float(vImage.z)), 0.0);
#else
    vec2 size = vec2(vSize);
    vec2 t = floor(vTexCoord * size);
#if WRAP == 1
    // Sides of any size: the remainder.
    vec2 m = t - size * floor(t / size);
    m += size * vec2(lessThan(m, vec2(0.0)));
    m -= size * vec2(greaterThanEqual(m, size));
#else
    // Sides that are powers of two: a mask.
    vec2 m = vec2(ivec2(t) & (vSize - 1));
#endif
    vec2 centre = (m + vec2(vImage.xy) + 0.5) * vTexelSize;
    vec4 texel = textureLod(uImages, vec3(centre, float(vImage.z)), 0.0);
#endif
#if SOLID == 0
    if (texel.a < 0.5) discard;
#endif
    oColour = texel;
    oFactor = vTexelAlphaFactor != 0u ? vec4(texel.a) : vFactor;
}
)";

}  // namespace platform::internal
