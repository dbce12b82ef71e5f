#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/GlDevice.h"
#include "platform/internal/GlDeviceState.h"

namespace platform {
using namespace internal;

namespace {

// The array of the common images: 512 x 512 layers, each one image or sixteen cells of 128 x 128.
constexpr int kLayerSide = 512;
constexpr int kCellSide = 128;
constexpr int kCellsPerRow = kLayerSide / kCellSide;
constexpr uint32_t kAllCells = (1u << (kCellsPerRow * kCellsPerRow)) - 1;
constexpr uint32_t kWholeLayer = 1u << 31;
// An array grows by a chunk of about this many bytes (32 of the common layers), at least one layer.
constexpr size_t kChunkBytes = size_t{16} << 20;
constexpr int kMostChunkLayers = 32;
// The common array soon has room for the pictures of the whole staged load of the game's lists (each
// picture once), its glyph pages and a few pages of message glyphs. Storage made whole at once
// (immutable) leaves the driver free to take other images meanwhile; storage defined as an image holds
// up every other image made meanwhile (the driver makes those one at a time).
constexpr int kFirstCommonLayers = 128;
// Where storage is made whole at once, the common array first has room for the opening step and the
// first title steps (8 layers, then one to six a step: 24 layers last eleven steps), so that the first
// picture need not wait for the zeroing of the whole first storage. That storage is asked for on the
// grower once the opening one holds more than the opening step and the first title step (9 layers), so
// that it is ready steps before it is needed, and a game that ends at once never makes it.
constexpr int kOpeningCommonLayers = 24;
constexpr int kAskWholeStorageAtLayers = 10;

// Alpha in bit 15, red 14..10, green 9..5, blue 4..0: the reversed 1-5-5-5 layout read as BGRA.
constexpr TexelFormat kTexels16{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
constexpr TexelFormat kTexels32{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};

// Layers `first` .. `first + count - 1` of one array copied into the same layers of another, on the
// current context (`framebuffer` is one of its own, for drivers that cannot copy images directly).
void copyLayers(GlFunctions& gl, GLuint framebuffer, GLuint from, GLuint to, int width, int height, int first,
                int count) {
    if (count <= 0) return;
    if (gl.CopyImageSubData != nullptr) {
        gl.CopyImageSubData(from, GL_TEXTURE_2D_ARRAY, 0, 0, 0, first, to, GL_TEXTURE_2D_ARRAY, 0, 0, 0,
                            first, width, height, count);
        return;
    }
    GLint readBound = 0;
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, to);
    for (int layer = first; layer < first + count; ++layer) {
        gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, from, 0, layer);
        gl.CopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, 0, 0, width, height);
    }
    gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBound));
}

// New empty storage of `request.layers` layers; 0 when the driver cannot make it. Either context may
// make it.
GLuint makeStorage(GlFunctions& gl, const GrowthRequest& request) {
    gl.GetError();
    GLuint storage = 0;
    gl.GenTextures(1, &storage);
    if (storage == 0) return 0;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, storage);
    if (gl.TexStorage3D != nullptr) {
        gl.TexStorage3D(GL_TEXTURE_2D_ARRAY, 1, request.texels.internalFormat, request.width, request.height,
                        request.layers);
    } else {
        gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, static_cast<GLint>(request.texels.internalFormat),
                      request.width, request.height, request.layers, 0, request.texels.format,
                      request.texels.type, nullptr);
    }
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &storage);
        return 0;
    }
    return storage;
}

GrowthRequest growthOf(const ImageArray& a, int layers) {
    return GrowthRequest{a.texels, a.width, a.height, layers};
}

// Larger storage taken by the array, on the drawing thread: the layers in use are copied into it, and
// the old storage goes.
void takeStorage(GraphicsDevice* d, ImageArray* a, GLuint grown, int layers) {
    GlFunctions& gl = d->gl;
    if (a->name != 0) {
        int first = 0;
        while (first < a->layers) {
            int end = first;
            while (end < a->layers && a->use[static_cast<size_t>(end)] != 0) ++end;
            copyLayers(gl, d->imageFramebuffer, a->name, grown, a->width, a->height, first, end - first);
            first = end + 1;
        }
        gl.DeleteTextures(1, &a->name);
    }
    a->name = grown;
    a->layersFree += layers - a->layers;
    a->layers = layers;
    a->use.resize(static_cast<size_t>(layers), 0);
}

// The array's storage made `layers` deep here and now, its layers in use kept; false, with the array as
// it was, when the driver cannot make it.
bool growArray(GraphicsDevice* d, ImageArray* a, int layers) {
    const GLuint grown = makeStorage(d->gl, growthOf(*a, layers));
    if (grown == 0) return false;
    takeStorage(d, a, grown, layers);
    return true;
}

void growerThread(ArrayGrower* g) {
    std::unique_lock<std::mutex> held(g->lock);
    for (;;) {
        g->wake.wait(held, [g] { return g->quit || g->made.size() < g->storages.size(); });
        if (g->quit) break;
        const GrowthRequest request = g->storages[g->made.size()];
        held.unlock();
        GLuint storage = 0;
        if (SDL_GL_MakeCurrent(g->window, g->context) == 0) {
            storage = makeStorage(*g->gl, request);
            // Whole before the drawing thread samples it.
            g->gl->Finish();
            SDL_GL_MakeCurrent(g->window, nullptr);
        }
        held.lock();
        g->made.push_back(storage);
        g->finished.notify_all();
        if (g->lastAsked && g->made.size() == g->storages.size()) {
            // Its last storage made, its context goes here rather than on the drawing thread (what it
            // made lives on in the device's share group).
            held.unlock();
            SDL_GL_DeleteContext(g->context);
            held.lock();
            g->context = nullptr;
            break;
        }
    }
}

// The grower of a device whose context is current here; null where the driver cannot share.
ArrayGrower* startGrower(GraphicsDevice* d) {
    SDL_Window* window = SDL_CreateWindow(
        "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY);
    if (window == nullptr) return nullptr;
    SDL_GLContext context = createContext(window, d->robust, true);
    // Making a context makes it current; the drawing thread goes on with the device's.
    SDL_GL_MakeCurrent(d->window, d->context);
    auto* g = context != nullptr ? new (std::nothrow) ArrayGrower : nullptr;
    if (g != nullptr) {
        g->window = window;
        g->context = context;
        g->gl = &d->gl;
        try {
            g->thread = std::thread(growerThread, g);
            return g;
        } catch (const std::system_error&) {
            delete g;
        }
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    std::fprintf(stderr, "graphics: image arrays grow on the drawing thread only: %s\n", SDL_GetError());
    return nullptr;
}

// Asks the grower for storages of the array, `layers` deep each in turn (`last`: the last ones it is
// asked for); false when it cannot.
bool askToGrow(GraphicsDevice* d, ImageArray* a, std::initializer_list<int> layers, bool last) {
    ArrayGrower* g = d->grower;
    if (g == nullptr || a->growing) return false;
    std::lock_guard<std::mutex> held(g->lock);
    if (g->lastAsked || (g->array != nullptr && g->array != a)) return false;
    g->array = a;
    for (int deep : layers) g->storages.push_back(growthOf(*a, deep));
    g->lastAsked = last;
    a->growing = true;
    g->wake.notify_all();
    return true;
}

// Layers a growth adds to an array of these layers: a chunk of about kChunkBytes.
int chunkLayers(const ImageArray& a) {
    const size_t layerBytes =
        static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * static_cast<size_t>(a.texels.bytes);
    return static_cast<int>(
        std::clamp<size_t>(kChunkBytes / std::max<size_t>(layerBytes, 1), 1, kMostChunkLayers));
}

ImageArray* newArray(GraphicsDevice* d, const TexelFormat& texels, int width, int height, bool holdsCells) {
    auto array = std::make_unique<ImageArray>();
    array->texels = texels;
    array->width = width;
    array->height = height;
    array->holdsCells = holdsCells;
    d->arrays.push_back(std::move(array));
    return d->arrays.back().get();
}

int freeLayer(const ImageArray& a) {
    for (int layer = 0; layer < a.layers; ++layer) {
        if (a.use[static_cast<size_t>(layer)] == 0) return layer;
    }
    return -1;
}

// A place for a new image in this array: a free cell of a cell layer, else a free layer; false when
// the array is full.
bool placeIn(ImageArray* a, bool cell, int* layer, int* cellIndex) {
    if (cell) {
        for (int l = 0; l < a->layers; ++l) {
            const uint32_t use = a->use[static_cast<size_t>(l)];
            if (use == 0 || use == kWholeLayer || use == kAllCells) continue;
            int c = 0;
            while ((use >> c) & 1u) ++c;
            a->use[static_cast<size_t>(l)] |= 1u << c;
            *layer = l;
            *cellIndex = c;
            return true;
        }
    }
    const int l = freeLayer(*a);
    if (l < 0) return false;
    a->use[static_cast<size_t>(l)] = cell ? 1u : kWholeLayer;
    ++a->layersUsed;
    --a->layersFree;
    *layer = l;
    *cellIndex = cell ? 0 : -1;
    return true;
}

ImageArray* arrayOfKind(GraphicsDevice* d, const TexelFormat& texels, int width, int height, bool* cell) {
    const bool common = texels == kTexels16 && width == height && (width == kLayerSide || width == kCellSide);
    *cell = common && width == kCellSide;
    const int layerWidth = common ? kLayerSide : width;
    const int layerHeight = common ? kLayerSide : height;
    ImageArray* last = nullptr;
    for (const auto& array : d->arrays) {
        ImageArray* a = array.get();
        if (a->texels == texels && a->width == layerWidth && a->height == layerHeight) last = a;
    }
    if (last != nullptr && (last->layers < d->maxLayers || last->layersFree > 0)) return last;
    return newArray(d, texels, layerWidth, layerHeight, common);
}

// The whole first storage of the common array asked for, once the opening storage holds enough.
void askForWholeStorage(GraphicsDevice* d) {
    if (d->grower == nullptr || d->arrays.empty()) return;
    ImageArray* common = d->arrays.front().get();
    const int first = std::min(kFirstCommonLayers, static_cast<int>(d->maxLayers));
    if (common->growing || common->layers >= first || common->layersUsed < kAskWholeStorageAtLayers) return;
    askToGrow(d, common, {first}, true);
}

// Where a new image of this size and format goes: a cell or layer of the newest array of its kind,
// grown when full (or made anew when it can grow no more). False when no storage can be made.
bool placeImage(GraphicsDevice* d, int width, int height, const TexelFormat& texels, SlotTexture* place) {
    takeGrowth(d, false);
    askForWholeStorage(d);
    bool cell = false;
    ImageArray* a = arrayOfKind(d, texels, width, height, &cell);
    // The arrays before the newest are full; their released places are used again first.
    for (const auto& array : d->arrays) {
        ImageArray* other = array.get();
        if (other == a || !(other->texels == a->texels) || other->width != a->width ||
            other->height != a->height)
            continue;
        if (placeIn(other, cell, &place->layer, &place->cell)) {
            place->array = other;
            return true;
        }
    }
    if (!placeIn(a, cell, &place->layer, &place->cell)) {
        // Full: the growth under way is waited for, or the array grows here and now.
        if (a->growing) takeGrowth(d, true);
        const int layers = std::min(a->layers + chunkLayers(*a), static_cast<int>(d->maxLayers));
        const bool room = a->layersFree > 0 || growArray(d, a, layers);
        if (!room || !placeIn(a, cell, &place->layer, &place->cell)) return false;
    }
    place->array = a;
    return true;
}

void freePlace(const SlotTexture& place) {
    ImageArray* a = place.array;
    if (a == nullptr || place.layer < 0 || place.layer >= a->layers) return;
    uint32_t& use = a->use[static_cast<size_t>(place.layer)];
    use = place.cell >= 0 ? use & ~(1u << place.cell) : 0;
    if (use != 0) return;
    --a->layersUsed;
    ++a->layersFree;
}

// The image's corner in its layer.
void cellOrigin(const SlotTexture& t, int* x, int* y) {
    *x = t.cell >= 0 ? (t.cell % kCellsPerRow) * kCellSide : 0;
    *y = t.cell >= 0 ? (t.cell / kCellsPerRow) * kCellSide : 0;
}

// The blocks of an image whose texels all pass the alpha test (bit 15 of a 16-bit texel, alpha 128 or
// more of a 32-bit one), per row of blocks; none for an image wider than 64 blocks.
std::vector<uint64_t> solidBlocksOf(const void* data, const TexelFormat& texels, int width, int height) {
    const int blocksX = (width + kBlockSide - 1) / kBlockSide;
    const int blocksY = (height + kBlockSide - 1) / kBlockSide;
    if (blocksX > 64) return {};
    const uint64_t all = blocksX == 64 ? ~uint64_t{0} : (uint64_t{1} << blocksX) - 1;
    std::vector<uint64_t> solid(static_cast<size_t>(blocksY), all);
    for (int y = 0; y < height; ++y) {
        uint64_t& row = solid[static_cast<size_t>(y / kBlockSide)];
        if (texels == kTexels16) {
            const uint16_t* t = static_cast<const uint16_t*>(data) + static_cast<size_t>(y) * width;
            int x = 0;
            // Whole blocks eight texels at a time: two words of four alpha bits each.
            constexpr uint64_t kAlphas = 0x8000800080008000ull;
            for (; x + kBlockSide <= width; x += kBlockSide) {
                uint64_t a, b;
                std::memcpy(&a, t + x, sizeof a);
                std::memcpy(&b, t + x + 4, sizeof b);
                if ((a & b & kAlphas) != kAlphas) row &= ~(uint64_t{1} << (x / kBlockSide));
            }
            for (; x < width; ++x) {
                if ((t[x] & 0x8000) == 0) row &= ~(uint64_t{1} << (x / kBlockSide));
            }
        } else {
            const uint8_t* t = static_cast<const uint8_t*>(data) + static_cast<size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x) {
                if (t[x * 4 + 3] < 128) row &= ~(uint64_t{1} << (x / kBlockSide));
            }
        }
    }
    return solid;
}

// Whether some texel of 32-bit texels passes the alpha test (alpha 128 or more) without full alpha.
bool drawsPartialAlpha(const uint8_t* rgba, int width, int height) {
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < texels; ++i) {
        const uint8_t alpha = rgba[i * 4 + 3];
        if (alpha >= 128 && alpha < 255) return true;
    }
    return false;
}

SlotTexture* createImage(GraphicsDevice* d, int width, int height, const TexelFormat& texels,
                         const void* data) {
    if (d == nullptr || data == nullptr || width <= 0 || height <= 0) return nullptr;
    SlotTexture place;
    if (!placeImage(d, width, height, texels, &place)) return nullptr;
    place.width = width;
    place.height = height;
    place.partialAlpha =
        texels == kTexels32 && drawsPartialAlpha(static_cast<const uint8_t*>(data), width, height);
    place.solidBlocks = solidBlocksOf(data, texels, width, height);
    int x = 0, y = 0;
    cellOrigin(place, &x, &y);
    GlFunctions& gl = d->gl;
    gl.GetError();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D_ARRAY, place.array->name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, texels.bytes);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, x, y, place.layer, width, height, 1, texels.format, texels.type,
                     data);
    auto* texture = gl.GetError() == GL_NO_ERROR ? new (std::nothrow) SlotTexture(place) : nullptr;
    if (texture == nullptr) freePlace(place);
    d->imagesMade += texture != nullptr;
    return texture;
}

}  // namespace

namespace internal {

void deleteArrays(GraphicsDevice* d) {
    if (d->gl.DeleteTextures != nullptr) {
        for (const auto& array : d->arrays) {
            if (array->name != 0) d->gl.DeleteTextures(1, &array->name);
        }
    }
    d->arrays.clear();
}

// With the device's context current.
void stopGrower(ArrayGrower* g) {
    if (g == nullptr) return;
    {
        std::lock_guard<std::mutex> held(g->lock);
        g->quit = true;
        g->wake.notify_all();
    }
    g->thread.join();
    for (size_t i = g->taken; i < g->made.size(); ++i) {
        if (g->made[i] != 0) g->gl->DeleteTextures(1, &g->made[i]);
    }
    if (g->context != nullptr) SDL_GL_DeleteContext(g->context);
    SDL_DestroyWindow(g->window);
    delete g;
}

// The storages the grower has made taken by their array (the last one made, where several are); with
// `wait`, one still being made is waited for. With the last one taken, the grower and its context go.
void takeGrowth(GraphicsDevice* d, bool wait) {
    ArrayGrower* g = d->grower;
    if (g == nullptr) return;
    std::unique_lock<std::mutex> held(g->lock);
    if (g->array == nullptr) return;
    if (wait && g->taken < g->storages.size())
        g->finished.wait(held, [g] { return g->made.size() > g->taken; });
    if (g->made.size() == g->taken) return;
    std::vector<GLuint> fresh(g->made.begin() + static_cast<std::ptrdiff_t>(g->taken), g->made.end());
    std::vector<GrowthRequest> asked(g->storages.begin() + static_cast<std::ptrdiff_t>(g->taken),
                                     g->storages.begin() + static_cast<std::ptrdiff_t>(g->made.size()));
    g->taken = g->made.size();
    const bool pending = g->taken < g->storages.size();
    const bool last = g->lastAsked && !pending;
    ImageArray* a = g->array;
    held.unlock();
    // Only the deepest storage is kept; the others go unused.
    size_t keep = fresh.size();
    for (size_t i = fresh.size(); i-- > 0 && keep == fresh.size();) {
        if (fresh[i] != 0 && asked[i].layers > a->layers) keep = i;
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (i != keep && fresh[i] != 0) d->gl.DeleteTextures(1, &fresh[i]);
    }
    if (keep < fresh.size()) takeStorage(d, a, fresh[keep], asked[keep].layers);
    a->growing = pending;
    if (!last) return;
    stopGrower(d->grower);
    d->grower = nullptr;
}

// The common array's first layers are made on the grower's thread while the device is made and the
// game goes on starting: the largest storage the game makes. The first picture waits only for the
// small opening storage, where the driver makes storage whole at once; else for the whole one.
void startImageArrays(GraphicsDevice* d) {
    d->grower = startGrower(d);
    ImageArray* common = newArray(d, kTexels16, kLayerSide, kLayerSide, true);
    const int first = std::min(kFirstCommonLayers, static_cast<int>(d->maxLayers));
    if (d->gl.TexStorage3D != nullptr && kOpeningCommonLayers < first) {
        askToGrow(d, common, {kOpeningCommonLayers}, false);
    } else {
        askToGrow(d, common, {first}, true);
    }
}

}  // namespace internal

SlotTexture* CreateSlotTexture16(GraphicsDevice* device, int width, int height, const uint16_t* texels) {
    return createImage(device, width, height, kTexels16, texels);
}

SlotTexture* CreateSlotTexture32(GraphicsDevice* device, int width, int height, const uint8_t* rgba) {
    return createImage(device, width, height, kTexels32, rgba);
}

void ReleaseSlotTexture(GraphicsDevice* device, SlotTexture* texture) {
    if (texture == nullptr) return;
    // Without its device the image went with the device's arrays.
    if (device != nullptr) freePlace(*texture);
    delete texture;
}

namespace {
bool readImage(GraphicsDevice* d, SlotTexture* texture, const TexelFormat& texels,
               std::vector<uint8_t>& bytes, int* width, int* height) {
    if (d == nullptr || texture == nullptr || texture->array == nullptr) return false;
    if (!(texture->array->texels == texels)) return false;
    GlFunctions& gl = d->gl;
    gl.GetError();
    int x = 0, y = 0;
    cellOrigin(*texture, &x, &y);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, d->imageFramebuffer);
    gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture->array->name, 0,
                               texture->layer);
    bytes.assign(static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) *
                     static_cast<size_t>(texels.bytes),
                 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.ReadPixels(x, y, texture->width, texture->height, texels.format, texels.type, bytes.data());
    gl.FramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, d->framebuffer);
    *width = texture->width;
    *height = texture->height;
    return gl.GetError() == GL_NO_ERROR;
}
}  // namespace

bool ReadSlotTexture16(GraphicsDevice* device, SlotTexture* texture, std::vector<uint16_t>& texels,
                       int* width, int* height) {
    std::vector<uint8_t> bytes;
    if (!readImage(device, texture, kTexels16, bytes, width, height)) return false;
    texels.resize(bytes.size() / 2);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    return true;
}

bool ReadSlotTexture32(GraphicsDevice* device, SlotTexture* texture, std::vector<uint8_t>& rgba, int* width,
                       int* height) {
    return readImage(device, texture, kTexels32, rgba, width, height);
}

ImageMemory DeviceImageMemory(GraphicsDevice* device) {
    ImageMemory memory;
    if (device == nullptr) return memory;
    memory.imagesMade = device->imagesMade;
    for (const auto& array : device->arrays) {
        ++memory.arrays;
        memory.layersMade += array->layers;
        memory.layersUsed += array->layersUsed;
        memory.megabytesMade += static_cast<double>(array->width) * array->height * array->texels.bytes *
                                array->layers / (1024.0 * 1024.0);
    }
    return memory;
}

}  // namespace platform
