#pragma once

// Platform-internal: the event pump hands every keyboard event to the keyboard reader, so that a key
// pressed and released between two polls still counts as down for one poll.
union SDL_Event;

namespace platform::internal {
void onKeyEvent(const SDL_Event& event);
}
