#pragma once

#include <vector>

namespace platform {

// What the window system tells the game, in the game's terms.
enum class WindowEventType {
    Quit,               // the window system asks the program to end (window closed, SIGINT, SIGTERM)
    CloseCommand,       // Esc
    FullscreenCommand,  // Alt+Enter
    Activated,          // the window got the keyboard focus
    Deactivated,        // the window lost it
    Resized,            // the framed window's size changed to width x height (window-system units)
};

struct WindowEvent {
    WindowEventType type;
    int width = 0;
    int height = 0;
};

// Takes every event waiting and appends what concerns the game; every keyboard event also goes to the
// keyboard reader. Mouse clicks and the Alt and F10 keys do nothing.
void PumpEvents(std::vector<WindowEvent>& out);

// Tests and the headless runner: a key press as the keyboard would send it (virtual-key codes 0x1B Esc,
// 0x0D Enter, 'A'..'Z', '0'..'9'), optionally with Alt held.
void PostKeyPress(int virtualKey, bool alt);
// A window resized by the window system to this size.
void PostWindowResize(int width, int height);
void PostFocusChange(bool gained);
// The window's close box clicked.
void PostWindowClose();

}  // namespace platform
