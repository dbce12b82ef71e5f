#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file reading shared by the data readers.
namespace datafile {

// The data files of fixed records (items, spells, character statistics, map object pages, formations)
// hold 256 bytes a record.
inline constexpr size_t kRecordBytes = 256;

// A game path as the player is shown it: the path that was opened, with one kind of separator.
std::u16string ShownPath(const char16_t* path);

// Shows the path, a blank and "ファイルが見つかりません" under the caption "Message".
void ShowNotFound(const char16_t* path);

// Shows the path, a blank and "ファイルが大きすぎます" under the caption "Message".
void ShowTooLarge(const char16_t* path);

// Reads at most maxBytes from the start of the file into bytes. False (and no message) when
// the file cannot be opened; a folder in its place is a missing file.
bool ReadBytes(const char16_t* path, std::vector<uint8_t>& bytes, size_t maxBytes);

// The little-endian value at offset of a byte buffer.
inline int32_t ReadI32le(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t ReadI16le(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

}  // namespace datafile
