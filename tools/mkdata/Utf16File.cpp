/*
 * Builds the sample data's files in memory and writes each with a single call. Text grows unit by
 * unit in a Utf16File, whose bytes then go to WriteDataFile, as WriteNameList does; binary records
 * are filled through PutI32 and PutI16 in buffers sized by the caller.
 */
#include "tools/mkdata/Utf16File.h"

#include <cstdio>
#include <fstream>

#include "platform/Text.h"

namespace mkdata {

// FF FE is the byte-order mark in little-endian order.
Utf16File::Utf16File() : bytes_{0xFF, 0xFE} {}

void Utf16File::Units(std::u16string_view text) {
    for (const char16_t unit : text) {
        bytes_.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

void Utf16File::Line(std::u16string_view text) {
    Units(text);
    Units(u"\r\n");
}

bool WriteDataFile(const std::filesystem::path& dataDir, std::u16string_view dataName,
                   const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dataDir / platform::NativePath(dataName);
    // The error code only keeps this from throwing; a folder that could not be made shows up when
    // the file fails to open.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", path.string().c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool WriteNameList(const std::filesystem::path& dataDir, std::u16string_view dataName,
                   const std::vector<std::u16string>& names) {
    Utf16File file;
    for (const std::u16string& name : names) {
        // Counts UTF-16 units, so a surrogate pair takes two. A bad name returns before anything
        // is written.
        if (name.size() != 16) {
            std::fprintf(stderr, "selvo-mkdata: name \"%s\" in %s is not 16 characters\n",
                         platform::ToUtf8(name).c_str(), platform::ToUtf8(dataName).c_str());
            return false;
        }
        file.Line(name);
    }
    return WriteDataFile(dataDir, dataName, file.Bytes());
}

// The four bytes at offset must already exist. Going through uint32_t keeps the bit pattern of
// negatives: -2 is stored as FE FF FF FF.
void PutI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void PutI16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
    const auto v = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(v & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
}

std::u16string Digits(int value, int width) {
    std::u16string out;
    // Runs at least once so that 0 gives "0". Width is only a minimum: 7 at width 3 gives "007",
    // 1234 stays whole.
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (static_cast<int>(out.size()) < width) {
        out.insert(out.begin(), u'0');
    }
    return out;
}

std::u16string WideNumber(int value) {
    // Digits takes no negatives, so the sign is removed here and put back in full width at the
    // end.
    std::u16string out = Digits(value < 0 ? -value : value, 1);
    for (char16_t& c : out) {
        c = static_cast<char16_t>(c - u'0' + u'０');
    }
    return value < 0 ? u"－" + out : out;
}

}  // namespace mkdata
