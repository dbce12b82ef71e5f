/*
 * Reads a data file into a byte vector, up to a limit the caller sets, and words the two messages
 * about files that cannot be used. The reader shows nothing itself, so a caller that wants the
 * player told calls the message functions.
 */
#include "state/DataFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/FileRead.h"
#include "platform/Message.h"
#include "platform/Text.h"

namespace datafile {

std::u16string ShownPath(const char16_t* path) {
    return platform::FromUtf8(platform::NativePath(path));
}

void ShowNotFound(const char16_t* path) {
    const std::u16string text = ShownPath(path) + u" " + u"ファイルが見つかりません";
    platform::ShowMessage(u"Message", text.c_str());
}

void ShowTooLarge(const char16_t* path) {
    const std::u16string text = ShownPath(path) + u" " + u"ファイルが大きすぎます";
    platform::ShowMessage(u"Message", text.c_str());
}

bool ReadBytes(const char16_t* path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    const int fd = platform::OpenForReading(platform::NativePath(path));
    if (fd < 0) {
        return false;
    }
    constexpr size_t kChunk = 65536;
    while (bytes.size() < maxBytes) {
        const size_t want = std::min(kChunk, maxBytes - bytes.size());
        const size_t had = bytes.size();
        // The vector grows by the full request and is cut back to what arrived, so a short read
        // leaves no padding. With maxBytes 70000 the first request is 65536 bytes, the next at
        // most 4464.
        bytes.resize(had + want);
        const ssize_t got = ::read(fd, bytes.data() + had, want);
        // A signal interrupted the read before any data came: drop the added room and try again.
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        bytes.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got <= 0) {
            break;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace datafile
