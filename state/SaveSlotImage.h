#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MapSceneEntity;
class System;

// Sizes of a save file and of the tables it stores.
inline constexpr size_t kSaveFileSize = 65536;
inline constexpr int kSaveSlots = 16;
inline constexpr int kSaveCharacterCount = 48;
inline constexpr int kSaveSpellEntries = 120;
inline constexpr int kSaveInventoryEntries = 303;
inline constexpr int kSaveRosterSlots = 5;
inline constexpr int kSaveEventVariables = 2048;
inline constexpr size_t kSaveCharacterRecordSize = 608;

// Byte offsets of the blocks of a save file; a character's record lies at 608 x its id.
inline constexpr size_t kSaveInventoryItemsAt = 29184;
inline constexpr size_t kSaveInventoryQuantityAt = 30396;
inline constexpr size_t kSaveInventoryCountAt = 30699;
inline constexpr size_t kSaveMapIdAt = 30703;
inline constexpr size_t kSaveCellColumnAt = 30707;
inline constexpr size_t kSaveCellRowAt = 30711;
inline constexpr size_t kSaveRosterAt = 30715;
inline constexpr size_t kSaveAbsentAt = 30720;
inline constexpr size_t kSaveGoldAt = 30768;
inline constexpr size_t kSavePlayFramesAt = 30772;
inline constexpr size_t kSaveEventVariablesAt = 30779;

// The saved part of one character; uint8 fields keep the low byte of the live value.
struct SaveCharacterImage {
    uint8_t level;
    int32_t exp;
    int32_t expNext;
    int32_t hp;
    int32_t en;
    int32_t mp;
    uint8_t growth[4];
    uint8_t hitRate;
    uint8_t evade;
    uint8_t magicRate;
    uint8_t magicEvade;
    uint8_t critRate;
    uint8_t ailments[7];  // Poison, Paralysis, Sleep, Confusion, Stone, Silence, Down
    int32_t weaponItem;
    int32_t armourItems[4];
    uint8_t backRow;
    int32_t learnt;
    int32_t listOffset;
    int32_t spellIds[kSaveSpellEntries];
    int32_t spellCount;
};

// The unpacked image of one save file.
struct SaveSlotImage {
    SaveCharacterImage characters[kSaveCharacterCount];
    int32_t inventoryItems[kSaveInventoryEntries];
    uint8_t inventoryQuantity[kSaveInventoryEntries];
    int32_t inventoryCount;
    int32_t mapId;
    int32_t cellColumn;
    int32_t cellRow;
    uint8_t roster[kSaveRosterSlots];
    uint8_t characterAbsent[kSaveCharacterCount];
    int32_t gold;
    uint32_t playFramesLow;
    uint32_t playFramesHigh;
    int32_t eventVariables[kSaveEventVariables];
    // 1 when the image came from a file whose every id and count fits the game's tables; a cleared
    // image, or one read from a damaged file, is shown without contents and cannot be continued.
    int32_t usable;
};

// The file bytes of an image and back, field by field, little-endian. Pack fills all of the
// 65,536 bytes (zero where nothing is stored); Unpack also decides `usable`.
void PackSaveSlot(const SaveSlotImage& image, uint8_t* bytes);
void UnpackSaveSlot(const uint8_t* bytes, SaveSlotImage& image);
bool SaveSlotFitsTables(const SaveSlotImage& image);

// One save file into an image (a short file reads as zeros past its end and is not usable) and an image
// into a file.
// The writer replaces the file only once every byte is on disk, so a failed save leaves the old
// file as it was; `written`, when given, receives the image as the file now holds it. Both show
// their own message on failure.
bool ReadSaveSlotImage(const char16_t* path, SaveSlotImage& image, bool reportFailure = true);
bool WriteSaveSlotImage(const char16_t* path, const SaveSlotImage& image, SaveSlotImage* written = nullptr);

// The saved fields of the live game into an image (uint8 fields keep the low byte, the player's
// cell is its pixel position / 48), and an image back into the live game (the cell x 48).
void CaptureSaveSlot(const MapSceneEntity& world, const System& system, SaveSlotImage& image);
void ApplySaveSlotImage(const SaveSlotImage& image, MapSceneEntity& world, System& system);

// The save file of slot 0..15: "save0001.dat" to "save0016.dat" after the given folder.
std::u16string SaveSlotPath(const char16_t* folder, int slot);
