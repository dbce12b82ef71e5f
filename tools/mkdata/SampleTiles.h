#pragma once

#include <cstdint>

#include "tools/mkdata/PalettePicture.h"

// The tiles of the sample world's tileset: a value is (row << 8) | column of a 16 x 16 tile.
// Rows 4 (slow) and 8 (fast) hold animations of four frames side by side.
namespace tiles {

// Ground, drawn in layer 0.
constexpr uint16_t kGrass = 0x0001;  // 0x0001..0x0003 three variations; value 0 draws nothing
constexpr uint16_t kFlowers = 0x0004;
constexpr uint16_t kPath = 0x0005;
constexpr uint16_t kPathEdge = 0x0006;
constexpr uint16_t kSand = 0x0007;
constexpr uint16_t kStoneFloor = 0x0008;
constexpr uint16_t kWoodFloor = 0x0009;
constexpr uint16_t kCarpet = 0x000A;
constexpr uint16_t kCaveFloor = 0x000B;  // 0x000B, 0x000C
constexpr uint16_t kTowerFloor = 0x000D;
constexpr uint16_t kDirt = 0x000E;
constexpr uint16_t kBridge = 0x000F;
constexpr uint16_t kDoormat = 0x0010;

// Things standing on the ground, drawn in layer 3.
constexpr uint16_t kTreeLow = 0x0100;
constexpr uint16_t kTreeTop = 0x0101;
constexpr uint16_t kBush = 0x0102;
constexpr uint16_t kRock = 0x0103;
constexpr uint16_t kFence = 0x0104;
constexpr uint16_t kWallStone = 0x0105;
constexpr uint16_t kWallWood = 0x0106;
constexpr uint16_t kWindow = 0x0107;
constexpr uint16_t kRoofRed = 0x0108;
constexpr uint16_t kRoofRedEave = 0x0109;
constexpr uint16_t kRoofBlue = 0x010A;
constexpr uint16_t kRoofBlueEave = 0x010B;
constexpr uint16_t kCaveWall = 0x010C;
constexpr uint16_t kCaveRock = 0x010D;
constexpr uint16_t kTowerWall = 0x010E;
constexpr uint16_t kTowerTop = 0x010F;
constexpr uint16_t kCounter = 0x0110;
constexpr uint16_t kBedTop = 0x0111;
constexpr uint16_t kBedBottom = 0x0112;
constexpr uint16_t kTable = 0x0113;
constexpr uint16_t kShelf = 0x0114;
constexpr uint16_t kBarrel = 0x0115;
constexpr uint16_t kStairsUp = 0x0116;
constexpr uint16_t kStairsDown = 0x0117;
constexpr uint16_t kIndoorWall = 0x0118;
constexpr uint16_t kIndoorTop = 0x0119;
constexpr uint16_t kSign = 0x011A;
constexpr uint16_t kWell = 0x011B;
constexpr uint16_t kPot = 0x011C;
constexpr uint16_t kCaveMouth = 0x011D;
constexpr uint16_t kTowerDoor = 0x011E;
constexpr uint16_t kChair = 0x011F;

// Half-transparent shade, drawn in layer 2.
constexpr uint16_t kShade = 0x0200;

// Animations: water (layer 1, slow) and torch flames (layer 5, fast).
constexpr uint16_t kWater = 0x0400;
constexpr uint16_t kShore = 0x0404;
constexpr uint16_t kTorch = 0x0800;
constexpr uint16_t kCrystal = 0x0804;

}  // namespace tiles

// The world's tileset, the same picture in all eight tileset slots of a map.
void PaintWorldTileset(PalettePicture& p);
// A party member's walking sheet: the left half; the right half (sheet 1) stays empty, so objects
// given sheet 1 draw nothing.
void PaintPartyWalker(PalettePicture& p, int character);
// Chests (left half closed, frame 0 opened), doors (frame 4 closed, 2 opening, 0 open), counters.
void PaintChestSheets(PalettePicture& p);
void PaintDoorSheets(PalettePicture& p);
void PaintCounterSheets(PalettePicture& p);
