/*
 * Routes a message to one of several outlets: the thread's holding list, nowhere while quiet, the
 * sink, a message box, or standard error. Holding is checked first, so a held message meets the
 * quiet flag and the sink only when ShowHeld passes it through ShowMessage again.
 */
#include "platform/Message.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {
MessageSink g_sink;
bool g_quiet = false;
thread_local std::vector<std::pair<std::u16string, std::u16string>>* t_held = nullptr;

bool CanShowMessageBox() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // Before SDL video is up there is no current driver, so the requested one decides.
    if (driver == nullptr) driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}
}  // namespace

void ShowMessage(const char16_t* caption, const char16_t* text) {
    if (t_held != nullptr) {
        t_held->emplace_back(caption, text);
        return;
    }
    if (g_quiet) return;
    if (g_sink) {
        g_sink(caption, text);
        return;
    }
    const std::string c = ToUtf8(caption);
    const std::string t = ToUtf8(text);
    // A box that fails to open falls through to standard error, so the text is not lost.
    if (CanShowMessageBox() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), nullptr) == 0) {
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
}

void SetMessageSink(MessageSink sink) {
    g_sink = std::move(sink);
}

}  // namespace platform

namespace platform {

HeldMessages::~HeldMessages() {
    ShowHeld();
}

void HeldMessages::HoldOnThisThread() {
    t_held = &held_;
}

void HeldMessages::StopHolding() {
    if (t_held == &held_) t_held = nullptr;
}

void HeldMessages::ShowHeld() {
    // Moving the list out first keeps the loop off a vector that ShowMessage might append to.
    std::vector<std::pair<std::u16string, std::u16string>> held = std::move(held_);
    held_.clear();
    for (const auto& [caption, text] : held) ShowMessage(caption.c_str(), text.c_str());
}

QuietMessages::QuietMessages(bool quiet) : previous_(g_quiet) {
    if (quiet) g_quiet = true;
}

QuietMessages::~QuietMessages() {
    // Restoring the earlier value lets these objects nest: an inner one ending leaves an outer
    // quiet in force.
    g_quiet = previous_;
}

}  // namespace platform
