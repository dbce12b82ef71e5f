#pragma once

#include <functional>

namespace platform {

// The one way the game tells the player something: a modal message box with an OK button,
// or the caption and text on standard error where no message box can be shown.
void ShowMessage(const char16_t* caption, const char16_t* text);

// Tests catch messages here instead; an empty function restores the normal behaviour.
using MessageSink = std::function<void(const char16_t* caption, const char16_t* text)>;
void SetMessageSink(MessageSink sink);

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
