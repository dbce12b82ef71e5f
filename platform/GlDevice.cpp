#include "platform/GlDevice.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/internal/BatchShaders.h"
#include "platform/internal/SdlWindow.h"

namespace platform {
namespace {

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
constexpr uint32_t kLayerBits = 0xFFF;
constexpr int kCellShift = 12;
constexpr uint32_t kQuarterCell = 1u << 16;
constexpr uint32_t kFactorIsTexelAlpha = 1u << 17;  // the blend factor is the texel's alpha
constexpr uint32_t kNoImage = 1u << 18;             // an empty slot: the sprite makes no fragment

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

// How the batched path's pixel shader finds the texel: by a mask (sides that are powers of two), by the
// remainder (any sides), or by the sampler's own wrap where every image of the draw fills its layer and
// its sides are powers of two. Each rule has its program.
enum WrapRule : int { kWrapByMask = 0, kWrapAnySize = 1, kWrapBySampler = 2 };
constexpr int kWrapRules = 3;
// Each rule has a program that discards the fragments of transparent texels and one, for draws whose
// sprites read only texels that pass the alpha test, that does not.
constexpr int kBatchPrograms = 2 * kWrapRules;
// The side of the blocks of texels an image's summary of solid texels counts in.
constexpr int kBlockSide = 8;

constexpr int kFloatsPerVertex = 9;
constexpr size_t kVertexBytes = kFloatsPerVertex * sizeof(float);
constexpr size_t kInfoBytes = 2 * sizeof(uint32_t);
constexpr int kFrameBuffers = 3;  // frames in flight before one's vertex buffer is written again

struct TexelFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int bytes;
    bool operator==(const TexelFormat& o) const { return internalFormat == o.internalFormat; }
};
// Alpha in bit 15, red 14..10, green 9..5, blue 4..0: the reversed 1-5-5-5 layout read as BGRA.
constexpr TexelFormat kTexels16{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
constexpr TexelFormat kTexels32{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};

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

GLenum constantFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::SpriteFactor:
            return GL_CONSTANT_COLOR;
        case BlendFactor::InvSpriteFactor:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case BlendFactor::DestColour:
            return GL_DST_COLOR;
    }
    return GL_ZERO;
}

// In a batch the sprite factor is the second shader output. A state that uses the source alpha but no
// sprite factor gets the texel alpha as that output instead, which is the same blend; states that then
// read the same factors share one draw.
BlendSetting makeBlendSetting(const BlendStateDesc& desc) {
    BlendSetting s;
    s.source = constantFactor(desc.colourSource);
    s.dest = constantFactor(desc.colourDest);
    auto usesSprite = [](BlendFactor f) {
        return f == BlendFactor::SpriteFactor || f == BlendFactor::InvSpriteFactor;
    };
    const bool spriteFactor = usesSprite(desc.colourSource) || usesSprite(desc.colourDest);
    auto batchFactor = [&](BlendFactor f) -> GLenum {
        switch (f) {
            case BlendFactor::SpriteFactor:
                return GL_SRC1_COLOR;
            case BlendFactor::InvSpriteFactor:
                return GL_ONE_MINUS_SRC1_COLOR;
            case BlendFactor::SrcAlpha:
                return spriteFactor ? GL_SRC_ALPHA : GL_SRC1_COLOR;
            case BlendFactor::InvSrcAlpha:
                return spriteFactor ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC1_COLOR;
            default:
                return constantFactor(f);
        }
    };
    s.batchSource = batchFactor(desc.colourSource);
    s.batchDest = batchFactor(desc.colourDest);
    s.batchFactorIsTexelAlpha = !spriteFactor;
    s.invisibleAtAlphaZero =
        desc.colourSource == BlendFactor::SpriteFactor && desc.colourDest == BlendFactor::InvSpriteFactor;
    s.opaqueTexelReplaces =
        desc.colourSource == BlendFactor::SrcAlpha && desc.colourDest == BlendFactor::InvSrcAlpha;
    s.ignoresDestination =
        desc.colourDest == BlendFactor::Zero && desc.colourSource != BlendFactor::DestColour;
    return s;
}

}  // namespace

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

struct SlotTexture {
    ImageArray* array = nullptr;
    int layer = 0;
    int cell = -1;  // -1: the whole layer
    int width = 0;
    int height = 0;
    bool partialAlpha = false;  // some texel is drawn but not of full alpha (alpha 128 to 254 of 255)
    // Per row of blocks of kBlockSide x kBlockSide texels, bit x set: every texel of block x passes the
    // alpha test (empty for images wider than 64 blocks).
    std::vector<uint64_t> solidBlocks;
};

namespace {

// Consecutive sprites drawn in one call: their blend factors and the array their images are in (null
// while every sprite of the run is of an empty slot).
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

// Sprites whose pixels do not depend on what lies under them, drawn in one call before every other
// sprite, each at the depth of its place in the queue: the nearest, the latest, wins, as it would
// drawn in order. `blend` false: the pixel is the texel (blending off).
struct DepthGroup {
    bool blend;
    GLenum source;
    GLenum dest;
    const ImageArray* array;
    bool wholeLayers;
    bool solid;
    uint32_t first;  // in upload order
    uint32_t count;
};

// The vertex buffer of one frame in flight, written again only once the frame it served is drawn.
struct FrameVertices {
    GLuint buffer = 0;
    GLsizeiptr capacity = 0;
    GLsync drawn = nullptr;
};

}  // namespace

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

struct GraphicsDevice {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions gl;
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
    FrameVertices frames[kFrameBuffers];
    int nextFrame = 0;
    std::vector<uint8_t> staging;  // the frame's vertices where a buffer cannot be mapped
    std::vector<std::unique_ptr<ImageArray>> arrays;
    BlendSetting blendSettings[256];
    int blendStateCount = 0;
    DrawPath path = DrawPath::Batched;
    int swapInterval = -1;
    std::vector<BatchRun> runs;  // kept from frame to frame, so that drawing allocates nothing
    // The batched path's own programs, which draw in depth order what does not depend on what lies
    // under it, one per wrap rule (0: the batched path draws with the setup's program, in queue order).
    GLuint batchPrograms[kBatchPrograms] = {};  // wrap rule + kWrapRules when no texel is discarded
    int windowDepthBits = 0;
    GLuint depthBuffer = 0;  // the offscreen back buffer's
    bool offscreenDepth = false;
    std::vector<uint32_t> drawOrder;  // the sprites of a frame drawn by depth, in upload order
    std::vector<uint16_t> spriteGroup;
    std::vector<DepthGroup> groups;
    ArrayGrower* grower = nullptr;  // null where the driver cannot share images between contexts
    uint64_t imagesMade = 0;
};

namespace {

void deleteArrays(GraphicsDevice* d) {
    if (d->gl.DeleteTextures != nullptr) {
        for (const auto& array : d->arrays) {
            if (array->name != 0) d->gl.DeleteTextures(1, &array->name);
        }
    }
    d->arrays.clear();
}

void deleteObjects(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    deleteArrays(d);
    for (FrameVertices& frame : d->frames) {
        if (gl.DeleteSync != nullptr && frame.drawn != nullptr) gl.DeleteSync(frame.drawn);
        if (gl.DeleteBuffers != nullptr && frame.buffer != 0) gl.DeleteBuffers(1, &frame.buffer);
        frame = FrameVertices{};
    }
    if (gl.DeleteBuffers != nullptr) {
        const GLuint buffers[] = {d->stripIndexBuffer, d->quadIndexBuffer};
        gl.DeleteBuffers(2, buffers);
    }
    if (gl.DeleteVertexArrays != nullptr && d->vertexArray != 0) gl.DeleteVertexArrays(1, &d->vertexArray);
    if (gl.DeleteProgram != nullptr && d->program != 0) gl.DeleteProgram(d->program);
    for (GLuint program : d->batchPrograms) {
        if (gl.DeleteProgram != nullptr && program != 0) gl.DeleteProgram(program);
    }
    if (gl.DeleteSamplers != nullptr && d->sampler != 0) gl.DeleteSamplers(1, &d->sampler);
    if (gl.DeleteRenderbuffers != nullptr && d->colourBuffer != 0)
        gl.DeleteRenderbuffers(1, &d->colourBuffer);
    if (gl.DeleteRenderbuffers != nullptr && d->depthBuffer != 0) gl.DeleteRenderbuffers(1, &d->depthBuffer);
    if (gl.DeleteFramebuffers != nullptr) {
        if (d->framebuffer != 0) gl.DeleteFramebuffers(1, &d->framebuffer);
        if (d->imageFramebuffer != 0) gl.DeleteFramebuffers(1, &d->imageFramebuffer);
    }
}

GLuint compileShader(GlFunctions& gl, GLenum kind, const char* source, size_t length, const char* what) {
    GLuint shader = gl.CreateShader(kind);
    if (shader == 0) return 0;
    const GLchar* text = source;
    const GLint size = static_cast<GLint>(length);
    gl.ShaderSource(shader, 1, &text, &size);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "graphics: %s does not compile:\n%s\n", what, log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of a vertex and a pixel shader; 0, with the reason written out, when either does not
// compile or they do not link.
GLuint linkProgram(GlFunctions& gl, const char* vertexSource, size_t vertexLength, const char* pixelSource,
                   size_t pixelLength) {
    GLuint vs = compileShader(gl, GL_VERTEX_SHADER, vertexSource, vertexLength, "the vertex shader");
    if (vs == 0) return 0;
    GLuint fs = compileShader(gl, GL_FRAGMENT_SHADER, pixelSource, pixelLength, "the pixel shader");
    if (fs == 0) {
        gl.DeleteShader(vs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        gl.GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "graphics: the shaders do not link:\n%s\n", log);
        gl.DeleteProgram(program);
        return 0;
    }
    gl.UseProgram(program);
    const GLint images = gl.GetUniformLocation(program, "uImages");
    if (images >= 0) gl.Uniform1i(images, 0);
    return program;
}

bool buildProgram(GraphicsDevice* d, const DeviceSetup& setup) {
    if (setup.vertexShaderSource == nullptr || setup.pixelShaderSource == nullptr) return false;
    d->program = linkProgram(d->gl, setup.vertexShaderSource, setup.vertexShaderLength,
                             setup.pixelShaderSource, setup.pixelShaderLength);
    return d->program != 0;
}

// The batched path's own programs, one per wrap rule; without them (a driver that cannot build them)
// the batched path draws with the setup's program, in queue order.
void buildBatchPrograms(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    for (int program = 0; program < kBatchPrograms; ++program) {
        const std::string pixel = "#version 330 core\n#define WRAP " + std::to_string(program % kWrapRules) +
                                  "\n#define SOLID " + std::to_string(program / kWrapRules) +
                                  internal::kBatchPixelShader;
        d->batchPrograms[program] =
            linkProgram(gl, internal::kBatchVertexShader, std::strlen(internal::kBatchVertexShader),
                        pixel.data(), pixel.size());
        if (d->batchPrograms[program] == 0) {
            for (GLuint& made : d->batchPrograms) {
                if (made != 0) gl.DeleteProgram(made);
                made = 0;
            }
            break;
        }
    }
    gl.UseProgram(d->program);
}

bool hasExtension(GlFunctions& gl, const char* name) {
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* ext = gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (ext != nullptr && std::strcmp(reinterpret_cast<const char*>(ext), name) == 0) return true;
    }
    return false;
}

SDL_GLContext createContext(SDL_Window* window, bool robust, bool shareWithCurrent = false) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    return context;
}

void setBlend(GraphicsDevice* d, GLenum source, GLenum dest) {
    d->gl.BlendFuncSeparate(source, dest, GL_ONE, GL_ZERO);
}

// Whether the window's own back buffer can stand for the virtual screen's: 8 bits of each colour, no
// multisampling. (No blend state reads the destination's alpha, so it need have none.)
bool windowDrawsLikeBackBuffer(GlFunctions& gl) {
    gl.GetError();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits[3] = {0, 0, 0};
    const GLenum channels[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
    for (int c = 0; c < 3; ++c)
        gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channels[c], &bits[c]);
    GLint kind = 0, samples = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                           GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &kind);
    gl.GetIntegerv(GL_SAMPLES, &samples);
    const bool ok = gl.GetError() == GL_NO_ERROR;
    return ok && bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && kind == GL_UNSIGNED_NORMALIZED &&
           samples == 0;
}

// The depth bits of the window's own back buffer (0 when it has none).
int windowDepthBits(GlFunctions& gl) {
    gl.GetError();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint kind = GL_NONE, bits = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                           &kind);
    if (gl.GetError() != GL_NO_ERROR || kind == GL_NONE) return 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                           &bits);
    return gl.GetError() == GL_NO_ERROR ? bits : 0;
}

// The offscreen colour buffer's storage, made the first time it is needed; false when it cannot be.
bool makeColourBuffer(GraphicsDevice* d) {
    if (d->colourBufferMade) return true;
    GlFunctions& gl = d->gl;
    gl.GetError();
    gl.BindRenderbuffer(GL_RENDERBUFFER, d->colourBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, d->width, d->height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d->colourBuffer);
    d->colourBufferMade =
        gl.GetError() == GL_NO_ERROR && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (d->colourBufferMade) {
        // Depth for the batched path; without it that path draws in queue order only.
        gl.GenRenderbuffers(1, &d->depthBuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, d->depthBuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, d->width, d->height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->depthBuffer);
        d->offscreenDepth = gl.GetError() == GL_NO_ERROR &&
                            gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!d->offscreenDepth) {
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.GetError();
        }
    }
    return d->colourBufferMade;
}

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

bool makeSpriteBuffers(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    gl.GenVertexArrays(1, &d->vertexArray);
    gl.BindVertexArray(d->vertexArray);
    for (FrameVertices& frame : d->frames) gl.GenBuffers(1, &frame.buffer);
    for (GLuint a = 0; a < 4; ++a) gl.EnableVertexAttribArray(a);
    // Indices: one four-vertex strip per sprite for single draws, two triangles per sprite for batches.
    std::vector<uint32_t> strip(static_cast<size_t>(d->maxSprites) * 4);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> quads(static_cast<size_t>(d->maxSprites) * 6);
    for (uint32_t s = 0; s < d->maxSprites; ++s) {
        const uint32_t v = s * 4;
        const uint32_t q[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        std::memcpy(&quads[static_cast<size_t>(s) * 6], q, sizeof q);
    }
    gl.GenBuffers(1, &d->stripIndexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->stripIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(strip.size() * 4), strip.data(),
                  GL_STATIC_DRAW);
    gl.GenBuffers(1, &d->quadIndexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->quadIndexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * 4), quads.data(),
                  GL_STATIC_DRAW);
    return gl.GetError() != GL_OUT_OF_MEMORY;
}

}  // namespace

namespace {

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

// A device with a current OpenGL 3.3 core context on the window: a robust one where the driver gives it.
GraphicsDevice* newDeviceWithContext(SDL_Window* window, int* result) {
    auto* d = new (std::nothrow) GraphicsDevice;
    if (d == nullptr) {
        *result = kDeviceContextFailed;
        return nullptr;
    }
    d->window = window;
    d->robust = true;
    d->context = createContext(window, true);
    if (d->context == nullptr) {
        d->robust = false;
        d->context = createContext(window, false);
    }
    if (d->context == nullptr || SDL_GL_MakeCurrent(window, d->context) != 0) {
        std::fprintf(stderr, "graphics: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        if (d->context != nullptr) SDL_GL_DeleteContext(d->context);
        delete d;
        *result = kDeviceContextFailed;
        return nullptr;
    }
    return d;
}

// The entry points, the version, the reset notification, the layer copy and the layer limit of the context.
int loadFunctions(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    if (!gl.Load()) return kDeviceFunctionsMissing;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) return kDeviceContextFailed;

    // Context resets are reported only by a robust context with reset notification.
    GLint flags = 0, strategy = 0;
    gl.GetIntegerv(GL_CONTEXT_FLAGS, &flags);
    gl.GetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    gl.GetError();
    if (major * 10 + minor >= 45) {
        gl.GetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(
            SDL_GL_GetProcAddress("glGetGraphicsResetStatus"));
    } else if (hasExtension(gl, "GL_KHR_robustness")) {
        gl.GetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(
            SDL_GL_GetProcAddress("glGetGraphicsResetStatusKHR"));
    } else if (hasExtension(gl, "GL_ARB_robustness")) {
        gl.GetGraphicsResetStatus = reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(
            SDL_GL_GetProcAddress("glGetGraphicsResetStatusARB"));
    }
    d->reportsResets = gl.GetGraphicsResetStatus != nullptr && strategy == GL_LOSE_CONTEXT_ON_RESET;
    // Layers are copied whole when an array grows: directly where the driver can, else through a
    // framebuffer.
    if (major * 10 + minor >= 43 || hasExtension(gl, "GL_ARB_copy_image")) {
        gl.CopyImageSubData =
            reinterpret_cast<PFNGLCOPYIMAGESUBDATAPROC>(SDL_GL_GetProcAddress("glCopyImageSubData"));
    }
    // Storage made whole at once, where the driver can.
    if (major * 10 + minor >= 42 || hasExtension(gl, "GL_ARB_texture_storage")) {
        gl.TexStorage3D = reinterpret_cast<PFNGLTEXSTORAGE3DPROC>(SDL_GL_GetProcAddress("glTexStorage3D"));
    }
    gl.GetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &d->maxLayers);
    d->maxLayers = std::clamp<GLint>(d->maxLayers, 1, static_cast<GLint>(kLayerBits) + 1);
    return kDeviceOk;
}

// The back buffer: the window's own, or an offscreen colour buffer of the virtual screen's size.
bool makeBackBuffer(GraphicsDevice* d, const DeviceSetup& setup) {
    GlFunctions& gl = d->gl;
    d->width = setup.backBufferWidth;
    d->height = setup.backBufferHeight;
    gl.GenFramebuffers(1, &d->framebuffer);
    gl.GenFramebuffers(1, &d->imageFramebuffer);
    gl.GenRenderbuffers(1, &d->colourBuffer);
    d->windowHoldsBackBuffer = windowDrawsLikeBackBuffer(gl);
    d->windowDepthBits = windowDepthBits(gl);
    return d->windowHoldsBackBuffer || makeColourBuffer(d);
}

// The blend states of the setup, the first one set, and the fixed state of every frame.
void setDrawState(GraphicsDevice* d, const DeviceSetup& setup) {
    GlFunctions& gl = d->gl;
    d->blendStateCount = std::clamp(setup.blendStateCount, 0, 256);
    for (int i = 0; i < d->blendStateCount; ++i) d->blendSettings[i] = makeBlendSetting(setup.blendStates[i]);
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    if (d->blendStateCount > 0) setBlend(d, d->blendSettings[0].source, d->blendSettings[0].dest);
    gl.BlendColor(0, 0, 0, 0);
    // Draw order is queue order: no depth test, no culling, no scissor.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, d->width, d->height);
}

// Point sampling, wrapping, one level, on the unit the images are drawn from (the shader reads the texels
// itself, with the same rule).
bool makeSampler(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    gl.GenSamplers(1, &d->sampler);
    if (d->sampler == 0) {
        std::printf("Error : CreateSamplerState() Failed.\n");
        return false;
    }
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_R, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    gl.BindSampler(0, d->sampler);
    return true;
}

}  // namespace

GraphicsDevice* CreateGraphicsDevice(const DeviceSetup& setup, int* result) {
    SDL_Window* window = internal::sdlWindow();
    if (window == nullptr) {
        *result = kDeviceNoWindow;
        return nullptr;
    }
    GraphicsDevice* d = newDeviceWithContext(window, result);
    if (d == nullptr) return nullptr;
    auto fail = [&](int code) {
        stopGrower(d->grower);
        d->grower = nullptr;
        deleteObjects(d);
        SDL_GL_DeleteContext(d->context);
        delete d;
        *result = code;
        return nullptr;
    };
    const int loaded = loadFunctions(d);
    if (loaded != kDeviceOk) return fail(loaded);
    // The common array's first layers are made on the grower's thread while the device is made and the
    // game goes on starting: the largest storage the game makes. The first picture waits only for the
    // small opening storage, where the driver makes storage whole at once; else for the whole one.
    d->grower = startGrower(d);
    ImageArray* common = newArray(d, kTexels16, kLayerSide, kLayerSide, true);
    const int first = std::min(kFirstCommonLayers, static_cast<int>(d->maxLayers));
    if (d->gl.TexStorage3D != nullptr && kOpeningCommonLayers < first) {
        askToGrow(d, common, {kOpeningCommonLayers}, false);
    } else {
        askToGrow(d, common, {first}, true);
    }
    if (!makeBackBuffer(d, setup)) return fail(kDeviceBackBufferFailed);
    setDrawState(d, setup);
    if (!buildProgram(d, setup)) return fail(kDeviceShaderFailed);
    buildBatchPrograms(d);
    d->maxSprites = setup.maxSprites;
    if (!makeSpriteBuffers(d)) return fail(kDeviceBufferFailed);
    if (!makeSampler(d)) return fail(kDeviceSamplerFailed);
    if (d->gl.GetError() == GL_OUT_OF_MEMORY) return fail(kDeviceBufferFailed);
    *result = kDeviceOk;
    return d;
}

void ReleaseGraphicsDevice(GraphicsDevice* device) {
    if (device == nullptr) return;
    SDL_GL_MakeCurrent(device->window, device->context);
    stopGrower(device->grower);
    device->grower = nullptr;
    device->gl.Finish();
    deleteObjects(device);
    SDL_GL_MakeCurrent(device->window, nullptr);
    SDL_GL_DeleteContext(device->context);
    delete device;
}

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

void SetDrawPath(GraphicsDevice* device, DrawPath path) {
    if (device != nullptr) device->path = path;
}

namespace {

const SlotTexture* imageOf(const SpriteFrame& frame, uint32_t sprite) {
    const int32_t slot = frame.slots[sprite];
    if (slot < 0 || slot >= frame.slotCount) return nullptr;
    return frame.slotTextures[slot];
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
        const float* v = frame.vertices + static_cast<size_t>(i) * 4 * kFloatsPerVertex;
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
    const float* v = frame.vertices + static_cast<size_t>(i) * 4 * kFloatsPerVertex;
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

// The group a sprite whose pixels do not depend on what lies under it is drawn in, made when first
// needed.
uint16_t groupOf(GraphicsDevice* d, bool blend, GLenum source, GLenum dest, const SlotTexture* image,
                 bool solid) {
    const bool whole = image->cell < 0;
    for (size_t g = 0; g < d->groups.size(); ++g) {
        DepthGroup& group = d->groups[g];
        if (group.blend == blend && group.source == source && group.dest == dest &&
            group.array == image->array && group.solid == solid) {
            group.wholeLayers = group.wholeLayers && whole;
            return static_cast<uint16_t>(g);
        }
    }
    d->groups.push_back(DepthGroup{blend, source, dest, image->array, whole, solid, 0, 0});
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
        if (last != nullptr && last->blend == run.blend && last->source == run.source &&
            last->dest == run.dest && last->array == run.array && last->solid == run.solid) {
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
    for (DepthGroup& g : d->groups) {
        g.first = first;
        first += g.count;
        g.count = 0;
    }
    d->drawOrder.resize(count);
    for (uint32_t i = count; i-- > 0;) {
        const uint16_t g = d->spriteGroup[i];
        if (g >= kNotDrawn) continue;
        DepthGroup& group = d->groups[g];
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
        if (run == nullptr || run->blend != blend || run->source != source || run->dest != dest ||
            run->array != image->array || run->solid != solid) {
            d->runs.push_back(BatchRun{next, 0, source, dest, image->array, true, blend, solid});
            run = &d->runs.back();
        }
        run->wholeLayers = run->wholeLayers && image->cell < 0;
        run->screens += screenShare(frame.vertices + static_cast<size_t>(i) * 4 * kFloatsPerVertex);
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

// One draw of `count` sprites from upload place `first`, from the images of `array`.
void drawPlaces(GraphicsDevice* d, const ImageArray* array, bool wholeLayers, bool solid, uint32_t first,
                uint32_t count, DrawState* state, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    bindImages(d, array, &state->bound);
    const int program = wrapRule(*array, wholeLayers) + (solid ? kWrapRules : 0);
    if (program != state->program) {
        gl.UseProgram(d->batchPrograms[program]);
        state->program = program;
    }
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 6 * sizeof(uint32_t)));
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
        std::memcpy(upload + static_cast<size_t>(p) * 4 * kVertexBytes,
                    frame.vertices + static_cast<size_t>(i) * 4 * kFloatsPerVertex, 4 * kVertexBytes);
        uint32_t described = describe(imageOf(frame, i));
        if (blendOf(d, frame, i).batchFactorIsTexelAlpha) described |= kFactorIsTexelAlpha;
        // In queue order each vertex keeps its own depth, so that the near and far planes cut the
        // sprite as they cut it drawn alone.
        const float z = 1.0f - 2.0f * static_cast<float>(i + 1) / static_cast<float>(kDepthSteps);
        const float* queued = frame.vertices + static_cast<size_t>(i) * 4 * kFloatsPerVertex;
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
        // Cleared here, with the depth test on: a clear of the depth buffer issued with the colour
        // clear, before the frame's first draw, may not reach the depth buffer the draws test
        // against once the frames before were drawn without depth.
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
    for (const DepthGroup& g : d->groups) {
        changeBlend(g.blend, g.source, g.dest);
        drawPlaces(d, g.array, g.wholeLayers, g.solid, g.first, g.count, &state, stats);
    }
    gl.DepthMask(GL_FALSE);
    for (const BatchRun& r : d->runs) {
        changeBlend(r.blend, r.source, r.dest);
        drawPlaces(d, r.array, r.wholeLayers, r.solid, r.first, r.count, &state, stats);
    }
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

int QueryDeviceHealth(GraphicsDevice* device) {
    if (device == nullptr) return kDeviceRemoved;
    if (!device->reportsResets) return kDeviceOk;
    switch (device->gl.GetGraphicsResetStatus()) {
        case GL_NO_ERROR:
            return kDeviceOk;
        case GL_GUILTY_CONTEXT_RESET:
        case GL_INNOCENT_CONTEXT_RESET:
            return kDeviceReset;
        default:
            return kDeviceRemoved;
    }
}

bool DeviceReportsResets(GraphicsDevice* device) {
    return device != nullptr && device->reportsResets;
}

void KeepFrames(GraphicsDevice* device, bool keep) {
    if (device == nullptr) return;
    device->keepFrames = keep;
    if (!keep) device->frameKept = false;
}

bool ReadBackBuffer(GraphicsDevice* device, std::vector<uint8_t>& rgba) {
    if (device == nullptr || !device->frameKept) return false;
    GlFunctions& gl = device->gl;
    const size_t row = static_cast<size_t>(device->width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(device->height));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, device->width, device->height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    for (int y = 0; y < device->height; ++y) {
        std::memcpy(&rgba[row * static_cast<size_t>(y)],
                    &bottomUp[row * static_cast<size_t>(device->height - 1 - y)], row);
    }
    // The window shows colour only: its picture is opaque, whichever back buffer it was drawn in.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return gl.GetError() == GL_NO_ERROR;
}

void LeavePresentationFullscreen(GraphicsDevice* device) {
    if (device != nullptr) SDL_SetWindowFullscreen(device->window, 0);
}

}  // namespace platform
