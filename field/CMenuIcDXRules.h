#pragma once

#include <cstdint>

#include "state/AttributeCode.h"
#include "state/CharacterRecord.h"
#include "state/MapSceneEntity.h"

// What the field menu's pages share: the bits of the button and direction states, the command numbers of the
// field menu, the texture slots and colours the pages draw with, and the tests on values and members.
namespace menurules {

inline constexpr int32_t kConfirm = 0x01;
inline constexpr int32_t kCancel = 0x02;
inline constexpr int32_t kMenuButton = 0x04;
inline constexpr int32_t kSButton = 0x08;
inline constexpr int32_t kDirUp = 0x01;
inline constexpr int32_t kDirDown = 0x02;
inline constexpr int32_t kDirLeft = 0x04;
inline constexpr int32_t kDirRight = 0x08;

inline constexpr int kSeCursor = 0;

inline constexpr int kAsciiSheetTexture = 6;
inline constexpr int kIconTexture = 120;
inline constexpr int kPortraitTexture = 131;

// Text and icons are white, grey where they cannot be chosen, and fully clear for an entry whose quantity
// has run out.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kGrey = 0xFF9F9F9F;
inline constexpr uint32_t kTransparent = 0x00FFFFFF;

// The system text lines of the two answers of a question.
inline constexpr int kSystemTextNo = 15;
inline constexpr int kSystemTextYes = 16;

inline constexpr uint8_t kFadedOut = 255;  // the fade level of a black screen
inline constexpr int kTitleScene = 1;

inline constexpr int kCommandItems = 0;
inline constexpr int kCommandMagic = 1;
inline constexpr int kCommandEquipment = 2;
inline constexpr int kCommandStatus = 3;
inline constexpr int kCommandOrder = 4;
inline constexpr int kCommandRow = 5;
inline constexpr int kCommandOptions = 6;
inline constexpr int kCommandQuit = 7;
inline constexpr int kCommandSave = 8;

inline bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// A member can act while alive and not turned to stone.
inline bool Able(const CharacterRecord& c) {
    return c.hp >= 1 && c.ailments[kAilmentStone] == 0;
}

inline bool AnyAilment(const CharacterRecord& c) {
    for (int32_t a : c.ailments) {
        if (a != 0) return true;
    }
    return false;
}

// One shown entry of a three-column inventory list, with its place in the list.
struct ListedItem {
    int column;
    int row;
    int itemId;
    int32_t quantity;
};

// The inventory entries a three-column list shows from its scroll position on, at most `most` of them.
template <class Draw>
void ForEachListedItem(const MapSceneEntity& map, int most, Draw draw) {
    const int scroll = map.itemListScroll;
    int shown = map.inventoryCount - scroll;
    if (shown > most) shown = most;
    for (int k = 0; k < shown; ++k) {
        const int e = scroll + k;
        if (!InRange(e, 0, kInventoryCapacity - 1)) break;
        draw(ListedItem{k % 3, k / 3, map.InventoryList[e].itemId, map.inventoryQuantity[e]});
    }
}

}  // namespace menurules
