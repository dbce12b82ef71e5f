#pragma once

namespace platform {

// The game's one window, with an OpenGL 3.3 core capable surface. The client area starts at the
// given size; hidden windows are for tests.
bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, bool hidden);
void DestroyMainWindow();
bool HasMainWindow();

// The client area in pixels (what the back buffer is stretched into).
void GetClientSize(int* width, int* height);

}  // namespace platform
