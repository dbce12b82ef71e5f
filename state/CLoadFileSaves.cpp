/*
 * Turns the game in play into a save file of fixed size and back, with SaveSlotImage as the step
 * between. Saving captures the world into an image, packs it into little-endian bytes at fixed
 * offsets, replaces the file and unpacks those same bytes into the slot. Loading takes two calls:
 * ReadSaveFile fills saveSlots[slot] from the file, and ApplySaveSlot then copies that slot into
 * the world and the frame counter. Each image carries a usable flag, set by range checks against
 * the world's tables, and ApplySaveSlot ignores a slot whose flag is 0.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/System.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotCache.h"
#include "state/SaveSlotImage.h"

namespace {

// The maps of the scenario; every other limit a save is checked against is the world state's own.
constexpr int kFirstMapId = 900;
// Both ends belong to the range: a saved mapId of 899 or 918 makes the slot unusable.
constexpr int kLastMapId = 917;

void writeU8(uint8_t* at, uint8_t value) {
    at[0] = value;
}
// Stores the lowest byte first whatever the byte order of the machine: 0x12345678 becomes 78 56 34
// 12. Writing byte by byte also lets a value start at an odd offset, which the character record
// needs.
void writeU32le(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}
void writeI32le(uint8_t* at, int32_t value) {
    writeU32le(at, static_cast<uint32_t>(value));
}
// Each byte is widened to unsigned before its shift; a plain int shifted by 24 would run into the
// sign bit for a byte of 0x80 or more.
uint32_t readU32le(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
int32_t readI32le(const uint8_t* at) {
    return static_cast<int32_t>(readU32le(at));
}

// Offsets inside one 608-byte character record.
constexpr size_t kCharLevel = 0;
// The fields are packed without padding, so the one-byte level puts this int at offset 1. Each
// offset is the one before plus that field's size: seven ailment bytes from 30 lead to the weapon
// at 37, and four armour ints from 41 lead to the row byte at 57. Changing one offset or size
// makes existing save files unreadable.
constexpr size_t kCharExp = 1;
constexpr size_t kCharExpNext = 5;
constexpr size_t kCharHp = 9;
constexpr size_t kCharEn = 13;
constexpr size_t kCharMp = 17;
constexpr size_t kCharGrowth = 21;
constexpr size_t kCharHitRate = 25;
constexpr size_t kCharEvade = 26;
constexpr size_t kCharMagicRate = 27;
constexpr size_t kCharMagicEvade = 28;
constexpr size_t kCharCritRate = 29;
constexpr size_t kCharAilments = 30;
constexpr size_t kCharWeapon = 37;
constexpr size_t kCharArmour = 41;
constexpr size_t kCharBackRow = 57;
constexpr size_t kCharLearnt = 58;
constexpr size_t kCharListOffset = 62;
constexpr size_t kCharSpellCount = 66;
constexpr size_t kCharSpellIds = 70;

// Writes one record starting at its first byte. Bytes of the record that no field covers are not
// touched here; they are zero because PackSaveSlot clears the buffer first. unpackCharacter has to
// read the same offsets with the same widths, so the two change together.
void packCharacter(const SaveCharacterImage& c, uint8_t* at) {
    writeU8(at + kCharLevel, c.level);
    writeI32le(at + kCharExp, c.exp);
    writeI32le(at + kCharExpNext, c.expNext);
    writeI32le(at + kCharHp, c.hp);
    writeI32le(at + kCharEn, c.en);
    writeI32le(at + kCharMp, c.mp);
    for (int g = 0; g < 4; ++g) writeU8(at + kCharGrowth + g, c.growth[g]);
    writeU8(at + kCharHitRate, c.hitRate);
    writeU8(at + kCharEvade, c.evade);
    writeU8(at + kCharMagicRate, c.magicRate);
    writeU8(at + kCharMagicEvade, c.magicEvade);
    writeU8(at + kCharCritRate, c.critRate);
    for (int a = 0; a < 7; ++a) writeU8(at + kCharAilments + a, c.ailments[a]);
    writeI32le(at + kCharWeapon, c.weaponItem);
    for (int a = 0; a < 4; ++a) writeI32le(at + kCharArmour + 4 * a, c.armourItems[a]);
    writeU8(at + kCharBackRow, c.backRow);
    writeI32le(at + kCharLearnt, c.learnt);
    writeI32le(at + kCharListOffset, c.listOffset);
    writeI32le(at + kCharSpellCount, c.spellCount);
    for (int k = 0; k < kSaveSpellEntries; ++k) writeI32le(at + kCharSpellIds + 4 * k, c.spellIds[k]);
}

// Copies the values as they stand, without any check; a damaged record is caught later by
// characterFitsTables, once the whole image is filled.
void unpackCharacter(const uint8_t* at, SaveCharacterImage& c) {
    c.level = at[kCharLevel];
    c.exp = readI32le(at + kCharExp);
    c.expNext = readI32le(at + kCharExpNext);
    c.hp = readI32le(at + kCharHp);
    c.en = readI32le(at + kCharEn);
    c.mp = readI32le(at + kCharMp);
    for (int g = 0; g < 4; ++g) c.growth[g] = at[kCharGrowth + g];
    c.hitRate = at[kCharHitRate];
    c.evade = at[kCharEvade];
    c.magicRate = at[kCharMagicRate];
    c.magicEvade = at[kCharMagicEvade];
    c.critRate = at[kCharCritRate];
    for (int a = 0; a < 7; ++a) c.ailments[a] = at[kCharAilments + a];
    c.weaponItem = readI32le(at + kCharWeapon);
    for (int a = 0; a < 4; ++a) c.armourItems[a] = readI32le(at + kCharArmour + 4 * a);
    c.backRow = at[kCharBackRow];
    c.learnt = readI32le(at + kCharLearnt);
    c.listOffset = readI32le(at + kCharListOffset);
    c.spellCount = readI32le(at + kCharSpellCount);
    for (int k = 0; k < kSaveSpellEntries; ++k) c.spellIds[k] = readI32le(at + kCharSpellIds + 4 * k);
}

// Both ends count as inside. Callers therefore pass count - 1 as the upper end for an index into a
// table, but the capacity itself for a number of entries, since a full list is valid.
bool inRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The most HP, EN and MP the statistics give: the maxima come from level x growth (a level up to 99, a
// growth a saved byte), HP four times the vitality, EN a quarter of it and MP a quarter of the magic base.
constexpr int32_t kMostGrowth = 255;
// With level 99 and growth 255 this is 4 x 99 x 255 = 100980.
constexpr int32_t kMostHp = 4 * kMaxLevel * kMostGrowth;
// The product is taken before the integer division: 99 x 255 = 25245, and a quarter of it rounds
// down to 6311.
constexpr int32_t kMostEnOrMp = kMaxLevel * kMostGrowth / 4;

// Tests the fields that have a limit in the tables or the statistics. The level needs no lower
// test because it is an unsigned byte, and item and spell id 0 pass. Experience, growth, rates and
// ailments are not looked at.
bool characterFitsTables(const SaveCharacterImage& c) {
    if (c.level > kMaxLevel) return false;
    if (!inRange(c.hp, 0, kMostHp) || !inRange(c.en, 0, kMostEnOrMp) || !inRange(c.mp, 0, kMostEnOrMp))
        return false;
    if (!inRange(c.weaponItem, 0, kItemCount - 1)) return false;
    for (int32_t item : c.armourItems) {
        if (!inRange(item, 0, kItemCount - 1)) return false;
    }
    // The learning step indexes the 120-entry learn list with learnt and the spell list with
    // learnt + listOffset.
    if (!inRange(c.learnt, 0, kLearnListLength) || !inRange(c.listOffset, 0, kSpellListCapacity))
        return false;
    if (!inRange(c.spellCount, 0, kSpellListCapacity)) return false;
    // Every stored spell entry is tested, also those past spellCount, because ApplySaveSlotImage
    // copies them all into the spell list.
    for (int32_t spell : c.spellIds) {
        if (!inRange(spell, 0, kMagicCount - 1)) return false;
    }
    return true;
}

std::u16string messageText(const char16_t* path, const char16_t* text) {
    std::u16string line(path);
    line += u" ";
    line += text;
    return line;
}

void showFileMessage(const char16_t* path, const char16_t* text) {
    platform::ShowMessage(u"Message", messageText(path, text).c_str());
}

}  // namespace

// The buffer must have room for kSaveFileSize bytes. It is cleared first, so that gaps between the
// fields hold zeros and equal images give equal files.
void PackSaveSlot(const SaveSlotImage& image, uint8_t* bytes) {
    std::memset(bytes, 0, kSaveFileSize);
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        packCharacter(image.characters[c], bytes + kSaveCharacterRecordSize * c);
    }
    // Ids and quantities lie in two separate arrays, not in pairs: entry 3 has its id 12 bytes
    // into the first and its quantity 3 bytes into the second.
    for (int e = 0; e < kSaveInventoryEntries; ++e) {
        writeI32le(bytes + kSaveInventoryItemsAt + 4 * e, image.inventoryItems[e]);
        writeU8(bytes + kSaveInventoryQuantityAt + e, image.inventoryQuantity[e]);
    }
    writeI32le(bytes + kSaveInventoryCountAt, image.inventoryCount);
    writeI32le(bytes + kSaveMapIdAt, image.mapId);
    writeI32le(bytes + kSaveCellColumnAt, image.cellColumn);
    writeI32le(bytes + kSaveCellRowAt, image.cellRow);
    for (int k = 0; k < kSaveRosterSlots; ++k) writeU8(bytes + kSaveRosterAt + k, image.roster[k]);
    for (int c = 0; c < kSaveCharacterCount; ++c)
        writeU8(bytes + kSaveAbsentAt + c, image.characterAbsent[c]);
    writeI32le(bytes + kSaveGoldAt, image.gold);
    // The counter's top byte has no room: seven bytes hold its low 56 bits.
    writeU32le(bytes + kSavePlayFramesAt, image.playFramesLow);
    // The lowest byte goes first: a high word of 0x01020304 is stored as 04 03 02, and
    // UnpackSaveSlot gives back 0x00020304.
    for (int b = 0; b < 3; ++b) {
        writeU8(bytes + kSavePlayFramesAt + 4 + b, static_cast<uint8_t>(image.playFramesHigh >> (8 * b)));
    }
    for (int v = 0; v < kSaveEventVariables; ++v) {
        writeI32le(bytes + kSaveEventVariablesAt + 4 * v, image.eventVariables[v]);
    }
}

// The reverse of PackSaveSlot; it reads from a buffer of kSaveFileSize bytes. All fields are
// filled even when the values do not fit, and only the usable flag tells the caller so.
void UnpackSaveSlot(const uint8_t* bytes, SaveSlotImage& image) {
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        unpackCharacter(bytes + kSaveCharacterRecordSize * c, image.characters[c]);
    }
    for (int e = 0; e < kSaveInventoryEntries; ++e) {
        image.inventoryItems[e] = readI32le(bytes + kSaveInventoryItemsAt + 4 * e);
        image.inventoryQuantity[e] = bytes[kSaveInventoryQuantityAt + e];
    }
    image.inventoryCount = readI32le(bytes + kSaveInventoryCountAt);
    image.mapId = readI32le(bytes + kSaveMapIdAt);
    image.cellColumn = readI32le(bytes + kSaveCellColumnAt);
    image.cellRow = readI32le(bytes + kSaveCellRowAt);
    for (int k = 0; k < kSaveRosterSlots; ++k) image.roster[k] = bytes[kSaveRosterAt + k];
    for (int c = 0; c < kSaveCharacterCount; ++c) image.characterAbsent[c] = bytes[kSaveAbsentAt + c];
    image.gold = readI32le(bytes + kSaveGoldAt);
    image.playFramesLow = readU32le(bytes + kSavePlayFramesAt);
    // Only the three stored bytes make the high word; the byte after them belongs to the event
    // variables.
    image.playFramesHigh = static_cast<uint32_t>(bytes[kSavePlayFramesAt + 4]) |
                           static_cast<uint32_t>(bytes[kSavePlayFramesAt + 5]) << 8 |
                           static_cast<uint32_t>(bytes[kSavePlayFramesAt + 6]) << 16;
    for (int v = 0; v < kSaveEventVariables; ++v) {
        image.eventVariables[v] = readI32le(bytes + kSaveEventVariablesAt + 4 * v);
    }
    // This comes last because the check reads the fields filled above.
    image.usable = SaveSlotFitsTables(image) ? 1 : 0;
}

// Stops at the first value out of range. It judges the values alone, so a file that was too short
// has to be marked by ReadSaveSlotImage itself.
bool SaveSlotFitsTables(const SaveSlotImage& image) {
    for (const SaveCharacterImage& c : image.characters) {
        if (!characterFitsTables(c)) return false;
    }
    // All stored entries are tested, not just the first inventoryCount, since all of them are
    // copied into play.
    for (int32_t item : image.inventoryItems) {
        if (!inRange(item, 0, kItemCount - 1)) return false;
    }
    if (!inRange(image.inventoryCount, 0, kInventoryCapacity)) return false;
    if (!inRange(image.mapId, kFirstMapId, kLastMapId)) return false;
    // The player stands at cell x 48 pixels, which must stay a valid int.
    constexpr int32_t kMaxCell = INT32_MAX / kCellPixels;
    // With 48 pixels to a cell the largest cell is 2147483647 / 48 = 44739242, which gives pixel
    // 2147483616; one cell more would overflow the multiplication in ApplySaveSlotImage.
    if (!inRange(image.cellColumn, 0, kMaxCell) || !inRange(image.cellRow, 0, kMaxCell)) return false;
    for (uint8_t id : image.roster) {
        if (id >= kCharacterCount) return false;
    }
    if (!inRange(image.gold, 0, kGoldMax)) return false;
    return true;
}

// True means that the file could be opened, not that the save is good: callers have to look at
// image.usable. When the open fails, the image keeps what it held.
bool ReadSaveSlotImage(const char16_t* path, SaveSlotImage& image, bool reportFailure) {
    const int fd = platform::OpenForReading(platform::NativePath(path));
    if (fd < 0) {
        if (reportFailure) showFileMessage(path, u"ファイルが見つかりません");
        return false;
    }
    // Anything past 65,536 bytes is ignored; a shorter file is read, but it is a damaged save: what its
    // end cut off would come back as zeros.
    std::vector<uint8_t> bytes(kSaveFileSize, 0);
    size_t filled = 0;
    // A single read may deliver fewer bytes than asked for, so the loop goes on from where it
    // stopped. An interrupted call is repeated; the end of the file or any other error ends the
    // loop with what has arrived.
    while (filled < kSaveFileSize) {
        const ssize_t got = ::read(fd, bytes.data() + filled, kSaveFileSize - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    UnpackSaveSlot(bytes.data(), image);
    // This has to follow the unpacking, which sets the flag itself. Zeros in place of a lost tail
    // can pass the range checks, for example as a gold of 0.
    if (filled < kSaveFileSize) image.usable = 0;
    return true;
}

// Returns false, with a message, when the file cannot be replaced, and then leaves `written`
// alone. The path is forgotten before the attempt, so this happens on failure too. `written` may
// be null.
bool WriteSaveSlotImage(const char16_t* path, const SaveSlotImage& image, SaveSlotImage* written) {
    ForgetSaveSlotFile(path);
    std::vector<uint8_t> bytes(kSaveFileSize, 0);
    PackSaveSlot(image, bytes.data());
    if (!platform::ReplaceFile(platform::NativePath(path), bytes.data(), bytes.size())) {
        showFileMessage(path, u"書き込めません。");
        return false;
    }
    // Unpacking the packed bytes, instead of copying the image, gives the caller just what reading
    // the file back would give, including the shortened frame counter and a fresh usable flag.
    if (written != nullptr) UnpackSaveSlot(bytes.data(), *written);
    return true;
}

// File numbers start at 1 while slots start at 0: slot 0 gives save0001.dat. The folder is joined
// as it is, so it must end with its own separator.
std::u16string SaveSlotPath(const char16_t* folder, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "save%04d.dat", slot + 1);
    std::u16string path(folder);
    for (const char* c = name; *c != '\0'; ++c) path += static_cast<char16_t>(*c);
    return path;
}

// Tests by opening the file for reading, so one that is there but cannot be opened counts as
// missing.
bool CLoadFile::FileExists(const char16_t* path) {
    const int fd = platform::OpenForReading(platform::NativePath(path));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Fills the slot's image only; the game in play does not change until ApplySaveSlot. A damaged
// file still returns true, with the slot marked unusable.
bool CLoadFile::ReadSaveFile(const char16_t* path, int slot) {
    if (slot < 0 || slot >= kSaveSlots || pMapScene == nullptr) return false;
    return ReadSaveSlotImage(path, pMapScene->saveSlots[slot]);
}

// Takes a snapshot without changing the world. Fields that the file holds as one byte are cut to
// their low 8 bits here, so a live value of 300 would be saved as 44.
void CaptureSaveSlot(const MapSceneEntity& world, const System& system, SaveSlotImage& image) {
    image = {};
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        const CharacterRecord& live = world.characters[c];
        SaveCharacterImage& saved = image.characters[c];
        saved.level = static_cast<uint8_t>(live.level);
        saved.exp = live.exp;
        saved.expNext = live.expNext;
        saved.hp = live.hp;
        saved.en = live.en;
        saved.mp = live.mp;
        for (int g = 0; g < 4; ++g) saved.growth[g] = static_cast<uint8_t>(live.growth[g]);
        saved.hitRate = static_cast<uint8_t>(live.hitRate);
        saved.evade = static_cast<uint8_t>(live.evade);
        saved.magicRate = static_cast<uint8_t>(live.magicRate);
        saved.magicEvade = static_cast<uint8_t>(live.magicEvade);
        saved.critRate = static_cast<uint8_t>(live.critRate);
        for (int a = 0; a < 7; ++a) saved.ailments[a] = static_cast<uint8_t>(live.ailments[a]);
        saved.weaponItem = live.weaponItem;
        for (int a = 0; a < 4; ++a) saved.armourItems[a] = live.armourItems[a];
        saved.backRow = static_cast<uint8_t>(live.backRow);
        saved.learnt = live.learnt;
        saved.listOffset = live.listOffset;
        for (int k = 0; k < kSaveSpellEntries; ++k) saved.spellIds[k] = world.SpellList[c][k].spellId;
        saved.spellCount = world.spellCount[c];
    }
    for (int e = 0; e < kSaveInventoryEntries; ++e) {
        image.inventoryItems[e] = world.InventoryList[e].itemId;
        image.inventoryQuantity[e] = static_cast<uint8_t>(world.inventoryQuantity[e]);
    }
    image.inventoryCount = world.inventoryCount;
    image.mapId = world.mapId;
    // The division drops the position inside the cell: worldX 100 gives column 2, which loads as
    // pixel 96.
    image.cellColumn = world.mapObjects[0].worldX / kCellPixels;
    image.cellRow = world.mapObjects[0].worldY / kCellPixels;
    for (int k = 0; k < kSaveRosterSlots; ++k) image.roster[k] = static_cast<uint8_t>(world.roster[k]);
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        image.characterAbsent[c] = static_cast<uint8_t>(world.characterAbsent[c]);
    }
    image.gold = world.gold;
    image.playFramesLow = system.runtime.playFramesLow;
    image.playFramesHigh = system.runtime.playFramesHigh;
    for (int v = 0; v < kSaveEventVariables; ++v) image.eventVariables[v] = world.EventVariables[v];
    image.usable = SaveSlotFitsTables(image) ? 1 : 0;
}

// Does not look at usable, so the caller must have done that. It sets mapId and the position but
// loads no map, and world fields without a counterpart in the image keep their values.
void ApplySaveSlotImage(const SaveSlotImage& image, MapSceneEntity& world, System& system) {
    for (int c = 0; c < kSaveCharacterCount; ++c) {
        const SaveCharacterImage& saved = image.characters[c];
        CharacterRecord& live = world.characters[c];
        live.level = saved.level;
        live.exp = saved.exp;
        live.expNext = saved.expNext;
        live.hp = saved.hp;
        live.en = saved.en;
        live.mp = saved.mp;
        for (int g = 0; g < 4; ++g) live.growth[g] = saved.growth[g];
        live.hitRate = saved.hitRate;
        live.evade = saved.evade;
        live.magicRate = saved.magicRate;
        live.magicEvade = saved.magicEvade;
        live.critRate = saved.critRate;
        for (int a = 0; a < 7; ++a) live.ailments[a] = saved.ailments[a];
        live.weaponItem = saved.weaponItem;
        for (int a = 0; a < 4; ++a) live.armourItems[a] = saved.armourItems[a];
        live.backRow = saved.backRow;
        live.learnt = saved.learnt;
        live.listOffset = saved.listOffset;
        for (int k = 0; k < kSaveSpellEntries; ++k) world.SpellList[c][k].spellId = saved.spellIds[k];
        world.spellCount[c] = saved.spellCount;
    }
    for (int e = 0; e < kSaveInventoryEntries; ++e) {
        world.InventoryList[e].itemId = image.inventoryItems[e];
        world.inventoryQuantity[e] = image.inventoryQuantity[e];
    }
    world.inventoryCount = image.inventoryCount;
    world.mapId = image.mapId;
    world.mapObjects[0].worldX = image.cellColumn * kCellPixels;
    world.mapObjects[0].worldY = image.cellRow * kCellPixels;
    for (int k = 0; k < kSaveRosterSlots; ++k) world.roster[k] = image.roster[k];
    for (int c = 0; c < kSaveCharacterCount; ++c) world.characterAbsent[c] = image.characterAbsent[c];
    world.gold = image.gold;
    system.runtime.playFramesLow = image.playFramesLow;
    system.runtime.playFramesHigh = image.playFramesHigh;
    for (int v = 0; v < kSaveEventVariables; ++v) world.EventVariables[v] = image.eventVariables[v];
}

// A slot out of range or a missing world or system returns false without a message; a failed write
// shows one.
bool CLoadFile::WriteSaveFile(const char16_t* path, int slot) {
    if (slot < 0 || slot >= kSaveSlots || pMapScene == nullptr || pSystem == nullptr) return false;
    SaveSlotImage image;
    CaptureSaveSlot(*pMapScene, *pSystem, image);
    // The slot's image changes only once the file holds the new game.
    return WriteSaveSlotImage(path, image, &pMapScene->saveSlots[slot]);
}

// Returns nothing, so a caller that must know whether the game was loaded has to check the slot's
// usable flag itself. Call ReadSaveFile or WriteSaveFile first to fill the slot.
void CLoadFile::ApplySaveSlot(int slot) {
    if (slot < 0 || slot >= kSaveSlots || pMapScene == nullptr || pSystem == nullptr) return;
    const SaveSlotImage& image = pMapScene->saveSlots[slot];
    // A damaged save would put ids and counts outside the tables into play.
    if (image.usable == 0) return;
    ApplySaveSlotImage(image, *pMapScene, *pSystem);
}
