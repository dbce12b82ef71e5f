#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/mkdata/SamplePictures.h"

namespace {

// How one person looks, picked from a few tables by a number so every character differs.
struct Look {
    Rgb hair;
    Rgb skin;
    Rgb clothes;
    Rgb trim;
    bool longHair;
};

Look LookOf(int n) {
    const Rgb hairs[8] = {{60, 40, 20},    {220, 180, 80}, {160, 50, 30},  {30, 30, 40},
                          {200, 200, 210}, {90, 50, 140},  {40, 100, 160}, {120, 80, 40}};
    const Rgb skins[3] = {{250, 215, 180}, {225, 180, 140}, {180, 130, 95}};
    const Rgb clothes[7] = {{50, 90, 200},  {190, 40, 50},   {40, 140, 70}, {140, 90, 40},
                            {110, 60, 160}, {220, 220, 230}, {60, 60, 70}};
    const Rgb trims[4] = {{240, 210, 80}, {230, 230, 230}, {120, 60, 30}, {200, 120, 160}};
    return {hairs[n % 8], skins[(n / 8) % 3], clothes[(n * 5 + n / 7) % 7], trims[(n / 3) % 4], n % 3 == 1};
}

// Draws one person standing in a 32 x 80 cell whose top-left corner is (x0, y0), feet on the
// cell's bottom. direction: 0 up, 1 down, 2 left, 3 up-left, 4 down-left, 5 right, 6 up-right,
// 7 down-right. step -1..1 moves the legs and arms apart for walking.
void Person(PalettePicture& p, int x0, int y0, const Look& look, int direction, double step) {
    const uint8_t outline = p.Colour({24, 18, 24});
    const uint8_t hair = p.Colour(look.hair);
    const uint8_t skin = p.Colour(look.skin);
    const uint8_t cloth = p.Colour(look.clothes);
    const uint8_t clothDark = p.Mix(look.clothes, {0, 0, 0}, 0.35);
    const uint8_t trim = p.Colour(look.trim);
    const uint8_t boots = p.Colour({70, 45, 30});
    const bool back = direction == 0 || direction == 3 || direction == 6;
    const bool side = direction == 2 || direction == 5;
    const int sideSign = (direction == 2 || direction == 3 || direction == 4) ? -1 : (direction >= 5 ? 1 : 0);
    const double cx = x0 + 16;
    const int foot = y0 + 78;

    // Outline first: every part one pixel larger in the outline colour, then the parts.
    for (int pass = 0; pass < 2; ++pass) {
        const double o = pass == 0 ? 1.0 : 0.0;
        auto idx = [&](uint8_t c) { return pass == 0 ? outline : c; };
        // Legs.
        const double swing = step * (side ? 4.0 : 2.0);
        const double legX[2] = {cx - 3.5 + (side ? swing : 0), cx + 3.5 - (side ? swing : 0)};
        const double lift[2] = {side ? 0 : std::max(0.0, step) * 3, side ? 0 : std::max(0.0, -step) * 3};
        for (int l = 0; l < 2; ++l) {
            p.FillRect(static_cast<int>(legX[l] - 2.5 - o), static_cast<int>(foot - 20 - o),
                       static_cast<int>(5 + 2 * o), static_cast<int>(18 - lift[l] + 2 * o), idx(clothDark));
            p.FillRect(static_cast<int>(legX[l] - 2.5 - o), static_cast<int>(foot - 5 - lift[l] - o),
                       static_cast<int>(5 + 2 * o + (side ? 1 : 0)), static_cast<int>(5 + 2 * o), idx(boots));
        }
        // Arms, swinging against the legs.
        const double armSwing = -step * 3;
        for (int a = -1; a <= 1; a += 2) {
            if (side && a == -sideSign) continue;
            const double ax = cx + a * (side ? 1 : 9);
            const double ay0 = y0 + 40;
            const double ay1 = y0 + 54;
            p.Line(ax, ay0, ax + (side ? armSwing : 0), ay1 + (side ? 0 : a * armSwing * 0.5), 4 + 2 * o,
                   idx(cloth));
            p.FillEllipse(ax + (side ? armSwing : 0), ay1 + 1 + (side ? 0 : a * armSwing * 0.5), 2 + o, 2 + o,
                          idx(skin));
        }
        // Body: a tunic widening to the hem, with a belt.
        p.FillPolygon({{cx - 6 - o, y0 + 37 - o},
                       {cx + 6 + o, y0 + 37 - o},
                       {cx + 8 + o, y0 + 60 + o},
                       {cx - 8 - o, y0 + 60 + o}},
                      idx(cloth));
        if (pass == 1) {
            p.FillRect(static_cast<int>(cx - 7), y0 + 51, 14, 2, trim);
            if (!back) p.FillRect(static_cast<int>(cx - 1), y0 + 38, 2, 12, clothDark);
        }
        // Head and hair.
        const double hx = cx + sideSign * 1;
        p.FillEllipse(hx, y0 + 27, 8 + o, 9 + o, idx(skin));
        if (pass == 1) {
            if (back) {
                p.FillEllipse(hx, y0 + 26, 8, 9, hair);
            } else {
                p.FillEllipse(hx, y0 + 21, 8.5, 5, hair);
                if (side) p.FillEllipse(hx - sideSign * 4, y0 + 25, 5, 6, hair);
            }
            if (look.longHair) {
                p.FillRect(static_cast<int>(hx - 8), y0 + 24, 3, 14, hair);
                p.FillRect(static_cast<int>(hx + 5), y0 + 24, 3, 14, hair);
            }
            // Eyes.
            if (!back) {
                const uint8_t eye = p.Colour({30, 30, 60});
                if (side) {
                    p.FillRect(static_cast<int>(hx + sideSign * 4), y0 + 27, 2, 3, eye);
                } else {
                    p.FillRect(static_cast<int>(hx - 4), y0 + 27, 2, 3, eye);
                    p.FillRect(static_cast<int>(hx + 2), y0 + 27, 2, 3, eye);
                }
            }
        }
    }
}

}  // namespace

void PaintPortraits(PalettePicture& p) {
    // 32 x 80 cells, 8 a row, by character id: each character standing, facing the viewer.
    for (int c = 0; c < 48; ++c) Person(p, (c % 8) * 32, (c / 8) * 80, LookOf(c), 1, 0.0);
}

void PaintObjectSheets(PalettePicture& p, int firstSheet) {
    // Each half (256 px) is one sheet. A figure sits at v = facing + frame (facing 0..70 in tens,
    // frame 0..8), at column v mod 16 (16-px units) of row v / 16 (80 px), 32 x 80; the frames run
    // 0 (one foot forward) through 4 (standing) to 8 (the other foot).
    for (int half = 0; half < 2; ++half) {
        const Look look = LookOf(firstSheet + half);
        for (int v = 0; v < 80; v += 2) {
            const int direction = v / 10;
            const int frame = v % 10;
            const int x = half * 256 + (v % 16) * 16;
            const int y = (v / 16) * 80;
            Person(p, x, y, look, direction, (frame - 4) / 4.0);
        }
    }
}

void PaintWalkingSheet(PalettePicture& p, int character) {
    PaintObjectSheets(p, character);
    // Both halves show the character.
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 256; ++x) p.Set(256 + x, y, p.Get(x, y));
    }
}

namespace {

// Lays the figure standing in the 32 x 80 cell at (x0, y0) on its back, head to the left, at the
// bottom of the 80 x 80 cell at (x0 - 16, y0).
void LayDown(PalettePicture& p, int x0, int y0) {
    constexpr int kFigureWidth = 32;
    constexpr int kCellHeight = 80;
    std::vector<uint8_t> figure(static_cast<size_t>(kFigureWidth) * kCellHeight);
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kFigureWidth; ++x)
            figure[static_cast<size_t>(y) * kFigureWidth + x] = p.Get(x0 + x, y0 + y);
    }
    p.FillRect(x0 - 16, y0, 80, kCellHeight, 0);
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kFigureWidth; ++x) {
            const uint8_t index = figure[static_cast<size_t>(y) * kFigureWidth + x];
            if (index != 0) p.Set(x0 - 16 + y, y0 + kCellHeight - kFigureWidth + x, index);
        }
    }
}

// A battle sheet in the cells the battle's poses read, the figure in side view facing left:
// - rows at y 0, 80 and 160 of eight 64 x 80 cells (standing, asleep, numbed, stone, casting and the
//   weapon swings), but the knocked-out pose at (128, 0), 80 texels wide, lying down;
// - the row at y 256 of eight 32 x 80 cells from x 256 (the walk of an escape or a change of row,
//   then the victory turn), and at y 336 four more from x 256 (the turn goes on) and two 64 x 80
//   cells at x 384 and 448 (bare-handed blows);
// - two 64 x 80 cells at (384, 416) and (448, 416): an item or a spell released, and the victory pose.
void PaintBattlePoses(PalettePicture& p, const Look& look) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 8; ++col) {
            if (row == 0 && col == 3) continue;  // under the knocked-out pose
            Person(p, col * 64 + 16, row * 80, look, 2, ((col % 5) - 2) / 2.0);
        }
    }
    LayDown(p, 144, 0);
    // The walk, then the turn: left, down, right, up, and round again.
    const int turn[4] = {2, 1, 5, 0};
    for (int k = 0; k < 8; ++k) {
        const int x = 256 + 32 * k;
        const int direction = x <= 384 ? 2 : turn[(k - 4) % 4];
        Person(p, x, 256, look, direction, x <= 384 ? ((k % 3) - 1) * 1.0 : 0.0);
    }
    for (int k = 0; k < 4; ++k) Person(p, 256 + 32 * k, 336, look, turn[k], 0.0);
    Person(p, 384 + 16, 336, look, 2, 1.0);
    Person(p, 448 + 16, 336, look, 2, -1.0);
    Person(p, 384 + 16, 416, look, 2, 0.5);
    Person(p, 448 + 16, 416, look, 1, 0.0);
}

}  // namespace

void PaintBattleSheet(PalettePicture& p, int character) {
    PaintBattlePoses(p, LookOf(character));
}

void PaintWeapons(PalettePicture& p) {
    // Four 256 x 256 quarters of 8 columns of 32 by 3 rows of 80: one blade a cell, upright.
    const uint8_t dark = p.Colour({30, 30, 50});
    const uint8_t steel = p.Colour({215, 225, 240});
    const uint8_t hilt = p.Colour({150, 90, 30});
    for (int q = 0; q < 4; ++q) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 8; ++col) {
                const int x = (q % 2) * 256 + col * 32;
                const int y = (q / 2) * 256 + row * 80;
                const double len = 30 + (col % 4) * 6;
                p.Line(x + 16, y + 60, x + 16, y + 60 - len, 5, dark);
                p.Line(x + 16, y + 60, x + 16, y + 60 - len, 3, steel);
                p.FillRect(x + 10, y + 58, 12, 3, hilt);
                p.FillRect(x + 15, y + 61, 3, 8, hilt);
            }
        }
    }
}

void PaintSpecialFoes(PalettePicture& p) {
    // Hooded figures in dark robes, posed like the party (the battle mirrors special foes, so they
    // face the party from the left side).
    Look look = LookOf(45);
    look.clothes = {60, 30, 80};
    look.hair = {30, 20, 40};
    PaintBattlePoses(p, look);
}
