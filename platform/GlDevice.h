#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sprite pipeline on the main window's OpenGL 3.3 core context: a back buffer of fixed size that is
// presented stretched into the window's client area, one shader pair, the blend states, the vertex batch
// and the texture images of the renderer's slots.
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

// A slot image from 16-bit texels: alpha in bit 15, then five bits each of red, green and blue,
// `width` texels per row, top row first. Point sampling, wrapping, one level. Null on failure.
SlotTexture* CreateSlotTexture16(GraphicsDevice* device, int width, int height, const uint16_t* texels);
// The same from 32-bit texels: bytes red, green, blue, alpha.
SlotTexture* CreateSlotTexture32(GraphicsDevice* device, int width, int height, const uint8_t* rgba);
void ReleaseSlotTexture(GraphicsDevice* device, SlotTexture* texture);

// Slot images made on another thread, through a second context that shares the device's images. One
// thread at a time makes images, between BeginMakingImages and EndMakingImages; an image so made may be
// given to a slot, drawn or released by the drawing thread once EndMakingImages has returned. The
// device makes its maker with itself and releases it with itself (no thread may be making images then);
// null where the driver cannot share images, and then images are made on the drawing thread only.
struct ImageMaker;
ImageMaker* DeviceImageMaker(GraphicsDevice* device);
bool BeginMakingImages(ImageMaker* maker);
// An image from 16-bit texels as CreateSlotTexture16 takes them (a blank image of the size filled, where
// there is one); null on failure.
SlotTexture* MakeSlotTexture16(ImageMaker* maker, int width, int height, const uint16_t* texels);
// Blank 16-bit images made ahead of the texels for them: making the image is most of the cost of a new
// one, so a maker with nothing to do yet makes a few; they last until filled or until the device goes.
int BlankImageCount(ImageMaker* maker);
bool MakeBlankImage(ImageMaker* maker, int width, int height);
// Every image made is whole when this returns, and the maker is current on no thread.
void EndMakingImages(ImageMaker* maker);
// A slot image read back as 16-bit texels (layout as above) or 32-bit texels, top row first.
bool ReadSlotTexture16(GraphicsDevice* device, SlotTexture* texture, std::vector<uint16_t>& texels,
                       int* width, int* height);
bool ReadSlotTexture32(GraphicsDevice* device, SlotTexture* texture, std::vector<uint8_t>& rgba, int* width,
                       int* height);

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

// How a frame is drawn: consecutive sprites together where the result is the same, or one draw
// call per sprite with the blend state set as the sprites change it.
enum class DrawPath { Batched, OnePerSprite };
void SetDrawPath(GraphicsDevice* device, DrawPath path);

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t blendChanges = 0;
};

// Clears the back buffer to (0, 0, 0, 0), draws the frame, presents it; returns 0 or a loss result.
int DrawAndPresent(GraphicsDevice* device, const SpriteFrame& frame, bool vsync, FrameStats* stats);

// Waits until everything drawn so far is on the back buffer (benchmarks time whole frames by it).
void FinishDrawing(GraphicsDevice* device);

// kDeviceOk, kDeviceReset or kDeviceRemoved; where the driver cannot tell, the context counts as healthy.
int QueryDeviceHealth(GraphicsDevice* device);
// Whether the driver reports context resets at all.
bool DeviceReportsResets(GraphicsDevice* device);

// The back buffer as RGBA bytes, top row first.
bool ReadBackBuffer(GraphicsDevice* device, std::vector<uint8_t>& rgba);

// Leaves fullscreen presentation (the window returns to its windowed size).
void LeavePresentationFullscreen(GraphicsDevice* device);

}  // namespace platform
