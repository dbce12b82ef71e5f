#pragma once

#include <cstdint>

#include "app/InputBits.h"
#include "media/GameFades.h"
#include "media/SoundEffectId.h"
#include "media/SpriteColours.h"
#include "media/TextureSlots.h"
#include "state/AttributeCode.h"
#include "state/CharacterRecord.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"

// What the field menu's pages share: the command numbers of the field menu, the colours the pages draw with,
// and the tests on values and members; with the game's names of the buttons, the sounds, the texture slots,
// the fade levels and the scenes.
namespace menurules {

// Text and icons are white (kWhite), grey where they cannot be chosen (kGrey), and fully clear
// (kClearWhite) for an entry whose quantity has run out.

// The system text lines of the two answers of a question.
inline constexpr int kSystemTextNo = 15;
inline constexpr int kSystemTextYes = 16;

inline constexpr int kCommandItems = 0;
inline constexpr int kCommandMagic = 1;
inline constexpr int kCommandEquipment = 2;
inline constexpr int kCommandStatus = 3;
inline constexpr int kCommandOrder = 4;
inline constexpr int kCommandRow = 5;
inline constexpr int kCommandOptions = 6;
inline constexpr int kCommandQuit = 7;
inline constexpr int kCommandSave = 8;

// The rows of the options page, as its listRow counts them; DisplaySettings::optionValues holds their values.
enum OptionRow : int {
    kOptionFullscreen = 0,
    kOptionVsync = 1,
    kOptionTimer = 2,
    kOptionFrameSkip = 3,
    kOptionBgmVolume = 4,
    kOptionSeVolume = 5,
    kOptionFirstPadButton = 6,  // rows 6 to 9: the pad button of confirm, cancel, menu and the fourth
    kOptionLastPadButton = 9,
    kOptionWindowSkin = 10,
};
inline constexpr int kOptionRows = 11;

inline bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The item types the field menu tells apart (ItemRecord::type). The battle reads some of them otherwise
// (type 8 cures Stone there, type 11 Stone too) and keeps its own names.
enum FieldItemType : int32_t {
    kItemNone = 0,  // no item: an empty entry
    kItemKept = 1,  // carried, never used
    kItemHealHp = 2,
    kItemRestoreMp = 4,
    kItemCurePoison = 5,
    kItemCureSleep = 6,
    kItemCureParalysis = 7,
    kItemCureConfusion = 9,
    kItemCureSilence = 10,
    kItemCureFive = 11,  // Poison, Sleep, Paralysis, Confusion and Silence
    kItemRevive = 12,
    kItemFullRevive = 13,  // every ailment, HP, MP and EN
    kItemWeapon = 14,      // what equipment slot s takes has type kItemWeapon + s, up to kItemLastEquipment
    kItemLastEquipment = 18,
    kItemFullReviveAll = 19,  // the present members, as kItemFullRevive
    kItemHealAll = 20,        // the present able members, as kItemHealHp
};
// Items used on one member: the target list opens for types 2 to 13, though types 3 and 8 do nothing.
inline bool UsedOnOneMember(int32_t type) {
    return InRange(type, kItemHealHp, kItemFullRevive);
}
inline bool UsedOnParty(int32_t type) {
    return type == kItemFullReviveAll || type == kItemHealAll;
}
inline bool UsableInField(int32_t type) {
    return UsedOnOneMember(type) || UsedOnParty(type);
}
inline bool IsEquipment(int32_t type) {
    return InRange(type, kItemWeapon, kItemLastEquipment);
}

// The spell types the field menu tells apart (MagicRecord::type). The battle reads types 7 and 9 the
// other way round (Confusion and Silence) and keeps its own names.
enum FieldSpellType : int32_t {
    kSpellHeal = 1,  // HP, of one member or, halved, of the party
    kSpellRestoreMp = 3,
    kSpellCurePoison = 4,
    kSpellCureParalysis = 5,
    kSpellCureSleep = 6,
    kSpellCureSilence = 7,
    kSpellCureStone = 8,
    kSpellCureConfusion = 9,
    kSpellCureSix = 10,  // Poison, Sleep, Paralysis, Stone, Confusion and Silence
    kSpellRevive = 11,
    kSpellFullRevive = 12,  // every ailment and HP; of the party, it revives the fallen
    kSpellDamage = 13,      // a battle spell; its icon follows its attribute
    kSpellFieldOnly = 26,   // cast in the field, with no effect there
    kSpellReturn = 27,      // takes the party back to the start of the starting map
};
// The spells the field menu casts: heals, cures and revivals, and the two of the field only.
inline bool CastInField(int32_t type) {
    return InRange(type, kSpellHeal, kSpellFullRevive) || type == kSpellFieldOnly || type == kSpellReturn;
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

inline int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

// A scrolling grid of three columns: the item, spell and equipment lists and the shop's sell list.
struct ScrollList {
    int lastRow;     // last visible row
    int scrollEnd;   // the scroll of the last page
    int pageStep;    // S + left/right
    int pageSnapAt;  // S + right beyond this goes straight to pageSnapTo
    int pageSnapTo;
};

// One up/down move of a grid list: rows stay on screen, the scroll moves by whole rows.
inline void MoveListRow(int32_t& row, int32_t& scroll, int step, const ScrollList& list) {
    if (step < 0) {
        if (row > 0) {
            --row;
        } else if (scroll >= 3) {
            scroll -= 3;
        } else {
            scroll = list.scrollEnd;
            row = list.lastRow;
        }
    } else {
        if (row < list.lastRow) {
            ++row;
        } else if (scroll >= list.scrollEnd) {
            scroll = 0;
            row = 0;
        } else {
            scroll += 3;
        }
    }
}

// One left/right move of a grid list: round the three columns, or with S a whole page of the scroll.
inline void MoveListColumn(int32_t& column, int32_t& scroll, int step, bool page, const ScrollList& list) {
    if (!page) {
        column = Wrap(column + step, 3);
        return;
    }
    if (step < 0) {
        scroll = scroll - list.pageStep < 0 ? 0 : scroll - list.pageStep;
    } else if (scroll > list.pageSnapAt) {
        scroll = list.pageSnapTo;
    } else {
        scroll += list.pageStep;
        if (scroll > list.scrollEnd) scroll = list.scrollEnd;
    }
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
