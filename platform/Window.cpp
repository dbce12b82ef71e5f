#include "platform/Window.h"

#include <SDL.h>

#include <cstdio>

#include "platform/internal/SdlWindow.h"

namespace platform {

bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, bool hidden) {
    if (internal::sdlWindow() != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          clientWidth, clientHeight, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    internal::setSdlWindow(window);
    return true;
}

void DestroyMainWindow() {
    if (SDL_Window* window = internal::sdlWindow()) {
        SDL_DestroyWindow(window);
        internal::setSdlWindow(nullptr);
    }
}

bool HasMainWindow() {
    return internal::sdlWindow() != nullptr;
}

void GetClientSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (SDL_Window* window = internal::sdlWindow()) SDL_GL_GetDrawableSize(window, width, height);
}

}  // namespace platform
