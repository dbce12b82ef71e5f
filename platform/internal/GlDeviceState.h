#pragma once

// Platform-internal: what the graphics device, its image arrays and its frame drawing share.

#include <GL/glcorearb.h>
#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/GlDevice.h"

namespace platform {
namespace internal {

// Every OpenGL entry point the pipeline uses, loaded through SDL from the current context.
#define SELVO_GL_FUNCTIONS(X)                                      \
    X(PFNGLGETSTRINGPROC, GetString)                               \
    X(PFNGLGETSTRINGIPROC, GetStringi)                             \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                           \
    X(PFNGLGETERRORPROC, GetError)                                 \
    X(PFNGLVIEWPORTPROC, Viewport)                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                             \
    X(PFNGLCLEARPROC, Clear)                                       \
    X(PFNGLENABLEPROC, Enable)                                     \
    X(PFNGLDISABLEPROC, Disable)                                   \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                               \
    X(PFNGLDEPTHMASKPROC, DepthMask)                               \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)               \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                       \
    X(PFNGLBLENDCOLORPROC, BlendColor)                             \
    X(PFNGLGENTEXTURESPROC, GenTextures)                           \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                     \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                           \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D)                             \
    X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                       \
    X(PFNGLCOPYTEXSUBIMAGE3DPROC, CopyTexSubImage3D)               \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                       \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                       \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                           \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                     \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                           \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)               \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)             \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)           \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)           \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)   \
    X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, FramebufferTextureLayer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                   \
    X(PFNGLREADPIXELSPROC, ReadPixels)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)             \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                   \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                       \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData)                             \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                       \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                     \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                           \
    X(PFNGLFENCESYNCPROC, FenceSync)                               \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                     \
    X(PFNGLDELETESYNCPROC, DeleteSync)                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)           \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)   \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
    X(PFNGLCREATESHADERPROC, CreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                       \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, DeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, AttachShader)                         \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)               \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                       \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                         \
    X(PFNGLFLUSHPROC, Flush)                                       \
    X(PFNGLFINISHPROC, Finish)

struct GlFunctions {
#define SELVO_GL_MEMBER(type, name) type name = nullptr;
    SELVO_GL_FUNCTIONS(SELVO_GL_MEMBER)
#undef SELVO_GL_MEMBER
    PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;  // only where the driver offers it
    PFNGLCOPYIMAGESUBDATAPROC CopyImageSubData = nullptr;              // likewise
    PFNGLTEXSTORAGE3DPROC TexStorage3D = nullptr;                      // likewise
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv = nullptr;

    bool Load() {
        bool all = true;
#define SELVO_GL_LOAD(type, name)                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));     \
    if (name == nullptr) {                                                \
        std::fprintf(stderr, "graphics: the driver lacks gl%s\n", #name); \
        all = false;                                                      \
    }
        SELVO_GL_FUNCTIONS(SELVO_GL_LOAD)
        SELVO_GL_LOAD(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv)
#undef SELVO_GL_LOAD
        return all;
    }
};

// How one sprite's image is found, next to its colour word in every vertex: the layer, the cell of a
// quarter-size image in it, and two flags.
inline constexpr uint32_t kLayerBits = 0xFFF;
inline constexpr int kCellShift = 12;
inline constexpr uint32_t kQuarterCell = 1u << 16;
inline constexpr uint32_t kFactorIsTexelAlpha = 1u << 17;  // the blend factor is the texel's alpha
inline constexpr uint32_t kNoImage = 1u << 18;             // an empty slot: the sprite makes no fragment

// How the batched path's pixel shader finds the texel: by a mask (sides that are powers of two), by the
// remainder (any sides), or by the sampler's own wrap where every image of the draw fills its layer and
// its sides are powers of two. Each rule has its program.
enum WrapRule : int { kWrapByMask = 0, kWrapAnySize = 1, kWrapBySampler = 2 };
inline constexpr int kWrapRules = 3;
// Each rule has a program that discards the fragments of transparent texels and one, for draws whose
// sprites read only texels that pass the alpha test, that does not.
inline constexpr int kBatchPrograms = 2 * kWrapRules;
// The side of the blocks of texels an image's summary of solid texels counts in.
inline constexpr int kBlockSide = 8;

inline constexpr int kFloatsPerVertex = 9;
inline constexpr size_t kVertexBytes = kFloatsPerVertex * sizeof(float);
inline constexpr size_t kInfoBytes = 2 * sizeof(uint32_t);
inline constexpr int kFrameBuffers = 3;  // frames in flight before one's vertex buffer is written again

struct TexelFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bytes;
    bool operator==(const TexelFormat& o) const { return internalFormat == o.internalFormat; }
};

// How one blend state is set: the factors for a draw of one sprite with a constant blend colour, and
// for a batched draw, where each sprite brings its factor as the shader's second output.
struct BlendSetting {
    GLenum source = GL_ONE;
    GLenum dest = GL_ZERO;
    GLenum batchSource = GL_ONE;
    GLenum batchDest = GL_ZERO;
    bool batchFactorIsTexelAlpha = false;
    // Colour = source x factor + destination x (1 - factor): a sprite of factor 0 (alpha 0) leaves every
    // pixel as it was.
    bool invisibleAtAlphaZero = false;
    // Colour = source x alpha + destination x (1 - alpha): where a texel of full alpha is drawn, the pixel
    // is the texel, whatever was under it.
    bool opaqueTexelReplaces = false;
    // The destination's factor is zero and the source's does not read it: the pixel is what the sprite
    // makes of its texel alone.
    bool ignoresDestination = false;
};

// One array texture: layers of one size and format. `use` holds per layer 0 (free), kWholeLayer (one
// image) or, in the common array, the mask of the cells in use.
struct ImageArray {
    TexelFormat texels;
    int width = 0;
    int height = 0;
    bool holdsCells = false;
    GLuint name = 0;
    int layers = 0;
    std::vector<uint32_t> use;
    int layersUsed = 0;
    int layersFree = 0;    // layers neither whole images nor cells
    bool growing = false;  // the grower makes storage for it
};

// Sprites drawn in one call (consecutive ones, or a group drawn by depth): their blend factors and
// the array their images are in (null while every sprite of the run is of an empty slot).
struct BatchRun {
    uint32_t first;
    uint32_t count;
    GLenum source;
    GLenum dest;
    const ImageArray* array;
    bool wholeLayers = false;  // every image of the run fills its layer (the batched path's own programs)
    bool blend = true;         // false: the pixel is the texel (blending off)
    bool solid = false;        // every sprite of the run reads only texels that pass the alpha test
    float screens = 0;         // the share of the screen its sprites' bounding boxes cover
};

// The vertex buffer of one frame in flight, written again only once the frame it served is drawn.
struct FrameVertices {
    GLuint buffer = 0;
    GLsizeiptr capacity = 0;
    GLsync drawn = nullptr;
};

// The common array's first storages are made on a thread of its own, through a second context in the
// device's share group on a hidden window of its own (a context needs a surface, and the main window's
// is current on the drawing thread), while the game goes on starting: the opening storage, then the
// whole first storage. Each is made empty; the drawing thread takes it at its next image or frame and
// copies the layers in use into it there. (Later growths are made where the image is: they are rare,
// and the grower and its context are gone by then.)
struct GrowthRequest {
    TexelFormat texels{};
    int width = 0;
    int height = 0;
    int layers = 0;
};

struct ArrayGrower {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions* gl = nullptr;  // the device's entry points: the driver gives the same ones to every context
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    bool quit = false;
    ImageArray* array = nullptr;          // the array the storages are for; null: none
    std::vector<GrowthRequest> storages;  // made one after the other, each empty
    std::vector<GLuint> made;             // the storages made so far; 0: that one failed
    size_t taken = 0;                     // of those, the ones the drawing thread has seen
    bool lastAsked = false;               // no storage is asked for after those
};

}  // namespace internal

struct SlotTexture {
    internal::ImageArray* array = nullptr;
    int layer = 0;
    int cell = -1;  // -1: the whole layer
    int width = 0;
    int height = 0;
    bool partialAlpha = false;  // some texel is drawn but not of full alpha (alpha 128 to 254 of 255)
    // Per row of blocks of kBlockSide x kBlockSide texels, bit x set: every texel of block x passes the
    // alpha test (empty for images wider than 64 blocks).
    std::vector<uint64_t> solidBlocks;
};

struct GraphicsDevice {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    internal::GlFunctions gl;
    bool robust = false;
    bool reportsResets = false;
    int width = 0;
    int height = 0;
    uint32_t maxSprites = 0;
    GLint maxLayers = 256;
    // The back buffer of the virtual screen's size: the window's own when its client area has that size
    // and holds 8 bits of each colour, else (or while frames are kept) an offscreen colour buffer,
    // made when first needed.
    bool windowHoldsBackBuffer = false;
    GLuint framebuffer = 0;
    GLuint colourBuffer = 0;
    bool colourBufferMade = false;
    bool keepFrames = false;
    bool frameKept = false;       // the colour buffer holds the frame drawn last
    GLuint imageFramebuffer = 0;  // reads a layer (read-back, copies)
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint stripIndexBuffer = 0;
    GLuint quadIndexBuffer = 0;
    GLuint sampler = 0;
    internal::FrameVertices frames[internal::kFrameBuffers];
    int nextFrame = 0;
    std::vector<uint8_t> staging;  // the frame's vertices where a buffer cannot be mapped
    std::vector<std::unique_ptr<internal::ImageArray>> arrays;
    internal::BlendSetting blendSettings[256];
    int blendStateCount = 0;
    DrawPath path = DrawPath::Batched;
    int swapInterval = -1;
    std::vector<internal::BatchRun> runs;  // kept from frame to frame, so that drawing allocates nothing
    // The batched path's own programs, which draw in depth order what does not depend on what lies
    // under it, one per wrap rule (0: the batched path draws with the setup's program, in queue order).
    GLuint batchPrograms[internal::kBatchPrograms] = {};  // wrap rule + kWrapRules when no texel is discarded
    int windowDepthBits = 0;
    GLuint depthBuffer = 0;  // the offscreen back buffer's
    bool offscreenDepth = false;
    std::vector<uint32_t> drawOrder;  // the sprites of a frame drawn by depth, in upload order
    std::vector<uint16_t> spriteGroup;
    // Sprites whose pixels do not depend on what lies under them, each group drawn in one call before
    // every other sprite, each sprite at the depth of its place in the queue: the nearest, the latest,
    // wins, as it would drawn in order. Their `first` counts in upload order.
    std::vector<internal::BatchRun> groups;
    internal::ArrayGrower* grower = nullptr;  // null where the driver cannot share images between contexts
    uint64_t imagesMade = 0;
};

namespace internal {

// The device's own: a context on the window, sharing its images with the current one where asked.
SDL_GLContext createContext(SDL_Window* window, bool robust, bool shareWithCurrent = false);
void setBlend(GraphicsDevice* d, GLenum source, GLenum dest);
bool makeColourBuffer(GraphicsDevice* d);

// The image arrays' own.
void startImageArrays(GraphicsDevice* d);
void stopGrower(ArrayGrower* g);
void takeGrowth(GraphicsDevice* d, bool wait);
void deleteArrays(GraphicsDevice* d);

}  // namespace internal
}  // namespace platform
