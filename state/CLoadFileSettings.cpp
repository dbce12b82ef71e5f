#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/System.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"

// "Game.ini": a 40-byte record. Bytes 0..23 are kept as read (some feed settings, the rest carry none
// and go back unchanged); 24..33 are the pad map, 34 and 35 the two volume steps, 36..39 are unused.
// "dir.txt": UTF-16 little-endian, a byte-order mark, then the data folder's name with no line end.

namespace {

constexpr size_t kGameIniBytes = 40;
constexpr size_t kDirTxtTextBytes = 160;  // 80 characters after the mark
constexpr int32_t kVolumeStepUnit = 500;
constexpr int32_t kVolumeStepMax = 20;

// A folder in place of the file is a missing file.
FILE* OpenForReading(const char16_t* path) {
    const int fd = platform::OpenForReading(platform::NativePath(path));
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

size_t ReadUpTo(FILE* file, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const size_t n = std::fread(buffer + done, 1, size - done, file);
        if (n == 0) break;
        done += n;
    }
    return done;
}

float ReadF32le(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteF32le(uint8_t* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t VolumeStep(uint8_t byte) {
    return byte > kVolumeStepMax ? kVolumeStepMax : byte;
}

// Bytes 0..23 as the image holds them.
void ImageToBytes(const GameIniImage& image, uint8_t* bytes) {
    std::memcpy(bytes, image.bytes0to4, 5);
    WriteF32le(bytes + 5, image.texelInsetValue);
    std::memcpy(bytes + 9, image.bytes9to12, 4);
    std::memcpy(bytes + 13, image.bytes13to23, 11);
}

void BytesToImage(const uint8_t* bytes, GameIniImage& image) {
    std::memcpy(image.bytes0to4, bytes, 5);
    image.texelInsetValue = ReadF32le(bytes + 5);
    std::memcpy(image.bytes9to12, bytes + 9, 4);
    std::memcpy(image.bytes13to23, bytes + 13, 11);
}

}  // namespace

bool CLoadFile::ReadGameIni(const char16_t* path) {
    System* system = pSystem;
    DisplaySettings* display = system->GetDisplay();
    InputState* input = system->GetInput();
    RuntimeState* runtime = system->GetRuntimeState();

    // The volume fields hold steps until the end of this routine.
    if (FILE* file = OpenForReading(path)) {
        uint8_t record[kGameIniBytes] = {};
        ReadUpTo(file, record, sizeof record);
        std::fclose(file);
        BytesToImage(record, system->gameIniImage);
        for (int i = 0; i < 10; ++i) input->pPadMap[i] = record[24 + i];
        runtime->bgmVolume = VolumeStep(record[34]);
        runtime->seVolume = VolumeStep(record[35]);
    }

    uint8_t bytes[24];
    ImageToBytes(system->gameIniImage, bytes);
    if (bytes[2] == 1) {
        display->fullscreenToggleRequest = 1;
        display->fullscreen = 0;
    } else if (bytes[2] == 0) {
        display->fullscreen = 0;
    }
    display->vsync = bytes[3] != 0 ? 1 : 0;
    if (bytes[16] != 0) runtime->dataDirRelative = 1;
    input->configuredMode = bytes[17] == 1 ? 1 : 0;
    if (bytes[18] <= 3) display->timerMode = bytes[18];
    if (bytes[19] <= 2) display->framePattern = bytes[19];
    runtime->frameSkip = bytes[20] != 0 ? 1 : 0;
    if (bytes[21] == 0) {
        runtime->soundMode = 0;
    } else if (bytes[21] == 1 || bytes[21] == 2) {
        runtime->soundMode = 2;
    }
    runtime->fontFace = 1;
    if (bytes[23] != 0) runtime->fontSmoothing = 1;

    int32_t* options = display->pOptionValues;
    options[0] = display->fullscreen;
    options[1] = display->vsync;
    options[2] = display->timerMode;
    options[3] = runtime->frameSkip;
    options[4] = runtime->bgmVolume;
    options[5] = runtime->seVolume;
    for (int i = 0; i < 4; ++i) options[6 + i] = input->pPadMap[i];
    runtime->bgmVolume *= kVolumeStepUnit;
    runtime->seVolume *= kVolumeStepUnit;
    runtime->texelInset = system->gameIniImage.texelInsetValue;
    return true;
}

bool CLoadFile::WriteGameIni(const char16_t* path) {
    System* system = pSystem;
    const DisplaySettings* display = system->GetDisplay();
    const InputState* input = system->GetInput();
    const RuntimeState* runtime = system->GetRuntimeState();

    // Byte 2 keeps the value read at start-up: a fullscreen switch made while playing does not carry over.
    uint8_t record[kGameIniBytes] = {};
    ImageToBytes(system->gameIniImage, record);
    record[3] = static_cast<uint8_t>(display->vsync);
    record[18] = static_cast<uint8_t>(display->timerMode);
    record[20] = static_cast<uint8_t>(runtime->frameSkip);
    record[22] = static_cast<uint8_t>(runtime->fontFace);
    for (int i = 0; i < 10; ++i) record[24 + i] = input->pPadMap[i];
    record[34] = static_cast<uint8_t>(runtime->bgmVolume / kVolumeStepUnit);
    record[35] = static_cast<uint8_t>(runtime->seVolume / kVolumeStepUnit);
    return platform::ReplaceFile(platform::NativePath(path), record, sizeof record);
}

bool CLoadFile::ReadDirTxt(const char16_t* path) {
    FILE* file = OpenForReading(path);
    if (file == nullptr) return false;
    uint8_t mark[2];
    ReadUpTo(file, mark, sizeof mark);
    // Room for 160 characters, of which at most 80 are read: the text always ends in zero. Nothing is
    // trimmed; a line end in the file becomes part of the folder's name.
    uint8_t buffer[320] = {};
    ReadUpTo(file, buffer, kDirTxtTextBytes);
    std::fclose(file);

    char16_t text[160];
    for (size_t i = 0; i < 160; ++i) {
        text[i] = static_cast<char16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
    }
    RuntimeState* runtime = pSystem->GetRuntimeState();
    std::memset(runtime->dataDirText, 0, sizeof runtime->dataDirText);
    std::memcpy(runtime->dataDirText, text, sizeof text);
    std::memcpy(pSystem->dataDirSetting, text, sizeof text);
    return true;
}

bool CLoadFile::WriteDirTxt(const char16_t* path) {
    std::string bytes = {'\xFF', '\xFE'};
    const char16_t* setting = pSystem->dataDirSetting;
    for (size_t i = 0; i < 159 && setting[i] != 0; ++i) {
        bytes += static_cast<char>(setting[i] & 0xFF);
        bytes += static_cast<char>(setting[i] >> 8);
    }
    return platform::ReplaceFile(platform::NativePath(path), bytes.data(), bytes.size());
}
