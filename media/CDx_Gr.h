#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "media/SpriteRequest.h"
#include "media/TextureSlots.h"
#include "platform/GlDevice.h"

class System;
class MapSceneEntity;

// A bitmap of our own, in place of a device-independent bitmap: `stride` bytes per row, rows top first.
// 8 bits per pixel index `palette` (red, green, blue); 16 bits hold 5-5-5 words (red in bits 14..10);
// 24 bits hold blue, green, red; 32 bits blue, green, red and an unused byte.
struct BitmapImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;
    uint8_t palette[256][3]{};

    // Zeroed pixels with the row stride of a device-independent bitmap (rows padded to 4 bytes).
    void Allocate(int w, int h, int bits) {
        width = w;
        height = h;
        bitsPerPixel = bits;
        stride = ((bits * w + 31) / 32) * 4;
        pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    }
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(stride) * static_cast<size_t>(y); }
    const uint8_t* Row(int y) const {
        return pixels.data() + static_cast<size_t>(stride) * static_cast<size_t>(y);
    }
};

// The sprite renderer: the device with its 1280 x 720 back buffer, the texture slots and the sprite batch.
// The pipeline objects (context, back buffer, shaders, input layout, buffers, sampler) live in `device`;
// a slot's texture is an image in one of the device's array textures, and its own shader view.
class CDx_Gr {
public:
    static constexpr int kTextureSlots = 1568;
    static constexpr uint32_t kSpriteLimit = 14969;    // sprites drawn per frame
    static constexpr uint32_t kSpriteEntries = 14970;  // the last entry is a spare that absorbs the overflow
    static constexpr uint32_t kVertexCount = kSpriteEntries * 4;
    static constexpr int kBlendStateSlots = 10;
    static constexpr int kBlendStatesCreated = 6;
    // Message glyphs are 128 x 128; every slot below is 512 x 512.
    static constexpr int kFirstGlyphSlot = kFirstMessageGlyphSlot;

    CDx_Gr();
    virtual ~CDx_Gr();

    void AttachGame();
    void ClearInterfaces();
    int CreateDevice();
    bool ReleaseDevice();
    int CheckDeviceLost();
    int Render();
    void LeaveFullscreen();

    // Sprite queue.
    int QueueSprite(const SpriteRequest* request);
    void QueueSpriteState(int texture, uint32_t colour, int blendMode);
    int ClearSprites();

    // Texture slots. A slot holds one image or nothing; an empty slot draws nothing. Creating into a
    // filled slot replaces its image. Every call without a device fails and leaves the slot empty.
    // An image may be made from a named source (the bytes of a picture file, a glyph page's codes and
    // font): slots made from the same source share one image, which goes when the last of them lets
    // it go, so that memory grows with the distinct pictures, not with the slots.
    // 16-bit texels: alpha in bit 15, then five bits each of red, green and blue; rows top first.
    bool CreateTextureFromTexels16(int slot, int width, int height, const uint16_t* texels,
                                   std::string_view source = {});
    // 32-bit texels: bytes red, green, blue, alpha; rows top first.
    bool CreateTextureFromTexels32(int slot, int width, int height, const uint8_t* rgba,
                                   std::string_view source = {});
    // The slot shows the image made from this source, if one is there: true when it does (it keeps
    // an image already its own), false, with the slot as it was, when there is none.
    bool ShareTexture(int slot, std::string_view source);
    bool HasTextureFrom(std::string_view source) const;
    void ReleaseTexture(int slot);
    void ReleaseTextures(int firstSlot, int lastSlot);  // both ends included
    bool HasTexture(int slot) const;
    // A slot's image read back (tests): 16-bit texels as above, or RGBA bytes; false for an empty slot.
    bool ReadTextureTexels16(int slot, std::vector<uint16_t>& texels, int* width, int* height);
    bool ReadTextureTexels32(int slot, std::vector<uint8_t>& rgba, int* width, int* height);

    // Textures from bitmaps, each with a colour key that makes the background transparent;
    // 0 when the bitmap cannot be read in full or the texture cannot be made (the slot is then empty).
    int CreateTextureFromDib32(int slot, const BitmapImage* bitmap, int width, int height);
    int CreateTextureFromDib16(int slot, const BitmapImage* bitmap, int width, int height,
                               std::string_view source = {});
    int CreateTextureFromDib8(int slot, const BitmapImage* bitmap, std::string_view source = {});
    int CreateTextureFromDib8To16(int slot, const BitmapImage* bitmap);
    // The texels those two make, written to `texels` (width x height, or 512 x 512); false, with nothing
    // written, for a bitmap that cannot be read in full. They touch nothing else, on any thread.
    static bool Dib16ToTexels(const BitmapImage* bitmap, int width, int height, uint16_t* texels);
    static bool Dib8ToTexels16(const BitmapImage* bitmap, uint16_t* texels);

    // Tests and screenshots: each frame is kept, as the window was given it, for ReadBackPixels (off
    // unless asked for: keeping costs a copy of every frame).
    void KeepFrames(bool keep);
    // The last rendered frame as 1280 x 720 RGBA rows, top row first, opaque; false when frames are not
    // kept.
    bool ReadBackPixels(std::vector<uint8_t>& rgba);

    // Benchmarks and tests: draw consecutive sprites together (the default) or one call per sprite.
    void SetBatchedDrawing(bool batched);
    // Benchmarks: waits until the frame drawn last is wholly drawn and the image storage being made is
    // ready.
    void WaitForDrawing();
    platform::FrameStats lastFrameStats{};

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    platform::GraphicsDevice* device = nullptr;
    platform::SlotTexture* textures[kTextureSlots]{};
    platform::BlendStateDesc blendStates[kBlendStateSlots]{};
    uint32_t indices[kVertexCount]{};

    // The sprite batch.
    int32_t spriteTexture[kSpriteEntries]{};
    uint32_t spriteColour[kSpriteEntries]{};
    int32_t spriteBlendMode[kSpriteEntries]{};
    SpriteVertex spriteVertices[kVertexCount]{};
    uint32_t spriteCount = 0;

private:
    struct SlotImage;
    bool StoreTexture(int slot, platform::SlotTexture* texture, std::string_view source);
    void ForgetImages();

    SlotImage* slotImages[kTextureSlots]{};  // the image of each slot, shared by slots of one source
    std::unordered_map<std::string_view, SlotImage*> imagesBySource;

    uint8_t spriteBlendState[kSpriteEntries]{};  // the blend state Render picked for each sprite
    uint32_t spritesWritten = 0;                 // entries written since the batch was last emptied
    bool batchedDrawing = true;
    bool keepFrames = false;
};
