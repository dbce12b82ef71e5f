/*
 * Paints the pictures of the sample world from code: the tileset, the party's walking sheets and
 * the sheets for chests, doors and counters. For a tile, At turns the value into a pixel position,
 * a texture helper fills the 16 x 16 square there, and details go on top, so later calls hide
 * earlier ones and their order matters. Scatter comes from Hash, which depends on its arguments
 * alone, so each run gives the same picture. The painters of chests, doors and counters walk over
 * 32 x 80 frames in both 256-pixel halves of a sheet.
 */
#include "tools/mkdata/SampleTiles.h"

#include <cmath>

#include "tools/mkdata/SamplePictures.h"

namespace {

// A repeatable pseudo-random number in [0, 1) for a position and a seed.
double Hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps without undefined behaviour, also for negative inputs. Each input
    // has its own multiplier, so x and y are not interchangeable, and the shifts below fold high
    // bits into the low ones that are kept.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by 2 to the power 24, so the result stays below 1. Callers rely on
    // this: Hash * 16 cut to an int is at most 15, the last pixel of a tile.
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

struct Tile {
    int x;
    int y;
};

Tile At(uint16_t value) {
    // The low byte is the column and the high byte the row: 0x0113 is column 19 of row 1, so x =
    // 304 and y = 16.
    return {(value & 0xFF) * 16, (value >> 8) * 16};
}

// A tile filled with a base colour speckled with a second one.
void Speckled(PalettePicture& p, uint16_t value, Rgb base, Rgb dot, int dots, int seed) {
    const Tile t = At(value);
    p.FillRect(t.x, t.y, 16, 16, p.Colour(base));
    const uint8_t d = p.Colour(dot);
    // Two dots may fall on the same pixel, so dots is an upper limit. The second argument of Hash,
    // 1 for x and 2 for y, keeps the two coordinates from following each other.
    for (int k = 0; k < dots; ++k) {
        p.Set(t.x + static_cast<int>(Hash(k, 1, seed) * 16), t.y + static_cast<int>(Hash(k, 2, seed) * 16),
              d);
    }
}

// Adds five light blades, two pixels tall, to a speckled ground. They use 3 and 4 as the second
// argument of Hash so that they don't land on the dots' positions, and their ranges, x up to 14
// and y from 2 to 13, keep both pixels inside the tile.
void Grass(PalettePicture& p, uint16_t value, int seed) {
    Speckled(p, value, {78, 156, 64}, {56, 124, 48}, 18, seed);
    const Tile t = At(value);
    const uint8_t light = p.Colour({112, 186, 84});
    for (int k = 0; k < 5; ++k) {
        const int x = t.x + static_cast<int>(Hash(k, 3, seed) * 15);
        const int y = t.y + 2 + static_cast<int>(Hash(k, 4, seed) * 12);
        p.Set(x, y, light);
        p.Set(x, y + 1, light);
    }
}

// Draws courses with a mortar line on top and an upright joint every 8 pixels, moved by 4 on every
// second course. courseHeight must divide 16, or the last joints would run below the tile. With 4
// or 8 the number of courses is even, so the stagger also carries on across stacked tiles.
void Bricks(PalettePicture& p, uint16_t value, Rgb face, Rgb mortar, int courseHeight) {
    const Tile t = At(value);
    p.FillRect(t.x, t.y, 16, 16, p.Colour(face));
    const uint8_t m = p.Colour(mortar);
    for (int y = 0; y < 16; y += courseHeight) {
        p.FillRect(t.x, t.y + y, 16, 1, m);
        const int offset = (y / courseHeight) % 2 == 0 ? 0 : 4;
        for (int x = offset; x < 16; x += 8) p.FillRect(t.x + x, t.y + y, 1, courseHeight, m);
    }
}

void Planks(PalettePicture& p, uint16_t value, Rgb wood, Rgb seam, bool vertical) {
    const Tile t = At(value);
    p.FillRect(t.x, t.y, 16, 16, p.Colour(wood));
    const uint8_t s = p.Colour(seam);
    for (int k = 0; k < 16; k += 4) {
        if (vertical) {
            p.FillRect(t.x + k, t.y, 1, 16, s);
        } else {
            p.FillRect(t.x, t.y + k, 16, 1, s);
        }
    }
}

void Roof(PalettePicture& p, uint16_t value, Rgb tile, bool eave) {
    const Tile t = At(value);
    const uint8_t base = p.Colour(tile);
    const uint8_t dark = p.Mix(tile, {0, 0, 0}, 0.35);
    const uint8_t light = p.Mix(tile, {255, 255, 255}, 0.25);
    p.FillRect(t.x, t.y, 16, 16, base);
    for (int y = 0; y < 16; y += 4) {
        p.FillRect(t.x, t.y + y + 3, 16, 1, dark);
        // The first mark starts at ((y / 4) % 2) * 4, which is 0 on even courses and 4 on odd
        // ones. It covers the three rows above the course's dark line.
        for (int x = (y / 4) % 2 * 4; x < 16; x += 8) p.FillRect(t.x + x, t.y + y, 1, 3, light);
    }
    // The eave replaces the whole lowest course, rows 12..15, so it must come after the loop.
    if (eave) p.FillRect(t.x, t.y + 12, 16, 4, dark);
}

// With face set, light lumps lie on the stone colour above a dark foot; without it, lumps of the
// stone colour lie on dark ground. The tile value is the seed, so kCaveWall and kCaveMouth get
// different lumps although they share a colour.
void Rock(PalettePicture& p, uint16_t value, Rgb stone, bool face) {
    const Tile t = At(value);
    const uint8_t base = p.Colour(stone);
    const uint8_t dark = p.Mix(stone, {0, 0, 0}, 0.4);
    const uint8_t light = p.Mix(stone, {255, 255, 255}, 0.2);
    p.FillRect(t.x, t.y, 16, 16, face ? base : dark);
    for (int k = 0; k < 4; ++k) {
        const double cx = t.x + 2 + Hash(k, 5, value) * 12;
        const double cy = t.y + 2 + Hash(k, 6, value) * 12;
        p.FillEllipse(cx, cy, 2.5, 1.8, face ? light : base);
    }
    if (face) p.FillRect(t.x, t.y + 14, 16, 2, dark);
}

}  // namespace

// Many of the standing things begin with a full ground texture: grass, the colours of kPath or
// those of kWoodFloor. Their squares are filled edge to edge, so the ground around the object is
// part of the tile, and a change to a ground colour has to be repeated in them to keep the match.
void PaintWorldTileset(PalettePicture& p) {
    using namespace tiles;
    // Ground.
    Grass(p, kGrass, 1);
    Grass(p, kGrass + 1, 2);
    Grass(p, kGrass + 2, 3);
    Grass(p, kFlowers, 4);
    {
        const Tile t = At(kFlowers);
        const uint8_t petals[3] = {p.Colour({236, 88, 96}), p.Colour({250, 230, 90}),
                                   p.Colour({240, 240, 250})};
        for (int k = 0; k < 5; ++k) {
            const int x = t.x + 2 + static_cast<int>(Hash(k, 7, 9) * 11);
            const int y = t.y + 2 + static_cast<int>(Hash(k, 8, 9) * 11);
            p.FillRect(x, y, 2, 2, petals[k % 3]);
        }
    }
    Speckled(p, kPath, {196, 164, 112}, {168, 136, 90}, 14, 11);
    Speckled(p, kPathEdge, {176, 150, 100}, {98, 150, 64}, 20, 12);
    Speckled(p, kSand, {232, 212, 156}, {206, 186, 130}, 12, 13);
    Bricks(p, kStoneFloor, {168, 168, 176}, {128, 128, 138}, 8);
    Planks(p, kWoodFloor, {176, 122, 70}, {136, 90, 50}, false);
    {
        const Tile t = At(kCarpet);
        p.FillRect(t.x, t.y, 16, 16, p.Colour({158, 40, 52}));
        p.FrameRect(t.x + 1, t.y + 1, 14, 14, p.Colour({222, 182, 80}));
    }
    Speckled(p, kCaveFloor, {96, 84, 76}, {76, 66, 60}, 16, 14);
    Speckled(p, kCaveFloor + 1, {92, 80, 72}, {112, 100, 90}, 10, 15);
    Bricks(p, kTowerFloor, {120, 112, 140}, {92, 86, 110}, 8);
    Speckled(p, kDirt, {142, 110, 76}, {120, 92, 62}, 16, 16);
    Planks(p, kBridge, {160, 116, 66}, {104, 70, 40}, true);
    {
        Speckled(p, kDoormat, {196, 164, 112}, {168, 136, 90}, 8, 17);
        const Tile t = At(kDoormat);
        p.FillRect(t.x + 2, t.y + 4, 12, 8, p.Colour({120, 70, 120}));
    }

    // Standing things.
    {
        Grass(p, kTreeLow, 21);
        Grass(p, kTreeTop, 22);
        const Tile low = At(kTreeLow);
        const Tile top = At(kTreeTop);
        const uint8_t trunk = p.Colour({110, 72, 40});
        const uint8_t leaf = p.Colour({36, 110, 52});
        const uint8_t leafLight = p.Colour({64, 146, 70});
        // The trunk is painted first so that the leaves hide its top: it starts at row 6 and the
        // leaf ellipse reaches down to about row 8.
        p.FillRect(low.x + 6, low.y + 6, 4, 9, trunk);
        p.FillEllipse(low.x + 8, low.y + 2, 7.5, 6, leaf);
        p.FillEllipse(top.x + 8, top.y + 12, 7.5, 8, leaf);
        p.FillEllipse(top.x + 6, top.y + 9, 3, 3, leafLight);
        p.FillEllipse(low.x + 5, low.y + 1, 2, 2, leafLight);
    }
    {
        Grass(p, kBush, 23);
        const Tile t = At(kBush);
        p.FillEllipse(t.x + 8, t.y + 9, 7, 6, p.Colour({44, 120, 56}));
        p.FillEllipse(t.x + 6, t.y + 7, 2, 2, p.Colour({80, 160, 80}));
    }
    {
        Grass(p, kRock, 24);
        const Tile t = At(kRock);
        p.FillEllipse(t.x + 8, t.y + 9, 7, 5.5, p.Colour({130, 130, 136}));
        p.FillEllipse(t.x + 6, t.y + 7, 3, 2, p.Colour({176, 176, 184}));
    }
    {
        Grass(p, kFence, 25);
        const Tile t = At(kFence);
        const uint8_t wood = p.Colour({150, 104, 60});
        p.FillRect(t.x, t.y + 5, 16, 2, wood);
        p.FillRect(t.x, t.y + 10, 16, 2, wood);
        p.FillRect(t.x + 2, t.y + 2, 3, 13, wood);
        p.FillRect(t.x + 11, t.y + 2, 3, 13, wood);
    }
    Bricks(p, kWallStone, {210, 200, 180}, {150, 140, 124}, 4);
    Planks(p, kWallWood, {168, 118, 72}, {120, 80, 46}, true);
    {
        Bricks(p, kWindow, {210, 200, 180}, {150, 140, 124}, 4);
        const Tile t = At(kWindow);
        p.FillRect(t.x + 3, t.y + 3, 10, 9, p.Colour({90, 60, 40}));
        p.FillRect(t.x + 4, t.y + 4, 8, 7, p.Colour({150, 200, 240}));
        p.FillRect(t.x + 7, t.y + 4, 2, 7, p.Colour({90, 60, 40}));
    }
    Roof(p, kRoofRed, {186, 64, 52}, false);
    Roof(p, kRoofRedEave, {186, 64, 52}, true);
    Roof(p, kRoofBlue, {64, 92, 170}, false);
    Roof(p, kRoofBlueEave, {64, 92, 170}, true);
    Rock(p, kCaveWall, {120, 100, 86}, true);
    Rock(p, kCaveRock, {84, 70, 62}, false);
    Bricks(p, kTowerWall, {140, 132, 164}, {96, 90, 120}, 4);
    Bricks(p, kTowerTop, {70, 64, 90}, {50, 46, 66}, 8);
    {
        Planks(p, kCounter, {150, 100, 56}, {110, 70, 36}, false);
        const Tile t = At(kCounter);
        p.FillRect(t.x, t.y, 16, 4, p.Colour({190, 140, 90}));
    }
    {
        Planks(p, kBedTop, {176, 122, 70}, {136, 90, 50}, false);
        Planks(p, kBedBottom, {176, 122, 70}, {136, 90, 50}, false);
        const Tile top = At(kBedTop);
        const Tile bottom = At(kBedBottom);
        // The bed spans two tiles that join when kBedBottom lies directly under kBedTop. The frame
        // fills rows 2..15 of the top and 0..13 of the bottom, and the blanket runs from row 11 of
        // the top to row 11 of the bottom.
        p.FillRect(top.x + 1, top.y + 2, 14, 14, p.Colour({120, 80, 50}));
        p.FillRect(top.x + 3, top.y + 4, 10, 6, p.Colour({245, 245, 250}));
        p.FillRect(top.x + 2, top.y + 11, 12, 5, p.Colour({70, 110, 190}));
        p.FillRect(bottom.x + 1, bottom.y, 14, 14, p.Colour({120, 80, 50}));
        p.FillRect(bottom.x + 2, bottom.y, 12, 12, p.Colour({70, 110, 190}));
    }
    {
        Planks(p, kTable, {176, 122, 70}, {136, 90, 50}, false);
        const Tile t = At(kTable);
        p.FillRect(t.x + 1, t.y + 2, 14, 9, p.Colour({130, 84, 44}));
        p.FillRect(t.x + 2, t.y + 11, 2, 4, p.Colour({100, 64, 34}));
        p.FillRect(t.x + 12, t.y + 11, 2, 4, p.Colour({100, 64, 34}));
    }
    {
        Planks(p, kShelf, {120, 80, 46}, {90, 58, 32}, false);
        const Tile t = At(kShelf);
        const uint8_t books[3] = {p.Colour({180, 50, 50}), p.Colour({50, 90, 170}), p.Colour({60, 140, 70})};
        for (int x = 1; x < 15; x += 3) {
            p.FillRect(t.x + x, t.y + 1, 2, 3, books[x % 3]);
            p.FillRect(t.x + x, t.y + 5, 2, 3, books[(x + 1) % 3]);
            p.FillRect(t.x + x, t.y + 9, 2, 3, books[(x + 2) % 3]);
        }
    }
    {
        Planks(p, kBarrel, {176, 122, 70}, {136, 90, 50}, false);
        const Tile t = At(kBarrel);
        p.FillEllipse(t.x + 8, t.y + 8, 6, 7, p.Colour({140, 90, 46}));
        p.FillRect(t.x + 2, t.y + 4, 12, 1, p.Colour({80, 80, 90}));
        p.FillRect(t.x + 2, t.y + 11, 12, 1, p.Colour({80, 80, 90}));
    }
    {
        const Tile up = At(kStairsUp);
        const Tile down = At(kStairsDown);
        for (int k = 0; k < 4; ++k) {
            // k / 3.0 runs from 0 to 1 over four steps of 4 rows. The last shade of the stairs up
            // is the first of the stairs down, which go on to near black.
            p.FillRect(up.x, up.y + 4 * k, 16, 4, p.Mix({200, 190, 170}, {110, 100, 90}, k / 3.0));
            p.FillRect(down.x, down.y + 4 * k, 16, 4, p.Mix({110, 100, 90}, {20, 16, 16}, k / 3.0));
        }
    }
    Planks(p, kIndoorWall, {200, 176, 140}, {170, 146, 112}, true);
    Bricks(p, kIndoorTop, {96, 72, 56}, {76, 56, 44}, 8);
    {
        Grass(p, kSign, 26);
        const Tile t = At(kSign);
        p.FillRect(t.x + 7, t.y + 8, 2, 8, p.Colour({110, 72, 40}));
        p.FillRect(t.x + 2, t.y + 2, 12, 7, p.Colour({176, 132, 80}));
        p.FillRect(t.x + 4, t.y + 4, 8, 1, p.Colour({80, 50, 30}));
    }
    {
        Speckled(p, kWell, {196, 164, 112}, {168, 136, 90}, 8, 27);
        const Tile t = At(kWell);
        p.FillEllipse(t.x + 8, t.y + 9, 7, 6, p.Colour({150, 150, 156}));
        p.FillEllipse(t.x + 8, t.y + 8, 4.5, 3.5, p.Colour({40, 70, 140}));
    }
    {
        Planks(p, kPot, {176, 122, 70}, {136, 90, 50}, false);
        const Tile t = At(kPot);
        p.FillEllipse(t.x + 8, t.y + 10, 5, 5, p.Colour({170, 100, 60}));
        p.FillRect(t.x + 5, t.y + 3, 6, 3, p.Colour({150, 86, 50}));
    }
    {
        Rock(p, kCaveMouth, {120, 100, 86}, true);
        const Tile t = At(kCaveMouth);
        p.FillEllipse(t.x + 8, t.y + 12, 7, 9, p.Colour({16, 12, 12}));
    }
    {
        Bricks(p, kTowerDoor, {140, 132, 164}, {96, 90, 120}, 4);
        const Tile t = At(kTowerDoor);
        p.FillRect(t.x + 3, t.y + 3, 10, 13, p.Colour({70, 44, 30}));
        p.FillEllipse(t.x + 8, t.y + 4, 5, 3, p.Colour({70, 44, 30}));
    }
    {
        Planks(p, kChair, {176, 122, 70}, {136, 90, 50}, false);
        const Tile t = At(kChair);
        p.FillRect(t.x + 4, t.y + 3, 8, 10, p.Colour({120, 76, 40}));
    }

    // Shade: a dark tile that the half-transparent layer darkens the ground with.
    {
        const Tile t = At(kShade);
        p.FillRect(t.x, t.y, 16, 16, p.Colour({20, 16, 30}));
    }

    // Water: four frames of ripples drifting right; the shore has sand on its upper edge.
    for (int f = 0; f < 4; ++f) {
        for (int shore = 0; shore < 2; ++shore) {
            const Tile t = At(static_cast<uint16_t>((shore ? kShore : kWater) + f));
            p.FillRect(t.x, t.y, 16, 16, p.Colour({52, 102, 196}));
            const uint8_t ripple = p.Colour({130, 176, 236});
            for (int k = 0; k < 3; ++k) {
                // Modulo 13 keeps the 4-pixel ripple inside the tile, as the last start is 12. A
                // ripple that begins at 10 sits at 10, 1, 5 and 9 over the four frames; from the
                // last frame back to the first it moves one pixel.
                const int x = (static_cast<int>(Hash(k, 9, 31) * 12) + 4 * f) % 13;
                p.FillRect(t.x + x, t.y + 3 + 5 * k, 4, 1, ripple);
            }
            // The sand goes on last and hides the first ripple, which lies in row 3.
            if (shore) p.FillRect(t.x, t.y, 16, 4, p.Colour({232, 212, 156}));
        }
    }
    // Torches on a wall and a glowing crystal, four frames each.
    for (int f = 0; f < 4; ++f) {
        const Tile t = At(static_cast<uint16_t>(kTorch + f));
        Bricks(p, static_cast<uint16_t>(kTorch + f), {120, 100, 86}, {84, 70, 62}, 4);
        p.FillRect(t.x + 7, t.y + 8, 2, 7, p.Colour({90, 60, 36}));
        // The flame's vertical radius is 3.0 on even frames and 4.5 on odd ones. The shift below
        // is -1, 0, 1, 0, so it sways left, middle, right, middle. At 4.5 the tip is at 7 - 2.25 -
        // 4.5 = 0.25, just inside the tile.
        const double h = 3.0 + (f % 2) * 1.5;
        p.FillEllipse(t.x + 8 + (f == 2 ? 1 : 0) - (f == 0 ? 1 : 0), t.y + 7 - h / 2, 2.5, h,
                      p.Colour({250, 160, 40}));
        p.FillEllipse(t.x + 8, t.y + 7, 1.2, 1.5, p.Colour({255, 240, 150}));
        const Tile c = At(static_cast<uint16_t>(kCrystal + f));
        // One seed for all four frames keeps the ground still while the crystal's colour changes.
        Speckled(p, static_cast<uint16_t>(kCrystal + f), {96, 84, 76}, {76, 66, 60}, 10, 40);
        p.FillPolygon({{c.x + 8.0, c.y + 1.0},
                       {c.x + 13.0, c.y + 8.0},
                       {c.x + 8.0, c.y + 15.0},
                       {c.x + 3.0, c.y + 8.0}},
                      p.Mix({90, 200, 230}, {230, 250, 255}, f / 3.0));
    }
}

void PaintPartyWalker(PalettePicture& p, int character) {
    PaintObjectSheets(p, character);
    // Clears the right half after PaintObjectSheets has run; in the other order, anything it
    // paints there would stay.
    p.FillRect(256, 0, 256, 512, 0);
}

void PaintChestSheets(PalettePicture& p) {
    // Every even frame position of both halves; frame 0 of a facing is the opened chest.
    for (int half = 0; half < 2; ++half) {
        for (int v = 0; v < 80; v += 2) {
            // v counts 16-pixel columns, 16 to a row, and even values start a frame, so a frame is
            // 32 wide and 80 tall. v = 26 is column 10 of row 1: x = 160 + 6 and y = 80 + 60. The
            // 6 centres the 20-pixel chest in its frame.
            const int x = half * 256 + (v % 16) * 16 + 6;
            const int y = (v / 16) * 80 + 60;
            // Ten values make one facing, so v % 10 is the frame within it: 0, 10, 20 and so on
            // show the opened chest, the other four frames of a facing the closed one.
            const bool open = v % 10 == 0;
            const Rgb wood = half == 0 ? Rgb{150, 92, 40} : Rgb{120, 60, 140};
            p.FillRect(x, y + 4, 20, 12, p.Colour(wood));
            p.FrameRect(x, y + 4, 20, 12, p.Colour({70, 40, 20}));
            p.FillRect(x + 9, y + 6, 2, 3, p.Colour({240, 210, 80}));
            if (open) {
                p.FillRect(x + 1, y - 2, 18, 6, p.Mix(wood, {0, 0, 0}, 0.3));
                p.FillRect(x + 2, y + 4, 16, 3, p.Colour({250, 220, 90}));
            } else {
                p.FillRect(x, y, 20, 5, p.Mix(wood, {255, 255, 255}, 0.15));
                p.FrameRect(x, y, 20, 5, p.Colour({70, 40, 20}));
            }
        }
    }
}

void PaintDoorSheets(PalettePicture& p) {
    // A door fills the two cells of its object across three rows: source rows 24..71 of a frame.
    for (int half = 0; half < 2; ++half) {
        for (int v = 0; v < 80; v += 2) {
            const int x = half * 256 + (v % 16) * 16;
            const int y = (v / 16) * 80 + 24;
            const int frame = v % 10;
            const uint8_t frameColour = p.Colour({90, 60, 36});
            p.FillRect(x + 1, y, 30, 48, frameColour);
            p.FillRect(x + 3, y + 2, 26, 46, p.Colour({20, 14, 12}));
            // Width of the door leaf inside the 26-pixel opening: none in frame 0, 12 in frame 2
            // and the full width in frames 4, 6 and 8.
            const int width = frame == 0 ? 0 : frame == 2 ? 12 : 26;
            if (width > 0) {
                p.FillRect(x + 3, y + 2, width, 46,
                           p.Colour(half == 0 ? Rgb{150, 100, 56} : Rgb{110, 110, 130}));
                for (int k = 8; k < 46; k += 10) p.FillRect(x + 3, y + 2 + k, width, 1, frameColour);
                // The handle keeps to the leaf's free edge and moves with it: at x + 11 when half
                // open and x + 25 when closed.
                p.FillRect(x + 3 + width - 4, y + 26, 2, 3, p.Colour({240, 210, 80}));
            }
        }
    }
}

void PaintCounterSheets(PalettePicture& p) {
    // A shop counter across both cells of its object, flat on the floor.
    for (int half = 0; half < 2; ++half) {
        for (int v = 0; v < 80; v += 2) {
            const int x = half * 256 + (v % 16) * 16;
            // Rows 52..71 of the frame, ending on the same row as the doors. The frames are all
            // alike, so the counter looks the same in whatever facing or frame is shown.
            const int y = (v / 16) * 80 + 52;
            p.FillRect(x, y, 32, 20, p.Colour({150, 100, 56}));
            p.FillRect(x, y, 32, 5, p.Colour({196, 146, 92}));
            p.FrameRect(x, y, 32, 20, p.Colour({90, 60, 36}));
        }
    }
}
