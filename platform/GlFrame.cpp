#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/GlDevice.h"
#include "platform/internal/GlDeviceState.h"

namespace platform {
using namespace internal;

namespace {

// Vertices: position, colour and texture coordinates as queued, then, as a second block of the same
// buffer, per vertex the sprite's colour word and how its image is found. Set for each frame, since
// each frame's block lies where its buffer was free.
void pointAttributes(GlFunctions& gl, uint32_t count) {
    const GLsizei stride = kVertexBytes;
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
    const uintptr_t info = static_cast<uintptr_t>(count) * 4 * kVertexBytes;
    gl.VertexAttribIPointer(3, 2, GL_UNSIGNED_INT, kInfoBytes, reinterpret_cast<void*>(info));
}

const SlotTexture* imageOf(const SpriteFrame& frame, uint32_t sprite) {
    const int32_t slot = frame.slots[sprite];
    if (slot < 0 || slot >= frame.slotCount) return nullptr;
    return frame.slotTextures[slot];
}

// The sprite's four vertices as queued.
const float* verticesOf(const SpriteFrame& frame, uint32_t sprite) {
    return frame.vertices + static_cast<size_t>(sprite) * 4 * kFloatsPerVertex;
}

const BlendSetting& blendOf(GraphicsDevice* d, const SpriteFrame& frame, uint32_t sprite) {
    const uint8_t state = frame.blendStates[sprite];
    return d->blendSettings[state < d->blendStateCount ? state : 0];
}

uint32_t describe(const SlotTexture* image) {
    if (image == nullptr || image->array == nullptr) return kNoImage;
    const uint32_t layer = static_cast<uint32_t>(image->layer) & kLayerBits;
    if (image->cell < 0) return layer;
    return layer | (static_cast<uint32_t>(image->cell) << kCellShift) | kQuarterCell;
}

// Room for this frame's vertices: the next frame buffer, once the frame it served last is drawn, made
// larger only when this frame needs more than it ever had. Its contents are written directly.
uint8_t* beginUpload(GraphicsDevice* d, size_t bytes) {
    GlFunctions& gl = d->gl;
    FrameVertices& frame = d->frames[d->nextFrame];
    d->nextFrame = (d->nextFrame + 1) % kFrameBuffers;
    if (frame.drawn != nullptr) {
        gl.ClientWaitSync(frame.drawn, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{1000000000});
        gl.DeleteSync(frame.drawn);
        frame.drawn = nullptr;
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, frame.buffer);
    const auto need = static_cast<GLsizeiptr>(bytes);
    if (frame.capacity < need) {
        const auto most =
            static_cast<GLsizeiptr>(static_cast<size_t>(d->maxSprites) * 4 * (kVertexBytes + kInfoBytes));
        frame.capacity = std::max(need, std::min(frame.capacity * 2, most));
        gl.BufferData(GL_ARRAY_BUFFER, frame.capacity, nullptr, GL_STREAM_DRAW);
    }
    void* mapped = gl.MapBufferRange(
        GL_ARRAY_BUFFER, 0, need, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped != nullptr) return static_cast<uint8_t*>(mapped);
    d->staging.resize(bytes);
    return d->staging.data();
}

void endUpload(GraphicsDevice* d, const uint8_t* written, size_t bytes, uint32_t count) {
    GlFunctions& gl = d->gl;
    if (written == d->staging.data()) {
        gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), written);
    } else {
        gl.UnmapBuffer(GL_ARRAY_BUFFER);
    }
    pointAttributes(gl, count);
}

void markDrawn(GraphicsDevice* d) {
    FrameVertices& frame = d->frames[(d->nextFrame + kFrameBuffers - 1) % kFrameBuffers];
    frame.drawn = d->gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void bindImages(GraphicsDevice* d, const ImageArray* array, GLuint* bound) {
    if (array == nullptr || array->name == *bound) return;
    d->gl.BindTexture(GL_TEXTURE_2D_ARRAY, array->name);
    *bound = array->name;
}

// One draw call per sprite with a constant blend colour, changing the blend state as the sprites do:
// whenever it differs from the previous sprite's or is not state 0.
void drawOnePerSprite(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->stripIndexBuffer);
    GLuint bound = 0;
    int previous = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const int state = frame.blendStates[i];
        if (state != previous || state != 0) {
            const BlendSetting& b = blendOf(d, frame, i);
            const uint32_t c = frame.colours[i];
            const float a = static_cast<float>(c >> 24) / 256.0f;
            gl.BlendColor(static_cast<float>((c >> 16) & 0xFF) / 256.0f * a,
                          static_cast<float>((c >> 8) & 0xFF) / 256.0f * a,
                          static_cast<float>(c & 0xFF) / 256.0f * a, a);
            setBlend(d, b.source, b.dest);
            ++stats->blendChanges;
            previous = state;
        }
        const SlotTexture* image = imageOf(frame, i);
        bindImages(d, image != nullptr ? image->array : nullptr, &bound);
        gl.DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 4 * sizeof(uint32_t)));
        ++stats->drawCalls;
    }
}

// Consecutive sprites share a draw while their blend states read the same factors and their images lie
// in the same array (in a game, always the common one): each sprite carries its own factor and image.
void drawRuns(GraphicsDevice* d, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->quadIndexBuffer);
    GLuint bound = 0;
    GLenum source = 0, dest = 0;
    for (const BatchRun& r : d->runs) {
        if (r.array == nullptr) continue;  // only empty slots: nothing to draw
        if (r.source != source || r.dest != dest) {
            setBlend(d, r.source, r.dest);
            source = r.source;
            dest = r.dest;
            ++stats->blendChanges;
        }
        bindImages(d, r.array, &bound);
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * 6 * sizeof(uint32_t)));
        ++stats->drawCalls;
    }
}

// The frame's vertices and sprite records go up in one buffer, written once; the batched path finds
// its runs on the way.
void drawSprites(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    const bool batched = d->path == DrawPath::Batched;
    const size_t vertexBytes = static_cast<size_t>(count) * 4 * kVertexBytes;
    const size_t bytes = vertexBytes + static_cast<size_t>(count) * 4 * kInfoBytes;
    uint8_t* const upload = beginUpload(d, bytes);
    std::memcpy(upload, frame.vertices, vertexBytes);
    auto* info = reinterpret_cast<uint32_t*>(upload + vertexBytes);
    d->runs.clear();
    BatchRun* run = nullptr;
    for (uint32_t i = 0; i < count; ++i, info += 8) {
        const BlendSetting& b = blendOf(d, frame, i);
        const SlotTexture* image = imageOf(frame, i);
        if (batched && b.invisibleAtAlphaZero && (frame.colours[i] >> 24) == 0) image = nullptr;
        const ImageArray* array = image != nullptr ? image->array : nullptr;
        uint32_t described = describe(image);
        if (batched) {
            if (b.batchFactorIsTexelAlpha) described |= kFactorIsTexelAlpha;
            // A sprite that makes no fragment joins whatever draw is being built; a run of such sprites
            // alone takes the blend and the array of the first sprite that draws.
            if (run == nullptr ||
                (array != nullptr && run->array != nullptr &&
                 (run->source != b.batchSource || run->dest != b.batchDest || run->array != array))) {
                d->runs.push_back(BatchRun{i, 0, b.batchSource, b.batchDest, array});
                run = &d->runs.back();
            } else if (array != nullptr && run->array == nullptr) {
                run->source = b.batchSource;
                run->dest = b.batchDest;
                run->array = array;
            }
            ++run->count;
        }
        for (int v = 0; v < 4; ++v) {
            info[v * 2] = frame.colours[i];
            info[v * 2 + 1] = described;
        }
    }
    endUpload(d, upload, bytes, count);
    gl.UseProgram(d->program);
    gl.ActiveTexture(GL_TEXTURE0);
    if (batched) {
        drawRuns(d, stats);
    } else {
        drawOnePerSprite(d, frame, count, stats);
    }
    markDrawn(d);
}

// Sprites drawn by depth: the sprite at queue place i lies at depth 1 - (i + 1) / kDepthSteps, so
// that the places stay apart in a 16-bit depth buffer.
constexpr uint32_t kDepthSteps = 16384;
constexpr size_t kDepthBytes = sizeof(float);
// The batched path draws by depth only where the sprites that replace what lies under them cover the
// screen this many times over: with less overdraw the clear of the depth buffer and its tests cost
// more than the hidden pixels they spare.
constexpr float kLeastDepthScreens = 2.0f;

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The share of the screen the bounding box of a sprite's four vertices covers.
float screenShare(const float* v) {
    float left = 1, right = -1, bottom = 1, top = -1;
    for (int corner = 0; corner < 4; ++corner, v += kFloatsPerVertex) {
        left = std::min(left, v[0]);
        right = std::max(right, v[0]);
        bottom = std::min(bottom, v[1]);
        top = std::max(top, v[1]);
    }
    return std::max(0.0f, std::min(right, 1.0f) - std::max(left, -1.0f)) *
           std::max(0.0f, std::min(top, 1.0f) - std::max(bottom, -1.0f)) / 4;
}

// How a sprite is drawn by the batched path's own programs.
enum class SpriteKind : uint8_t {
    NotDrawn,    // it makes no fragment
    Replaces,    // its drawn texels replace the pixel (blending off)
    Ignores,     // its pixels are what it makes of its texel alone (its own blend)
    ReadsUnder,  // its pixels depend on what lies under them
};

SpriteKind kindOf(GraphicsDevice* d, const SpriteFrame& frame, uint32_t i) {
    const BlendSetting& b = blendOf(d, frame, i);
    const SlotTexture* image = imageOf(frame, i);
    if (image == nullptr || image->array == nullptr ||
        (b.invisibleAtAlphaZero && (frame.colours[i] >> 24) == 0))
        return SpriteKind::NotDrawn;
    if (b.opaqueTexelReplaces && !image->partialAlpha) return SpriteKind::Replaces;
    if (b.ignoresDestination) return SpriteKind::Ignores;
    return SpriteKind::ReadsUnder;
}

// How the batched path draws a frame: with the setup's program in queue order (where its own programs
// could not be built), with its own programs in queue order, or with them by depth.
enum class BatchOrder { SetupProgram, QueueOrder, ByDepth };

// By depth where the back buffer has depth, the places fit the depth steps, every vertex lies strictly
// between the near and far planes (so that no sprite is cut by them, as none is in the queued order),
// and the sprites that do not read what lies under them overlap enough to repay the depth buffer.
BatchOrder batchOrderOf(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, bool intoWindow) {
    if (d->batchPrograms[0] == 0) return BatchOrder::SetupProgram;
    if (count >= kDepthSteps || (intoWindow ? d->windowDepthBits < 16 : !d->offscreenDepth))
        return BatchOrder::QueueOrder;
    float screens = 0;  // their bounding boxes' shares of the screen
    for (uint32_t i = 0; i < count; ++i) {
        const float* v = verticesOf(frame, i);
        for (int corner = 0; corner < 4; ++corner) {
            const float z = v[corner * kFloatsPerVertex + 2];
            if (!(z > -1.0f && z < 1.0f)) return BatchOrder::QueueOrder;
        }
        const SpriteKind kind = kindOf(d, frame, i);
        if (kind == SpriteKind::Replaces || kind == SpriteKind::Ignores) screens += screenShare(v);
    }
    return screens >= kLeastDepthScreens ? BatchOrder::ByDepth : BatchOrder::QueueOrder;
}

void setBlendOrOff(GraphicsDevice* d, bool blend, GLenum source, GLenum dest) {
    if (!blend) {
        d->gl.Disable(GL_BLEND);
        return;
    }
    d->gl.Enable(GL_BLEND);
    setBlend(d, source, dest);
}

// The blocks of an image's rows or columns `first` .. `last` (texel numbers that may lie outside the
// image: they wrap), as a mask of block numbers.
uint64_t blocksOf(int64_t first, int64_t last, int size) {
    const int blocks = (size + kBlockSide - 1) / kBlockSide;
    const uint64_t all = blocks >= 64 ? ~uint64_t{0} : (uint64_t{1} << blocks) - 1;
    if (last - first + 1 >= size) return all;
    const auto wrap = [size](int64_t t) { return static_cast<int>(((t % size) + size) % size) / kBlockSide; };
    const int a = wrap(first), b = wrap(last);
    const auto upTo = [](int block) { return block >= 63 ? ~uint64_t{0} : (uint64_t{2} << block) - 1; };
    const uint64_t from = ~((uint64_t{1} << a) - 1);  // blocks a and on
    return a <= b ? from & upTo(b) : (from & all) | upTo(b);
}

// Whether every texel the sprite can read passes the alpha test: every block its texture coordinates
// reach (widened by the rounding of the rasteriser's interpolation, and wrapped at the image's edges)
// is solid. Such a sprite needs no discard.
bool readsOnlySolid(const SlotTexture& image, const SpriteFrame& frame, uint32_t i) {
    if (image.solidBlocks.empty()) return false;
    const float* v = verticesOf(frame, i);
    float low[2] = {v[7], v[8]}, high[2] = {v[7], v[8]};
    for (int corner = 1; corner < 4; ++corner) {
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], v[corner * kFloatsPerVertex + 7 + axis]);
            high[axis] = std::max(high[axis], v[corner * kFloatsPerVertex + 7 + axis]);
        }
    }
    uint64_t ranges[2];
    const int sizes[2] = {image.width, image.height};
    for (int axis = 0; axis < 2; ++axis) {
        const double size = sizes[axis];
        const double lo = static_cast<double>(low[axis]) * size, hi = static_cast<double>(high[axis]) * size;
        if (!(std::fabs(lo) < 1e6 && std::fabs(hi) < 1e6)) return false;
        // A few units in the last place of the coordinates, in texels.
        const double hair = size *
                            std::max({1.0, std::fabs(static_cast<double>(low[axis])),
                                      std::fabs(static_cast<double>(high[axis]))}) *
                            0x1p-20;
        ranges[axis] = blocksOf(static_cast<int64_t>(std::floor(lo - hair)),
                                static_cast<int64_t>(std::floor(hi + hair)), sizes[axis]);
    }
    for (int row = 0; row < static_cast<int>(image.solidBlocks.size()); ++row) {
        if (((ranges[1] >> row) & 1u) != 0 &&
            (image.solidBlocks[static_cast<size_t>(row)] & ranges[0]) != ranges[0])
            return false;
    }
    return true;
}

// Whether a sprite drawn so may share the draw of these sprites.
bool drawsLike(const BatchRun& r, bool blend, GLenum source, GLenum dest, const ImageArray* array,
               bool solid) {
    return r.blend == blend && r.source == source && r.dest == dest && r.array == array && r.solid == solid;
}

// The group a sprite whose pixels do not depend on what lies under it is drawn in, made when first
// needed.
uint16_t groupOf(GraphicsDevice* d, bool blend, GLenum source, GLenum dest, const SlotTexture* image,
                 bool solid) {
    const bool whole = image->cell < 0;
    for (size_t g = 0; g < d->groups.size(); ++g) {
        BatchRun& group = d->groups[g];
        if (drawsLike(group, blend, source, dest, image->array, solid)) {
            group.wholeLayers = group.wholeLayers && whole;
            return static_cast<uint16_t>(g);
        }
    }
    d->groups.push_back(BatchRun{0, 0, source, dest, image->array, whole, blend, solid});
    return static_cast<uint16_t>(d->groups.size() - 1);
}

constexpr uint16_t kInQueueOrder = 0xFFFF;  // a sprite drawn after the groups, in queue order
constexpr uint16_t kNotDrawn = 0xFFFE;      // a sprite that makes no fragment

// A run of sprites that read only solid texels is drawn on its own, without discards, only where it
// covers at least this share of the screen; a smaller one joins its neighbours, so that the solid
// sprites scattered among others add few draws.
constexpr float kLeastSolidRun = 1.0f / 16;

void joinSmallSolidRuns(std::vector<BatchRun>& runs) {
    size_t kept = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        BatchRun run = runs[r];
        if (run.solid && run.screens < kLeastSolidRun) run.solid = false;
        BatchRun* last = kept > 0 ? &runs[kept - 1] : nullptr;
        if (last != nullptr && drawsLike(*last, run.blend, run.source, run.dest, run.array, run.solid)) {
            last->count += run.count;
            last->screens += run.screens;
            last->wholeLayers = last->wholeLayers && run.wholeLayers;
        } else {
            runs[kept++] = run;
        }
    }
    runs.resize(kept);
}

// Where each sprite goes. By depth: the sprites that do not read what lies under them into groups
// drawn first, nearest first (the latest sprites lead each group), the others after them in queue
// order. In queue order: every sprite in its place, consecutive sprites of one blend in one run.
void sortSprites(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, bool byDepth) {
    d->groups.clear();
    d->spriteGroup.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const BlendSetting& b = blendOf(d, frame, i);
        const SlotTexture* image = imageOf(frame, i);
        const SpriteKind kind = kindOf(d, frame, i);
        uint16_t& group = d->spriteGroup[i];
        if (kind == SpriteKind::NotDrawn) {
            group = kNotDrawn;
        } else if (!byDepth || kind == SpriteKind::ReadsUnder) {
            group = kInQueueOrder;
        } else if (kind == SpriteKind::Replaces) {
            group = groupOf(d, false, GL_ONE, GL_ZERO, image, readsOnlySolid(*image, frame, i));
        } else {
            group = groupOf(d, true, b.batchSource, b.batchDest, image, readsOnlySolid(*image, frame, i));
        }
        if (group < kNotDrawn) ++d->groups[group].count;
    }
    uint32_t first = 0;
    for (BatchRun& g : d->groups) {
        g.first = first;
        first += g.count;
        g.count = 0;
    }
    d->drawOrder.resize(count);
    for (uint32_t i = count; i-- > 0;) {
        const uint16_t g = d->spriteGroup[i];
        if (g >= kNotDrawn) continue;
        BatchRun& group = d->groups[g];
        d->drawOrder[group.first + group.count++] = i;
    }
    d->runs.clear();
    BatchRun* run = nullptr;
    uint32_t next = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (d->spriteGroup[i] != kInQueueOrder) continue;
        const BlendSetting& b = blendOf(d, frame, i);
        const SlotTexture* image = imageOf(frame, i);
        const bool blend = kindOf(d, frame, i) != SpriteKind::Replaces;
        const GLenum source = blend ? b.batchSource : GL_ONE;
        const GLenum dest = blend ? b.batchDest : GL_ZERO;
        const bool solid = readsOnlySolid(*image, frame, i);
        if (run == nullptr || !drawsLike(*run, blend, source, dest, image->array, solid)) {
            d->runs.push_back(BatchRun{next, 0, source, dest, image->array, true, blend, solid});
            run = &d->runs.back();
        }
        run->wholeLayers = run->wholeLayers && image->cell < 0;
        run->screens += screenShare(verticesOf(frame, i));
        ++run->count;
        d->drawOrder[next++] = i;
    }
    d->drawOrder.resize(next);
    joinSmallSolidRuns(d->runs);
}

WrapRule wrapRule(const ImageArray& array, bool wholeLayers) {
    if (!array.holdsCells && !(isPowerOfTwo(array.width) && isPowerOfTwo(array.height))) return kWrapAnySize;
    return wholeLayers ? kWrapBySampler : kWrapByMask;
}

// What a draw of the batched path's own programs last set.
struct DrawState {
    GLuint bound = 0;
    int program = -1;
};

// One draw of the run's sprites, from their upload places.
void drawPlaces(GraphicsDevice* d, const BatchRun& r, DrawState* state, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    bindImages(d, r.array, &state->bound);
    const int program = wrapRule(*r.array, r.wholeLayers) + (r.solid ? kWrapRules : 0);
    if (program != state->program) {
        gl.UseProgram(d->batchPrograms[program]);
        state->program = program;
    }
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * 6 * sizeof(uint32_t)));
    ++stats->drawCalls;
}

// The batched path with its own programs. By depth, the sprites whose pixels do not depend on what lies
// under them are drawn first, the latest first, each writing its depth where it draws; then every other
// sprite in queue order, blended where no later sprite of the first kind drew. Each pixel is so the one
// the queue order gives, and the sprites hidden under later ones are not shaded. In queue order, each
// sprite is drawn in its place; the sprites whose drawn texels replace the pixel with blending off.
void drawOwnPrograms(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, bool byDepth,
                     FrameStats* stats) {
    GlFunctions& gl = d->gl;
    sortSprites(d, frame, count, byDepth);
    const auto placed = static_cast<uint32_t>(d->drawOrder.size());
    if (placed == 0) return;
    const size_t vertexBytes = static_cast<size_t>(placed) * 4 * kVertexBytes;
    const size_t infoBytes = static_cast<size_t>(placed) * 4 * kInfoBytes;
    const size_t bytes = vertexBytes + infoBytes + static_cast<size_t>(placed) * 4 * kDepthBytes;
    uint8_t* const upload = beginUpload(d, bytes);
    auto* info = reinterpret_cast<uint32_t*>(upload + vertexBytes);
    auto* depth = reinterpret_cast<float*>(upload + vertexBytes + infoBytes);
    for (uint32_t p = 0; p < placed; ++p, info += 8, depth += 4) {
        const uint32_t i = d->drawOrder[p];
        const float* queued = verticesOf(frame, i);
        std::memcpy(upload + static_cast<size_t>(p) * 4 * kVertexBytes, queued, 4 * kVertexBytes);
        uint32_t described = describe(imageOf(frame, i));
        if (blendOf(d, frame, i).batchFactorIsTexelAlpha) described |= kFactorIsTexelAlpha;
        // In queue order each vertex keeps its own depth, so that the near and far planes cut the
        // sprite as they cut it drawn alone.
        const float z = 1.0f - 2.0f * static_cast<float>(i + 1) / static_cast<float>(kDepthSteps);
        for (int v = 0; v < 4; ++v) {
            info[v * 2] = frame.colours[i];
            info[v * 2 + 1] = described;
            depth[v] = byDepth ? z : queued[v * kFloatsPerVertex + 2];
        }
    }
    endUpload(d, upload, bytes, placed);
    gl.VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, kDepthBytes,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(vertexBytes + infoBytes)));
    gl.EnableVertexAttribArray(4);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->quadIndexBuffer);
    gl.ActiveTexture(GL_TEXTURE0);
    if (byDepth) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.DepthMask(GL_TRUE);
        // Only the frames that test depth clear it, and with its writes on: a clear keeps to the
        // depth mask.
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    }
    DrawState state;
    bool set = false, blend = true;
    GLenum source = 0, dest = 0;
    auto changeBlend = [&](bool b, GLenum s, GLenum t) {
        if (set && b == blend && (!b || (s == source && t == dest))) return;
        set = true;
        setBlendOrOff(d, b, s, t);
        blend = b;
        source = s;
        dest = t;
        ++stats->blendChanges;
    };
    auto draw = [&](const BatchRun& r) {
        changeBlend(r.blend, r.source, r.dest);
        drawPlaces(d, r, &state, stats);
    };
    for (const BatchRun& g : d->groups) draw(g);
    // The other sprites are tested against the groups' depth and write none; without the depth test
    // nothing writes it, and the mask stays on.
    if (byDepth) gl.DepthMask(GL_FALSE);
    for (const BatchRun& r : d->runs) draw(r);
    if (byDepth) {
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_DEPTH_TEST);
    }
    gl.Enable(GL_BLEND);
    gl.DisableVertexAttribArray(4);
    markDrawn(d);
}
}  // namespace

int DrawAndPresent(GraphicsDevice* device, const SpriteFrame& frame, bool vsync, FrameStats* stats) {
    FrameStats local;
    if (stats == nullptr) stats = &local;
    *stats = FrameStats{};
    if (device == nullptr) return kDeviceRemoved;
    GraphicsDevice* d = device;
    GlFunctions& gl = d->gl;
    takeGrowth(d, false);
    // A client area of the virtual screen's size is drawn into directly; any other is given the offscreen
    // back buffer stretched.
    int clientWidth = 0, clientHeight = 0;
    SDL_GL_GetDrawableSize(d->window, &clientWidth, &clientHeight);
    const bool intoWindow = d->windowHoldsBackBuffer && clientWidth == d->width && clientHeight == d->height;
    if ((!intoWindow || d->keepFrames) && !makeColourBuffer(d)) return kDeviceBackBufferFailed;
    gl.BindFramebuffer(GL_FRAMEBUFFER, intoWindow ? 0 : d->framebuffer);
    gl.Viewport(0, 0, d->width, d->height);
    gl.ClearColor(0, 0, 0, 0);
    const uint32_t count = std::min(frame.spriteCount, d->maxSprites);
    const bool drawn = count > 0 && frame.vertices != nullptr;
    const BatchOrder order = drawn && d->path == DrawPath::Batched ? batchOrderOf(d, frame, count, intoWindow)
                                                                   : BatchOrder::SetupProgram;
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindVertexArray(d->vertexArray);
    if (order != BatchOrder::SetupProgram) {
        drawOwnPrograms(d, frame, count, order == BatchOrder::ByDepth, stats);
    } else if (drawn) {
        drawSprites(d, frame, count, stats);
    }

    if (intoWindow) {
        // A frame kept for reading back is the window's picture itself, taken before it is presented.
        if (d->keepFrames) {
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, d->framebuffer);
            gl.BlitFramebuffer(0, 0, d->width, d->height, 0, 0, d->width, d->height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
            gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        d->frameKept = d->keepFrames;
    } else {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, d->framebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (clientWidth > 0 && clientHeight > 0) {
            gl.BlitFramebuffer(0, 0, d->width, d->height, 0, 0, clientWidth, clientHeight,
                               GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        d->frameKept = true;
    }
    const int interval = vsync ? 1 : 0;
    if (interval != d->swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        d->swapInterval = interval;
    }
    SDL_GL_SwapWindow(d->window);
    return QueryDeviceHealth(d);
}

void FinishDrawing(GraphicsDevice* device) {
    if (device == nullptr) return;
    device->gl.Finish();
    takeGrowth(device, true);
}

void SetDrawPath(GraphicsDevice* device, DrawPath path) {
    if (device != nullptr) device->path = path;
}

}  // namespace platform
