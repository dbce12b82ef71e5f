#pragma once

struct ItemRecord;
struct MagicRecord;

// The 16 x 16 icons of the system atlas that the field menu, the shop and the battle's lists draw beside
// the names of items and spells.

// The left pixel of an item's icon on the atlas's item row (y 16), by its type and icon kind: kept things,
// the usable items, weapons by their kind, the other equipment by its place, and the blank cell (48).
int ItemIconColumn(const ItemRecord& item);

// The icon group of a spell on the atlas's spell row (y 64, drawn from x 16 + 16 * group): heals, cures and
// raisings, lowerings, the others, and a damage spell by its attribute; -1 for a spell with no icon.
int SpellIconGroup(const MagicRecord& spell);
