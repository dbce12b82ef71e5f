#pragma once

#include "tools/mkdata/PalettePicture.h"

// The painters of the sample pictures, one per kind of texture slot. Text needs the game's font to
// be open (platform::OpenFont) before they run. Every painter gives the same picture every time.

// Title: the backdrop that scrolls and tiles vertically (top 512 x 256), the sheet with logo,
// entries, loading label (top half) and loading picture (bottom half), and the end picture.
void PaintTitleBackdrop(PalettePicture& p);
void PaintTitleSheet(PalettePicture& p);
void PaintEndPicture(PalettePicture& p);

// Ten window skins and the two cursor skins in 16-px columns.
void PaintWindowSkins(PalettePicture& p);

// The system atlas: shadows, the fade cell, plain white, markers, ailment, item and spell icons.
void PaintSystemAtlas(PalettePicture& p);

// The white (kind 1) or blue-outlined (kind 2) ASCII sheet of 16 x 32 cells.
void PaintAsciiSheet(PalettePicture& p, int kind);

// People: portraits of all 48 characters, a character's walking sheet and battle sheet, a pair of
// object sheets (left and right half), the weapons sheet and the special foes.
void PaintPortraits(PalettePicture& p);
void PaintWalkingSheet(PalettePicture& p, int character);
void PaintBattleSheet(PalettePicture& p, int character);
void PaintObjectSheets(PalettePicture& p, int firstSheet);
void PaintWeapons(PalettePicture& p);
void PaintSpecialFoes(PalettePicture& p);

// Tiles, battle backdrops, ordinary enemies, hit effects and effect cells.
void PaintTileset(PalettePicture& p, int number);
void PaintBattleBackdrop(PalettePicture& p, int group);
void PaintEnemies(PalettePicture& p, int number);
void PaintHitEffects(PalettePicture& p);
void PaintEffects(PalettePicture& p, int number);

// A plain picture for a slot nothing else describes.
void PaintPlain(PalettePicture& p, int slot);
