/*
 * Shared helpers for the save tests. A test takes the valid image, alters it if needed, packs it
 * to the exact bytes of a save file and moves those bytes to or from a temporary folder. GamePath
 * turns a path into the UTF-16 form that the save functions take.
 */
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "state/SaveSlotImage.h"

namespace savetest {

// A valid saved game: the opening party on map 901, a few items and spells.
inline SaveSlotImage ValidImage() {
    SaveSlotImage image{};
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        SaveCharacterImage& ch = image.characters[c];
        ch.level = static_cast<uint8_t>(1 + c % 99);
        ch.exp = 10 * c;
        ch.hp = 20 + c;
        // The remainders keep ids in range whatever the character count: 0 to 303 for items, 0 to
        // 120 for spells.
        ch.weaponItem = c % 304;
        ch.spellIds[0] = c % 121;
        ch.spellCount = 1;
    }
    image.inventoryItems[0] = 5;
    image.inventoryQuantity[0] = 3;
    image.inventoryCount = 1;
    image.mapId = 901;
    image.cellColumn = 46;
    image.cellRow = 57;
    const uint8_t roster[5] = {40, 41, 42, 44, 43};
    for (int k = 0; k < 5; ++k) image.roster[k] = roster[k];
    // Indexed by character id, not by place in the roster.
    image.characterAbsent[43] = 1;
    image.characterAbsent[44] = 1;
    image.gold = 1000;
    image.playFramesLow = 216000;
    return image;
}

inline std::vector<uint8_t> Packed(const SaveSlotImage& image) {
    std::vector<uint8_t> bytes(kSaveFileSize);
    PackSaveSlot(image, bytes.data());
    return bytes;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::u16string GamePath(const std::filesystem::path& path) {
    return platform::FromUtf8(path.string());
}

// A fresh folder for one test, removed again at the end.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "selvo-saves-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may have taken the write bit away, and then remove_all could not delete the
        // contents. The error_code forms keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace savetest
