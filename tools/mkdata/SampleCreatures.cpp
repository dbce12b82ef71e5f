#include <algorithm>
#include <cmath>

#include "tools/mkdata/SamplePictures.h"

// The ordinary enemies: each monster of the formations is its own creature, drawn as its name says, in
// the top-left cell of its quarter of its region's sheet, facing the party on the right; the cell to
// its right is the same creature attacking.
namespace {

constexpr double kPi = 3.14159265358979323846;

// One creature's colours: the body, a second colour (wings, cap, robe trim, markings), a third (horn,
// weapon, stinger), and the eyes.
struct Hues {
    Rgb body;
    Rgb second;
    Rgb third;
    Rgb eye;
};

// The cell the creature stands in, its top-left corner, and whether it attacks.
struct Cell {
    double x;
    double y;
    bool attack;
};

class Painter {
public:
    Painter(PalettePicture& p, const Hues& h) : p_(p), h_(h), outline_(p.Colour({20, 16, 24})) {}

    uint8_t Body() { return p_.Colour(h_.body); }
    uint8_t Shade() { return p_.Mix(h_.body, {0, 0, 0}, 0.3); }
    uint8_t Light() { return p_.Mix(h_.body, {255, 255, 255}, 0.35); }
    uint8_t Second() { return p_.Colour(h_.second); }
    uint8_t Third() { return p_.Colour(h_.third); }
    uint8_t Outline() const { return outline_; }

    // An ellipse with a one-texel outline.
    void Blob(double cx, double cy, double rx, double ry, uint8_t fill) {
        p_.FillEllipse(cx, cy, rx + 1, ry + 1, outline_);
        p_.FillEllipse(cx, cy, rx, ry, fill);
    }
    void Poly(const std::vector<std::pair<double, double>>& points, uint8_t fill) {
        // The outline: the same polygon a texel out in every direction.
        for (const auto& [dx, dy] : {std::pair{-1.0, 0.0}, {1.0, 0.0}, {0.0, -1.0}, {0.0, 1.0}}) {
            std::vector<std::pair<double, double>> moved = points;
            for (auto& pt : moved) {
                pt.first += dx;
                pt.second += dy;
            }
            p_.FillPolygon(moved, outline_);
        }
        p_.FillPolygon(points, fill);
    }
    void Limb(double x0, double y0, double x1, double y1, double width, uint8_t fill) {
        p_.Line(x0, y0, x1, y1, width + 2, outline_);
        p_.Line(x0, y0, x1, y1, width, fill);
    }
    // An eye looking right: white, then the pupil toward the party.
    void Eye(double cx, double cy, double r) {
        p_.FillEllipse(cx, cy, r, r, p_.Colour({255, 255, 255}));
        p_.FillEllipse(cx + r * 0.35, cy, r * 0.55, r * 0.6, p_.Colour(h_.eye));
    }
    void Fangs(double x, double y, int count) {
        const uint8_t white = p_.Colour({250, 250, 240});
        for (int k = 0; k < count; ++k)
            p_.FillPolygon({{x + 3 * k, y}, {x + 3 * k + 2, y}, {x + 3 * k + 1, y + 3}}, white);
    }
    PalettePicture& Picture() { return p_; }

private:
    PalettePicture& p_;
    Hues h_;
    uint8_t outline_;
};

// A drop of living jelly with a pointed top.
void Slime(Painter& d, Cell c) {
    const double lean = c.attack ? 6 : 0;
    const double cx = c.x + 30 + lean;
    const double cy = c.y + 62;
    const double rx = c.attack ? 24 : 21;
    const double ry = c.attack ? 13 : 16;
    d.Blob(cx, cy, rx, ry, d.Body());
    d.Poly({{cx - 7 - lean, cy - ry + 4}, {cx - 2 - lean * 1.5, cy - ry - 12}, {cx + 6, cy - ry + 4}},
           d.Body());
    d.Picture().FillEllipse(cx + 3, cy + 7, rx * 0.6, ry * 0.35, d.Shade());
    d.Picture().FillEllipse(cx - 9, cy - 6, 4, 3, d.Light());
    d.Eye(cx + 4, cy - 2, 3.5);
    d.Eye(cx + 13, cy - 2, 3.5);
    if (c.attack) d.Picture().FillEllipse(cx + 10, cy + 6, 4, 2, d.Outline());
}

// A bat with spread wings, ears and, for the blood-drinking kind, fangs.
void Bat(Painter& d, Cell c, bool fangs) {
    const double cx = c.x + 32 + (c.attack ? 2 : 0);
    const double cy = c.y + (c.attack ? 50 : 38);
    const double flap = c.attack ? 14 : -10;
    for (int side = -1; side <= 1; side += 2) {
        d.Poly({{cx + side * 5, cy - 4},
                {cx + side * 28, cy - 6 + flap},
                {cx + side * 24, cy + 6 + flap * 0.5},
                {cx + side * 17, cy + 2 + flap * 0.3},
                {cx + side * 12, cy + 9},
                {cx + side * 6, cy + 6}},
               d.Second());
    }
    d.Blob(cx, cy, 9, 10, d.Body());
    d.Poly({{cx - 7, cy - 6}, {cx - 5, cy - 17}, {cx - 1, cy - 8}}, d.Body());
    d.Poly({{cx + 1, cy - 8}, {cx + 5, cy - 17}, {cx + 7, cy - 6}}, d.Body());
    d.Eye(cx - 2, cy - 2, 2.5);
    d.Eye(cx + 5, cy - 2, 2.5);
    if (fangs || c.attack) d.Fangs(cx - 1, cy + 5, 2);
}

// A rabbit with long ears and a horn on its brow, pointing at the party.
void HornedRabbit(Painter& d, Cell c) {
    const double lunge = c.attack ? 8 : 0;
    const double cx = c.x + 26 + lunge;
    const double cy = c.y + 62 + (c.attack ? 2 : 0);
    d.Blob(cx - 12, cy + 2, 5, 5, d.Light());  // the tail
    d.Blob(cx, cy, 15, 11, d.Body());
    d.Limb(cx + 8, cy + 8, cx + 11 + lunge * 0.5, cy + 14, 4, d.Body());
    d.Limb(cx - 8, cy + 8, cx - 10, cy + 14, 5, d.Body());
    const double hx = cx + 15;
    const double hy = cy - 10 - (c.attack ? -2 : 0);
    d.Limb(hx - 3, hy - 6, hx - 9 - (c.attack ? 4 : 0), hy - 24, 4, d.Body());
    d.Limb(hx + 1, hy - 6, hx - 2 - (c.attack ? 4 : 0), hy - 25, 4, d.Body());
    d.Blob(hx, hy, 9, 8, d.Body());
    d.Poly({{hx + 5, hy - 6}, {hx + 19 + (c.attack ? 4 : 0), hy - 11}, {hx + 7, hy - 1}}, d.Third());
    d.Picture().FillEllipse(hx + 8, hy + 3, 1.5, 1.5, d.Picture().Colour({230, 120, 140}));
    d.Eye(hx + 3, hy - 1, 2.5);
}

// A mushroom with a face on its stem and spots on its cap; it puffs spores when it attacks.
void Mushroom(Painter& d, Cell c) {
    const double tilt = c.attack ? 5 : 0;
    const double cx = c.x + 30;
    const double base = c.y + 76;
    d.Poly({{cx - 8, base}, {cx - 6, base - 26}, {cx + 6 + tilt, base - 26}, {cx + 9, base}}, d.Body());
    d.Eye(cx - 1 + tilt, base - 17, 2.5);
    d.Eye(cx + 5 + tilt, base - 17, 2.5);
    d.Picture().FillRect(static_cast<int>(cx + 1 + tilt), static_cast<int>(base - 10), 4, 2, d.Outline());
    const double capX = cx + tilt * 1.5;
    const double capY = base - 32;
    d.Poly({{capX - 22, capY + 6},
            {capX - 16, capY - 10},
            {capX, capY - 16},
            {capX + 16, capY - 10},
            {capX + 22, capY + 6}},
           d.Second());
    d.Picture().FillRect(static_cast<int>(capX - 21), static_cast<int>(capY + 3), 43, 3, d.Outline());
    const uint8_t spot = d.Third();
    d.Picture().FillEllipse(capX - 10, capY - 4, 3.5, 3, spot);
    d.Picture().FillEllipse(capX + 3, capY - 10, 3, 2.5, spot);
    d.Picture().FillEllipse(capX + 12, capY - 2, 3, 2.5, spot);
    if (c.attack) {
        for (int k = 0; k < 7; ++k) {
            d.Picture().FillEllipse(capX + 20 + 3 * (k % 3), capY - 8 + 5 * k * 0.7, 1.5, 1.5, d.Light());
        }
    }
}

enum class Beast { kWolf, kCat, kBadger, kHorned };

// A four-legged animal with its head to the right: a wolf, a wild cat, a badger or a horned beast.
void FourLegged(Painter& d, Cell c, Beast kind) {
    const double lunge = c.attack ? 6 : 0;
    const double bx = c.x + 26 + lunge;
    const double by = c.y + 56;
    const double w = kind == Beast::kBadger ? 17 : 16;
    const double h = kind == Beast::kBadger ? 10 : 9;
    // Tail, legs, body.
    if (kind == Beast::kCat) {
        d.Limb(bx - w + 2, by - 2, bx - w - 6, by - 16, 3, d.Body());
    } else if (kind != Beast::kBadger) {
        d.Limb(bx - w + 2, by - 2, bx - w - 8, by + 4, 5, d.Body());
    }
    const double reach = c.attack ? 5 : 0;
    d.Limb(bx - w + 5, by + 4, bx - w + 3, by + 20, 4, d.Shade());
    d.Limb(bx + w - 5, by + 4, bx + w - 2 + reach, by + 20, 4, d.Shade());
    d.Limb(bx - w + 9, by + 4, bx - w + 9, by + 20, 4, d.Body());
    d.Limb(bx + w - 9, by + 4, bx + w - 7 + reach, by + 20, 4, d.Body());
    d.Blob(bx, by, w, h, d.Body());
    if (kind == Beast::kCat) {
        for (int k = 0; k < 3; ++k)
            d.Picture().Line(bx - 8 + 7 * k, by - 8, bx - 10 + 7 * k, by + 2, 2, d.Second());
    }
    if (kind == Beast::kBadger) d.Picture().FillEllipse(bx, by - 5, w - 3, 3, d.Second());
    // Head: lower and further forward when it attacks.
    const double hx = bx + w + 3 + (c.attack ? 3 : 0);
    const double hy = by - 9 + (c.attack ? 5 : 0);
    d.Poly({{hx - 6, hy - 5}, {hx - 4, hy - 15}, {hx, hy - 6}}, d.Body());
    d.Poly({{hx + 1, hy - 6}, {hx + 4, hy - 15}, {hx + 6, hy - 4}}, d.Body());
    d.Blob(hx, hy, 8, 7, d.Body());
    const double snout = kind == Beast::kWolf || kind == Beast::kHorned ? 10 : 6;
    d.Blob(hx + 6, hy + 3, snout * 0.6, 4, kind == Beast::kBadger ? d.Second() : d.Light());
    d.Picture().FillEllipse(hx + 6 + snout * 0.55, hy + 2, 1.5, 1.5, d.Outline());
    if (kind == Beast::kBadger) d.Picture().Line(hx - 6, hy - 3, hx + 9, hy, 2, d.Second());
    if (kind == Beast::kHorned) {
        d.Poly({{hx - 3, hy - 6}, {hx - 10, hy - 20}, {hx + 1, hy - 8}}, d.Third());
        d.Poly({{hx + 2, hy - 7}, {hx + 4, hy - 22}, {hx + 6, hy - 6}}, d.Third());
    }
    d.Eye(hx + 2, hy - 2, 2);
    if (c.attack) d.Fangs(hx + 5, hy + 6, 2);
}

// A giant flower: a stem with leaves and a head of petals round a mouth full of teeth.
void BitingFlower(Painter& d, Cell c) {
    const double lunge = c.attack ? 10 : 0;
    const double base = c.y + 76;
    const double hx = c.x + 30 + lunge;
    const double hy = c.y + 34 + (c.attack ? 4 : 0);
    d.Limb(c.x + 28, base, c.x + 26, base - 20, 4, d.Third());
    d.Limb(c.x + 26, base - 20, hx, hy + 8, 4, d.Third());
    d.Poly({{c.x + 27, base - 12}, {c.x + 12, base - 20}, {c.x + 16, base - 8}}, d.Third());
    d.Poly({{c.x + 28, base - 16}, {c.x + 42, base - 24}, {c.x + 40, base - 12}}, d.Third());
    for (int k = 0; k < 7; ++k) {
        const double a = k * 2 * kPi / 7;
        d.Blob(hx + 11 * std::cos(a), hy + 11 * std::sin(a), 6, 6, d.Body());
    }
    d.Blob(hx, hy, 9, 9, d.Second());
    const double open = c.attack ? 5 : 2;
    d.Picture().FillEllipse(hx + 2, hy, 6, open, d.Outline());
    d.Fangs(hx - 3, hy - open, 3);
}

enum class Arm { kClub, kSword, kSpear, kGreatSword };

// Someone on two legs: a goblin with a club, a warrior of shadows, a knight in iron, a tower's sentry.
void Fighter(Painter& d, Cell c, Arm arm, bool helmet, double size) {
    const double cx = c.x + 28 + (c.attack ? 4 : 0);
    const double foot = c.y + 76;
    const double s = size;
    d.Limb(cx - 4, foot - 22 * s, cx - 6 - (c.attack ? 3 : 0), foot - 1, 5, d.Shade());
    d.Limb(cx + 4, foot - 22 * s, cx + 6 + (c.attack ? 4 : 0), foot - 1, 5, d.Shade());
    d.Poly({{cx - 9 * s, foot - 44 * s},
            {cx + 9 * s, foot - 44 * s},
            {cx + 10 * s, foot - 20 * s},
            {cx - 10 * s, foot - 20 * s}},
           d.Body());
    d.Picture().FillRect(static_cast<int>(cx - 9 * s), static_cast<int>(foot - 26 * s),
                         static_cast<int>(18 * s), 2, d.Second());
    const double hy = foot - 52 * s;
    d.Blob(cx + 1, hy, 7 * s, 7 * s, helmet ? d.Second() : d.Light());
    if (helmet) {
        d.Picture().FillRect(static_cast<int>(cx - 1), static_cast<int>(hy - 1), static_cast<int>(7 * s), 3,
                             d.Outline());
        d.Picture().FillEllipse(cx + 4, hy, 1.5, 1, d.Picture().Colour({255, 80, 60}));
    } else {
        d.Eye(cx + 4, hy - 1, 2);
        if (arm == Arm::kClub) d.Poly({{cx - 5, hy - 3}, {cx - 13, hy - 9}, {cx - 6, hy + 1}}, d.Light());
    }
    // The weapon arm: raised behind in waiting, swung down at the party in the attack.
    const double sx = cx + 2;
    const double sy = foot - 41 * s;
    const double hxw = c.attack ? cx + 14 : cx + 10;
    const double hyw = c.attack ? sy + 8 : sy - 12;
    if (arm == Arm::kSpear) {
        const double tx = c.attack ? hxw + 16 : hxw + 2;
        const double ty = c.attack ? hyw - 2 : hyw - 22;
        d.Limb(hxw - (tx - hxw) * 0.6, hyw - (ty - hyw) * 0.6, tx, ty, 2, d.Picture().Colour({120, 80, 40}));
        d.Poly({{tx - 3, ty + 2}, {tx + (c.attack ? 8 : 0), ty - (c.attack ? 0 : 8)}, {tx + 3, ty - 2}},
               d.Third());
    } else {
        const double len = arm == Arm::kGreatSword ? 22 : (arm == Arm::kClub ? 15 : 19);
        const double a = c.attack ? 0.35 : -1.35;
        const double tx = hxw + len * std::cos(a);
        const double ty = hyw + len * std::sin(a);
        const double width = arm == Arm::kClub ? 5 : (arm == Arm::kGreatSword ? 4 : 3);
        d.Limb(hxw, hyw, tx, ty, width, arm == Arm::kClub ? d.Picture().Colour({140, 95, 50}) : d.Third());
    }
    d.Limb(sx, sy, hxw, hyw, 4, d.Body());
    if (arm == Arm::kGreatSword) d.Blob(cx - 9 * s, foot - 34 * s, 6, 9, d.Second());  // a shield
}

// A caster in a long robe with a hood or a pointed hat and a staff that glows when a spell is cast.
void Caster(Painter& d, Cell c, bool hat) {
    const double cx = c.x + 28;
    const double foot = c.y + 76;
    d.Poly({{cx - 7, foot - 44}, {cx + 7, foot - 44}, {cx + 14, foot}, {cx - 14, foot}}, d.Body());
    d.Picture().FillRect(static_cast<int>(cx - 13), static_cast<int>(foot - 4), 27, 3, d.Second());
    d.Picture().Line(cx, foot - 42, cx, foot - 4, 2, d.Second());
    const double hy = foot - 50;
    d.Blob(cx + 1, hy, 7, 7, d.Body());
    d.Picture().FillEllipse(cx + 3, hy + 1, 4, 4.5, d.Outline());
    d.Picture().FillEllipse(cx + 3, hy, 1.2, 1.2, d.Picture().Colour({255, 230, 90}));
    d.Picture().FillEllipse(cx + 6, hy, 1.2, 1.2, d.Picture().Colour({255, 230, 90}));
    if (hat) {
        d.Poly({{cx - 10, hy - 4}, {cx + 12, hy - 4}, {cx - 4, hy - 26}}, d.Second());
    } else {
        d.Poly({{cx - 8, hy + 2}, {cx - 4, hy - 10}, {cx + 8, hy - 8}, {cx + 9, hy - 2}}, d.Body());
    }
    const double sx = cx + 12 + (c.attack ? 4 : 0);
    const double top = foot - (c.attack ? 64 : 54);
    d.Limb(sx, foot - 2, sx + (c.attack ? 6 : 0), top, 2, d.Picture().Colour({120, 80, 40}));
    d.Limb(cx + 3, foot - 38, sx + (c.attack ? 3 : 0), foot - 34 - (c.attack ? 8 : 0), 4, d.Body());
    d.Blob(sx + (c.attack ? 6 : 0), top, c.attack ? 5 : 3.5, c.attack ? 5 : 3.5, d.Third());
    if (c.attack) {
        const double ox = sx + 6;
        for (int k = 0; k < 6; ++k) {
            const double a = k * kPi / 3;
            d.Picture().Line(ox + 7 * std::cos(a), top + 7 * std::sin(a), ox + 11 * std::cos(a),
                             top + 11 * std::sin(a), 1, d.Third());
        }
    }
}

// A lizard of rock, low and long, with a ridged back.
void RockLizard(Painter& d, Cell c) {
    const double lunge = c.attack ? 6 : 0;
    const double cx = c.x + 26 + lunge;
    const double cy = c.y + 64;
    d.Limb(cx - 14, cy + 2, cx - 28, cy + 8, 5, d.Body());
    d.Limb(cx - 8, cy + 4, cx - 12, cy + 12, 4, d.Shade());
    d.Limb(cx + 8, cy + 4, cx + 12 + lunge * 0.5, cy + 12, 4, d.Shade());
    d.Blob(cx, cy, 16, 7, d.Body());
    for (int k = 0; k < 5; ++k)
        d.Poly({{cx - 12 + 6 * k, cy - 5}, {cx - 9 + 6 * k, cy - 11}, {cx - 6 + 6 * k, cy - 5}}, d.Second());
    const double hx = cx + 18;
    const double hy = cy - 3;
    d.Blob(hx, hy, 8, 5, d.Body());
    if (c.attack) {
        d.Picture().FillPolygon({{hx + 2, hy + 1}, {hx + 10, hy - 1}, {hx + 10, hy + 5}}, d.Outline());
        d.Fangs(hx + 3, hy + 1, 2);
    }
    d.Eye(hx + 1, hy - 2, 2);
}

// A scorpion: claws toward the party, the tail curled over its back, the sting striking in the attack.
void Scorpion(Painter& d, Cell c) {
    const double cx = c.x + 26 + (c.attack ? 4 : 0);
    const double cy = c.y + 66;
    for (int k = 0; k < 3; ++k) {
        d.Limb(cx - 6 + 6 * k, cy + 3, cx - 10 + 6 * k, cy + 10, 2, d.Shade());
        d.Limb(cx - 4 + 6 * k, cy + 3, cx + 2 + 6 * k, cy + 10, 2, d.Shade());
    }
    d.Blob(cx, cy, 13, 6, d.Body());
    d.Limb(cx + 10, cy - 1, cx + 20, cy - 6, 3, d.Body());
    d.Blob(cx + 23, cy - 8, 5, 3.5, d.Body());
    d.Poly({{cx + 26, cy - 10}, {cx + 33, cy - 13}, {cx + 28, cy - 7}}, d.Body());
    // The tail in segments from the back.
    double tx = cx - 12;
    double ty = cy - 2;
    const double curl[5][2] = {{-18, -10}, {-18, -24}, {-8, -34}, {4, -36}, {12, -30}};
    const double strike[5][2] = {{-16, -12}, {-10, -26}, {2, -32}, {14, -30}, {24, -22}};
    for (int k = 0; k < 5; ++k) {
        const double nx = cx + (c.attack ? strike[k][0] : curl[k][0]);
        const double ny = cy + (c.attack ? strike[k][1] : curl[k][1]);
        d.Limb(tx, ty, nx, ny, 5 - 0.5 * k, d.Body());
        tx = nx;
        ty = ny;
    }
    d.Poly({{tx - 2, ty - 2}, {tx + 6, ty + 4}, {tx + 1, ty + 3}}, d.Third());
    d.Eye(cx + 7, cy - 4, 1.5);
}

// A golem of stacked stones with heavy fists and glowing eyes.
void Golem(Painter& d, Cell c) {
    const double cx = c.x + 28 + (c.attack ? 3 : 0);
    const double foot = c.y + 76;
    d.Poly({{cx - 10, foot - 22}, {cx - 4, foot - 22}, {cx - 4, foot}, {cx - 12, foot}}, d.Shade());
    d.Poly({{cx + 4, foot - 22}, {cx + 10, foot - 22}, {cx + 12, foot}, {cx + 4, foot}}, d.Shade());
    d.Poly({{cx - 16, foot - 52}, {cx + 16, foot - 52}, {cx + 13, foot - 20}, {cx - 13, foot - 20}},
           d.Body());
    d.Picture().Line(cx - 12, foot - 38, cx + 12, foot - 36, 1, d.Second());
    d.Picture().Line(cx - 2, foot - 52, cx + 1, foot - 37, 1, d.Second());
    d.Poly({{cx - 7, foot - 64}, {cx + 8, foot - 64}, {cx + 9, foot - 52}, {cx - 8, foot - 52}}, d.Body());
    d.Picture().FillRect(static_cast<int>(cx + 1), static_cast<int>(foot - 60), 3, 2, d.Third());
    d.Picture().FillRect(static_cast<int>(cx + 5), static_cast<int>(foot - 60), 3, 2, d.Third());
    d.Limb(cx - 15, foot - 48, cx - 20, foot - 28, 7, d.Body());
    d.Blob(cx - 20, foot - 25, 6, 5, d.Shade());
    const double fx = c.attack ? cx + 30 : cx + 19;
    const double fy = c.attack ? foot - 44 : foot - 26;
    d.Limb(cx + 15, foot - 48, fx, fy, 7, d.Body());
    d.Blob(fx, fy + (c.attack ? 0 : 2), 7, 6, d.Shade());
}

enum class Kind {
    kSlime,
    kBat,
    kVampireBat,
    kHornedRabbit,
    kMushroom,
    kWolf,
    kWildCat,
    kFlower,
    kGoblin,
    kLizard,
    kBadger,
    kDarkMage,
    kScorpion,
    kGolem,
    kShadowWarrior,
    kSorcerer,
    kSentry,
    kHornedBeast,
    kIronKnight,
    kArchmage,
};

struct Creature {
    Kind kind;
    Hues hues;
};

// Sheet r (the region of monsters 16 r + 1 .. 16 r + 4), quarter q: the monster 16 r + q + 1 of that name.
constexpr Creature kCreatures[5][4] = {
    {{Kind::kSlime, {{90, 200, 90}, {60, 150, 60}, {0, 0, 0}, {20, 40, 20}}},               // 草スライム
     {Kind::kBat, {{110, 80, 70}, {140, 100, 170}, {0, 0, 0}, {160, 20, 20}}},              // 大コウモリ
     {Kind::kHornedRabbit, {{235, 225, 210}, {0, 0, 0}, {230, 200, 120}, {200, 30, 40}}},   // 角ウサギ
     {Kind::kMushroom, {{235, 220, 190}, {150, 60, 170}, {210, 240, 110}, {40, 20, 40}}}},  // 毒キノコ
    {{Kind::kWolf, {{130, 135, 145}, {0, 0, 0}, {0, 0, 0}, {220, 180, 40}}},                // 森オオカミ
     {Kind::kVampireBat, {{60, 30, 40}, {150, 30, 40}, {0, 0, 0}, {255, 60, 60}}},     // 吸血コウモリ
     {Kind::kWildCat, {{220, 140, 60}, {120, 60, 20}, {0, 0, 0}, {60, 160, 40}}},      // 大ヤマネコ
     {Kind::kFlower, {{220, 60, 90}, {250, 200, 80}, {70, 150, 60}, {0, 0, 0}}}},      // 人食い花
    {{Kind::kGoblin, {{110, 160, 70}, {120, 80, 40}, {0, 0, 0}, {230, 40, 30}}},       // 洞窟ゴブリン
     {Kind::kLizard, {{140, 130, 115}, {100, 90, 80}, {0, 0, 0}, {240, 160, 30}}},     // 岩トカゲ
     {Kind::kBadger, {{70, 60, 55}, {235, 235, 225}, {0, 0, 0}, {30, 30, 30}}},        // 穴グマ
     {Kind::kDarkMage, {{40, 40, 90}, {120, 120, 200}, {140, 220, 255}, {0, 0, 0}}}},  // 闇の魔術師
    {{Kind::kScorpion, {{150, 60, 40}, {0, 0, 0}, {230, 220, 120}, {20, 20, 20}}},     // 大サソリ
     {Kind::kGolem, {{150, 150, 155}, {90, 90, 95}, {255, 120, 40}, {0, 0, 0}}},       // 石のゴーレム
     {Kind::kShadowWarrior, {{50, 40, 70}, {90, 70, 120}, {170, 160, 210}, {255, 60, 60}}},  // 影の戦士
     {Kind::kSorcerer, {{110, 40, 130}, {230, 190, 70}, {255, 120, 220}, {0, 0, 0}}}},       // 妖術師
    {{Kind::kSentry, {{120, 125, 140}, {170, 175, 190}, {220, 225, 235}, {0, 0, 0}}},        // 塔の番兵
     {Kind::kHornedBeast, {{130, 40, 40}, {0, 0, 0}, {230, 220, 190}, {255, 200, 40}}},      // 魔獣
     {Kind::kIronKnight, {{70, 75, 85}, {110, 115, 130}, {200, 205, 220}, {0, 0, 0}}},       // 鉄の騎士
     {Kind::kArchmage, {{235, 235, 240}, {220, 180, 60}, {120, 200, 255}, {0, 0, 0}}}},      // 大魔導士
};

void Paint(PalettePicture& p, const Creature& creature, Cell cell) {
    Painter d(p, creature.hues);
    switch (creature.kind) {
        case Kind::kSlime:
            return Slime(d, cell);
        case Kind::kBat:
            return Bat(d, cell, false);
        case Kind::kVampireBat:
            return Bat(d, cell, true);
        case Kind::kHornedRabbit:
            return HornedRabbit(d, cell);
        case Kind::kMushroom:
            return Mushroom(d, cell);
        case Kind::kWolf:
            return FourLegged(d, cell, Beast::kWolf);
        case Kind::kWildCat:
            return FourLegged(d, cell, Beast::kCat);
        case Kind::kBadger:
            return FourLegged(d, cell, Beast::kBadger);
        case Kind::kHornedBeast:
            return FourLegged(d, cell, Beast::kHorned);
        case Kind::kFlower:
            return BitingFlower(d, cell);
        case Kind::kGoblin:
            return Fighter(d, cell, Arm::kClub, false, 0.8);
        case Kind::kShadowWarrior:
            return Fighter(d, cell, Arm::kSword, false, 1.0);
        case Kind::kSentry:
            return Fighter(d, cell, Arm::kSpear, true, 1.0);
        case Kind::kIronKnight:
            return Fighter(d, cell, Arm::kGreatSword, true, 1.1);
        case Kind::kDarkMage:
        case Kind::kSorcerer:
            return Caster(d, cell, false);
        case Kind::kArchmage:
            return Caster(d, cell, true);
        case Kind::kLizard:
            return RockLizard(d, cell);
        case Kind::kScorpion:
            return Scorpion(d, cell);
        case Kind::kGolem:
            return Golem(d, cell);
    }
}

}  // namespace

void PaintEnemies(PalettePicture& p, int number) {
    // Four 256 x 256 quarters; the battle reads the two cells of 64 x 80 at the top left of a quarter:
    // the creature waiting, and beside it the same creature attacking.
    // Each is painted apart and laid into its cell, so that nothing of one pose reaches into the other.
    const int region = std::clamp(number, 0, 4);
    for (int q = 0; q < 4; ++q) {
        for (int pose = 0; pose < 2; ++pose) {
            PalettePicture cell;
            Paint(cell, kCreatures[region][q], {0, 0, pose == 1});
            const int x0 = (q % 2) * 256 + 64 * pose;
            const int y0 = (q / 2) * 256;
            for (int y = 0; y < 80; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const uint8_t index = cell.Get(x, y);
                    if (index != 0) p.Set(x0 + x, y0 + y, p.Colour(cell.Palette()[index]));
                }
            }
        }
    }
}
