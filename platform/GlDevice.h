#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sprite pipeline on the main window's OpenGL 3.3 core context: a back buffer of fixed size (the
// window's own while its client area has that size, else one presented stretched into the client area),
// one shader pair, the blend states, the vertex batch and the texture images of the renderer's slots.
namespace platform {

// Colour blend factors of a blend state, in the renderer's terms. "BlendFactor" is the sprite's own
// factor (its colour scaled by its alpha).
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcAlpha,
    InvSrcAlpha,
    SpriteFactor,
    InvSpriteFactor,
    DestColour
};

// One blend state: colour = source x colourSource + destination x colourDest; alpha = source alpha.
struct BlendStateDesc {
    BlendFactor colourSource;
    BlendFactor colourDest;
};

struct GraphicsDevice;  // the context with its back buffer, shaders, buffers and blend states
struct SlotTexture;     // the image of one texture slot

struct DeviceSetup {
    int backBufferWidth = 1280;
    int backBufferHeight = 720;
    const char* vertexShaderSource = nullptr;  // GLSL text
    size_t vertexShaderLength = 0;
    const char* pixelShaderSource = nullptr;
    size_t pixelShaderLength = 0;
    const BlendStateDesc* blendStates = nullptr;
    int blendStateCount = 0;
    uint32_t maxSprites = 0;  // vertex and index capacity, four vertices per sprite
};

// Results of device creation and presentation: 0 is success, failures are negative.
inline constexpr int kDeviceOk = 0;
inline constexpr int kDeviceNoWindow = -2;
inline constexpr int kDeviceContextFailed = -3;
inline constexpr int kDeviceFunctionsMissing = -4;
inline constexpr int kDeviceShaderFailed = -5;
inline constexpr int kDeviceBackBufferFailed = -6;
inline constexpr int kDeviceSamplerFailed = -7;
inline constexpr int kDeviceBufferFailed = -8;
inline constexpr int kDeviceReset = -9;     // the driver reset the context (our work hung it, or another's)
inline constexpr int kDeviceRemoved = -10;  // the context was lost for a reason the driver does not give

// Creates the context on the main window and the whole pipeline; null with *result set on failure.
GraphicsDevice* CreateGraphicsDevice(const DeviceSetup& setup, int* result);
void ReleaseGraphicsDevice(GraphicsDevice* device);

// The images of the slots live in array textures, one per size and format, so that a draw of sprites
// from many images samples one texture: the 512 x 512 16-bit images each take a layer of the first,
// the 128 x 128 16-bit images a quarter-size cell of one of its layers (sixteen to a layer); images of
// any other size or format take layers of arrays of their own. An array grows by whole chunks of
// layers as images are made, and the layers and cells of released images are used again.

// A slot image from 16-bit texels: alpha in bit 15, then five bits each of red, green and blue,
// `width` texels per row, top row first. Point sampling, wrapping, one level. Null on failure.
SlotTexture* CreateSlotTexture16(GraphicsDevice* device, int width, int height, const uint16_t* texels);
// The same from 32-bit texels: bytes red, green, blue, alpha.
SlotTexture* CreateSlotTexture32(GraphicsDevice* device, int width, int height, const uint8_t* rgba);
void ReleaseSlotTexture(GraphicsDevice* device, SlotTexture* texture);
// A slot image read back as 16-bit texels (layout as above) or 32-bit texels, top row first.
bool ReadSlotTexture16(GraphicsDevice* device, SlotTexture* texture, std::vector<uint16_t>& texels,
                       int* width, int* height);
bool ReadSlotTexture32(GraphicsDevice* device, SlotTexture* texture, std::vector<uint8_t>& rgba, int* width,
                       int* height);

// What the images take: the arrays, their layers made and in use, and the memory of every layer made
// (tests and benchmarks).
struct ImageMemory {
    int arrays = 0;
    int layersMade = 0;
    int layersUsed = 0;
    double megabytesMade = 0;
    uint64_t imagesMade = 0;  // every image made since the device was
};
ImageMemory DeviceImageMemory(GraphicsDevice* device);

// One frame's sprites in queue order. Each sprite is four vertices of nine floats (clip-space x, y, z,
// colour r, g, b, a, texture u, v) in the order bottom-left, top-left, bottom-right, top-right.
struct SpriteFrame {
    const float* vertices = nullptr;
    uint32_t spriteCount = 0;
    const int32_t* slots = nullptr;              // texture slot per sprite
    SlotTexture* const* slotTextures = nullptr;  // image per slot; null = an empty slot draws nothing
    int slotCount = 0;
    const uint32_t* colours = nullptr;     // ARGB per sprite: factor (R A, G A, B A, A) / 65536
    const uint8_t* blendStates = nullptr;  // blend state per sprite
};

// How a frame is drawn. Batched: consecutive sprites in one draw call until the blend state must
// change (or, for images of other sizes, the array texture, or where a large run of sprites that read
// only texels passing the alpha test begins or ends); where the sprites that replace what lies under
// them overlap much, those are drawn first, the latest first, by depth, and the others after them in
// queue order. The pixels are those of the other path: one draw call per sprite with the blend state
// set as the sprites change it.
enum class DrawPath { Batched, OnePerSprite };
void SetDrawPath(GraphicsDevice* device, DrawPath path);

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t blendChanges = 0;
};

// Clears the back buffer to (0, 0, 0, 0), draws the frame, presents it; returns 0 or a loss result.
int DrawAndPresent(GraphicsDevice* device, const SpriteFrame& frame, bool vsync, FrameStats* stats);

// Waits until everything drawn so far is on the back buffer and the storage of the images being made
// is ready (benchmarks time whole frames and steps by it).
void FinishDrawing(GraphicsDevice* device);

// kDeviceOk, kDeviceReset or kDeviceRemoved; where the driver cannot tell, the context counts as healthy.
int QueryDeviceHealth(GraphicsDevice* device);
// Whether the driver reports context resets at all.
bool DeviceReportsResets(GraphicsDevice* device);

// Whether each frame is kept for reading back (tests, screenshots). A frame drawn straight into the
// window is then copied before it is presented; one drawn offscreen (a client area of another size) is
// kept all the same.
void KeepFrames(GraphicsDevice* device, bool keep);
// The frame drawn last, as the window was given it, in RGBA bytes (alpha always full), top row first;
// false when no frame was kept.
bool ReadBackBuffer(GraphicsDevice* device, std::vector<uint8_t>& rgba);

// Leaves fullscreen presentation (the window returns to its windowed size).
void LeavePresentationFullscreen(GraphicsDevice* device);

}  // namespace platform
