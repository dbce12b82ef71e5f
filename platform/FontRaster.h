#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A font request as the game makes it: a cell height (ascent plus descent) and an average
// character width, both in pixels.
struct FontSize {
    int cellHeight;
    int averageWidth;
};

// An 8-bit coverage picture the glyph drawer writes into: 0 untouched, 255 fully inked.
struct CoverageTarget {
    uint8_t* pixels;
    int width;
    int height;
    int pitch;  // bytes from one row to the next
};

// A rectangle of target pixels: columns left..right - 1, rows top..bottom - 1.
struct InkBox {
    int left;
    int top;
    int right;
    int bottom;
};

// Opens the TrueType file at this game path (backslashes allowed) for every later drawing on the
// calling thread (each thread has a font of its own); the file stays open until CloseFont, the next
// OpenFont of another path or the end of the thread. False when the file cannot be read as a font
// that draws Japanese text (a Latin letter, a kana and a kanji), as a cut or damaged file cannot.
bool OpenFont(std::u16string_view gamePath);

// The system's own copy of a font file, by its file name, in the fonts folder of an XDG data
// folder ($XDG_DATA_HOME, else ~/.local/share, then each of $XDG_DATA_DIRS, else /usr/local/share
// and /usr/share) or below it; empty when there is none.
std::u16string SystemFontFile(std::string_view fileName);
void CloseFont();
bool HasFont();

// Draws one UTF-16 code as the game's text drawer does: its origin at the top-left corner (x, y) of
// a clip rectangle clipW x clipH, baseline one ascent below the top, ink added to the target's
// coverage (the larger value wins) and clipped both to the rectangle and to the target.
// Control codes, spaces and codes the font has no glyph for draw nothing; so does a missing font.
// Returns the rectangle of target pixels the glyph's bitmap covers (empty, right <= left, when it
// covers none); nothing outside it was touched.
InkBox DrawGlyphCoverage(char16_t code, FontSize size, const CoverageTarget& target, int x, int y, int clipW,
                         int clipH);

// How far the pen moves after this code, in whole pixels (0 without a font).
int GlyphAdvance(char16_t code, FontSize size);

// The distance from a cell's top to the baseline at this size.
int FontBaseline(FontSize size);

}  // namespace platform
