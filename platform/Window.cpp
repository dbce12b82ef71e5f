/*
 * Runs SDL's video subsystem and the single main window on it. The window pointer lives behind
 * internal::sdlWindow(), and a null there means no window: the functions that need one then do
 * nothing, or report false or a zero size. Creating the window starts video if needed, and
 * quitting video destroys the window first. Entering fullscreen records the framed placement that
 * leaving it puts back.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <cstdio>

#include "platform/internal/SdlWindow.h"

namespace platform {
namespace {
// Says whether the four values below hold a placement of the current window.
bool g_haveSavedPlacement = false;
int g_savedX = 0, g_savedY = 0, g_savedWidth = 0, g_savedHeight = 0;
}  // namespace

bool InitVideo() {
    // SDL counts the starts of a subsystem, so returning here keeps repeated calls down to one
    // start, matched by the one quit in QuitVideo.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // Alt+Tab and focus changes must not minimise a fullscreen window behind the player's back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing the main window quits (see PumpEvents), whatever other windows there are.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void QuitVideo() {
    DestroyMainWindow();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool VideoStarted() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, bool hidden) {
    // An existing window is kept as it is; the title, size and hidden arguments are then ignored.
    if (internal::sdlWindow() != nullptr) return true;
    if (!InitVideo()) return false;
    // SDL reads these attributes when it creates an OpenGL window, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          clientWidth, clientHeight, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    internal::setSdlWindow(window);
    // A placement saved from an earlier window must not be applied to this one.
    g_haveSavedPlacement = false;
    return true;
}

void DestroyMainWindow() {
    if (SDL_Window* window = internal::sdlWindow()) {
        SDL_DestroyWindow(window);
        // Clearing the shared pointer turns later calls into no-ops instead of uses of a destroyed
        // window.
        internal::setSdlWindow(nullptr);
    }
}

bool HasMainWindow() {
    return internal::sdlWindow() != nullptr;
}

void ShowMainWindow() {
    if (SDL_Window* window = internal::sdlWindow()) SDL_ShowWindow(window);
}

void HideMainWindow() {
    if (SDL_Window* window = internal::sdlWindow()) SDL_HideWindow(window);
}

void ShowCursor() {
    if (VideoStarted()) SDL_ShowCursor(SDL_ENABLE);
}

void GetClientSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    // Pixels, not window units: with high-DPI scaling of 2, a 1280x720 window reports 2560x1440
    // here.
    if (SDL_Window* window = internal::sdlWindow()) SDL_GL_GetDrawableSize(window, width, height);
}

void GetWindowSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (SDL_Window* window = internal::sdlWindow()) SDL_GetWindowSize(window, width, height);
}

void SetWindowSize(int width, int height) {
    if (SDL_Window* window = internal::sdlWindow()) SDL_SetWindowSize(window, width, height);
}

bool EnterDesktopFullscreen() {
    SDL_Window* window = internal::sdlWindow();
    if (window == nullptr) return false;
    // Read before the switch, since afterwards SDL may report the fullscreen geometry.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "fullscreen: %s\n", SDL_GetError());
        return false;
    }
    // Stored only once the switch has succeeded, so a failed attempt leaves the earlier saved
    // placement alone.
    g_savedX = x;
    g_savedY = y;
    g_savedWidth = w;
    g_savedHeight = h;
    g_haveSavedPlacement = true;
    return true;
}

void LeaveDesktopFullscreen() {
    SDL_Window* window = internal::sdlWindow();
    if (window == nullptr) return;
    SDL_SetWindowFullscreen(window, 0);
    // Without a saved placement the window keeps whatever geometry SDL gives it on leaving
    // fullscreen.
    if (g_haveSavedPlacement) {
        SDL_SetWindowSize(window, g_savedWidth, g_savedHeight);
        SDL_SetWindowPosition(window, g_savedX, g_savedY);
    }
    SDL_ShowWindow(window);
}

bool IsDesktopFullscreen() {
    SDL_Window* window = internal::sdlWindow();
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test holds for
    // the mode set above.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetScreenSaverEnabled(bool enabled) {
    // The setting is dropped, not remembered, when video is not running.
    if (!VideoStarted()) return;
    if (enabled) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void KeepDisplayAwake() {
    // With the screen saver switched off the window system keeps the display on by itself; this only
    // switches it off again should something have switched it on.
    if (VideoStarted() && SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
}

}  // namespace platform
