/*
 * Keeps key states by virtual-key code, filled from key events and read by polling. Real and
 * simulated events both go through OnKey, which translates the scancode, records whether the key
 * is held and latches each press. QueryKey reports a key as down if it is held or latched, then
 * clears the latch. While injection is on, a separate table answers the queries instead.
 */
#include "platform/Keyboard.h"

#include <SDL.h>

#include <cstring>

#include "platform/internal/KeyEvents.h"

namespace platform {
namespace {
bool g_injected = false;
// Consulted only while g_injected is set; zero means up and any other value down.
uint8_t g_injectedKeys[256];

// Held now, by virtual-key code, as the key events left it.
bool g_down[256];
// Pressed since the previous query of the code: a key tapped between two polls still reads as down once.
bool g_pressedSinceQuery[256];

struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t virtualKey;
};

// Physical keys and their codes; letters and digits follow below by range.
constexpr ScancodeKey kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},    {SDL_SCANCODE_TAB, 0x09},         {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},     {SDL_SCANCODE_PAUSE, 0x13},       {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},       {SDL_SCANCODE_SPACE, 0x20},       {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},     {SDL_SCANCODE_END, 0x23},         {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},         {SDL_SCANCODE_UP, 0x26},          {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},         {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},       {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},     {SDL_SCANCODE_KP_PERIOD, 0x6E},   {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},  {SDL_SCANCODE_LSHIFT, 0xA0},
    {SDL_SCANCODE_RSHIFT, 0xA1},       {SDL_SCANCODE_LCTRL, 0xA2},       {SDL_SCANCODE_RCTRL, 0xA3},
    {SDL_SCANCODE_LALT, 0xA4},         {SDL_SCANCODE_RALT, 0xA5},        {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_COMMA, 0xBC},       {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},       {SDL_SCANCODE_SLASH, 0xBF},       {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},  {SDL_SCANCODE_BACKSLASH, 0xDC},   {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
};

// The generic Shift, Ctrl and Alt codes read as down while either of their two keys is.
int GenericOf(int virtualKey) {
    switch (virtualKey) {
        case 0xA0:
        case 0xA1:
            return 0x10;
        case 0xA2:
        case 0xA3:
            return 0x11;
        case 0xA4:
        case 0xA5:
            return 0x12;
        default:
            // Zero doubles as "no generic code", so OnKey skips its second update for other keys.
            return 0;
    }
}

void OnKey(int scancode, bool down) {
    const int code = VirtualKeyOfScancode(scancode);
    // Slot 0 is never written, because 0 stands for a key without a code.
    if (code == 0) return;
    g_down[code] = down;
    if (down) g_pressedSinceQuery[code] = true;
    if (const int generic = GenericOf(code)) {
        // The codes of a pair differ only in the lowest bit: 0xA0 ^ 1 is 0xA1, and 0xA3 ^ 1 is
        // 0xA2.
        const int pair = code ^ 1;  // the other Shift, Ctrl or Alt key
        // With both Shift keys held, releasing the left one clears 0xA0, but 0x10 stays down until
        // 0xA1 is released too. This needs g_down[code] to be updated first.
        g_down[generic] = g_down[code] || g_down[pair];
        // The generic code has its own latch, so querying 0xA0 does not use up the press waiting
        // under 0x10.
        if (down) g_pressedSinceQuery[generic] = true;
    }
}

void StopTextInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsTextInputActive()) SDL_StopTextInput();
}
}  // namespace

int VirtualKeyOfScancode(int scancode) {
    // Letters run consecutively in both numberings: Z is scancode 29 and A is 4, giving 0x41 + 25
    // = 0x5A.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 0x41 + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return 0x31 + (scancode - SDL_SCANCODE_1);
    // SDL numbers 0 after 9, while its virtual-key code comes before that of 1, so it cannot join
    // the range above. The keypad 0 is split off for the same reason.
    if (scancode == SDL_SCANCODE_0) return 0x30;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return 0x61 + (scancode - SDL_SCANCODE_KP_1);
    }
    if (scancode == SDL_SCANCODE_KP_0) return 0x60;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 0x70 + (scancode - SDL_SCANCODE_F1);
    for (const ScancodeKey& key : kKeys) {
        if (key.scancode == scancode) return key.virtualKey;
    }
    return 0;
}

bool TextInputActive() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsTextInputActive();
}

bool QueryKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    if (g_injected) return g_injectedKeys[virtualKey] != 0;
    StopTextInput();
    const bool down = g_down[virtualKey] || g_pressedSinceQuery[virtualKey];
    // After a tap between two polls, the first query returns true from the latch and the second
    // false. A key still held keeps reading as down through g_down.
    g_pressedSinceQuery[virtualKey] = false;
    return down;
}

void ResetKeys() {
    std::memset(g_down, 0, sizeof g_down);
    // The latches go too, or a press from before the reset would still be reported once.
    std::memset(g_pressedSinceQuery, 0, sizeof g_pressedSinceQuery);
}

void SetInjectedKeys(const uint8_t (&down)[256]) {
    std::memcpy(g_injectedKeys, down, sizeof g_injectedKeys);
    g_injected = true;
}

void ClearInjectedKeys() {
    g_injected = false;
}

void SimulateKeyEvent(int scancode, bool down) {
    OnKey(scancode, down);
}

}  // namespace platform

namespace platform::internal {

void onKeyEvent(const SDL_Event& event) {
    // SDL_Event is a union, so event.key may be read only for the key event types.
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    OnKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
}

}  // namespace platform::internal
