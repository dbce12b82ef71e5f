/*
 * Turns SDL's event queue into the game's short list of window events. PumpEvents drains the
 * queue, passes key events to the keyboard reader, and lets the two Translate functions decide
 * what is appended to the caller's list. The Post functions work from the other end: they build
 * SDL events and push them into the same queue, so a posted event takes the same path as a real
 * one and shows only at the next PumpEvents.
 */
#include "platform/Events.h"

#include <SDL.h>

#include "platform/Keyboard.h"
#include "platform/internal/KeyEvents.h"
#include "platform/internal/SdlWindow.h"

namespace platform {
namespace {

// Alt is left out because TranslateKeyDown tests it separately; Caps Lock and Num Lock are left
// out so that a lit lock does not disable the commands.
constexpr Uint16 kOtherModifiers = KMOD_CTRL | KMOD_SHIFT | KMOD_GUI;

// With no main window nothing matches, so window events posted with id 0 are dropped.
bool IsMainWindow(Uint32 windowId) {
    SDL_Window* window = internal::sdlWindow();
    return window != nullptr && SDL_GetWindowID(window) == windowId;
}

// Esc alone closes; Alt+Enter (either Enter key) toggles fullscreen. Other modifiers held make neither.
void TranslateKeyDown(const SDL_KeyboardEvent& key, std::vector<WindowEvent>& out) {
    const Uint16 mods = key.keysym.mod;
    if ((mods & kOtherModifiers) != 0) return;
    const bool alt = (mods & KMOD_ALT) != 0;
    if (key.keysym.sym == SDLK_ESCAPE && !alt) {
        // Auto-repeat is let through here, so a held Esc appends one command per repeat; the Enter
        // branch demands repeat == 0, or holding Alt+Enter would keep flipping the mode.
        out.push_back({WindowEventType::CloseCommand});
    } else if ((key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && alt && key.repeat == 0) {
        out.push_back({WindowEventType::FullscreenCommand});
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& event, std::vector<WindowEvent>& out) {
    if (!IsMainWindow(event.windowID)) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The window's close box; the device's hidden image window means the main window is not
            // always the last one, so this is not left to the quit SDL sends when the last one closes.
            out.push_back({WindowEventType::Quit});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({WindowEventType::Activated});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held when the keyboard went elsewhere are no longer down.
            ResetKeys();
            out.push_back({WindowEventType::Deactivated});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // Only the framed window keeps its shape; fullscreen and maximised sizes are the screen's.
            const Uint32 flags = SDL_GetWindowFlags(internal::sdlWindow());
            if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) break;
            out.push_back({WindowEventType::Resized, event.data1, event.data2});
            break;
        }
        default:
            break;
    }
}

SDL_Keycode KeycodeOf(int virtualKey) {
    if (virtualKey == 0x1B) return SDLK_ESCAPE;
    if (virtualKey == 0x0D) return SDLK_RETURN;
    // SDL names letter keys by their lower-case codes: 'C' is 'A' + 2 and becomes SDLK_a + 2,
    // which is SDLK_c.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return SDLK_0 + (virtualKey - '0');
    return SDLK_UNKNOWN;
}

}  // namespace

// The list is appended to, not cleared, so events of earlier calls stay until the caller removes
// them.
void PumpEvents(std::vector<WindowEvent>& out) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                out.push_back({WindowEventType::Quit});
                break;
            case SDL_KEYDOWN:
                internal::onKeyEvent(event);
                TranslateKeyDown(event.key, out);
                break;
            case SDL_KEYUP:
                internal::onKeyEvent(event);
                break;
            case SDL_WINDOWEVENT:
                TranslateWindowEvent(event.window, out);
                break;
            default:
                break;
        }
    }
}

void PostKeyPress(int virtualKey, bool alt) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.windowID = internal::sdlWindow() ? SDL_GetWindowID(internal::sdlWindow()) : 0;
    event.key.keysym.sym = KeycodeOf(virtualKey);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&event);
    // SDL copies an event when it is pushed, so the same struct can be turned into the matching
    // release; the key and its modifier stay as set above.
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void PostWindowResize(int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.windowID = internal::sdlWindow() ? SDL_GetWindowID(internal::sdlWindow()) : 0;
    event.window.data1 = width;
    event.window.data2 = height;
    SDL_PushEvent(&event);
}

void PostFocusChange(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = internal::sdlWindow() ? SDL_GetWindowID(internal::sdlWindow()) : 0;
    SDL_PushEvent(&event);
}

void PostWindowClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = internal::sdlWindow() ? SDL_GetWindowID(internal::sdlWindow()) : 0;
    SDL_PushEvent(&event);
}

}  // namespace platform
