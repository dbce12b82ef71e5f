/*
 * Holds the one SDL window pointer that the platform code shares through these accessors.
 */
#include "platform/internal/SdlWindow.h"

namespace platform::internal {
namespace {
SDL_Window* g_window = nullptr;
}
SDL_Window* sdlWindow() {
    return g_window;
}
void setSdlWindow(SDL_Window* window) {
    g_window = window;
}
}  // namespace platform::internal
