#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 (the game's text) to UTF-8 (file names, messages on standard error) and back.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// A game path (UTF-16, backslashes as in the data tables) as a file-system path of this machine.
std::string NativePath(std::u16string_view gamePath);

}  // namespace platform
