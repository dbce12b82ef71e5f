#include "platform/Keyboard.h"

#include <cstring>

namespace platform {
namespace {
bool g_injected = false;
uint8_t g_injectedKeys[256];
}  // namespace

bool QueryKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    return g_injected && g_injectedKeys[virtualKey] != 0;
}

void SetInjectedKeys(const uint8_t (&down)[256]) {
    std::memcpy(g_injectedKeys, down, sizeof g_injectedKeys);
    g_injected = true;
}

void ClearInjectedKeys() {
    g_injected = false;
}

}  // namespace platform

#include "platform/internal/KeyEvents.h"

namespace platform::internal {
void onKeyEvent(const SDL_Event&) {}
}  // namespace platform::internal
