#include "platform/GlDevice.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/internal/SdlWindow.h"

namespace platform {
namespace {

// Every OpenGL entry point the pipeline uses, loaded through SDL from the current context.
#define SELVO_GL_FUNCTIONS(X)                                    \
    X(PFNGLGETSTRINGPROC, GetString)                             \
    X(PFNGLGETSTRINGIPROC, GetStringi)                           \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
    X(PFNGLGETERRORPROC, GetError)                               \
    X(PFNGLVIEWPORTPROC, Viewport)                               \
    X(PFNGLCLEARCOLORPROC, ClearColor)                           \
    X(PFNGLCLEARPROC, Clear)                                     \
    X(PFNGLENABLEPROC, Enable)                                   \
    X(PFNGLDISABLEPROC, Disable)                                 \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)             \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation)                     \
    X(PFNGLBLENDCOLORPROC, BlendColor)                           \
    X(PFNGLGENTEXTURESPROC, GenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                         \
    X(PFNGLGETTEXLEVELPARAMETERIVPROC, GetTexLevelParameteriv)   \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                         \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                   \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                         \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)               \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)         \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
    X(PFNGLREADPIXELSPROC, ReadPixels)                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
    X(PFNGLCREATESHADERPROC, CreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                           \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                       \
    X(PFNGLFINISHPROC, Finish)

struct GlFunctions {
#define SELVO_GL_MEMBER(type, name) type name = nullptr;
    SELVO_GL_FUNCTIONS(SELVO_GL_MEMBER)
#undef SELVO_GL_MEMBER
    PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;  // only where the driver offers it

    bool Load() {
        bool all = true;
#define SELVO_GL_LOAD(type, name)                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));     \
    if (name == nullptr) {                                                \
        std::fprintf(stderr, "graphics: the driver lacks gl%s\n", #name); \
        all = false;                                                      \
    }
        SELVO_GL_FUNCTIONS(SELVO_GL_LOAD)
#undef SELVO_GL_LOAD
        return all;
    }
};

// Textures bound at once in one batched draw; the pixel shader picks one per sprite.
// Under a software rasteriser every fragment samples each unit its draw may use, so eight units are
// the balance between fewer draw calls and cheaper fragments.
constexpr int kBatchUnits = 8;
constexpr int kProgramVariants = 4;
constexpr int kVariantUnits[kProgramVariants] = {1, 2, 4, 8};
static_assert(kVariantUnits[kProgramVariants - 1] == kBatchUnits);
// Sprite flags next to the texture unit: the blend factor is the texel's own alpha, not the sprite's.
constexpr uint32_t kFactorIsTexelAlpha = 0x100;

// How one blend state is set: the factors for a draw of one sprite with a constant blend colour, and
// for a batched draw, where each sprite brings its factor as the shader's second output.
struct BlendSetting {
    GLenum source = GL_ONE;
    GLenum dest = GL_ZERO;
    GLenum batchSource = GL_ONE;
    GLenum batchDest = GL_ZERO;
    bool batchFactorIsTexelAlpha = false;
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
    return s;
}

}  // namespace

struct SlotTexture {
    GLuint name = 0;
    int width = 0;
    int height = 0;
    GLenum internalFormat = 0;
    // The unit this image holds in the batch being built (valid while `batchStamp` matches).
    uint64_t batchStamp = 0;
    int batchUnit = 0;
};

// Consecutive sprites drawn in one call: their blend factors and the textures on their units.
struct BatchRun {
    uint32_t first;
    uint32_t count;
    GLenum source;
    GLenum dest;
    SlotTexture* units[kBatchUnits];
    int unitCount;
};

// A second context in the device's share group, on a hidden window of its own (a context needs a surface,
// and the main window's is current on the drawing thread).
struct ImageMaker {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions* gl = nullptr;  // the device's entry points: the driver gives the same ones to every context
    // Blank images made while there was nothing else to make, each to be filled by a later request of
    // its size; only the thread making images touches them.
    std::vector<SlotTexture> blanks;
};

struct GraphicsDevice {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions gl;
    bool robust = false;  // made with reset notification; a context sharing its images must match
    ImageMaker* imageMaker = nullptr;
    bool reportsResets = false;
    int width = 0;
    int height = 0;
    uint32_t maxSprites = 0;
    GLuint framebuffer = 0;
    GLuint colourBuffer = 0;
    GLuint programs[kProgramVariants] = {};
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint spriteInfoBuffer = 0;
    GLuint stripIndexBuffer = 0;
    GLuint quadIndexBuffer = 0;
    GLuint sampler = 0;
    SlotTexture emptyTexture;
    // Images of released slots, kept to take the texels of a new image of the same size and format:
    // filling an image that exists is cheaper than making one, and a slot is mostly emptied just
    // before it is filled again.
    std::vector<SlotTexture> spareTextures;
    BlendSetting blendSettings[256];
    int blendStateCount = 0;
    DrawPath path = DrawPath::Batched;
    int swapInterval = -1;
    uint64_t batchStamp = 0;           // counts runs; never wraps in practice
    std::vector<uint32_t> spriteInfo;  // per vertex: ARGB colour, texture unit and flags
    std::vector<BatchRun> runs;        // kept from frame to frame, so that drawing allocates nothing
};

namespace {

void deleteObjects(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    if (gl.DeleteBuffers != nullptr) {
        const GLuint buffers[] = {d->vertexBuffer, d->spriteInfoBuffer, d->stripIndexBuffer,
                                  d->quadIndexBuffer};
        gl.DeleteBuffers(4, buffers);
    }
    if (gl.DeleteVertexArrays != nullptr && d->vertexArray != 0) gl.DeleteVertexArrays(1, &d->vertexArray);
    for (GLuint program : d->programs) {
        if (gl.DeleteProgram != nullptr && program != 0) gl.DeleteProgram(program);
    }
    if (gl.DeleteSamplers != nullptr && d->sampler != 0) gl.DeleteSamplers(1, &d->sampler);
    if (gl.DeleteTextures != nullptr && d->emptyTexture.name != 0)
        gl.DeleteTextures(1, &d->emptyTexture.name);
    if (gl.DeleteTextures != nullptr) {
        for (const SlotTexture& spare : d->spareTextures) gl.DeleteTextures(1, &spare.name);
    }
    d->spareTextures.clear();
    if (gl.DeleteRenderbuffers != nullptr && d->colourBuffer != 0)
        gl.DeleteRenderbuffers(1, &d->colourBuffer);
    if (gl.DeleteFramebuffers != nullptr && d->framebuffer != 0) gl.DeleteFramebuffers(1, &d->framebuffer);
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

// The pixel shader is built once per unit count: a draw of sprites from n textures samples n of them
// for every fragment, so a draw from one texture stays as cheap as an unbatched one.
std::string withUnitCount(const char* source, size_t length, int units) {
    std::string text(source, length);
    const size_t lineEnd = text.find('\n');
    const std::string define = "#define UNIT_COUNT " + std::to_string(units) + "\n";
    if (lineEnd == std::string::npos) return text + "\n" + define;
    return text.insert(lineEnd + 1, define);
}

bool buildPrograms(GraphicsDevice* d, const DeviceSetup& setup) {
    GlFunctions& gl = d->gl;
    if (setup.vertexShaderSource == nullptr || setup.pixelShaderSource == nullptr) return false;
    GLuint vs = compileShader(gl, GL_VERTEX_SHADER, setup.vertexShaderSource, setup.vertexShaderLength,
                              "the vertex shader");
    if (vs == 0) return false;
    bool ok = true;
    for (int v = 0; v < kProgramVariants && ok; ++v) {
        const std::string source =
            withUnitCount(setup.pixelShaderSource, setup.pixelShaderLength, kVariantUnits[v]);
        GLuint fs = compileShader(gl, GL_FRAGMENT_SHADER, source.data(), source.size(), "the pixel shader");
        if (fs == 0) {
            ok = false;
            break;
        }
        GLuint program = gl.CreateProgram();
        d->programs[v] = program;
        gl.AttachShader(program, vs);
        gl.AttachShader(program, fs);
        gl.LinkProgram(program);
        gl.DeleteShader(fs);
        GLint linked = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            gl.GetProgramInfoLog(program, sizeof log - 1, nullptr, log);
            std::fprintf(stderr, "graphics: the shaders do not link:\n%s\n", log);
            ok = false;
            break;
        }
        gl.UseProgram(program);
        const GLint units = gl.GetUniformLocation(program, "uTextures");
        if (units >= 0) {
            GLint numbers[kBatchUnits];
            for (int i = 0; i < kBatchUnits; ++i) numbers[i] = i;
            gl.Uniform1iv(units, kVariantUnits[v], numbers);
        }
    }
    gl.DeleteShader(vs);
    return ok;
}

// The program for a draw from `units` textures.
int variantFor(int units) {
    int v = 0;
    while (v + 1 < kProgramVariants && kVariantUnits[v] < units) ++v;
    return v;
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

// The image maker of a device whose context is current here; null where the driver cannot share.
ImageMaker* createImageMaker(GraphicsDevice* d) {
    SDL_Window* window = SDL_CreateWindow(
        "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY);
    if (window == nullptr) return nullptr;
    SDL_GLContext context = createContext(window, d->robust, true);
    // Making a context makes it current; the drawing thread goes on with the device's.
    SDL_GL_MakeCurrent(d->window, d->context);
    auto* maker = context != nullptr ? new (std::nothrow) ImageMaker : nullptr;
    if (maker == nullptr) {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        std::fprintf(stderr, "graphics: images are made on the drawing thread only: %s\n", SDL_GetError());
        return nullptr;
    }
    maker->window = window;
    maker->context = context;
    maker->gl = &d->gl;
    return maker;
}

// With the device's context current.
void releaseImageMaker(ImageMaker* maker) {
    if (maker == nullptr) return;
    for (const SlotTexture& blank : maker->blanks) maker->gl->DeleteTextures(1, &blank.name);
    SDL_GL_DeleteContext(maker->context);
    SDL_DestroyWindow(maker->window);
    delete maker;
}

void setBlend(GraphicsDevice* d, GLenum source, GLenum dest) {
    d->gl.BlendFuncSeparate(source, dest, GL_ONE, GL_ZERO);
}

}  // namespace

GraphicsDevice* CreateGraphicsDevice(const DeviceSetup& setup, int* result) {
    SDL_Window* window = internal::sdlWindow();
    if (window == nullptr) {
        *result = kDeviceNoWindow;
        return nullptr;
    }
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
    auto fail = [&](int code) {
        deleteObjects(d);
        SDL_GL_DeleteContext(d->context);
        delete d;
        *result = code;
        return nullptr;
    };
    GlFunctions& gl = d->gl;
    if (!gl.Load()) return fail(kDeviceFunctionsMissing);
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) return fail(kDeviceContextFailed);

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

    // The back buffer: an offscreen colour buffer of the virtual screen's size.
    d->width = setup.backBufferWidth;
    d->height = setup.backBufferHeight;
    gl.GenFramebuffers(1, &d->framebuffer);
    gl.GenRenderbuffers(1, &d->colourBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, d->colourBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, d->width, d->height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d->colourBuffer);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return fail(kDeviceBackBufferFailed);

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

    if (!buildPrograms(d, setup)) return fail(kDeviceShaderFailed);

    // Vertices: position, colour and texture coordinates as queued, plus a small per-vertex record
    // of the sprite's colour word and texture unit.
    d->maxSprites = setup.maxSprites;
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(d->maxSprites) * 4 * 9 * sizeof(float);
    gl.GenVertexArrays(1, &d->vertexArray);
    gl.BindVertexArray(d->vertexArray);
    gl.GenBuffers(1, &d->vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
    const GLsizei stride = 9 * sizeof(float);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
    for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
    gl.GenBuffers(1, &d->spriteInfoBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->spriteInfoBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d->maxSprites) * 4 * 2 * sizeof(uint32_t), nullptr,
                  GL_STREAM_DRAW);
    gl.VertexAttribIPointer(3, 2, GL_UNSIGNED_INT, 2 * sizeof(uint32_t), reinterpret_cast<void*>(0));
    gl.EnableVertexAttribArray(3);
    d->spriteInfo.assign(static_cast<size_t>(d->maxSprites) * 4 * 2, 0);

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
    if (gl.GetError() == GL_OUT_OF_MEMORY) return fail(kDeviceBufferFailed);

    // Point sampling, wrapping, one level, on every unit a batch uses.
    gl.GenSamplers(1, &d->sampler);
    if (d->sampler == 0) {
        std::printf("Error : CreateSamplerState() Failed.\n");
        return fail(kDeviceSamplerFailed);
    }
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_WRAP_R, GL_REPEAT);
    gl.SamplerParameteri(d->sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    for (GLuint unit = 0; unit < kBatchUnits; ++unit) gl.BindSampler(unit, d->sampler);

    // An empty slot samples this one transparent texel, which leaves no trace.
    const uint8_t clear[4] = {0, 0, 0, 0};
    SlotTexture* empty = CreateSlotTexture32(d, 1, 1, clear);
    if (empty == nullptr) return fail(kDeviceBufferFailed);
    d->emptyTexture = *empty;
    delete empty;

    if (gl.GetError() == GL_OUT_OF_MEMORY) return fail(kDeviceBufferFailed);
    d->imageMaker = createImageMaker(d);
    *result = kDeviceOk;
    return d;
}

void ReleaseGraphicsDevice(GraphicsDevice* device) {
    if (device == nullptr) return;
    SDL_GL_MakeCurrent(device->window, device->context);
    device->gl.Finish();
    deleteObjects(device);
    releaseImageMaker(device->imageMaker);
    SDL_GL_MakeCurrent(device->window, nullptr);
    SDL_GL_DeleteContext(device->context);
    delete device;
}

namespace {
constexpr size_t kSpareTextureLimit = 24;  // more than one staged step releases (ten and a glyph page)

// A spare image of this size and format, taken out of the spares; name 0 when there is none.
SlotTexture takeSpare(GraphicsDevice* d, int width, int height, GLenum internalFormat) {
    for (size_t i = d->spareTextures.size(); i-- > 0;) {
        const SlotTexture& spare = d->spareTextures[i];
        if (spare.width != width || spare.height != height || spare.internalFormat != internalFormat)
            continue;
        SlotTexture taken = spare;
        d->spareTextures.erase(d->spareTextures.begin() + static_cast<std::ptrdiff_t>(i));
        return taken;
    }
    return SlotTexture{};
}

// A new image (or the spare `name` refilled) with the given texels (a new one may have none yet); null with
// nothing left behind on failure.
SlotTexture* fillImage(GlFunctions& gl, GLuint name, int width, int height, GLenum internalFormat,
                       GLenum format, GLenum type, int alignment, const void* texels) {
    gl.GetError();
    const bool spare = name != 0;
    if (!spare) gl.GenTextures(1, &name);
    if (name == 0) return nullptr;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (spare) {
        // The image keeps its storage and its parameters; only the texels are new.
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, texels);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, type,
                      texels);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    auto* texture = new (std::nothrow) SlotTexture;
    if (texture == nullptr) {
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->internalFormat = internalFormat;
    return texture;
}

SlotTexture* createTexture(GraphicsDevice* d, int width, int height, GLenum internalFormat, GLenum format,
                           GLenum type, int alignment, const void* texels) {
    if (d == nullptr || texels == nullptr || width <= 0 || height <= 0) return nullptr;
    const SlotTexture spare = takeSpare(d, width, height, internalFormat);
    return fillImage(d->gl, spare.name, width, height, internalFormat, format, type, alignment, texels);
}
}  // namespace

SlotTexture* CreateSlotTexture16(GraphicsDevice* device, int width, int height, const uint16_t* texels) {
    // Alpha in bit 15, red 14..10, green 9..5, blue 4..0: the reversed 1-5-5-5 layout read as BGRA.
    return createTexture(device, width, height, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2,
                         texels);
}

SlotTexture* CreateSlotTexture32(GraphicsDevice* device, int width, int height, const uint8_t* rgba) {
    return createTexture(device, width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, rgba);
}

ImageMaker* DeviceImageMaker(GraphicsDevice* device) {
    return device != nullptr ? device->imageMaker : nullptr;
}

bool BeginMakingImages(ImageMaker* maker) {
    return maker != nullptr && SDL_GL_MakeCurrent(maker->window, maker->context) == 0;
}

SlotTexture* MakeSlotTexture16(ImageMaker* maker, int width, int height, const uint16_t* texels) {
    if (maker == nullptr || texels == nullptr || width <= 0 || height <= 0) return nullptr;
    GLuint blank = 0;
    for (size_t i = 0; i < maker->blanks.size(); ++i) {
        if (maker->blanks[i].width != width || maker->blanks[i].height != height) continue;
        blank = maker->blanks[i].name;
        maker->blanks.erase(maker->blanks.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    return fillImage(*maker->gl, blank, width, height, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2,
                     texels);
}

int BlankImageCount(ImageMaker* maker) {
    return maker != nullptr ? static_cast<int>(maker->blanks.size()) : 0;
}

bool MakeBlankImage(ImageMaker* maker, int width, int height) {
    if (maker == nullptr || width <= 0 || height <= 0) return false;
    // No texels: the image's storage is made and left undefined until it is filled.
    SlotTexture* blank = fillImage(*maker->gl, 0, width, height, GL_RGB5_A1, GL_BGRA,
                                   GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, nullptr);
    if (blank == nullptr) return false;
    maker->blanks.push_back(*blank);
    delete blank;
    return true;
}

void EndMakingImages(ImageMaker* maker) {
    if (maker == nullptr) return;
    // Whole before any other context samples them.
    maker->gl->Finish();
    SDL_GL_MakeCurrent(maker->window, nullptr);
}

void ReleaseSlotTexture(GraphicsDevice* device, SlotTexture* texture) {
    if (texture == nullptr) return;
    if (device != nullptr && texture->name != 0) {
        if (device->spareTextures.size() < kSpareTextureLimit) {
            device->spareTextures.push_back(*texture);
        } else {
            device->gl.DeleteTextures(1, &texture->name);
        }
    }
    delete texture;
}

namespace {
bool readTexture(GraphicsDevice* d, SlotTexture* texture, GLenum format, GLenum type, size_t texelBytes,
                 std::vector<uint8_t>& bytes, int* width, int* height) {
    if (d == nullptr || texture == nullptr) return false;
    GlFunctions& gl = d->gl;
    gl.GetError();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture->name);
    GLint w = 0, h = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    bytes.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * texelBytes, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.GetTexImage(GL_TEXTURE_2D, 0, format, type, bytes.data());
    *width = w;
    *height = h;
    return gl.GetError() == GL_NO_ERROR;
}
}  // namespace

bool ReadSlotTexture16(GraphicsDevice* device, SlotTexture* texture, std::vector<uint16_t>& texels,
                       int* width, int* height) {
    std::vector<uint8_t> bytes;
    if (!readTexture(device, texture, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, bytes, width, height))
        return false;
    texels.resize(bytes.size() / 2);
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    return true;
}

bool ReadSlotTexture32(GraphicsDevice* device, SlotTexture* texture, std::vector<uint8_t>& rgba, int* width,
                       int* height) {
    return readTexture(device, texture, GL_RGBA, GL_UNSIGNED_BYTE, 4, rgba, width, height);
}

void SetDrawPath(GraphicsDevice* device, DrawPath path) {
    if (device != nullptr) device->path = path;
}

namespace {

SlotTexture* textureOf(GraphicsDevice* d, const SpriteFrame& frame, uint32_t sprite) {
    const int32_t slot = frame.slots[sprite];
    if (slot < 0 || slot >= frame.slotCount || frame.slotTextures[slot] == nullptr) return &d->emptyTexture;
    return frame.slotTextures[slot];
}

const BlendSetting& blendOf(GraphicsDevice* d, const SpriteFrame& frame, uint32_t sprite) {
    const uint8_t state = frame.blendStates[sprite];
    return d->blendSettings[state < d->blendStateCount ? state : 0];
}

void uploadVertices(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count) {
    GlFunctions& gl = d->gl;
    // Only the queued sprites go up; orphaning the store keeps the previous frame's draws unblocked.
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(d->maxSprites) * 4 * 9 * sizeof(float);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 4 * 9 * sizeof(float),
                     frame.vertices);
    gl.BindBuffer(GL_ARRAY_BUFFER, d->spriteInfoBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d->maxSprites) * 4 * 2 * sizeof(uint32_t), nullptr,
                  GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 4 * 2 * sizeof(uint32_t),
                     d->spriteInfo.data());
}

void setSpriteInfo(GraphicsDevice* d, uint32_t sprite, uint32_t colour, uint32_t unitAndFlags) {
    uint32_t* info = &d->spriteInfo[static_cast<size_t>(sprite) * 8];
    for (int v = 0; v < 4; ++v) {
        info[v * 2] = colour;
        info[v * 2 + 1] = unitAndFlags;
    }
}

// One draw call per sprite with a constant blend colour, changing the blend state as the sprites do:
// whenever it differs from the previous sprite's or is not state 0.
void drawOnePerSprite(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    for (uint32_t i = 0; i < count; ++i) setSpriteInfo(d, i, frame.colours[i], 0);
    uploadVertices(d, frame, count);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->stripIndexBuffer);
    gl.UseProgram(d->programs[0]);
    gl.ActiveTexture(GL_TEXTURE0);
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
        gl.BindTexture(GL_TEXTURE_2D, textureOf(d, frame, i)->name);
        gl.DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 4 * sizeof(uint32_t)));
        ++stats->drawCalls;
    }
}

// Consecutive sprites share a draw while their blend states read the same factors and their
// textures fit the units: each sprite carries its own factor and texture unit.
void drawBatched(GraphicsDevice* d, const SpriteFrame& frame, uint32_t count, FrameStats* stats) {
    GlFunctions& gl = d->gl;
    // Runs are built first (they decide every sprite's unit), then the vertices go up, then the draws.
    std::vector<BatchRun>& runs = d->runs;
    runs.clear();
    BatchRun* run = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const BlendSetting& b = blendOf(d, frame, i);
        SlotTexture* texture = textureOf(d, frame, i);
        const bool sameBlend = run != nullptr && run->source == b.batchSource && run->dest == b.batchDest;
        const bool hasUnit = run != nullptr && texture->batchStamp == d->batchStamp;
        if (!sameBlend || (!hasUnit && run->unitCount == kBatchUnits)) {
            runs.push_back(BatchRun{i, 0, b.batchSource, b.batchDest, {}, 0});
            run = &runs.back();
            ++d->batchStamp;
        }
        if (texture->batchStamp != d->batchStamp) {
            texture->batchStamp = d->batchStamp;
            texture->batchUnit = run->unitCount;
            run->units[run->unitCount++] = texture;
        }
        ++run->count;
        const uint32_t flags = b.batchFactorIsTexelAlpha ? kFactorIsTexelAlpha : 0;
        setSpriteInfo(d, i, frame.colours[i], static_cast<uint32_t>(texture->batchUnit) | flags);
    }
    uploadVertices(d, frame, count);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->quadIndexBuffer);
    GLuint bound[kBatchUnits] = {};
    GLenum source = 0, dest = 0;
    int program = -1;
    for (const BatchRun& r : runs) {
        const int variant = variantFor(r.unitCount);
        if (variant != program) {
            gl.UseProgram(d->programs[variant]);
            program = variant;
        }
        if (r.source != source || r.dest != dest) {
            setBlend(d, r.source, r.dest);
            source = r.source;
            dest = r.dest;
            ++stats->blendChanges;
        }
        for (int u = 0; u < r.unitCount; ++u) {
            if (bound[u] == r.units[u]->name) continue;
            gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
            gl.BindTexture(GL_TEXTURE_2D, r.units[u]->name);
            bound[u] = r.units[u]->name;
        }
        gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * 6 * sizeof(uint32_t)));
        ++stats->drawCalls;
    }
}

}  // namespace

int DrawAndPresent(GraphicsDevice* device, const SpriteFrame& frame, bool vsync, FrameStats* stats) {
    FrameStats local;
    if (stats == nullptr) stats = &local;
    *stats = FrameStats{};
    if (device == nullptr) return kDeviceRemoved;
    GraphicsDevice* d = device;
    GlFunctions& gl = d->gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    gl.Viewport(0, 0, d->width, d->height);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindVertexArray(d->vertexArray);
    const uint32_t count = std::min(frame.spriteCount, d->maxSprites);
    if (count > 0 && frame.vertices != nullptr) {
        if (d->path == DrawPath::Batched) {
            drawBatched(d, frame, count, stats);
        } else {
            drawOnePerSprite(d, frame, count, stats);
        }
    }

    // Present: the back buffer stretched into the client area.
    int clientWidth = 0, clientHeight = 0;
    SDL_GL_GetDrawableSize(d->window, &clientWidth, &clientHeight);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, d->framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (clientWidth > 0 && clientHeight > 0) {
        gl.BlitFramebuffer(0, 0, d->width, d->height, 0, 0, clientWidth, clientHeight, GL_COLOR_BUFFER_BIT,
                           GL_LINEAR);
    }
    const int interval = vsync ? 1 : 0;
    if (interval != d->swapInterval) {
        SDL_GL_SetSwapInterval(interval);
        d->swapInterval = interval;
    }
    SDL_GL_SwapWindow(d->window);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    return QueryDeviceHealth(d);
}

void FinishDrawing(GraphicsDevice* device) {
    if (device != nullptr) device->gl.Finish();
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

bool ReadBackBuffer(GraphicsDevice* device, std::vector<uint8_t>& rgba) {
    if (device == nullptr) return false;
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
    return gl.GetError() == GL_NO_ERROR;
}

void LeavePresentationFullscreen(GraphicsDevice* device) {
    if (device != nullptr) SDL_SetWindowFullscreen(device->window, 0);
}

}  // namespace platform
