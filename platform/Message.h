#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The one way the game tells the player something: a modal message box with an OK button,
// or the caption and text on standard error where no message box can be shown.
void ShowMessage(const char16_t* caption, const char16_t* text);

// Tests catch messages here instead; an empty function restores the normal behaviour.
using MessageSink = std::function<void(const char16_t* caption, const char16_t* text)>;
void SetMessageSink(MessageSink sink);

// Messages shown on a thread while it holds them are kept back, in their order, and shown as they
// would have been by ShowHeld, on the thread that calls it (a thread that must not open a message box
// meanwhile, or whose messages must wait for another thread's work).
class HeldMessages {
public:
    HeldMessages() = default;
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // From now on, the messages of the calling thread are held here, until StopHolding on that thread.
    void HoldOnThisThread();
    void StopHolding();
    // The messages held so far, shown and forgotten.
    void ShowHeld();

private:
    std::vector<std::pair<std::u16string, std::u16string>> held_;
};

// While one that is quiet lives, messages are dropped: for a try again of something that has already
// told the player why it failed.
class QuietMessages {
public:
    explicit QuietMessages(bool quiet);
    ~QuietMessages();
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

private:
    bool previous_;
};

}  // namespace platform
