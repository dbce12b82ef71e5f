#include "ui/AtlasIcons.h"

#include "state/ItemRecord.h"
#include "state/MagicRecord.h"

namespace {

constexpr bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

constexpr int kBlankItemIcon = 48;

// A weapon's icon follows its kind; a kind with no icon of its own draws the blank cell.
int WeaponIconColumn(int kind) {
    if (kind == 2 || kind == 3 || InRange(kind, 5, 7)) return 80;
    if (kind == 8 || kind == 9) return 96;
    if (kind == 10 || kind == 11) return 112;
    if (kind == 12 || kind == 13) return 128;
    if (kind == 14 || kind == 15) return 144;
    return kBlankItemIcon;
}

}  // namespace

int ItemIconColumn(const ItemRecord& item) {
    const int type = item.type;
    const int kind = item.iconKind;
    if (type == 1) return 240;                                        // carried, never used
    if (InRange(type, 2, 13) || type == 19 || type == 20) return 64;  // used on members
    switch (type) {
        case 14:
            return WeaponIconColumn(kind);
        case 15:
            return kind == 1 ? 160 : (kind == 2 ? 176 : kBlankItemIcon);
        case 16:
            return 192;
        case 17:
            return 208;
        case 18:
            return 224;
        default:
            return kBlankItemIcon;
    }
}

int SpellIconGroup(const MagicRecord& spell) {
    const int t = spell.type;
    if (InRange(t, 1, 3)) return 0;                                               // heals
    if (InRange(t, 4, 12) || InRange(t, 14, 16) || t == 28 || t == 29) return 1;  // cures, raisings
    if (InRange(t, 17, 19) || t == 30 || t == 31) return 2;                       // lowerings
    if (InRange(t, 20, 27) || t == 32) return 10;                                 // the others
    if (t != 13) return -1;
    // A damage spell by its attribute.
    const int a = spell.attr;
    constexpr int kByAttr[11] = {-1, 13, 3, 4, 5, 6, 9, 11, 12, 8, 7};
    return InRange(a, 14, 20) ? 2 : (InRange(a, 1, 10) ? kByAttr[a] : -1);
}
