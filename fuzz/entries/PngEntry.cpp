#include <zlib.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "media/CDx_Gr.h"
#include "media/CLoadTex.h"

// A PNG image loaded into a texture slot of the renderer, as the slot manager loads every graphic.

namespace fuzzentry {

namespace {

constexpr int kSlot = 12;
constexpr size_t kSignatureBytes = 8;

// The bytes with the checksum of every whole chunk made right, so that a changed header or palette
// reaches the decoder instead of ending at the checksum test.
std::vector<uint8_t> WithChunkChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t at = kSignatureBytes;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = static_cast<uint32_t>(bytes[at]) << 24 |
                                static_cast<uint32_t>(bytes[at + 1]) << 16 |
                                static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12) break;
        const uLong crc = crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4));
        uint8_t* out = bytes.data() + at + 8 + length;
        out[0] = static_cast<uint8_t>(crc >> 24);
        out[1] = static_cast<uint8_t>(crc >> 16);
        out[2] = static_cast<uint8_t>(crc >> 8);
        out[3] = static_cast<uint8_t>(crc);
        at += 12 + length;
    }
    return bytes;
}

}  // namespace

int Png(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    Check(world.EnsureRenderer(), "the renderer's device exists");
    const std::vector<uint8_t> file = WithChunkChecksums(data, size);
    const std::u16string path = world.WriteInput("image.png", file.data(), file.size());
    CDx_Gr* renderer = world.game->pRenderer;
    // The slot manager empties a slot before it loads into it.
    renderer->ReleaseTexture(kSlot);
    CLoadTex loader;
    if (!loader.LoadPng(kSlot, path.c_str())) {
        Check(!renderer->HasTexture(kSlot), "a failed load leaves the slot empty");
    }
    renderer->ReleaseTexture(kSlot);
    return 0;
}

}  // namespace fuzzentry
