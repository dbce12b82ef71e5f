#pragma once

namespace platform {

// The window system. InitVideo starts it (and says on standard error which driver is in use);
// QuitVideo ends it. False when no window system can be started.
bool InitVideo();
void QuitVideo();
bool VideoStarted();

// The game's one window, with an OpenGL 3.3 core capable surface. The client area starts at the
// given size; hidden windows are for tests. It is resizable.
bool CreateMainWindow(const char* title, int clientWidth, int clientHeight, bool hidden);
void DestroyMainWindow();
bool HasMainWindow();
void ShowMainWindow();
void HideMainWindow();
void ShowCursor();

// The client area in pixels (what the back buffer is stretched into).
void GetClientSize(int* width, int* height);
// The window's own size in window-system units (what a resize reports and SetWindowSize takes).
void GetWindowSize(int* width, int* height);
void SetWindowSize(int width, int height);

// Borderless fullscreen on the desktop mode of the window's display. Entering saves the framed window's
// place and size; false when the window was left unchanged. Leaving restores the saved place and size.
bool EnterDesktopFullscreen();
void LeaveDesktopFullscreen();
bool IsDesktopFullscreen();

// The screen saver and display power-down: off while the game runs, on again at exit.
void SetScreenSaverEnabled(bool enabled);
// Once a frame: keeps the display from blanking.
void KeepDisplayAwake();

}  // namespace platform
