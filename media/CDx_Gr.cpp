#include "media/CDx_Gr.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/Game.h"
#include "app/System.h"
#include "platform/Message.h"
#include "state/MapSceneEntity.h"

namespace {

// Colour source and destination of the six blend states; the alpha of every state is the source's.
// States 3 and 4 exist but Render never picks them.
constexpr platform::BlendStateDesc kBlendStateTable[CDx_Gr::kBlendStatesCreated] = {
    {platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha},
    {platform::BlendFactor::SpriteFactor, platform::BlendFactor::InvSpriteFactor},
    {platform::BlendFactor::SpriteFactor, platform::BlendFactor::Zero},
    {platform::BlendFactor::SrcAlpha, platform::BlendFactor::DestColour},
    {platform::BlendFactor::SpriteFactor, platform::BlendFactor::DestColour},
    {platform::BlendFactor::InvSpriteFactor, platform::BlendFactor::DestColour},
};

constexpr char16_t kMessageCaption[] = u"Message";
constexpr char16_t kDeviceFailed[] = u"失敗しました。";

bool readWholeFile(const char* name, std::string& text) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool validSlot(int slot) {
    return slot >= 0 && slot < CDx_Gr::kTextureSlots;
}

// Whether the bitmap holds at least `width` x `height` pixels of the given depth.
bool readable(const BitmapImage* bitmap, int bits, int width, int height) {
    if (bitmap == nullptr || bitmap->bitsPerPixel != bits || width <= 0 || height <= 0) return false;
    if (bitmap->width < width || bitmap->height < height) return false;
    if (bitmap->stride < (bits * bitmap->width + 7) / 8) return false;
    return bitmap->pixels.size() >= static_cast<size_t>(bitmap->stride) * static_cast<size_t>(bitmap->height);
}

constexpr int kPaletteTextureSize = 512;
static_assert(kPaletteTextureSize % 8 == 0);
constexpr uint16_t kTransparent16 = 0x7C1F;  // magenta with alpha 0
constexpr uint8_t kTransparent32[4] = {255, 0, 255, 0};

// The texel array of a conversion, kept from texture to texture: every texel is written before the
// upload, so it is never cleared, and it only grows.
template <typename T>
T* texelBuffer(size_t count) {
    thread_local std::vector<T> buffer;
    if (buffer.size() < count) buffer.resize(count);
    return buffer.data();
}

}  // namespace

// An image in one or more slots, and the source it was made from (empty: made from texels alone, and
// never shared).
struct CDx_Gr::SlotImage {
    platform::SlotTexture* texture = nullptr;
    int slots = 0;
    std::string source;
};

// Every interface pointer and every slot starts empty.
CDx_Gr::CDx_Gr() = default;
// Releases no device object: the shutdown releases the device before deleting the renderer.
CDx_Gr::~CDx_Gr() {
    ForgetImages();
}

void CDx_Gr::ForgetImages() {
    for (SlotImage*& image : slotImages) {
        if (image != nullptr && --image->slots == 0) {
            platform::ReleaseSlotTexture(nullptr, image->texture);
            delete image;
        }
        image = nullptr;
    }
    imagesBySource.clear();
}

void CDx_Gr::AttachGame() {
    pSystem = g_pGame->pSystem;
    pMapScene = g_pGame->pMapScene;
}

void CDx_Gr::ClearInterfaces() {
    device = nullptr;
    for (auto& texture : textures) texture = nullptr;
    ForgetImages();
}

int CDx_Gr::CreateDevice() {
    // The two shader files are read by bare name from the working directory.
    std::string vertexShader, pixelShader;
    if (!readWholeFile("SampleVS.cso", vertexShader)) return -1;
    if (!readWholeFile("SamplePS.cso", pixelShader)) return -1;

    for (int i = 0; i < kBlendStatesCreated; ++i) blendStates[i] = kBlendStateTable[i];
    for (uint32_t i = 0; i < kVertexCount; ++i) indices[i] = i;

    platform::DeviceSetup setup;
    setup.backBufferWidth = 1280;
    setup.backBufferHeight = 720;
    setup.vertexShaderSource = vertexShader.data();
    setup.vertexShaderLength = vertexShader.size();
    setup.pixelShaderSource = pixelShader.data();
    setup.pixelShaderLength = pixelShader.size();
    setup.blendStates = blendStates;
    setup.blendStateCount = kBlendStatesCreated;
    setup.maxSprites = kSpriteEntries;
    int result = 0;
    device = platform::CreateGraphicsDevice(setup, &result);
    if (device == nullptr) return result < 0 ? result : -1;
    platform::SetDrawPath(device,
                          batchedDrawing ? platform::DrawPath::Batched : platform::DrawPath::OnePerSprite);
    platform::KeepFrames(device, keepFrames);
    return 1;
}

bool CDx_Gr::ReleaseDevice() {
    for (int slot = kTextureSlots - 1; slot >= 0; --slot) ReleaseTexture(slot);
    if (device != nullptr) {
        platform::ReleaseGraphicsDevice(device);
        device = nullptr;
    }
    for (auto& state : blendStates) state = platform::BlendStateDesc{};
    return true;
}

int CDx_Gr::CheckDeviceLost() {
    if (device == nullptr) return 0;  // no device, nothing to lose
    const int reason = platform::QueryDeviceHealth(device);
    if (reason == platform::kDeviceOk) return 0;
    if (reason == platform::kDeviceReset) {
        ReleaseDevice();
        const int created = CreateDevice();
        platform::ShowMessage(kMessageCaption, kDeviceFailed);
        return created < 0 ? created : 0;
    }
    platform::ShowMessage(kMessageCaption, kDeviceFailed);
    return reason;
}

int CDx_Gr::Render() {
    if (device == nullptr) return platform::kDeviceRemoved;
    const uint32_t count = spriteCount < kSpriteLimit ? spriteCount : kSpriteLimit;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t colour = spriteColour[i];
        const uint32_t alpha = colour >> 24;
        uint8_t state = 0;
        if (spriteBlendMode[i] == 0) {
            // Half-transparent sprites blend by their factor; opaque coloured ones scale the texel by it.
            if (alpha < 255) {
                state = 1;
            } else {
                state = (colour & 0x00FFFFFFu) == 0x00FFFFFFu ? 0 : 2;
            }
        } else if (spriteBlendMode[i] == 1) {
            state = 5;
        }
        spriteBlendState[i] = state;
    }
    platform::SpriteFrame frame;
    frame.vertices = &spriteVertices[0].x;
    frame.spriteCount = count;
    frame.slots = spriteTexture;
    frame.slotTextures = textures;
    frame.slotCount = kTextureSlots;
    frame.colours = spriteColour;
    frame.blendStates = spriteBlendState;
    const bool vsync = pSystem != nullptr && pSystem->display.vsync == 1;
    const int result = platform::DrawAndPresent(device, frame, vsync, &lastFrameStats);
    if (result != platform::kDeviceOk && pSystem != nullptr) pSystem->display.deviceLost = 1;
    return result;
}

void CDx_Gr::LeaveFullscreen() {
    if (device != nullptr) platform::LeavePresentationFullscreen(device);
}

void CDx_Gr::KeepFrames(bool keep) {
    keepFrames = keep;
    platform::KeepFrames(device, keep);
}

bool CDx_Gr::ReadBackPixels(std::vector<uint8_t>& rgba) {
    return platform::ReadBackBuffer(device, rgba);
}

void CDx_Gr::SetBatchedDrawing(bool batched) {
    batchedDrawing = batched;
    platform::SetDrawPath(device, batched ? platform::DrawPath::Batched : platform::DrawPath::OnePerSprite);
}

void CDx_Gr::WaitForDrawing() {
    platform::FinishDrawing(device);
}

// Texture slots.

// The slot is empty already: its old image went before the new one was made.
bool CDx_Gr::StoreTexture(int slot, platform::SlotTexture* texture, std::string_view source) {
    if (!validSlot(slot) || texture == nullptr) {
        platform::ReleaseSlotTexture(device, texture);
        return false;
    }
    auto* image = new SlotImage{texture, 1, std::string(source)};
    slotImages[slot] = image;
    textures[slot] = texture;
    // The newest image of a source is the one shared from now on. Its entry is made anew, so that the
    // key reads the new image's source and not one that goes with an older image.
    if (!image->source.empty()) {
        imagesBySource.erase(image->source);
        imagesBySource.emplace(image->source, image);
    }
    return true;
}

bool CDx_Gr::CreateTextureFromTexels16(int slot, int width, int height, const uint16_t* texels,
                                       std::string_view source) {
    if (!validSlot(slot)) return false;
    // The slot's old image goes first, so that its place may take the new one.
    ReleaseTexture(slot);
    return StoreTexture(slot, platform::CreateSlotTexture16(device, width, height, texels), source);
}

bool CDx_Gr::CreateTextureFromTexels32(int slot, int width, int height, const uint8_t* rgba,
                                       std::string_view source) {
    if (!validSlot(slot)) return false;
    ReleaseTexture(slot);
    return StoreTexture(slot, platform::CreateSlotTexture32(device, width, height, rgba), source);
}

bool CDx_Gr::ShareTexture(int slot, std::string_view source) {
    if (!validSlot(slot) || source.empty()) return false;
    const auto found = imagesBySource.find(source);
    if (found == imagesBySource.end()) return false;
    SlotImage* image = found->second;
    if (slotImages[slot] == image) return true;
    ReleaseTexture(slot);
    slotImages[slot] = image;
    textures[slot] = image->texture;
    ++image->slots;
    return true;
}

bool CDx_Gr::HasTextureFrom(std::string_view source) const {
    return !source.empty() && imagesBySource.count(source) != 0;
}

void CDx_Gr::ReleaseTexture(int slot) {
    if (!validSlot(slot) || slotImages[slot] == nullptr) return;
    SlotImage* image = slotImages[slot];
    slotImages[slot] = nullptr;
    textures[slot] = nullptr;
    if (--image->slots > 0) return;
    if (!image->source.empty()) {
        const auto found = imagesBySource.find(image->source);
        if (found != imagesBySource.end() && found->second == image) imagesBySource.erase(found);
    }
    platform::ReleaseSlotTexture(device, image->texture);
    delete image;
}

void CDx_Gr::ReleaseTextures(int firstSlot, int lastSlot) {
    for (int slot = firstSlot; slot <= lastSlot; ++slot) ReleaseTexture(slot);
}

bool CDx_Gr::HasTexture(int slot) const {
    return validSlot(slot) && textures[slot] != nullptr;
}

bool CDx_Gr::ReadTextureTexels16(int slot, std::vector<uint16_t>& texels, int* width, int* height) {
    return HasTexture(slot) && platform::ReadSlotTexture16(device, textures[slot], texels, width, height);
}

bool CDx_Gr::ReadTextureTexels32(int slot, std::vector<uint8_t>& rgba, int* width, int* height) {
    return HasTexture(slot) && platform::ReadSlotTexture32(device, textures[slot], rgba, width, height);
}

// Textures from bitmaps. Our bitmaps are stored top row first, so texture row i is bitmap row i.

int CDx_Gr::CreateTextureFromDib32(int slot, const BitmapImage* bitmap, int width, int height) {
    if (!readable(bitmap, 32, width, height)) return 0;
    uint8_t* const texels =
        texelBuffer<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = texels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bitmap->Row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            // Black is the colour key. The bytes keep their stored order (blue, green, red).
            if (in[0] == 0 && in[1] == 0 && in[2] == 0) {
                std::memcpy(out, kTransparent32, 4);
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
    }
    return CreateTextureFromTexels32(slot, width, height, texels) ? 1 : 0;
}

bool CDx_Gr::Dib16ToTexels(const BitmapImage* bitmap, int width, int height, uint16_t* texels) {
    if (!readable(bitmap, 16, width, height)) return false;
    uint16_t* out = texels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bitmap->Row(y);
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four texels a round, as the lanes of one 64-bit word: adding 0x7FFF to a lane's 15 colour
            // bits reaches bit 15 exactly when one of them is set, and never carries into the next lane.
            constexpr uint64_t kColour = 0x7FFF7FFF7FFF7FFFull;
            constexpr uint64_t kAlpha = 0x8000800080008000ull;
            for (; x + 4 <= width; x += 4, in += 8, out += 4) {
                uint64_t four;
                std::memcpy(&four, in, sizeof four);
                four |= ((four & kColour) + kColour) & kAlpha;
                std::memcpy(out, &four, sizeof four);
            }
        }
        for (; x < width; ++x, in += 2) {
            const uint16_t value = static_cast<uint16_t>(in[0] | (in[1] << 8));
            // Any colour makes the texel opaque; black stays transparent.
            *out++ = (value & 0x7FFF) != 0 ? static_cast<uint16_t>(value | 0x8000) : value;
        }
    }
    return true;
}

int CDx_Gr::CreateTextureFromDib16(int slot, const BitmapImage* bitmap, int width, int height,
                                   std::string_view source) {
    if (!readable(bitmap, 16, width, height)) return 0;
    uint16_t* const texels = texelBuffer<uint16_t>(static_cast<size_t>(width) * static_cast<size_t>(height));
    Dib16ToTexels(bitmap, width, height, texels);
    return CreateTextureFromTexels16(slot, width, height, texels, source) ? 1 : 0;
}

int CDx_Gr::CreateTextureFromDib8(int slot, const BitmapImage* bitmap, std::string_view source) {
    if (!readable(bitmap, 8, kPaletteTextureSize, kPaletteTextureSize)) return 0;
    uint8_t* const texels =
        texelBuffer<uint8_t>(static_cast<size_t>(kPaletteTextureSize) * kPaletteTextureSize * 4);
    uint8_t* out = texels;
    for (int y = 0; y < kPaletteTextureSize; ++y) {
        const uint8_t* in = bitmap->Row(y);
        for (int x = 0; x < kPaletteTextureSize; ++x, out += 4) {
            const uint8_t index = in[x];
            if (index == 0) {
                std::memcpy(out, kTransparent32, 4);
            } else {
                out[0] = bitmap->palette[index][0];
                out[1] = bitmap->palette[index][1];
                out[2] = bitmap->palette[index][2];
                out[3] = 255;
            }
        }
    }
    return CreateTextureFromTexels32(slot, kPaletteTextureSize, kPaletteTextureSize, texels, source) ? 1 : 0;
}

bool CDx_Gr::Dib8ToTexels16(const BitmapImage* bitmap, uint16_t* texels) {
    if (!readable(bitmap, 8, kPaletteTextureSize, kPaletteTextureSize)) return false;
    // Index 0 is transparent whatever its colour; every other index is its colour in five bits a channel.
    uint16_t colours[256];
    colours[0] = kTransparent16;
    for (int i = 1; i < 256; ++i) {
        colours[i] =
            static_cast<uint16_t>(0x8000 | ((bitmap->palette[i][0] >> 3) << 10) |
                                  ((bitmap->palette[i][1] >> 3) << 5) | (bitmap->palette[i][2] >> 3));
    }
    uint16_t* out = texels;
    for (int y = 0; y < kPaletteTextureSize; ++y) {
        const uint8_t* in = bitmap->Row(y);
        // Eight texels a round: the row is a multiple of eight wide.
        for (int x = 0; x < kPaletteTextureSize; x += 8, in += 8, out += 8) {
            out[0] = colours[in[0]];
            out[1] = colours[in[1]];
            out[2] = colours[in[2]];
            out[3] = colours[in[3]];
            out[4] = colours[in[4]];
            out[5] = colours[in[5]];
            out[6] = colours[in[6]];
            out[7] = colours[in[7]];
        }
    }
    return true;
}

int CDx_Gr::CreateTextureFromDib8To16(int slot, const BitmapImage* bitmap) {
    if (!readable(bitmap, 8, kPaletteTextureSize, kPaletteTextureSize)) return 0;
    uint16_t* const texels =
        texelBuffer<uint16_t>(static_cast<size_t>(kPaletteTextureSize) * kPaletteTextureSize);
    Dib8ToTexels16(bitmap, texels);
    return CreateTextureFromTexels16(slot, kPaletteTextureSize, kPaletteTextureSize, texels) ? 1 : 0;
}

// The sprite queue.

namespace {
constexpr float kClipX = 0.00078125f;  // 2 / 1280
constexpr float kClipY = 0.00138888f;  // a little less than 2 / 1440, as the screen has always been laid out
constexpr float kDepthScale = 0.0001f;
constexpr float kRotatedDepth = 0.8192f;
constexpr float kCornerZ = 0.5f;

// The texel rectangle of a request: its left and right u, its top and bottom v.
struct TexelRect {
    float uL;
    float uR;
    float vT;
    float vB;
};

// The request's source rectangle in texture coordinates (k per texel), nudged by the inset and mirrored by
// its flip: 1 left-right, 2 top-bottom, 3 both.
TexelRect TexelRectOf(const SpriteRequest* r, float k, float inset) {
    float uL = static_cast<float>(r->srcX) * k;
    float uR = static_cast<float>(r->srcX + r->srcW) * k;
    float vT = static_cast<float>(r->srcY) * k;
    float vB = static_cast<float>(r->srcY + r->srcH) * k;
    switch (r->flip) {
        case 1:
            uL -= inset;
            uR -= inset;
            vT += inset;
            vB += inset;
            std::swap(uL, uR);
            break;
        case 2:
            uL += inset;
            uR += inset;
            vT -= inset;
            vB += inset;
            std::swap(vT, vB);
            break;
        case 3:
            uL -= inset;
            uR += inset;
            vT -= inset;
            vB += inset;
            std::swap(uL, uR);
            std::swap(vT, vB);
            break;
        default:
            uL += inset;
            uR += inset;
            vT += inset;
            vB += inset;
            break;
    }
    return {uL, uR, vT, vB};
}

// The four corners turned by the request's angles about z, then y, then x. Angles are table indices of
// 1/256 turn; a value outside 0..255 is the same angle a turn away.
void RotateCorners(const SpriteRequest* r, const double* cosTable, const double* sinTable, float (&cx)[4],
                   float (&cy)[4], float (&cz)[4]) {
    const float cZ = static_cast<float>(cosTable[r->angleZ & 0xFF]);
    const float sZ = static_cast<float>(sinTable[r->angleZ & 0xFF]);
    const float cY = static_cast<float>(cosTable[r->angleY & 0xFF]);
    const float sY = static_cast<float>(sinTable[r->angleY & 0xFF]);
    const float cX = static_cast<float>(cosTable[r->angleX & 0xFF]);
    const float sX = static_cast<float>(sinTable[r->angleX & 0xFF]);
    for (int n = 0; n < 4; ++n) {
        const float x1 = cx[n] * cZ - cy[n] * sZ;
        const float y1 = cx[n] * sZ + cy[n] * cZ;
        const float z1 = cz[n];
        const float x2 = z1 * sY + x1 * cY;
        const float z2 = z1 * cY - x1 * sY;
        const float y2 = y1;
        const float y3 = y2 * cX - z2 * sX;
        const float z3 = z2 * cX + y2 * sX;
        cx[n] = x2;
        cy[n] = y3;
        cz[n] = z3;
    }
}

}  // namespace

int CDx_Gr::QueueSprite(const SpriteRequest* r) {
    const uint32_t i = spriteCount;
    spritesWritten = std::max(spritesWritten, i + 1);
    spriteTexture[i] = r->texture;
    spriteColour[i] = r->argb;
    spriteBlendMode[i] = r->blendMode;
    // Beyond the limit every request lands in the spare entry, which is never drawn.
    if (spriteCount < kSpriteLimit) ++spriteCount;

    // Texture coordinates: message glyphs are 128 texels wide, every other texture 512.
    const float k = r->texture < kFirstGlyphSlot ? 1.0f / 512.0f : 1.0f / 128.0f;
    const float inset = pSystem != nullptr ? pSystem->runtime.texelInset : 1e-6f;
    const TexelRect t = TexelRectOf(r, k, inset);

    // Corners about the pivot, in strip order: bottom-left, top-left, bottom-right, top-right.
    const float px = static_cast<float>(r->x) + r->pivotX;
    const float py = static_cast<float>(r->y) + r->pivotY;
    const float left = -r->pivotX * r->scaleX;
    const float right = (static_cast<float>(r->w) - r->pivotX) * r->scaleX;
    const float top = -r->pivotY * r->scaleY;
    const float bottom = (static_cast<float>(r->h) - r->pivotY) * r->scaleY;
    float cx[4] = {left, left, right, right};
    float cy[4] = {bottom, top, bottom, top};
    float cz[4] = {kCornerZ, kCornerZ, kCornerZ, kCornerZ};
    const float cu[4] = {t.uL, t.uL, t.uR, t.uR};
    const float cv[4] = {t.vB, t.vT, t.vB, t.vT};

    const bool rotated = r->angleX != 0 || r->angleY != 0 || r->angleZ != 0;
    if (rotated) RotateCorners(r, pMapScene->cosTable, pMapScene->sinTable, cx, cy, cz);

    const uint32_t argb = r->argb;
    const float a = static_cast<float>(argb >> 24) / 256.0f;
    const float red = static_cast<float>((argb >> 16) & 0xFF) / 256.0f;
    const float green = static_cast<float>((argb >> 8) & 0xFF) / 256.0f;
    const float blue = static_cast<float>(argb & 0xFF) / 256.0f;
    SpriteVertex* v = &spriteVertices[static_cast<size_t>(i) * 4];
    for (int n = 0; n < 4; ++n) {
        v[n].x = (2.0f * (px + cx[n]) - 1280.0f) * kClipX;
        v[n].y = (720.0f - 2.0f * (py + cy[n])) * kClipY;
        v[n].z = cz[n] * kDepthScale + (rotated ? kRotatedDepth : 0.0f);
        v[n].r = red;
        v[n].g = green;
        v[n].b = blue;
        v[n].a = a;
        v[n].u = cu[n];
        v[n].v = cv[n];
    }
    return 1;
}

void CDx_Gr::QueueSpriteState(int texture, uint32_t colour, int blendMode) {
    const uint32_t i = spriteCount;
    spritesWritten = std::max(spritesWritten, i + 1);
    spriteTexture[i] = texture;
    spriteColour[i] = colour;
    spriteBlendMode[i] = blendMode;
    if (spriteCount < kSpriteLimit) ++spriteCount;
}

int CDx_Gr::ClearSprites() {
    // Only the entries written since the last clear hold anything; every other one is still zero.
    const uint32_t used = std::max(spritesWritten, spriteCount);
    std::fill_n(spriteTexture, used, 0);
    std::fill_n(spriteColour, used, 0u);
    std::fill_n(spriteVertices, static_cast<size_t>(used) * 4, SpriteVertex{});
    spriteCount = 0;
    spritesWritten = 0;
    return 0;
}
