/*
 * Draws shapes and text into a square of palette indices and saves it as a PNG. Colours become
 * indices through a palette that grows on demand, and the drawing methods then store those
 * indices, with later drawing covering earlier. Text is first rendered as glyph coverage in a
 * scratch buffer, then turned into outline, edge and fill pixels. The PNG writer takes the
 * finished indices and palette as they are, so no colour conversion happens on saving.
 */
#include "tools/mkdata/PalettePicture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/FontRaster.h"

PalettePicture::PalettePicture() : pixels_(kSize * kSize, 0) {
    palette_.push_back({255, 0, 255});  // index 0: transparent whatever its colour
}

// The search skips entry 0, so asking for that entry's own colour still gives an opaque index.
// Once the palette holds 256 entries, the smallest squared RGB distance wins, and the lower index
// on a tie.
uint8_t PalettePicture::Colour(Rgb c) {
    for (size_t i = 1; i < palette_.size(); ++i) {
        if (palette_[i].r == c.r && palette_[i].g == c.g && palette_[i].b == c.b) {
            return static_cast<uint8_t>(i);
        }
    }
    if (palette_.size() < 256) {
        palette_.push_back(c);
        return static_cast<uint8_t>(palette_.size() - 1);
    }
    size_t best = 1;
    long bestDist = -1;
    for (size_t i = 1; i < palette_.size(); ++i) {
        const long dr = palette_[i].r - c.r;
        const long dg = palette_[i].g - c.g;
        const long db = palette_[i].b - c.b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// Each channel is blended and rounded by itself: 200 to 100 at t 0.25 gives 175. A blend not seen
// before takes a palette entry of its own, so many different values of t use the palette up.
uint8_t PalettePicture::Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](uint8_t u, uint8_t v) {
        return static_cast<uint8_t>(std::lround(u + (static_cast<double>(v) - u) * t));
    };
    return Colour({lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)});
}

// Outside the picture reads as 0, the same as a transparent pixel.
uint8_t PalettePicture::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
    return pixels_[static_cast<size_t>(y) * kSize + x];
}

void PalettePicture::Set(int x, int y, uint8_t index) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    pixels_[static_cast<size_t>(y) * kSize + x] = index;
}

// Clipping happens in the loop bounds: x -3 with w 10 fills columns 0 to 6. A zero or negative
// size draws nothing.
void PalettePicture::FillRect(int x, int y, int w, int h, uint8_t index) {
    for (int j = std::max(y, 0); j < std::min(y + h, kSize); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + w, kSize); ++i)
            pixels_[static_cast<size_t>(j) * kSize + i] = index;
    }
}

// The border lies inside the rectangle, its last row being y + h - 1.
void PalettePicture::FrameRect(int x, int y, int w, int h, uint8_t index) {
    FillRect(x, y, w, 1, index);
    FillRect(x, y + h - 1, w, 1, index);
    FillRect(x, y, 1, h, index);
    FillRect(x + w - 1, y, 1, h, index);
}

// A pixel is filled when its centre lies in the ellipse, hence the 0.5. On a row through the
// centre, cx 10 and rx 2 fill columns 8 to 11. The box is rounded outwards and may leave the
// picture; Set drops those pixels.
void PalettePicture::FillEllipse(double cx, double cy, double rx, double ry, uint8_t index) {
    if (rx <= 0 || ry <= 0) return;
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int x1 = static_cast<int>(std::ceil(cx + rx));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) Set(x, y, index);
        }
    }
}

// Works row by row: finds where the edges cross the line through the pixel centres, sorts the
// crossings and fills between each pair. The last point joins back to the first, and where the
// outline overlaps itself an even number of crossings leaves a hole.
void PalettePicture::FillPolygon(const std::vector<std::pair<double, double>>& points, uint8_t index) {
    if (points.size() < 3) return;
    double minY = points[0].second;
    double maxY = points[0].second;
    for (const auto& p : points) {
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    for (int y = std::max(0, static_cast<int>(std::floor(minY)));
         y <= std::min(kSize - 1, static_cast<int>(maxY)); ++y) {
        const double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& a = points[i];
            const auto& b = points[(i + 1) % points.size()];
            // One end counts and the other does not, so a corner exactly on the line is not
            // counted twice where the outline passes through it. Level edges never match, which
            // also keeps the division below from being by zero.
            if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy)) {
                xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Fills the pixels whose centres lie from the left crossing up to, but not on, the
            // right one: 2.3 and 5.5 give columns 2 to 4. Shapes sharing an edge therefore do not
            // overlap along it.
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5));
                 x < static_cast<int>(std::ceil(xs[i + 1] - 0.5)); ++x) {
                Set(x, y, index);
            }
        }
    }
}

// Stamps discs about half a pixel apart along the way, which gives round ends. At least one step
// is taken, so a line of no length still draws a dot and t never divides by zero.
void PalettePicture::Line(double x0, double y0, double x1, double y1, double width, uint8_t index) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(len * 2));
    for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        FillEllipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, index);
    }
}

// Compares indices, not colours; with from 0 it fills the transparent pixels.
void PalettePicture::Recolour(int x, int y, int w, int h, uint8_t from, uint8_t to) {
    for (int j = std::max(y, 0); j < std::min(y + h, kSize); ++j) {
        for (int i = std::max(x, 0); i < std::min(x + w, kSize); ++i) {
            uint8_t& p = pixels_[static_cast<size_t>(j) * kSize + i];
            if (p == from) p = to;
        }
    }
}

// Sums the glyph advances only; an outline reaches beyond this width.
int PalettePicture::TextWidth(std::u16string_view text, int cellHeight, int averageWidth) {
    int w = 0;
    for (char16_t c : text) w += platform::GlyphAdvance(c, {cellHeight, averageWidth});
    return w;
}

// The scratch buffer has a margin of outline + 1 on each side, and a further cell height of width
// for glyphs reaching past their advance. Subtracting pad when storing puts the first glyph's cell
// at x, y. The outline must be drawn before the fill, which covers its inner part.
void PalettePicture::Text(int x, int y, std::u16string_view text, const TextStyle& style) {
    const platform::FontSize size{style.cellHeight, style.averageWidth};
    const int pad = style.outline + 1;
    const int w = TextWidth(text, style.cellHeight, style.averageWidth) + 2 * pad + style.cellHeight;
    const int h = style.cellHeight + 2 * pad;
    std::vector<uint8_t> cover(static_cast<size_t>(w) * h, 0);
    const platform::CoverageTarget target{cover.data(), w, h, w};
    int pen = pad;
    for (char16_t c : text) {
        platform::DrawGlyphCoverage(c, size, target, pen, pad, style.cellHeight * 2, style.cellHeight);
        pen += platform::GlyphAdvance(c, size);
    }
    // Gives 0 outside the buffer, so the outline search may look past its borders.
    auto at = [&](int i, int j) -> int {
        if (i < 0 || j < 0 || i >= w || j >= h) return 0;
        return cover[static_cast<size_t>(j) * w + i];
    };
    if (style.outline > 0) {
        const uint8_t o = Colour(style.outlineColour);
        const int r = style.outline;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                bool near = false;
                for (int dj = -r; dj <= r && !near; ++dj) {
                    for (int di = -r; di <= r && !near; ++di) {
                        // The extra r widens the disc a little: at r 1 the limit is 2 and diagonal
                        // neighbours count; at r 2 it is 6, which takes in (2, 1) but not (2, 2).
                        if (di * di + dj * dj <= r * r + r && at(i + di, j + dj) >= 96) near = true;
                    }
                }
                if (near) Set(x - pad + i, y - pad + j, o);
            }
        }
    }
    // With an outline, the edge blends into the outline's colour and style.edge has no effect.
    const Rgb back = style.outline > 0 ? style.outlineColour : style.edge;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int c = at(i, j);
            // From 224 up a pixel is plain fill. Below that, c / 64 picks the blend: 100 gives 2 /
            // 5 and 200 gives 4 / 5. Coverage from 32 to 95 is drawn only over an outline.
            if (c >= 224) {
                Set(x - pad + i, y - pad + j, Colour(style.fill));
            } else if (c >= 96 || (style.outline > 0 && c >= 32)) {
                // Four edge shades keep the palette small.
                Set(x - pad + i, y - pad + j, Mix(back, style.fill, (c / 64 + 1) / 5.0));
            }
        }
    }
}

// Halves in whole pixels: a text 51 wide centred on 100 starts at 75.
void PalettePicture::TextCentred(int cx, int y, std::u16string_view text, const TextStyle& style) {
    Text(cx - TextWidth(text, style.cellHeight, style.averageWidth) / 2, y, text, style);
}

bool WritePalettePng(const std::filesystem::path& path, const PalettePicture& picture) {
    std::error_code ec;
    // Passing ec keeps this from throwing; a folder that could not be made shows up when fopen
    // fails.
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "selvo-mkdata: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // A missing png leaves info null too, so one check covers both failures.
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::fprintf(stderr, "selvo-mkdata: cannot start the PNG writer for %s\n", path.c_str());
        return false;
    }
    // libpng reports an error in any later call by jumping back here, where the structures and the
    // file are released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "selvo-mkdata: writing %s failed\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, PalettePicture::kSize, PalettePicture::kSize, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (const Rgb& c : picture.Palette()) colours.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_byte alpha0 = 0;
    // One alpha value covers index 0 alone; PNG treats the remaining entries as opaque.
    png_set_tRNS(png, info, &alpha0, 1, nullptr);
    png_write_info(png, info);
    const auto& pixels = picture.Pixels();
    for (int y = 0; y < PalettePicture::kSize; ++y) {
        png_write_row(png, pixels.data() + static_cast<size_t>(y) * PalettePicture::kSize);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out buffered data, so a full disk may only be noticed here.
    const bool closed = std::fclose(file) == 0;
    if (!closed) std::fprintf(stderr, "selvo-mkdata: cannot finish %s\n", path.c_str());
    return closed;
}
