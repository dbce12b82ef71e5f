#pragma once

// Platform-internal: the one SDL window of the game, shared by the window, the GL device and the input code.
struct SDL_Window;

namespace platform::internal {
SDL_Window* sdlWindow();
void setSdlWindow(SDL_Window* window);
}  // namespace platform::internal
