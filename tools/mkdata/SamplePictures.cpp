#include "tools/mkdata/SamplePictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/FontRaster.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A repeatable pseudo-random number in [0, 1) for a position and a seed.
double Noise(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

Rgb Lerp(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto f = [t](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lround(u + (v - u) * t)); };
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b)};
}

// A colour ramp of n steps from a to b, as palette indices.
std::vector<uint8_t> Ramp(PalettePicture& p, Rgb a, Rgb b, int n) {
    std::vector<uint8_t> r;
    for (int i = 0; i < n; ++i) r.push_back(p.Mix(a, b, n == 1 ? 0.0 : static_cast<double>(i) / (n - 1)));
    return r;
}

uint8_t Pick(const std::vector<uint8_t>& ramp, double t) {
    const int n = static_cast<int>(ramp.size());
    int i = static_cast<int>(std::floor(std::clamp(t, 0.0, 1.0) * (n - 1) + 0.5));
    return ramp[std::clamp(i, 0, n - 1)];
}

// A soft star: a bright centre and, for the larger ones, four short rays.
void Star(PalettePicture& p, int x, int y, int size, uint8_t core, uint8_t glow) {
    if (size <= 0) {
        p.Set(x, y, glow);
        return;
    }
    for (int k = 1; k <= size; ++k) {
        p.Set(x - k, y, glow);
        p.Set(x + k, y, glow);
        p.Set(x, y - k, glow);
        p.Set(x, y + k, glow);
    }
    p.Set(x, y, core);
}

PalettePicture::TextStyle Style(int height, int width, Rgb fill, Rgb edge, int outline, Rgb outlineColour) {
    return {height, width, fill, edge, outline, outlineColour};
}

}  // namespace

void PaintTitleBackdrop(PalettePicture& p) {
    // A night sky rising past the window: every band, cloud and star repeats every 256 rows, so
    // the two stacked copies the title draws meet without a seam.
    const auto sky = Ramp(p, {8, 10, 40}, {48, 40, 110}, 24);
    const auto mist = Ramp(p, {60, 52, 128}, {150, 140, 200}, 8);
    for (int y = 0; y < 512; ++y) {
        const double band = 0.5 + 0.5 * std::sin(2 * kPi * (y % 256) / 256.0);
        for (int x = 0; x < 512; ++x) {
            const double across = 1.0 - std::abs(x - 208) / 300.0;
            const double t =
                0.15 + 0.55 * band * across + 0.08 * std::sin(2 * kPi * ((y % 256) / 128.0 + x / 173.0));
            p.Set(x, y, Pick(sky, t + 0.04 * (Noise(x / 4, (y % 256) / 4, 7) - 0.5)));
        }
    }
    // Drifting wisps of mist: clumps of long thin blobs, lighter on top, wrapping vertically.
    for (int i = 0; i < 16; ++i) {
        const double cx = Noise(i, 0, 11) * 470 + 20;
        const double cy = Noise(i, 1, 11) * 256;
        const double width = 40 + Noise(i, 2, 11) * 60;
        for (int b = 0; b < 7; ++b) {
            const double bx = cx + (Noise(i, 10 + b, 11) - 0.5) * width;
            const double by = cy + (Noise(i, 20 + b, 11) - 0.5) * 8;
            const double rx = 10 + Noise(i, 30 + b, 11) * 18;
            const double ry = 2 + Noise(i, 40 + b, 11) * 3;
            for (int copy = -1; copy <= 2; ++copy) {
                p.FillEllipse(bx, by + copy * 256 + 1, rx, ry, mist[0]);
                p.FillEllipse(bx, by + copy * 256, rx * 0.8, ry * 0.6, mist[2]);
                p.FillEllipse(bx - rx * 0.1, by + copy * 256 - ry * 0.3, rx * 0.5, ry * 0.3, mist[4]);
            }
        }
    }
    // Stars.
    const uint8_t white = p.Colour({255, 255, 240});
    const uint8_t glow = p.Colour({170, 180, 255});
    const uint8_t gold = p.Colour({255, 220, 140});
    for (int i = 0; i < 260; ++i) {
        const int x = static_cast<int>(Noise(i, 5, 3) * 512);
        const int y = static_cast<int>(Noise(i, 6, 3) * 256);
        const double r = Noise(i, 7, 3);
        const int size = r > 0.96 ? 2 : (r > 0.8 ? 1 : 0);
        for (int copy = -1; copy <= 2; ++copy)
            Star(p, x, y + copy * 256, size, i % 5 == 0 ? gold : white, glow);
    }
}

void PaintTitleSheet(PalettePicture& p) {
    // The logo (0, 0, 160, 48): the name in gold over a thin sword.
    const uint8_t steel = p.Colour({200, 210, 230});
    const uint8_t steelDark = p.Colour({90, 100, 130});
    const uint8_t hilt = p.Colour({150, 90, 30});
    p.Line(10, 40, 150, 40, 3, steelDark);
    p.Line(12, 40, 146, 40, 1, steel);
    p.FillPolygon({{146, 38}, {156, 40}, {146, 42}}, steel);
    p.FillRect(20, 34, 3, 13, hilt);
    p.FillRect(8, 39, 12, 3, hilt);
    p.TextCentred(80, -5, u"SELVO", Style(46, 22, {255, 226, 120}, {200, 140, 40}, 2, {70, 30, 10}));

    // The entries New (160, 0, 96, 32) and Continue (160, 32, 96, 32). The title underlines the chosen
    // entry 61 screen pixels (about 20 cell rows) below its top, and the entry bobs up to 16 pixels
    // lower: the words keep to the upper half of their cells so the line never crosses them.
    const auto entry = Style(19, 7, {255, 255, 255}, {180, 200, 255}, 2, {20, 40, 120});
    p.TextCentred(208, -3, u"New Game", entry);
    p.TextCentred(208, 29, u"Continue", entry);

    // The loading label (256, 0, 256, 44).
    p.TextCentred(384, 4, u"Now Loading...",
                  Style(34, 11, {255, 255, 255}, {200, 220, 255}, 2, {30, 30, 90}));

    // The loading picture (0, 256, 512, 256), shown from its top-left corner scaled three times:
    // a dusk over a castle on a hill with the moon above.
    const auto dusk = Ramp(p, {16, 12, 40}, {120, 60, 90}, 20);
    for (int y = 256; y < 512; ++y) {
        for (int x = 0; x < 512; ++x)
            p.Set(x, y, Pick(dusk, (y - 256) / 240.0 + 0.03 * (Noise(x / 3, y / 3, 5) - 0.5)));
    }
    const uint8_t moon = p.Colour({250, 240, 200});
    const uint8_t moonShade = p.Colour({210, 200, 170});
    p.FillEllipse(70, 310, 22, 22, moonShade);
    p.FillEllipse(67, 307, 20, 20, moon);
    const uint8_t white = p.Colour({255, 255, 255});
    for (int i = 0; i < 90; ++i) {
        const int x = static_cast<int>(Noise(i, 1, 9) * 430);
        const int y = 258 + static_cast<int>(Noise(i, 2, 9) * 120);
        p.Set(x, y, white);
    }
    const uint8_t hill = p.Colour({20, 16, 30});
    const uint8_t hillFar = p.Colour({50, 34, 60});
    std::vector<std::pair<double, double>> far{{0, 512}};
    for (int x = 0; x <= 512; x += 16)
        far.push_back({x, 430 - 18 * std::sin(x / 60.0) - 8 * std::sin(x / 23.0)});
    far.push_back({512, 512});
    p.FillPolygon(far, hillFar);
    std::vector<std::pair<double, double>> nearHill{{0, 512}};
    for (int x = 0; x <= 512; x += 8)
        nearHill.push_back({x, 470 - 30 * std::exp(-std::pow((x - 300) / 70.0, 2))});
    nearHill.push_back({512, 512});
    p.FillPolygon(nearHill, hill);
    // The castle on the hill: towers with battlements and lit windows.
    const uint8_t window = p.Colour({255, 200, 90});
    p.FillRect(262, 400, 76, 42, hill);
    for (int t = 0; t < 3; ++t) {
        const int tx = 252 + t * 38;
        const int top = t == 1 ? 372 : 388;
        p.FillRect(tx, top, 20, 442 - top, hill);
        for (int b = 0; b < 3; ++b) p.FillRect(tx + b * 8, top - 5, 4, 5, hill);
        p.FillRect(tx + 8, top + 10, 4, 6, window);
    }
    p.FillPolygon({{289, 372}, {300, 350}, {311, 372}}, hill);
    p.FillRect(282, 416, 4, 6, window);
    p.FillRect(314, 416, 4, 6, window);
}

void PaintEndPicture(PalettePicture& p) {
    // The end picture (0, 0, 512, 256): sunrise over the sea and the hills, with the words.
    const auto sky = Ramp(p, {250, 200, 120}, {70, 110, 190}, 24);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x)
            p.Set(x, y, Pick(sky, 1.0 - y / 160.0 + 0.02 * (Noise(x / 2, y / 2, 1) - 0.5)));
    }
    const uint8_t sun = p.Colour({255, 245, 200});
    const uint8_t halo = p.Colour({255, 220, 150});
    p.FillEllipse(208, 160, 40, 40, halo);
    p.FillEllipse(208, 160, 30, 30, sun);
    const auto sea = Ramp(p, {40, 80, 140}, {120, 160, 200}, 8);
    for (int y = 160; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            const double glitter =
                std::abs(x - 208) < 40 - (y - 160) / 6 && Noise(x / 3, y, 4) > 0.6 ? 1.0 : 0.0;
            p.Set(x, y,
                  glitter > 0 ? halo : Pick(sea, 0.6 - (y - 160) / 200.0 + 0.2 * Noise(x / 6, y / 2, 3)));
        }
    }
    const uint8_t hillNear = p.Colour({40, 70, 40});
    const uint8_t hillFar = p.Colour({80, 110, 70});
    // A headland on each side, sloping down into the sea.
    std::vector<std::pair<double, double>> far{{0, 256}, {0, 170}};
    for (int x = 0; x <= 110; x += 10) far.push_back({x, 170 + 14 * (x / 110.0) * (x / 110.0)});
    far.push_back({150, 256});
    p.FillPolygon(far, hillFar);
    std::vector<std::pair<double, double>> nearHill{{290, 256}};
    for (int x = 330; x <= 512; x += 8) nearHill.push_back({x, 196 - 56 * std::sin((x - 330) / 116.0)});
    nearHill.push_back({512, 256});
    p.FillPolygon(nearHill, hillNear);
    // Birds.
    const uint8_t bird = p.Colour({60, 50, 60});
    for (int i = 0; i < 5; ++i) {
        const double bx = 260 + i * 18 + Noise(i, 0, 2) * 10;
        const double by = 60 + Noise(i, 1, 2) * 30;
        p.Line(bx - 5, by - 2, bx, by, 1.2, bird);
        p.Line(bx, by, bx + 5, by - 2, 1.2, bird);
    }
    p.TextCentred(208, 40, u"The End", Style(48, 16, {255, 255, 255}, {255, 230, 190}, 2, {120, 60, 40}));
    p.TextCentred(208, 96, u"Thank you for playing",
                  Style(20, 7, {255, 250, 235}, {230, 200, 160}, 1, {110, 60, 40}));
}

void PaintWindowSkins(PalettePicture& p) {
    // Column s (x = 16 s) is skin s: rows 0..15 the fill, stretched over the window's inside, and
    // rows 16..31 the border tile, whose 4 x 4 corners are drawn as they are and whose edges are
    // stretched along the sides (so an edge piece varies only across the side).
    struct Skin {
        Rgb top;
        Rgb bottom;
        Rgb line;
        Rgb light;
    };
    const Skin skins[12] = {
        {{20, 40, 140}, {10, 14, 60}, {120, 160, 255}, {255, 255, 255}},      // 0 deep blue
        {{20, 100, 50}, {6, 40, 20}, {120, 220, 140}, {240, 255, 240}},       // 1 forest green
        {{140, 24, 30}, {50, 8, 12}, {255, 130, 120}, {255, 240, 230}},       // 2 crimson
        {{80, 30, 130}, {30, 10, 60}, {190, 140, 255}, {250, 240, 255}},      // 3 violet
        {{90, 90, 100}, {30, 30, 36}, {200, 200, 210}, {255, 255, 255}},      // 4 slate
        {{120, 80, 40}, {50, 30, 14}, {230, 180, 110}, {255, 240, 200}},      // 5 wood
        {{20, 110, 120}, {6, 40, 50}, {120, 230, 230}, {230, 255, 255}},      // 6 teal
        {{150, 120, 30}, {70, 50, 10}, {255, 230, 120}, {255, 255, 220}},     // 7 gold
        {{30, 30, 30}, {0, 0, 0}, {150, 150, 150}, {230, 230, 230}},          // 8 black
        {{170, 70, 120}, {70, 20, 50}, {255, 170, 210}, {255, 240, 250}},     // 9 rose
        {{255, 255, 200}, {200, 180, 80}, {255, 240, 140}, {255, 255, 255}},  // 10 cursor
        {{255, 210, 140}, {200, 110, 40}, {255, 190, 100}, {255, 255, 230}},  // 11 member cursor
    };
    const uint8_t outline = p.Colour({0, 0, 8});
    for (int s = 0; s < 12; ++s) {
        const Skin& k = skins[s];
        const int x0 = 16 * s;
        for (int y = 0; y < 16; ++y) p.FillRect(x0, y, 16, 1, p.Mix(k.top, k.bottom, (y / 2) / 7.0));
        // The border profile from the outside in: a dark line, the light line, the skin's line,
        // and a dark inner edge next to the fill.
        const uint8_t profile[4] = {outline, p.Colour(k.light), p.Colour(k.line),
                                    p.Mix(k.bottom, {0, 0, 0}, 0.3)};
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int dx = std::min(x, 15 - x);
                const int dy = std::min(y, 15 - y);
                int d;
                if (dx < 4 && dy < 4) {
                    // A rounded corner: the distance from the corner's inner point.
                    const double r = std::hypot(3.5 - dx, 3.5 - dy);
                    d = static_cast<int>(std::floor(3.99 - r + 0.5));
                    if (d < 0) continue;  // outside the rounding: transparent
                } else {
                    d = std::min(dx, dy);
                }
                if (d > 3) {
                    p.Set(x0 + x, 16 + y, p.Mix(k.top, k.bottom, 0.5));
                } else {
                    p.Set(x0 + x, 16 + y, profile[d]);
                }
            }
        }
    }
    // A small label row under the columns, so the skins can be told apart when the sheet is viewed.
    for (int s = 0; s < 10; ++s) {
        p.TextCentred(16 * s + 8, 34, std::u16string(1, static_cast<char16_t>(u'0' + s)),
                      Style(14, 0, {255, 255, 255}, {160, 160, 160}, 0, {0, 0, 0}));
    }
}

namespace {

void Potion(PalettePicture& p, int x, int y, Rgb liquid) {
    const uint8_t glass = p.Colour({220, 230, 255});
    const uint8_t dark = p.Colour({30, 30, 50});
    p.FillEllipse(x + 8, y + 10.5, 6, 5.5, dark);
    p.FillRect(x + 6, y + 1, 4, 6, dark);
    p.FillEllipse(x + 8, y + 10.5, 5, 4.5, glass);
    p.FillEllipse(x + 8, y + 11.5, 4, 3.5, p.Colour(liquid));
    p.FillRect(x + 7, y + 2, 2, 5, glass);
    p.FillRect(x + 6, y + 1, 4, 1, p.Colour({150, 100, 50}));
    p.Set(x + 6, y + 9, p.Colour({255, 255, 255}));
}

void Blade(PalettePicture& p, double x0, double y0, double x1, double y1, double width) {
    const uint8_t dark = p.Colour({30, 30, 50});
    p.Line(x0, y0, x1, y1, width + 2, dark);
    p.Line(x0, y0, x1, y1, width, p.Colour({215, 225, 240}));
}

}  // namespace

void PaintSystemAtlas(PalettePicture& p) {
    const uint8_t black = p.Colour({0, 0, 0});
    const uint8_t white = p.Colour({255, 255, 255});
    const uint8_t dark = p.Colour({30, 30, 50});
    const uint8_t shadow = p.Colour({16, 16, 24});
    // (0, 0) 32 x 16: the shadow under people on the map.
    p.FillEllipse(16, 9, 13, 5, shadow);
    // (32, 0) 16 x 16: the fade and border cell, opaque black, so a fade goes to black.
    p.FillRect(32, 0, 16, 16, black);
    // (48, 0) 16 x 16: plain white.
    p.FillRect(48, 0, 16, 16, white);
    // (64, 0): the target marker, a downward arrow; (80, 0): the menu member's marker, a pointing
    // triangle. Both are white so the highlight colour tints them.
    p.FillPolygon({{66, 2}, {78, 2}, {72, 13}}, dark);
    p.FillPolygon({{67.5, 3}, {76.5, 3}, {72, 11}}, white);
    p.FillPolygon({{82, 2}, {94, 8}, {82, 14}}, dark);
    p.FillPolygon({{83, 3.5}, {92, 8}, {83, 12.5}}, white);
    // (96 + 16k, 0): Poison, Paralysis, Sleep, Confusion, Stone, Silence.
    {
        const int x = 96;  // Poison: a purple drop with a pale skull dot
        p.FillPolygon({{x + 8, 1}, {x + 13, 9}, {x + 8, 15}, {x + 3, 9}}, dark);
        p.FillEllipse(x + 8, 10, 4.5, 4.5, p.Colour({170, 60, 200}));
        p.FillPolygon({{x + 8, 2.5}, {x + 11.5, 8}, {x + 4.5, 8}}, p.Colour({170, 60, 200}));
        p.FillEllipse(x + 7, 9, 1.5, 1.5, p.Colour({240, 200, 255}));
    }
    {
        const int x = 112;  // Paralysis: a yellow bolt
        p.FillPolygon({{x + 10, 0}, {x + 3, 9}, {x + 8, 9}, {x + 5, 16}, {x + 13, 6}, {x + 8, 6}}, dark);
        p.FillPolygon({{x + 9.5, 1.5}, {x + 4.5, 8}, {x + 9, 8}, {x + 6.5, 13.5}, {x + 11.5, 7}, {x + 7, 7}},
                      p.Colour({255, 230, 40}));
    }
    {
        const int x = 128;  // Sleep: "Zz" in light blue
        p.FillEllipse(x + 8, 8, 7.5, 7.5, p.Colour({30, 40, 90}));
        p.Text(x + 2, 1, u"Z", Style(13, 0, {180, 220, 255}, {120, 160, 220}, 0, {0, 0, 0}));
        p.Text(x + 9, 5, u"z", Style(10, 0, {180, 220, 255}, {120, 160, 220}, 0, {0, 0, 0}));
    }
    {
        const int x = 144;  // Confusion: an orange spiral
        p.FillEllipse(x + 8, 8, 7.5, 7.5, dark);
        const uint8_t orange = p.Colour({255, 160, 40});
        double px = x + 8;
        double py = 8;
        for (int i = 1; i <= 40; ++i) {
            const double a = i * 0.45;
            const double r = i * 0.16;
            const double nx = x + 8 + r * std::cos(a);
            const double ny = 8 + r * std::sin(a);
            p.Line(px, py, nx, ny, 1.4, orange);
            px = nx;
            py = ny;
        }
    }
    {
        const int x = 160;  // Stone: a grey rock
        p.FillPolygon({{x + 2, 13}, {x + 3, 6}, {x + 7, 2}, {x + 12, 3}, {x + 14, 9}, {x + 13, 14}}, dark);
        p.FillPolygon({{x + 3, 12.5}, {x + 4, 6.5}, {x + 7.5, 3}, {x + 11.5, 4}, {x + 13, 9}, {x + 12, 13}},
                      p.Colour({150, 150, 150}));
        p.Line(x + 6, 6, x + 9, 10, 1, p.Colour({90, 90, 90}));
        p.Set(x + 6, 5, p.Colour({210, 210, 210}));
    }
    {
        const int x = 176;  // Silence: a mouth crossed out
        p.FillEllipse(x + 8, 8, 7.5, 7.5, dark);
        p.FillEllipse(x + 8, 8, 6.5, 6.5, p.Colour({240, 240, 240}));
        p.FillRect(x + 4, 7, 8, 2, p.Colour({200, 40, 40}));
        p.Line(x + 3, 3, x + 13, 13, 1.6, p.Colour({40, 40, 40}));
    }
    // Row y 16: item icons by kind.
    Potion(p, 48, 16, {160, 120, 70});  // 48: anything else, a brown flask
    Potion(p, 64, 16, {60, 200, 90});   // 64: a medicine
    Blade(p, 82, 30, 93, 19, 2);        // 80: a sword
    p.Line(81, 27, 86, 32, 2, p.Colour({150, 90, 30}));
    Blade(p, 98, 31, 110, 18, 1);  // 96: a spear
    p.FillPolygon({{108, 17}, {111, 17}, {111, 20}}, p.Colour({215, 225, 240}));
    p.Line(116, 31, 124, 19, 2, p.Colour({150, 90, 30}));  // 112: an axe
    p.FillEllipse(124, 21, 4, 4, p.Colour({200, 210, 225}));
    p.Line(131, 17, 131, 31, 1, p.Colour({230, 230, 230}));  // 128: a bow
    for (int k = 0; k < 14; ++k)
        p.Set(131 + static_cast<int>(8 * std::sin(k / 13.0 * kPi)), 17 + k, p.Colour({170, 110, 50}));
    p.Line(146, 31, 154, 19, 1.6, p.Colour({150, 90, 30}));  // 144: a staff with an orb
    p.FillEllipse(155, 19, 2.5, 2.5, p.Colour({120, 200, 255}));
    p.FillPolygon({{162, 18}, {173, 18}, {173, 25}, {167.5, 31}, {162, 25}}, dark);  // 160: a shield
    p.FillPolygon({{163, 19}, {172, 19}, {172, 24.5}, {167.5, 29.5}, {163, 24.5}}, p.Colour({70, 110, 200}));
    p.Line(167.5, 20, 167.5, 28, 1, p.Colour({240, 220, 120}));
    p.FillRect(179, 19, 10, 11, dark);  // 176: a body armour
    p.FillRect(180, 20, 8, 9, p.Colour({170, 175, 190}));
    p.FillRect(177, 19, 3, 4, p.Colour({170, 175, 190}));
    p.FillRect(188, 19, 3, 4, p.Colour({170, 175, 190}));
    p.FillEllipse(200, 25, 6, 5, dark);  // 192: a helmet
    p.FillEllipse(200, 25, 5, 4, p.Colour({190, 190, 200}));
    p.FillRect(194, 26, 12, 4, p.Colour({190, 190, 200}));
    p.FillRect(197, 27, 6, 1, dark);
    p.FillRect(211, 22, 4, 8, p.Colour({120, 80, 40}));  // 208: boots
    p.FillRect(211, 28, 8, 3, p.Colour({120, 80, 40}));
    p.FillEllipse(232, 25, 5, 5, p.Colour({240, 200, 60}));  // 224: a ring
    p.FillEllipse(232, 25, 3, 3, 0);
    p.FillEllipse(232, 19.5, 2, 2, p.Colour({255, 60, 90}));
    p.FillEllipse(244, 24, 3.5, 3.5, p.Colour({240, 200, 60}));  // 240: a key
    p.FillEllipse(244, 24, 1.5, 1.5, 0);
    p.FillRect(247, 23, 7, 2, p.Colour({240, 200, 60}));
    p.FillRect(251, 25, 2, 3, p.Colour({240, 200, 60}));
    // (0, 32) 64 x 16, (0, 48) 80 x 16 and (0, 80) 128 x 32: the battle shadows.
    p.FillEllipse(32, 40, 28, 6, shadow);
    p.FillEllipse(40, 56, 36, 6, shadow);
    p.FillEllipse(64, 96, 60, 13, shadow);
    // Row y 64: spell icons, group g at x = 16 (g + 1): coloured orbs with a mark.
    const Rgb orbs[14] = {{80, 230, 120},  {240, 80, 60},  {200, 200, 220}, {255, 130, 30}, {90, 170, 255},
                          {255, 240, 90},  {150, 110, 60}, {120, 255, 240}, {180, 90, 255}, {255, 255, 255},
                          {120, 120, 255}, {60, 60, 80},   {255, 140, 200}, {140, 220, 60}};
    for (int g = 0; g < 14; ++g) {
        const int x = 16 * (g + 1);
        p.FillEllipse(x + 8, 72, 7, 7, dark);
        p.FillEllipse(x + 8, 72, 6, 6, p.Colour(orbs[g]));
        p.FillEllipse(x + 6, 70, 2, 2, p.Mix(orbs[g], {255, 255, 255}, 0.7));
    }
}

void PaintAsciiSheet(PalettePicture& p, int kind) {
    // The same drawing as the game's own sheets (white on black, the outlined one blue at the four
    // one-pixel offsets first), kept in the picture's colours.
    std::vector<double> r(512 * 512, 0.0);
    std::vector<double> g(512 * 512, 0.0);
    std::vector<double> b(512 * 512, 0.0);
    std::vector<uint8_t> cover(25 * 25);
    auto draw = [&](char16_t c, int ox, int oy, double cr, double cg, double cb) {
        std::fill(cover.begin(), cover.end(), 0);
        platform::DrawGlyphCoverage(c, {26, 9}, {cover.data(), 25, 25, 25}, 0, 0, 25, 25);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 25; ++x) {
                const int px = ox + x;
                const int py = oy + y;
                if (px < 0 || py < 0 || px >= 512 || py >= 512) continue;
                const double a = cover[y * 25 + x] / 255.0;
                const size_t i = static_cast<size_t>(py) * 512 + px;
                r[i] += (cr - r[i]) * a;
                g[i] += (cg - g[i]) * a;
                b[i] += (cb - b[i]) * a;
            }
        }
    };
    for (int c = 0x21; c <= 0x7F; ++c) {
        const int ox = 16 * (c % 16);
        const int oy = 32 * (c / 16);
        if (kind == 2) {
            draw(static_cast<char16_t>(c), ox - 1, oy, 5, 5, 255);
            draw(static_cast<char16_t>(c), ox, oy - 1, 5, 5, 255);
            draw(static_cast<char16_t>(c), ox + 1, oy, 5, 5, 255);
            draw(static_cast<char16_t>(c), ox, oy + 1, 5, 5, 255);
        }
        draw(static_cast<char16_t>(c), ox, oy, 255, 255, 255);
    }
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const size_t i = static_cast<size_t>(y) * 512 + x;
            // Five bits a channel, as the texture keeps them; black stays transparent.
            const auto q = [](double v) { return static_cast<uint8_t>((static_cast<int>(v) >> 3) << 3); };
            const Rgb c{q(r[i]), q(g[i]), q(b[i])};
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;
            p.Set(x, y, p.Colour(c));
        }
    }
}

void PaintTileset(PalettePicture& p, int number) {
    // 16 x 16 tiles in rows of 32: grass, flowers, path, sand, water, stone floor, wall, wood,
    // each row a kind with variations.
    const Rgb base[8][2] = {
        {{60, 150, 60}, {40, 110, 40}},    {{70, 160, 70}, {240, 220, 90}},
        {{170, 140, 90}, {140, 110, 70}},  {{230, 210, 150}, {200, 180, 120}},
        {{50, 100, 200}, {120, 170, 240}}, {{150, 150, 160}, {110, 110, 120}},
        {{110, 90, 80}, {70, 55, 50}},     {{150, 100, 50}, {110, 70, 30}},
    };
    for (int row = 0; row < 32; ++row) {
        const int kind = (row + number) % 8;
        for (int col = 0; col < 32; ++col) {
            const int x0 = col * 16;
            const int y0 = row * 16;
            const uint8_t a = p.Colour(base[kind][0]);
            const uint8_t bIdx = p.Colour(base[kind][1]);
            p.FillRect(x0, y0, 16, 16, a);
            if (kind == 5 || kind == 6) {
                // Bricks and flagstones.
                p.FillRect(x0, y0 + 7, 16, 1, bIdx);
                p.FillRect(x0, y0 + 15, 16, 1, bIdx);
                p.FillRect(x0 + (kind == 6 ? 4 : 8), y0, 1, 7, bIdx);
                p.FillRect(x0 + 12, y0 + 8, 1, 7, bIdx);
            } else if (kind == 7) {
                for (int k = 0; k < 16; k += 4) p.FillRect(x0, y0 + k, 16, 1, bIdx);
            } else if (kind == 4) {
                for (int k = 0; k < 3; ++k) {
                    const int wx = x0 + static_cast<int>(Noise(col, row * 3 + k, 8) * 10);
                    p.FillRect(wx, y0 + 3 + 5 * k, 5, 1, bIdx);
                }
            } else {
                for (int k = 0; k < 6 + col % 5; ++k) {
                    p.Set(x0 + static_cast<int>(Noise(col, row * 16 + k, 12) * 16),
                          y0 + static_cast<int>(Noise(col, row * 16 + k, 13) * 16), bIdx);
                }
            }
        }
    }
}

void PaintBattleBackdrop(PalettePicture& p, int group) {
    // (0, 0, 432, 256): sky, far hills or walls, and the ground, by the backdrop group: 0 open
    // plain, 1 grassland, 2 cave, 3 tower hall; the later groups repeat them.
    const Rgb skyTop[4] = {{70, 120, 210}, {90, 150, 220}, {10, 8, 16}, {40, 30, 60}};
    const Rgb skyLow[4] = {{190, 220, 250}, {210, 235, 250}, {50, 42, 50}, {90, 80, 110}};
    const Rgb ground[4] = {{170, 160, 110}, {80, 150, 60}, {80, 70, 64}, {120, 110, 130}};
    const Rgb hills[4] = {{110, 140, 100}, {50, 110, 60}, {36, 30, 32}, {70, 60, 90}};
    const int k = group % 4;
    const auto sky = Ramp(p, skyTop[k], skyLow[k], 16);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) p.Set(x, y, Pick(sky, y / 150.0));
    }
    if (k == 3) {
        // Stone pillars of the hall.
        const uint8_t pillar = p.Colour(hills[k]);
        const uint8_t light = p.Mix(hills[k], {255, 255, 255}, 0.25);
        for (int x = 20; x < 512; x += 96) {
            p.FillRect(x, 0, 30, 160, pillar);
            p.FillRect(x + 4, 0, 6, 160, light);
        }
    } else {
        std::vector<std::pair<double, double>> h{{0, 256}};
        for (int x = 0; x <= 512; x += 8) {
            const double top = k == 2 ? 30 + 20 * std::sin(x / 23.0) + 15 * std::sin(x / 9.0)
                                      : 130 - 25 * std::sin(x / 50.0 + group) - 10 * std::sin(x / 17.0);
            h.push_back({x, top});
        }
        h.push_back({512, 256});
        if (k == 2) {
            // The cave: a rock ceiling hanging from the top instead of hills.
            std::vector<std::pair<double, double>> ceiling{{0, 0}};
            for (size_t i = 1; i + 1 < h.size(); ++i) ceiling.push_back(h[i]);
            ceiling.push_back({512, 0});
            p.FillPolygon(ceiling, p.Colour(hills[k]));
        } else {
            p.FillPolygon(h, p.Colour(hills[k]));
        }
    }
    const auto gr = Ramp(p, ground[k], Lerp(ground[k], {0, 0, 0}, 0.35), 8);
    for (int y = 150; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            p.Set(x, y, Pick(gr, (y - 150) / 106.0 + 0.15 * (Noise(x / 4, y / 2, group) - 0.5)));
        }
    }
}

namespace {

// How the blow of a weapon with icon kind k lands: swords slash, lances pierce, staves, maces and bare
// hands strike, bows hit with an arrow.
enum class HitKind { kSlash, kPierce, kStrike, kArrow };

HitKind HitKindOf(int k) {
    if (k == 8 || k == 9) return HitKind::kPierce;
    if (k >= 10 && k <= 13) return HitKind::kStrike;
    if (k == 14 || k == 15) return HitKind::kArrow;
    return HitKind::kSlash;
}

// Frame f (1..3) of a hit in the 32 x 80 cell at (x0, y0): it flares up in frame 1, is whole in frame 2
// and fades in frame 3.
void PaintHit(PalettePicture& p, int x0, int y0, HitKind kind, int f, Rgb colour) {
    const uint8_t c = p.Colour(colour);
    const uint8_t pale = p.Mix(colour, {255, 255, 255}, 0.6);
    const uint8_t white = p.Colour({255, 255, 255});
    const double cx = x0 + 16;
    const double cy = y0 + 40;
    switch (kind) {
        case HitKind::kSlash: {
            // A streak from the top right corner down to the left, as long as the frame is far on.
            const double t = f / 3.0;
            const double width = f == 3 ? 2.0 : 4.0;
            p.Line(x0 + 28, y0 + 8, x0 + 28 - 24 * t, y0 + 8 + 64 * t, width, f == 3 ? pale : c);
            if (f < 3) p.Line(x0 + 27, y0 + 10, x0 + 27 - 22 * t, y0 + 10 + 58 * t, 1.5, white);
            break;
        }
        case HitKind::kPierce: {
            // A burst of rays around the point, widest in frame 2.
            const double r = f == 1 ? 7 : (f == 2 ? 13 : 10);
            for (int k = 0; k < 8; ++k) {
                const double a = k * 3.14159265358979 / 4;
                const double len = (k % 2 == 0 ? 1.0 : 0.55) * r;
                p.Line(cx, cy, cx + len * std::cos(a), cy + len * 2.2 * std::sin(a), f == 3 ? 1.0 : 2.0,
                       f == 3 ? pale : c);
            }
            if (f < 3) p.FillEllipse(cx, cy, 3, 5, white);
            break;
        }
        case HitKind::kStrike: {
            // A ring of impact that widens and thins.
            const double r = 4.0 + 4.0 * f;
            p.FillEllipse(cx, cy, r, r * 2.0, f == 3 ? pale : c);
            p.FillEllipse(cx, cy, r - (f == 3 ? 1.0 : 2.5), (r - (f == 3 ? 1.0 : 2.5)) * 2.0, 0);
            if (f == 1) p.FillEllipse(cx, cy, 3, 6, white);
            break;
        }
        case HitKind::kArrow: {
            // The arrow's flash and a few sparks flying off.
            const double r = f == 1 ? 3 : (f == 2 ? 6 : 4);
            p.FillEllipse(cx, cy, r, r * 2, f == 3 ? pale : c);
            if (f < 3) p.FillEllipse(cx, cy, r / 2, r, white);
            for (int k = 0; k < 5; ++k) {
                const double a = 0.4 + k * 1.25;
                const double d = 3.0 + 3.0 * f;
                p.Set(static_cast<int>(cx + d * std::cos(a)), static_cast<int>(cy + 2 * d * std::sin(a)),
                      pale);
            }
            break;
        }
    }
}

}  // namespace

void PaintHitEffects(PalettePicture& p) {
    // Three quarters (0, 0), (256, 0) and (0, 256) of 8 columns of 32 by 3 rows of 80; each row holds two
    // effects of four frames, columns 0..3 and 4..7. Effect k (the icon kind of the weapon; bare hands
    // use that of kind 12) is row k / 2 and column k mod 2, rows 3..5 in the second quarter and 6..8 in
    // the third. A blow shows frames 1 and 2 for a moment and frame 0 for the rest of its attack; frame
    // 0 is read from the column left of frame 1, which is the last column of the effect before it (the
    // sheet wraps round at its left edge). So the last column of every effect stays empty, and nothing
    // shows on a target but the hit itself.
    const Rgb colours[2] = {{255, 250, 200}, {255, 190, 110}};
    const int quarterX[3] = {0, 256, 0};
    const int quarterY[3] = {0, 0, 256};
    for (int q = 0; q < 3; ++q) {
        for (int row = 0; row < 3; ++row) {
            for (int e = 0; e < 2; ++e) {
                const int k = 2 * (3 * q + row) + e;
                for (int f = 1; f <= 3; ++f) {
                    PaintHit(p, quarterX[q] + 128 * e + 32 * (f - 1), quarterY[q] + 80 * row, HitKindOf(k), f,
                             colours[e]);
                }
            }
        }
    }
}

void PaintEffects(PalettePicture& p, int number) {
    // 32 x 32 cells, a shape per column and a colour per row, each small in its cell, so that a trail of them
    // stays a trail: 0 an orb, 1 a four-pointed spark, 2 a ring, 3 a flame, 4 a shard, 5 a bubble, 6 a
    // streak, 7 a bolt. The cell at column 2, row 5 is the barrier plane: a pane with a frame and a grid.
    const Rgb colours[10] = {{255, 236, 150}, {150, 255, 190}, {255, 130, 60},  {150, 210, 255},
                             {255, 250, 110}, {200, 150, 255}, {120, 230, 120}, {255, 170, 220},
                             {210, 210, 210}, {255, 90, 90}};
    const uint8_t white = p.Colour({255, 255, 255});
    for (int row = 0; row < 10; ++row) {
        const Rgb c = colours[(row + number - 129 + 10) % 10];
        const uint8_t bright = p.Colour(c);
        const uint8_t deep = p.Mix(c, {0, 0, 0}, 0.35);
        const uint8_t pale = p.Mix(c, {255, 255, 255}, 0.55);
        for (int col = 0; col < 16; ++col) {
            const double cx = col * 32 + 16;
            const double cy = row * 32 + 16;
            switch (col % 8) {
                case 0:  // an orb with a bright core
                    p.FillEllipse(cx, cy, 6, 6, deep);
                    p.FillEllipse(cx, cy, 4.5, 4.5, bright);
                    p.FillEllipse(cx - 1, cy - 1, 2, 2, white);
                    break;
                case 1:  // a four-pointed spark
                    p.FillPolygon({{cx, cy - 7},
                                   {cx + 1.5, cy - 1.5},
                                   {cx + 7, cy},
                                   {cx + 1.5, cy + 1.5},
                                   {cx, cy + 7},
                                   {cx - 1.5, cy + 1.5},
                                   {cx - 7, cy},
                                   {cx - 1.5, cy - 1.5}},
                                  bright);
                    p.FillEllipse(cx, cy, 1.5, 1.5, white);
                    break;
                case 2:  // a ring
                    p.FillEllipse(cx, cy, 6.5, 6.5, bright);
                    p.FillEllipse(cx, cy, 5, 5, pale);
                    p.FillEllipse(cx, cy, 4, 4, 0);
                    break;
                case 3:  // a flame, pointing up
                    p.FillPolygon({{cx, cy - 7},
                                   {cx + 4.5, cy + 1},
                                   {cx + 3.5, cy + 5},
                                   {cx, cy + 6.5},
                                   {cx - 3.5, cy + 5},
                                   {cx - 4.5, cy + 1}},
                                  deep);
                    p.FillPolygon({{cx, cy - 4}, {cx + 2.5, cy + 1.5}, {cx, cy + 5}, {cx - 2.5, cy + 1.5}},
                                  bright);
                    p.FillEllipse(cx, cy + 2.5, 1.25, 1.75, white);
                    break;
                case 4:  // a shard
                    p.FillPolygon({{cx, cy - 7}, {cx + 3.5, cy}, {cx, cy + 7}, {cx - 3.5, cy}}, bright);
                    p.FillPolygon({{cx, cy - 5}, {cx + 1.5, cy}, {cx, cy - 1}, {cx - 1.5, cy}}, pale);
                    break;
                case 5:  // a bubble
                    p.FillEllipse(cx, cy, 5.5, 5.5, pale);
                    p.FillEllipse(cx, cy, 4.5, 4.5, deep);
                    p.FillEllipse(cx - 2, cy - 2, 1.5, 1.5, white);
                    break;
                case 6:  // a streak, thin and upright
                    p.FillEllipse(cx, cy, 3, 15, deep);
                    p.FillEllipse(cx, cy, 1.5, 13, bright);
                    p.Line(cx, cy - 9, cx, cy + 9, 1, white);
                    break;
                default:  // a bolt
                    p.Line(cx - 8, cy - 14, cx + 2, cy - 2, 3, bright);
                    p.Line(cx + 2, cy - 2, cx - 4, cy + 2, 3, bright);
                    p.Line(cx - 4, cy + 2, cx + 8, cy + 14, 3, bright);
                    p.Line(cx - 8, cy - 14, cx + 8, cy + 14, 1, white);
                    break;
            }
        }
    }
    // The barrier plane: a pale pane filling the cell, framed, with a lattice across it.
    const uint8_t pane = p.Colour({170, 225, 255});
    const uint8_t frame = p.Colour({235, 250, 255});
    const uint8_t lattice = p.Colour({120, 190, 240});
    p.FillRect(64, 160, 32, 32, pane);
    for (int k = 1; k < 4; ++k) {
        p.Line(64 + 8 * k, 161, 64 + 8 * k, 191, 1, lattice);
        p.Line(65, 160 + 8 * k, 95, 160 + 8 * k, 1, lattice);
    }
    p.FrameRect(64, 160, 32, 32, frame);
    p.FrameRect(65, 161, 30, 30, frame);
}

void PaintPlain(PalettePicture& p, int) {
    // A picture no part of the game shows: a quiet checker, so a slot drawn by mistake is seen.
    const uint8_t a = p.Colour({70, 80, 100});
    const uint8_t b = p.Colour({90, 100, 120});
    for (int y = 0; y < 512; y += 32) {
        for (int x = 0; x < 512; x += 32) p.FillRect(x, y, 32, 32, ((x + y) / 32) % 2 == 0 ? a : b);
    }
}
