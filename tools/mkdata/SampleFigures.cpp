#include <algorithm>
#include <cmath>
#include <vector>

#include "state/MapSceneEntityTables.h"
#include "tools/mkdata/SamplePictures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x;
    double y;
};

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
// 7 down-right. step -1..1 moves the legs and arms apart for walking. A hand, given in picture
// coordinates, puts the front arm of a side view there (in front of the body, behind the head), so that
// it holds what the battle draws at that point.
void Person(PalettePicture& p, int x0, int y0, const Look& look, int direction, double step,
            const Point* hand = nullptr) {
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
            if (side && (a == -sideSign || hand != nullptr)) continue;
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
        // The arm that holds something reaches from the shoulder to its hand.
        if (side && hand != nullptr) {
            p.Line(cx, y0 + 41, hand->x, hand->y, 4 + 2 * o, idx(cloth));
            p.FillEllipse(hand->x, hand->y, 2.5 + o, 2.5 + o, idx(skin));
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

// The three ways a weapon is held, by the offset tables the battle draws it with: ordinary weapons
// (swords, staves, maces) swing over the bearer, thrust weapons (lances) are held level under it, and
// animated weapons (bows) are drawn under it, upright, one cell a frame.
enum class Grip { kOrdinary, kThrust, kBow };

// Where a held weapon is gripped in its 32 x 80 cell: ordinary weapons stand upright with the grip at
// the bottom, a lance points up with the grip near its butt, a bow is held at the middle of its arc.
Point GripOf(Grip kind) {
    switch (kind) {
        case Grip::kOrdinary:
            return {22, 76};
        case Grip::kThrust:
            return {16, 72};
        case Grip::kBow:
            return {6, 40};
    }
    return {16, 40};
}

// The built-in offset of a weapon cell from its bearer's cell, in texels: table 0, 2 or 4 across,
// the next one down, the row of the bearer's character id (the special foes use the rows of id 0).
int WeaponOffset(int table, int character, int phase) {
    const worldtables::SpriteTableSource& source = worldtables::kSpriteTables1to6[table];
    return source.distinctRows[source.rowLetters[character] - 'A'][phase];
}

// Where the bearer's hand meets the grip in the pose of an action phase, in texels of its 64 x 80 cell:
// the weapon cell stands at its offset and turns about its centre by the angle the battle gives it.
Point HandAt(Grip kind, int character, int phase) {
    const int table = kind == Grip::kOrdinary ? 0 : (kind == Grip::kThrust ? 2 : 4);
    const double turn =
        kind == Grip::kOrdinary ? worldtables::kSpriteRowA[phase] : (kind == Grip::kThrust ? 192 : 0);
    const double a = turn * 2 * kPi / 256;
    const Point grip = GripOf(kind);
    const double du = grip.x - 16;
    const double dv = grip.y - 40;
    return {WeaponOffset(table, character, phase) + 16 + du * std::cos(a) - dv * std::sin(a),
            WeaponOffset(table + 1, character, phase) + 40 + du * std::sin(a) + dv * std::cos(a)};
}

// A battle sheet in the cells the battle's poses read, the figure in side view facing left:
// - rows at y 0, 80 and 160 of eight 64 x 80 cells (standing, asleep, numbed, stone, casting and the
//   weapon swings), but the knocked-out pose at (128, 0), 80 texels wide, lying down;
// - the swings of the three grips in x 256..511 of those rows (ordinary at y 0, thrust at 80, bow at
//   160), phases 6 and 7, 5, 4 and 0..3 from the left, each with the hand where the weapon is held;
// - the row at y 256 of eight 32 x 80 cells from x 256 (the walk of an escape or a change of row,
//   then the victory turn), and at y 336 four more from x 256 (the turn goes on) and two 64 x 80
//   cells at x 384 and 448 (bare-handed blows);
// - two 64 x 80 cells at (384, 416) and (448, 416): an item or a spell released, and the victory pose.
void PaintBattlePoses(PalettePicture& p, const Look& look, int character) {
    constexpr int kSwingPhases[4] = {6, 5, 4, 0};
    constexpr double kSwingSteps[4] = {0.5, 1.0, 0.0, 0.0};
    const Grip grips[3] = {Grip::kOrdinary, Grip::kThrust, Grip::kBow};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 8; ++col) {
            if (row == 0 && col == 3) continue;  // under the knocked-out pose
            if (col < 4) {
                Person(p, col * 64 + 16, row * 80, look, 2, ((col % 5) - 2) / 2.0);
                continue;
            }
            const Point at = HandAt(grips[row], character, kSwingPhases[col - 4]);
            const Point hand = {col * 64 + at.x, row * 80 + at.y};
            Person(p, col * 64 + 16, row * 80, look, 2, kSwingSteps[col - 4], &hand);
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

// The top-left corner of weapon cell n: column n mod 8, row n / 8; rows 3..5 lie in the second quarter
// (x + 256), rows 6 and on in the third (y + 256).
Point WeaponCell(int n) {
    const int row = n / 8;
    const int quarter = row < 3 ? 0 : (row < 6 ? 1 : 2);
    return {(n % 8) * 32.0 + (quarter == 1 ? 256 : 0), (row % 3) * 80.0 + (quarter == 2 ? 256 : 0)};
}

struct Metal {
    Rgb blade;
    Rgb trim;
};

// Tier t of a series: from plain copper and iron to silver, gold and glowing blades.
Metal MetalOf(int tier) {
    const Metal metals[10] = {
        {{200, 130, 80}, {150, 90, 30}},    {{190, 195, 205}, {110, 80, 40}},
        {{215, 225, 240}, {90, 90, 110}},   {{255, 140, 80}, {200, 60, 30}},
        {{170, 220, 255}, {60, 120, 200}},  {{225, 230, 245}, {60, 70, 160}},
        {{235, 240, 255}, {180, 180, 200}}, {{230, 230, 230}, {120, 70, 30}},
        {{250, 220, 150}, {160, 40, 40}},   {{255, 255, 210}, {240, 200, 60}},
    };
    return metals[std::clamp(tier, 0, 9)];
}

// An upright blade with its grip at (x + 22, y + 76).
void Sword(PalettePicture& p, Point c, int tier) {
    const Metal m = MetalOf(tier);
    const uint8_t dark = p.Colour({30, 30, 50});
    const double u = c.x + 22;
    const double tip = c.y + 36 - tier;
    p.FillPolygon({{u - 3, c.y + 67}, {u - 3, tip + 6}, {u, tip - 1}, {u + 3, tip + 6}, {u + 3, c.y + 67}},
                  dark);
    p.FillPolygon({{u - 2, c.y + 67}, {u - 2, tip + 6}, {u, tip}, {u + 2, tip + 6}, {u + 2, c.y + 67}},
                  p.Colour(m.blade));
    p.Line(u, tip + 5, u, c.y + 66, 1, p.Mix(m.blade, {255, 255, 255}, 0.6));
    p.FillRect(static_cast<int>(u) - 7, static_cast<int>(c.y) + 67, 15, 3, p.Colour(m.trim));
    p.FillRect(static_cast<int>(u) - 1, static_cast<int>(c.y) + 70, 3, 8, p.Colour({110, 70, 40}));
    p.FillEllipse(u + 0.5, c.y + 78, 2, 1.5, p.Colour(m.trim));
}

// A staff with an orb or a crystal at its head; the grip at the bottom.
void Staff(PalettePicture& p, Point c, int tier) {
    const Metal m = MetalOf(tier);
    const double u = c.x + 22;
    p.Line(u, c.y + 79, u, c.y + 22, 4, p.Colour({40, 26, 18}));
    p.Line(u, c.y + 79, u, c.y + 22, 2, p.Colour({150, 100, 55}));
    p.FillEllipse(u, c.y + 16, 6, 6, p.Colour({30, 30, 50}));
    p.FillEllipse(u, c.y + 16, 5, 5, p.Colour(m.trim));
    p.FillEllipse(u - 1.5, c.y + 14.5, 2, 2, p.Mix(m.trim, {255, 255, 255}, 0.7));
}

// A mace: a short handle and a studded head.
void Mace(PalettePicture& p, Point c, int tier) {
    const Metal m = MetalOf(tier);
    const double u = c.x + 22;
    p.Line(u, c.y + 79, u, c.y + 44, 4, p.Colour({40, 26, 18}));
    p.Line(u, c.y + 79, u, c.y + 44, 2, p.Colour({130, 85, 45}));
    p.FillEllipse(u, c.y + 38, 8, 9, p.Colour({30, 30, 50}));
    p.FillEllipse(u, c.y + 38, 7, 8, p.Colour(m.blade));
    for (int k = 0; k < 4; ++k)
        p.FillEllipse(u - 4 + 8 * (k % 2), c.y + 33 + 9 * (k / 2), 1.5, 1.5, p.Colour(m.trim));
}

// A lance pointing up; its butt at the bottom, gripped near it.
void Lance(PalettePicture& p, Point c, int tier) {
    const Metal m = MetalOf(tier);
    const double u = c.x + 16;
    p.Line(u, c.y + 78, u, c.y + 14, 4, p.Colour({40, 26, 18}));
    p.Line(u, c.y + 78, u, c.y + 14, 2, p.Colour({150, 100, 55}));
    p.FillPolygon({{u - 5, c.y + 16}, {u, c.y + 1}, {u + 5, c.y + 16}}, p.Colour({30, 30, 50}));
    p.FillPolygon({{u - 4, c.y + 15}, {u, c.y + 3}, {u + 4, c.y + 15}}, p.Colour(m.blade));
    p.FillRect(static_cast<int>(u) - 3, static_cast<int>(c.y) + 16, 7, 2, p.Colour(m.trim));
}

// Frame f of a bow held at (x + 6, y + 40), the arc bowing to the left: 0 ready, 1 drawn with an arrow
// nocked, 2 just loosed, 3 at rest again.
void Bow(PalettePicture& p, Point c, int tier, int f) {
    const Metal m = MetalOf(tier);
    const uint8_t wood = p.Colour(m.trim);
    const uint8_t dark = p.Colour({30, 20, 20});
    const uint8_t string = p.Colour({235, 235, 220});
    const double pull = f == 1 ? 12 : 0;
    double px = c.x + 12;
    double py = c.y + 8;
    for (int k = 1; k <= 16; ++k) {
        const double t = k / 16.0;
        const double nx = c.x + 12 - 8 * std::sin(t * kPi) - (f == 1 ? 2 * std::sin(t * kPi) : 0);
        const double ny = c.y + 8 + 64 * t;
        p.Line(px, py, nx, ny, 4, dark);
        p.Line(px, py, nx, ny, 2, wood);
        px = nx;
        py = ny;
    }
    p.Line(c.x + 12, c.y + 8, c.x + 12 + pull, c.y + 40, 1, string);
    p.Line(c.x + 12 + pull, c.y + 40, c.x + 12, c.y + 72, 1, string);
    if (f == 1) {
        p.Line(c.x + 24, c.y + 40, c.x + 1, c.y + 40, 1.5, p.Colour({150, 100, 55}));
        p.FillPolygon({{c.x + 4, c.y + 37}, {c.x, c.y + 40}, {c.x + 4, c.y + 43}}, p.Colour(m.blade));
    }
    if (f == 2) {
        for (int k = 0; k < 3; ++k) p.Line(c.x + 14, c.y + 36 + 4 * k, c.x + 20, c.y + 36 + 4 * k, 1, string);
    }
}

}  // namespace

void PaintBattleSheet(PalettePicture& p, int character) {
    PaintBattlePoses(p, LookOf(character), character);
}

void PaintWeapons(PalettePicture& p) {
    // Each weapon's cell as its items name it: swords 0..9, staves 12..20, maces 21..29, lances 32..39
    // (35 would be swung, not thrust), bows at 48, 52, 56, 60 and 64 with the three cells after each
    // their later frames. The tier is the place in the series.
    for (int n = 0; n <= 9; ++n) Sword(p, WeaponCell(n), n);
    for (int n = 12; n <= 20; ++n) Staff(p, WeaponCell(n), n - 12);
    for (int n = 21; n <= 29; ++n) Mace(p, WeaponCell(n), n - 20);
    for (int n = 32; n <= 39; ++n) {
        if (n != 35) Lance(p, WeaponCell(n), n - 32);
    }
    for (int bow = 0; bow < 5; ++bow) {
        for (int f = 0; f < 4; ++f) Bow(p, WeaponCell(48 + 4 * bow + f), 2 * bow, f);
    }
}

void PaintSpecialFoes(PalettePicture& p) {
    // Hooded figures in dark robes, posed like the party (the battle mirrors special foes, so they
    // face the party from the left side).
    Look look = LookOf(45);
    look.clothes = {60, 30, 80};
    look.hair = {30, 20, 40};
    PaintBattlePoses(p, look, 0);
}
