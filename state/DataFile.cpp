#include "state/DataFile.h"

#include <algorithm>
#include <fstream>
#include <string>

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

bool ReadBytes(const char16_t* path, std::vector<uint8_t>& bytes, size_t maxBytes) {
    bytes.clear();
    std::ifstream file(platform::NativePath(path), std::ios::binary);
    if (!file) {
        return false;
    }
    constexpr size_t kChunk = 65536;
    while (bytes.size() < maxBytes) {
        const size_t want = std::min(kChunk, maxBytes - bytes.size());
        const size_t had = bytes.size();
        bytes.resize(had + want);
        file.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(want));
        const auto got = static_cast<size_t>(file.gcount());
        bytes.resize(had + got);
        if (got < want) {
            break;
        }
    }
    return true;
}

}  // namespace datafile
