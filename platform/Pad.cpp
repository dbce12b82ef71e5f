/*
 * Polls game controllers through SDL and turns their buttons into one 16-bit word per pad. Each
 * pad number owns a slot holding an open controller; ReadPad starts the subsystem on first use,
 * empties the slot of a detached controller and tries to fill an empty one. Injected pads, once
 * set, bypass SDL entirely.
 */
#include "platform/Pad.h"

#include <SDL.h>

namespace platform {
namespace {

struct InjectedPad {
    bool connected;
    uint16_t buttons;
};

bool g_injected = false;
InjectedPad g_injectedPads[kPadCount];

bool g_subsystemTried = false;
bool g_subsystemUp = false;
SDL_GameController* g_controllers[kPadCount];

bool StartSubsystem() {
    if (!g_subsystemTried) {
        // Set before the attempt, so a failed start is remembered and not repeated on every poll.
        g_subsystemTried = true;
        g_subsystemUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return g_subsystemUp;
}

bool IsOpen(SDL_JoystickID id) {
    for (SDL_GameController* controller : g_controllers) {
        if (controller != nullptr &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id) {
            return true;
        }
    }
    return false;
}

// Pad n is the first game controller not yet taken by a lower pad number.
SDL_GameController* OpenNext() {
    const int devices = SDL_NumJoysticks();
    for (int device = 0; device < devices; ++device) {
        if (!SDL_IsGameController(device)) continue;
        // Compares instance ids because device indexes can shift as controllers come and go, while
        // an instance id stays with its connection.
        if (IsOpen(SDL_JoystickGetDeviceInstanceID(device))) continue;
        // A controller that fails to open is passed over and the next device tried.
        if (SDL_GameController* controller = SDL_GameControllerOpen(device)) return controller;
    }
    return nullptr;
}

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr ButtonBit kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    {SDL_CONTROLLER_BUTTON_A, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kPadY},
};

}  // namespace

bool ReadPad(int pad, uint16_t* buttons) {
    *buttons = 0;
    if (pad < 0 || pad >= kPadCount) return false;
    if (g_injected) {
        if (!g_injectedPads[pad].connected) return false;
        *buttons = g_injectedPads[pad].buttons;
        return true;
    }
    if (!StartSubsystem()) return false;
    // The attached and button queries below report the state as of the last update.
    SDL_GameControllerUpdate();
    // A reference, so closing and reopening below change the slot itself.
    SDL_GameController*& controller = g_controllers[pad];
    if (controller != nullptr && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    // Also runs right after a detached controller was closed, so a replacement can be picked up
    // within the same call. Other pads keep their controllers.
    if (controller == nullptr) controller = OpenNext();
    if (controller == nullptr) return false;
    uint16_t word = 0;
    for (const ButtonBit& entry : kButtons) {
        // Up and A held together give 0x0001 | 0x1000 = 0x1001.
        if (SDL_GameControllerGetButton(controller, entry.button) != 0) word |= entry.bit;
    }
    *buttons = word;
    return true;
}

void SetInjectedPad(int pad, bool connected, uint16_t buttons) {
    if (pad < 0 || pad >= kPadCount) return;
    g_injectedPads[pad] = {connected, buttons};
    // Injection covers every pad at once: those not set read as not connected.
    g_injected = true;
}

void ClearInjectedPads() {
    g_injected = false;
    // Cleared so that a later injection of one pad does not bring back the others.
    for (InjectedPad& pad : g_injectedPads) pad = {};
}

}  // namespace platform
