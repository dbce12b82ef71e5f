/*
 * Builds, checks and tears down the OpenGL 3.3 core device that draws into the SDL window.
 * CreateGraphicsDevice runs the helpers in a fixed order: context, entry points, image arrays,
 * back buffer, draw state, programs, buffers, sampler. Each step fills fields of the one
 * GraphicsDevice that later steps read, and a step that fails sends the half-built device through
 * a common clean-up. The GL calls act on the context current on the calling thread, so the
 * device's context must be current there.
 */
#include "platform/GlDevice.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/internal/BatchShaders.h"
#include "platform/internal/GlDeviceState.h"
#include "platform/internal/SdlWindow.h"

namespace platform {
using namespace internal;

namespace internal {

// SDL keeps these attributes globally and applies them to the next context made, so they are set
// in full before the creation. Returns null when the driver refuses the combination; a context
// that is made also becomes current.
SDL_GLContext createContext(SDL_Window* window, bool robust, bool shareWithCurrent) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Sharing and robustness are put back to plain values, or a context made later elsewhere would
    // inherit them. The version and profile stay set.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    return context;
}

void setBlend(GraphicsDevice* d, GLenum source, GLenum dest) {
    // Colour uses the given factors; alpha uses one and zero, so the source's alpha simply
    // replaces the stored one.
    d->gl.BlendFuncSeparate(source, dest, GL_ONE, GL_ZERO);
}

// The offscreen colour buffer's storage, made the first time it is needed; false when it cannot be.
bool makeColourBuffer(GraphicsDevice* d) {
    // A failed attempt leaves the flag false, so the next call tries again. The buffer names,
    // width and height must already be set, as makeBackBuffer does.
    if (d->colourBufferMade) return true;
    GlFunctions& gl = d->gl;
    // Takes away an error left by earlier calls, which the check below would otherwise blame on
    // this storage.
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
            // A depth attachment that failed can make the whole framebuffer incomplete, so it is
            // detached and the colour buffer stays usable alone.
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            // The failure has been dealt with; reading the error keeps later checks from seeing
            // it.
            gl.GetError();
        }
    }
    return d->colourBufferMade;
}

}  // namespace internal

namespace {

// Factors for drawing with a single shader output: the sprite factor is then the constant blend
// colour, set through glBlendColor.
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
    // Reached only by a value outside the enumeration.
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
                // With a sprite factor in the state the second output is taken, so the source
                // alpha must come from the first. Without one, SrcAlpha/InvSrcAlpha becomes
                // SRC1_COLOR/ONE_MINUS_SRC1_COLOR, the very pair that SpriteFactor/InvSpriteFactor
                // gives, and the two states can share a draw.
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
    // With a sprite factor of 0 the result is source x 0 + dest x 1: the picture does not change.
    s.invisibleAtAlphaZero =
        desc.colourSource == BlendFactor::SpriteFactor && desc.colourDest == BlendFactor::InvSpriteFactor;
    // With a texel alpha of 1 the result is source x 1 + dest x 0: the texel replaces what was
    // there.
    s.opaqueTexelReplaces =
        desc.colourSource == BlendFactor::SrcAlpha && desc.colourDest == BlendFactor::InvSrcAlpha;
    // A zero destination factor is not enough, since a source factor of DestColour still reads the
    // destination.
    s.ignoresDestination =
        desc.colourDest == BlendFactor::Zero && desc.colourSource != BlendFactor::DestColour;
    return s;
}

// Also runs on a device whose creation stopped halfway, so entry points may be null and names 0;
// hence the tests before the deletions. The context the objects belong to must still be current.
void deleteObjects(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    deleteArrays(d);
    for (FrameVertices& frame : d->frames) {
        if (gl.DeleteSync != nullptr && frame.drawn != nullptr) gl.DeleteSync(frame.drawn);
        if (gl.DeleteBuffers != nullptr && frame.buffer != 0) gl.DeleteBuffers(1, &frame.buffer);
        // Clears the fence and buffer name, so nothing deleted is referred to afterwards.
        frame = FrameVertices{};
    }
    if (gl.DeleteBuffers != nullptr) {
        // OpenGL ignores the name 0 here, so buffers not yet made need no test of their own.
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
    // The length is passed along, so the source need not end in a NUL.
    gl.ShaderSource(shader, 1, &text, &size);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // One byte less than the array is offered, and the array starts zeroed, so the text always
        // ends in a NUL; a longer log is cut.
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
    // A shader attached to a program is only marked for deletion here and goes when the program
    // does, so the success and failure paths need no further clean-up of either.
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
    // glUniform1i acts on the program in use, so it has to be selected first. It stays selected on
    // return, which buildBatchPrograms has to undo.
    gl.UseProgram(program);
    const GLint images = gl.GetUniformLocation(program, "uImages");
    // Unit 0 is where makeSampler binds the sampler. The location is -1 when the linked program
    // has no active uImages, and then there is nothing to set.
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
        // The index holds two choices: the remainder is the wrap rule and the quotient is SOLID,
        // so index kWrapRules gives WRAP 0 and SOLID 1. The version line must come first in GLSL,
        // and the shared shader text follows directly on the SOLID number, so that text has to
        // begin with a line break.
        const std::string pixel = "#version 330 core\n#define WRAP " + std::to_string(program % kWrapRules) +
                                  "\n#define SOLID " + std::to_string(program / kWrapRules) +
                                  internal::kBatchPixelShader;
        d->batchPrograms[program] =
            linkProgram(gl, internal::kBatchVertexShader, std::strlen(internal::kBatchVertexShader),
                        pixel.data(), pixel.size());
        if (d->batchPrograms[program] == 0) {
            // The set is all or nothing: one failure deletes the programs already made and zeroes
            // each name, so testing one entry tells about the whole set.
            for (GLuint& made : d->batchPrograms) {
                if (made != 0) gl.DeleteProgram(made);
                made = 0;
            }
            break;
        }
    }
    // linkProgram left the last batch program selected; the setup's program is put back.
    gl.UseProgram(d->program);
}

// A core context has no single extension string, so the names are asked for one by one and
// compared whole; a name that merely begins the same does not match.
bool hasExtension(GlFunctions& gl, const char* name) {
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLubyte* ext = gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (ext != nullptr && std::strcmp(reinterpret_cast<const char*>(ext), name) == 0) return true;
    }
    return false;
}

// Whether the window's own back buffer can stand for the virtual screen's: 8 bits of each colour, no
// multisampling. (No blend state reads the destination's alpha, so it need have none.)
bool windowDrawsLikeBackBuffer(GlFunctions& gl) {
    gl.GetError();
    // Framebuffer 0 is the window's own, and it stays bound after this returns.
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
    // The component type rules out float and integer formats, which could also have 8 bits. A
    // failed query counts as no, which sends makeBackBuffer to the offscreen buffer.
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
    // Asking for the size of an attachment that does not exist is itself an error, so its presence
    // is settled first.
    if (gl.GetError() != GL_NO_ERROR || kind == GL_NONE) return 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                           &bits);
    return gl.GetError() == GL_NO_ERROR ? bits : 0;
}

bool makeSpriteBuffers(GraphicsDevice* d) {
    GlFunctions& gl = d->gl;
    gl.GenVertexArrays(1, &d->vertexArray);
    // The index buffer binding and the enabled attributes are recorded in the bound vertex array,
    // so it has to be bound before either is set. The quad indices, bound last, are the ones it
    // holds on return.
    gl.BindVertexArray(d->vertexArray);
    // Only names are made here; no storage is given to the frame buffers yet.
    for (FrameVertices& frame : d->frames) gl.GenBuffers(1, &frame.buffer);
    for (GLuint a = 0; a < 4; ++a) gl.EnableVertexAttribArray(a);
    // Indices: one four-vertex strip per sprite for single draws, two triangles per sprite for batches.
    std::vector<uint32_t> strip(static_cast<size_t>(d->maxSprites) * 4);
    // Index i is vertex i, so sprite 2 is the strip 8, 9, 10, 11.
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> quads(static_cast<size_t>(d->maxSprites) * 6);
    for (uint32_t s = 0; s < d->maxSprites; ++s) {
        const uint32_t v = s * 4;
        // The same two triangles as the strip makes, with the same winding: sprite 2 has v = 8 and
        // gives 8, 9, 10 and 10, 9, 11.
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
    // Only running out of memory fails the step; other errors are passed over.
    return gl.GetError() != GL_OUT_OF_MEMORY;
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
    // A driver may refuse a robust context outright; a plain one draws just as well but does not
    // report resets.
    if (d->context == nullptr) {
        d->robust = false;
        d->context = createContext(window, false);
    }
    if (d->context == nullptr || SDL_GL_MakeCurrent(window, d->context) != 0) {
        // The context and the device are both given up here, so a null return leaves the caller
        // nothing to release.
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
    // Has to come first, since the calls below go through the pointers it fills.
    if (!gl.Load()) return kDeviceFunctionsMissing;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // The version is folded into one number: 3.3 gives 33 and 4.5 gives 45, so one comparison
    // covers major and minor.
    if (major * 10 + minor < 33) return kDeviceContextFailed;

    // Context resets are reported only by a robust context with reset notification.
    GLint flags = 0, strategy = 0;
    gl.GetIntegerv(GL_CONTEXT_FLAGS, &flags);
    gl.GetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
    // Plain 3.3 does not know the reset strategy query; its error is dropped here and strategy
    // keeps its 0, which later reads as no notification.
    gl.GetError();
    // The call is core from 4.5 on; below that it exists only under the suffixed name of whichever
    // extension is present.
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
    // Both are needed: the call alone says nothing useful if the context was not made to lose
    // itself on a reset.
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
    // The highest layer number is one less than the count, so the upper limit keeps it at or below
    // kLayerBits even where the driver allows more; the lower limit guarantees one layer.
    d->maxLayers = std::clamp<GLint>(d->maxLayers, 1, static_cast<GLint>(kLayerBits) + 1);
    return kDeviceOk;
}

// The back buffer: the window's own, or an offscreen colour buffer of the virtual screen's size.
bool makeBackBuffer(GraphicsDevice* d, const DeviceSetup& setup) {
    GlFunctions& gl = d->gl;
    // makeColourBuffer sizes its storage from these two, so they are set before it can run.
    d->width = setup.backBufferWidth;
    d->height = setup.backBufferHeight;
    gl.GenFramebuffers(1, &d->framebuffer);
    gl.GenFramebuffers(1, &d->imageFramebuffer);
    gl.GenRenderbuffers(1, &d->colourBuffer);
    d->windowHoldsBackBuffer = windowDrawsLikeBackBuffer(gl);
    d->windowDepthBits = windowDepthBits(gl);
    // When the window's buffer will do, the offscreen one gets only names here; its storage waits
    // for a later makeColourBuffer.
    return d->windowHoldsBackBuffer || makeColourBuffer(d);
}

// The blend states of the setup, the first one set, and the fixed state of every frame.
void setDrawState(GraphicsDevice* d, const DeviceSetup& setup) {
    GlFunctions& gl = d->gl;
    // States past the 256th are ignored and a negative count becomes 0: a setup with 300 states
    // keeps the first 256.
    d->blendStateCount = std::clamp(setup.blendStateCount, 0, 256);
    for (int i = 0; i < d->blendStateCount; ++i) d->blendSettings[i] = makeBlendSetting(setup.blendStates[i]);
    gl.Enable(GL_BLEND);
    gl.BlendEquation(GL_FUNC_ADD);
    if (d->blendStateCount > 0) setBlend(d, d->blendSettings[0].source, d->blendSettings[0].dest);
    // The constant colour is what the sprite factors read in single draws; it starts at zero.
    gl.BlendColor(0, 0, 0, 0);
    // Draw order is queue order: no depth test, no culling, no scissor.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    // The viewport follows the virtual screen's size, not the window's.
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
    // A sampler bound to a unit overrides the settings of the textures bound there, so the images
    // need no filter or wrap settings of their own.
    gl.BindSampler(0, d->sampler);
    return true;
}

}  // namespace

// Returns the device with its context current, or null with the reason in result. The main window
// must exist before the call.
GraphicsDevice* CreateGraphicsDevice(const DeviceSetup& setup, int* result) {
    SDL_Window* window = internal::sdlWindow();
    if (window == nullptr) {
        *result = kDeviceNoWindow;
        return nullptr;
    }
    GraphicsDevice* d = newDeviceWithContext(window, result);
    if (d == nullptr) return nullptr;
    // Undoes any stage of creation: the grower is stopped before the objects go, and the objects
    // go while the context still exists. The returned null lets each step fail in one statement.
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
    // Needs the entry points and the layer limit that loadFunctions has just set.
    startImageArrays(d);
    if (!makeBackBuffer(d, setup)) return fail(kDeviceBackBufferFailed);
    setDrawState(d, setup);
    if (!buildProgram(d, setup)) return fail(kDeviceShaderFailed);
    // Its failure is not an error, so nothing is returned. It follows buildProgram because it ends
    // by selecting that program again.
    buildBatchPrograms(d);
    d->maxSprites = setup.maxSprites;
    if (!makeSpriteBuffers(d)) return fail(kDeviceBufferFailed);
    if (!makeSampler(d)) return fail(kDeviceSamplerFailed);
    // Catches an out-of-memory error raised by the steps after the buffers were checked.
    if (d->gl.GetError() == GL_OUT_OF_MEMORY) return fail(kDeviceBufferFailed);
    *result = kDeviceOk;
    return d;
}

void ReleaseGraphicsDevice(GraphicsDevice* device) {
    if (device == nullptr) return;
    // The deletions below act on the current context, which may be another one by now.
    SDL_GL_MakeCurrent(device->window, device->context);
    // Stopped before the objects and the context are destroyed, as in the failure path of the
    // creation.
    stopGrower(device->grower);
    device->grower = nullptr;
    // Waits until the GPU has finished the commands already given before their buffers and images
    // are deleted.
    device->gl.Finish();
    deleteObjects(device);
    SDL_GL_MakeCurrent(device->window, nullptr);
    SDL_GL_DeleteContext(device->context);
    delete device;
}

int QueryDeviceHealth(GraphicsDevice* device) {
    if (device == nullptr) return kDeviceRemoved;
    // Without reset reports nothing can be learnt, so the device counts as healthy; it also keeps
    // a null entry point from being called.
    if (!device->reportsResets) return kDeviceOk;
    switch (device->gl.GetGraphicsResetStatus()) {
        case GL_NO_ERROR:
            return kDeviceOk;
        case GL_GUILTY_CONTEXT_RESET:
        case GL_INNOCENT_CONTEXT_RESET:
            return kDeviceReset;
        // A reset of unknown cause ends here too and is reported as a removed device, not as a
        // reset.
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
    // Switching off drops the frame held, so ReadBackBuffer fails from then on; switching on does
    // not make one by itself.
    if (!keep) device->frameKept = false;
}

bool ReadBackBuffer(GraphicsDevice* device, std::vector<uint8_t>& rgba) {
    // On this early false the caller's vector is untouched.
    if (device == nullptr || !device->frameKept) return false;
    GlFunctions& gl = device->gl;
    const size_t row = static_cast<size_t>(device->width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(device->height));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, device->framebuffer);
    // Rows of four-byte pixels are always a multiple of 4 long, so this alignment adds no padding
    // and row is the true distance between rows.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, device->width, device->height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    // OpenGL delivers the bottom row first, and the result starts at the top: with a height of
    // 480, row 0 is copied from row 479.
    for (int y = 0; y < device->height; ++y) {
        std::memcpy(&rgba[row * static_cast<size_t>(y)],
                    &bottomUp[row * static_cast<size_t>(device->height - 1 - y)], row);
    }
    // The window shows colour only: its picture is opaque, whichever back buffer it was drawn in.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // The vector has been filled by now, so after a false its contents should not be used.
    return gl.GetError() == GL_NO_ERROR;
}

void LeavePresentationFullscreen(GraphicsDevice* device) {
    // Flag 0 asks SDL for an ordinary window.
    if (device != nullptr) SDL_SetWindowFullscreen(device->window, 0);
}

}  // namespace platform
