#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the sample-data writers: UTF-16 little-endian text files with a byte-order mark
// and CR LF line ends, fixed-width name lists, and little-endian binary records.
namespace mkdata {

// A UTF-16 text file being built: starts with the byte-order mark.
class Utf16File {
public:
    Utf16File();
    // Appends units as they stand (no line end).
    void Units(std::u16string_view text);
    // Appends a line and its CR LF.
    void Line(std::u16string_view text);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Writes bytes to dataDir + a data name ("sys\item0003.dat"), creating folders; false (after
// saying why on standard error) when it cannot.
bool WriteDataFile(const std::filesystem::path& dataDir, std::u16string_view dataName,
                   const std::vector<uint8_t>& bytes);

// A name-list file: every name must be exactly 16 characters; false (with a message) otherwise.
bool WriteNameList(const std::filesystem::path& dataDir, std::u16string_view dataName,
                   const std::vector<std::u16string>& names);

// Little-endian stores into a byte buffer.
void PutI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
void PutI16(std::vector<uint8_t>& bytes, size_t offset, int16_t value);

// Decimal digits of a non-negative number, zero-padded to width, as UTF-16.
std::u16string Digits(int value, int width);
// A number in full-width digits, for Japanese texts.
std::u16string WideNumber(int value);

}  // namespace mkdata
