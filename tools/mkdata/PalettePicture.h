#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// A 512 x 512 palette picture as the game's pictures are: index 0 is transparent, every other
// index an opaque colour. Drawing clips at the edges; colours are added as they are first used.
class PalettePicture {
public:
    static constexpr int kSize = 512;

    PalettePicture();

    // The index of a colour, added when new; when all 255 are used, the nearest one.
    uint8_t Colour(Rgb c);
    // A colour between two, t from 0 to 1.
    uint8_t Mix(Rgb a, Rgb b, double t);

    uint8_t Get(int x, int y) const;
    void Set(int x, int y, uint8_t index);
    void FillRect(int x, int y, int w, int h, uint8_t index);
    void FrameRect(int x, int y, int w, int h, uint8_t index);
    void FillEllipse(double cx, double cy, double rx, double ry, uint8_t index);
    void FillPolygon(const std::vector<std::pair<double, double>>& points, uint8_t index);
    void Line(double x0, double y0, double x1, double y1, double width, uint8_t index);
    // Replaces every pixel of one index inside a rectangle by another.
    void Recolour(int x, int y, int w, int h, uint8_t from, uint8_t to);

    // Text in the game's font (which must be open): a fill colour, an outline of the given width
    // around it (0 for none) and the anti-aliased edge as a blend of the two.
    struct TextStyle {
        int cellHeight;
        int averageWidth;  // 0 keeps the font's own proportions
        Rgb fill;
        Rgb edge;
        int outline;
        Rgb outlineColour;
    };
    // The width in pixels the text takes.
    static int TextWidth(std::u16string_view text, int cellHeight, int averageWidth);
    void Text(int x, int y, std::u16string_view text, const TextStyle& style);
    void TextCentred(int cx, int y, std::u16string_view text, const TextStyle& style);

    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    const std::vector<Rgb>& Palette() const { return palette_; }

private:
    std::vector<uint8_t> pixels_;
    std::vector<Rgb> palette_;
};

// Writes the picture as an 8-bit palette PNG whose index 0 is marked transparent; false (after
// saying why on standard error) when the file cannot be written.
bool WritePalettePng(const std::filesystem::path& path, const PalettePicture& picture);
