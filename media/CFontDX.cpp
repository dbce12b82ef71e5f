#include "media/CFontDX.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/GlyphIndex.h"
#include "media/TextureSlots.h"
#include "platform/FontRaster.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"

// Every face is drawn from the one font file the game ships, "VL ゴシック". Its requests give an
// average character width that fits that font's metrics (9 for a cell of 26). A request for the
// other face (メイリオ, or the unnamed default) came with widths meant for a font whose average
// width is a full em; the shipped font draws those at the requested cell height in its own
// proportions instead, so a kanji still fits its 25-pixel cell.
//
// The font's smoothing setting (anti-aliased, ClearType or the default) always gives grey-scale
// anti-aliasing here; the default quality of a desktop is smoothed as well.

namespace {

constexpr char16_t kFontFile[] = u"VLGothic\\VL-Gothic-Regular.ttf";
constexpr char kFontFileName[] = "VL-Gothic-Regular.ttf";
constexpr int kCell = 25;  // every character is drawn alone into a 25 x 25 rectangle
constexpr int kFirstAsciiCode = 0x21;
constexpr int kLastAsciiCode = 0x7F;

struct TextColour {
    int r;
    int g;
    int b;
};
constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kOutlineBlue{5, 5, 255};

platform::FontSize FontFor(int fontHeight, int fontWidth, int face) {
    return {fontHeight, face == 1 ? fontWidth : 0};
}

bool OpenGameFontUnder(std::u16string_view dataRoot) {
    const std::u16string file = CFontDX::FontFileFor(dataRoot);
    return !file.empty() && platform::OpenFont(file);
}

bool OpenGameFont(const System* system) {
    return OpenGameFontUnder(system != nullptr ? system->runtime.dataRoot : u"");
}

// A 5-5-5 word's channel widened to 8 bits, and back by its top five bits.
int Widen5(int c5) {
    return (c5 << 3) | (c5 >> 2);
}

// The colour laid over black at coverage a, as a 5-5-5 word: what most texels get, since each
// character is drawn alone on black.
uint16_t OverBlack(TextColour colour, int a) {
    const int want[3] = {colour.r, colour.g, colour.b};
    int out = 0;
    for (int v : want) out = (out << 5) | (((v * a + 127) / 255) >> 3);
    return static_cast<uint16_t>(out);
}

// The colour laid over an earlier texel by the ink's coverage a.
uint16_t Over(uint16_t word, TextColour colour, int a) {
    const int old[3] = {Widen5((word >> 10) & 31), Widen5((word >> 5) & 31), Widen5(word & 31)};
    const int want[3] = {colour.r, colour.g, colour.b};
    int out = 0;
    for (int c = 0; c < 3; ++c) {
        const int v = old[c] + ((want[c] - old[c]) * a + (want[c] >= old[c] ? 127 : -127)) / 255;
        out = (out << 5) | (std::clamp(v, 0, 255) >> 3);
    }
    return static_cast<uint16_t>(out);
}

// The ink of one character drawn alone at the top-left of a 25 x 25 rectangle, and the part of the
// rectangle its bitmap covers (no ink lies outside that part).
struct Coverage {
    uint8_t ink[kCell * kCell] = {};
    platform::InkBox box{0, 0, 0, 0};
};

Coverage CoverageOf(char16_t code, platform::FontSize size) {
    Coverage cover;
    cover.box = platform::DrawGlyphCoverage(code, size, {cover.ink, kCell, kCell, kCell}, 0, 0, kCell, kCell);
    return cover;
}

// Each inked texel of a character laid at (x, y) of a 16-bit picture, clipped to the picture: `lay`
// gets the texel's two bytes and the ink's coverage there.
template <typename Lay>
void ForEachInkTexel(BitmapImage& picture, const Coverage& cover, int x, int y, Lay lay) {
    const int fromX = std::max(cover.box.left, -x);
    const int toX = std::min(cover.box.right, picture.width - x);
    const int fromY = std::max(cover.box.top, -y);
    const int toY = std::min(cover.box.bottom, picture.height - y);
    for (int j = fromY; j < toY; ++j) {
        uint8_t* texel = picture.Row(y + j) + 2 * (x + fromX);
        const uint8_t* ink = cover.ink + j * kCell;
        for (int i = fromX; i < toX; ++i, texel += 2) lay(texel, ink[i]);
    }
}

void PutWord(uint8_t* texel, uint16_t word) {
    texel[0] = static_cast<uint8_t>(word & 0xFF);
    texel[1] = static_cast<uint8_t>(word >> 8);
}

// A character's ink laid into the 25 x 25 rectangle at (x, y) of a 16-bit picture, the colour over
// what is there by the ink's coverage, and clipped to the picture.
void LayCoverage(BitmapImage& picture, const Coverage& cover, int x, int y, TextColour colour,
                 const uint16_t (&overBlack)[256]) {
    ForEachInkTexel(picture, cover, x, y, [&](uint8_t* texel, int a) {
        if (a == 0) return;
        const auto word = static_cast<uint16_t>(texel[0] | (texel[1] << 8));
        PutWord(texel, word == 0 ? overBlack[a] : Over(word, colour, a));
    });
}

// The same onto a part of the picture that is still black and that no other character reaches, as
// the cells of a glyph page are: every inked texel is the colour's blend over black.
void LayCoverageOnBlack(BitmapImage& picture, const Coverage& cover, int x, int y,
                        const uint16_t (&overBlack)[256]) {
    ForEachInkTexel(picture, cover, x, y, [&](uint8_t* texel, int a) { PutWord(texel, overBlack[a]); });
}

// Draws with one colour, remembering its blends over black.
class ColourPen {
public:
    explicit ColourPen(TextColour c) : colour(c) {
        for (int a = 0; a < 256; ++a) overBlack[a] = OverBlack(c, a);
    }
    void Draw(BitmapImage& picture, char16_t code, platform::FontSize size, int x, int y) const {
        Lay(picture, CoverageOf(code, size), x, y);
    }
    // Onto black that no other character reaches.
    void DrawOnBlack(BitmapImage& picture, char16_t code, platform::FontSize size, int x, int y) const {
        LayCoverageOnBlack(picture, CoverageOf(code, size), x, y, overBlack);
    }
    void Lay(BitmapImage& picture, const Coverage& cover, int x, int y) const {
        LayCoverage(picture, cover, x, y, colour, overBlack);
    }

private:
    TextColour colour;
    uint16_t overBlack[256];
};

// The picture a page or sheet is drawn into, kept from one to the next (it is cleared each time).
BitmapImage& SheetPicture() {
    thread_local BitmapImage picture;
    return picture;
}

}  // namespace

std::u16string CFontDX::ShippedFontFile(std::u16string_view dataRoot) {
    return std::u16string(dataRoot) + kFontFile;
}

std::u16string CFontDX::FontFileFor(std::u16string_view dataRoot) {
    // Never destroyed: the loader's threads may still be drawing a page when the program ends.
    struct Choice {
        std::mutex lock;
        bool chosen = false;
        std::u16string chosenFor;
        std::u16string file;
    };
    static Choice* const choice = new Choice;
    const std::lock_guard<std::mutex> held(choice->lock);
    bool& chosen = choice->chosen;
    std::u16string& chosenFor = choice->chosenFor;
    std::u16string& file = choice->file;
    if (chosen && chosenFor == dataRoot) return file;
    chosen = true;
    chosenFor = dataRoot;
    file = ShippedFontFile(dataRoot);
    if (platform::OpenFont(file)) return file;
    // The system's copy of the same face draws the same glyphs.
    const std::u16string system = platform::SystemFontFile(kFontFileName);
    const std::string shipped = platform::NativePath(file);
    file = !system.empty() && platform::OpenFont(system) ? system : u"";
    if (!file.empty()) {
        std::fprintf(stderr, "%s cannot be read as a font; the text is drawn with %s\n", shipped.c_str(),
                     platform::ToUtf8(file).c_str());
    }
    return file;
}

CFontDX::CFontDX() {
    if (g_pGame != nullptr) {
        pRenderer = g_pGame->pRenderer;
        pSystem = g_pGame->pSystem;
        pMapScene = g_pGame->pMapScene;
    }
    std::char_traits<char16_t>::copy(faceNames[0], u"メイリオ", 4);
    std::char_traits<char16_t>::copy(faceNames[1], u"VL ゴシック", 7);
}

CFontDX::~CFontDX() = default;

bool CFontDX::DrawGlyphPage(BitmapImage& picture, int page, int fontHeight, int fontWidth, int face) {
    if (page < 0 || page >= kGlyphPageCount || pMapScene == nullptr) {
        picture.Allocate(kGlyphPageSize, kGlyphPageSize, 16);
        return false;
    }
    const std::u16string_view root = pSystem != nullptr ? pSystem->runtime.dataRoot : u"";
    DrawPageOfCodes(picture, &pMapScene->GlyphList[kGlyphCellsPerPage * page], fontHeight, fontWidth, face,
                    root);
    return true;
}

void CFontDX::DrawPageOfCodes(BitmapImage& picture, const char16_t* codes, int fontHeight, int fontWidth,
                              int face, std::u16string_view dataRoot) {
    picture.Allocate(kGlyphPageSize, kGlyphPageSize, 16);
    OpenGameFontUnder(dataRoot);
    const platform::FontSize size = FontFor(fontHeight, fontWidth, face);
    const ColourPen white(kWhite);
    int x = 0;
    int y = 0;
    for (int cell = 0; cell < kGlyphCellsPerPage; ++cell) {
        // The cells do not overlap and the picture starts black.
        white.DrawOnBlack(picture, codes[cell], size, x, y);
        x += kCell;
        if (x >= kGlyphCellsPerRow * kCell) {
            x = 0;
            y += kCell;
        }
    }
}

bool CFontDX::DrawAsciiSheet(BitmapImage& picture, int kind) {
    return DrawAsciiSheetWith(picture, kind, pSystem != nullptr ? pSystem->runtime.dataRoot : u"");
}

bool CFontDX::DrawAsciiSheetWith(BitmapImage& picture, int kind, std::u16string_view dataRoot) {
    picture.Allocate(kGlyphPageSize, kGlyphPageSize, 16);
    if (kind != 1 && kind != 2) return false;
    OpenGameFontUnder(dataRoot);
    // The sheets are always drawn at cell height 26 and average width 9 of the shipped face.
    const platform::FontSize size = FontFor(26, 9, 1);
    const ColourPen white(kWhite);
    const ColourPen blue(kOutlineBlue);
    for (int c = kFirstAsciiCode; c <= kLastAsciiCode; ++c) {
        const auto code = static_cast<char16_t>(c);
        const int x = 16 * (c % 16);
        const int y = 32 * (c / 16);
        // The character's ink is the same at every offset, so it is rendered once.
        const Coverage cover = CoverageOf(code, size);
        if (kind == 2) {
            // The outline: the character in blue one pixel left, up, right and down.
            blue.Lay(picture, cover, x - 1, y);
            blue.Lay(picture, cover, x, y - 1);
            blue.Lay(picture, cover, x + 1, y);
            blue.Lay(picture, cover, x, y + 1);
        }
        white.Lay(picture, cover, x, y);
    }
    return true;
}

bool CFontDX::DrawGlyphTexture(BitmapImage& picture, char16_t character, int fontHeight, int fontWidth,
                               int face) {
    picture.Allocate(kMessageGlyphSize, kMessageGlyphSize, 16);
    OpenGameFont(pSystem);
    ColourPen(kWhite).DrawOnBlack(picture, character, FontFor(fontHeight, fontWidth, face), 0, 0);
    return true;
}

namespace {

// A texture source: a kind, the font request and the folder of the font file, then what is drawn.
std::string Source(const char* kind, int fontHeight, int fontWidth, int face, std::u16string_view dataRoot,
                   std::u16string_view drawn) {
    std::string source(kind);
    const int32_t numbers[3] = {fontHeight, fontWidth, face};
    const auto units = static_cast<uint32_t>(dataRoot.size());
    source.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    source.append(reinterpret_cast<const char*>(&units), sizeof units);
    source.append(reinterpret_cast<const char*>(dataRoot.data()), dataRoot.size() * sizeof(char16_t));
    source.append(reinterpret_cast<const char*>(drawn.data()), drawn.size() * sizeof(char16_t));
    return source;
}

}  // namespace

std::string CFontDX::PageSource(const char16_t* codes, int fontHeight, int fontWidth, int face,
                                std::u16string_view dataRoot) {
    return Source("glyph page:", fontHeight, fontWidth, face, dataRoot,
                  std::u16string_view(codes, kGlyphCellsPerPage));
}

std::string CFontDX::SheetSource(int kind, std::u16string_view dataRoot) {
    return Source(kind == 1 ? "ascii sheet:" : "outlined ascii sheet:", 26, 9, 1, dataRoot, u"");
}

std::string CFontDX::GlyphSource(char16_t character, int fontHeight, int fontWidth, int face,
                                 std::u16string_view dataRoot) {
    return Source("message glyph:", fontHeight, fontWidth, face, dataRoot,
                  std::u16string_view(&character, 1));
}

bool CFontDX::MakeGlyphPage(int fontHeight, int fontWidth, int face, int slot) {
    if (pRenderer == nullptr) return false;
    const int page = slot - kGlyphAtlasFirstSlot;
    const std::u16string_view root = pSystem != nullptr ? pSystem->runtime.dataRoot : u"";
    std::string source;
    if (page >= 0 && page < kGlyphPageCount && pMapScene != nullptr) {
        source =
            PageSource(&pMapScene->GlyphList[kGlyphCellsPerPage * page], fontHeight, fontWidth, face, root);
        if (pRenderer->ShareTexture(slot, source)) return true;
    }
    pRenderer->ReleaseTexture(slot);
    BitmapImage& picture = SheetPicture();
    if (!DrawGlyphPage(picture, page, fontHeight, fontWidth, face)) return false;
    return MakeTextureFromPicture(slot, picture, source);
}

bool CFontDX::MakeAsciiSheet(int kind) {
    if (pRenderer == nullptr || (kind != 1 && kind != 2)) return false;
    const int slot = kind == 1 ? kAsciiSheetSlot : kOutlinedAsciiSheetSlot;
    const std::string source = SheetSource(kind, pSystem != nullptr ? pSystem->runtime.dataRoot : u"");
    if (pRenderer->ShareTexture(slot, source)) return true;
    pRenderer->ReleaseTexture(slot);
    BitmapImage& picture = SheetPicture();
    if (!DrawAsciiSheet(picture, kind)) return false;
    return MakeTextureFromPicture(slot, picture, source);
}

bool CFontDX::MakeTextureFromPicture(int slot, const BitmapImage& picture, std::string_view source) {
    if (pRenderer == nullptr) return false;
    pRenderer->ReleaseTexture(slot);
    return pRenderer->CreateTextureFromDib16(slot, &picture, kGlyphPageSize, kGlyphPageSize, source) != 0;
}

bool CFontDX::MakeGlyphTexture(int slot, const char16_t* character, int fontHeight, int fontWidth, int face) {
    if (pRenderer == nullptr || character == nullptr) return false;
    const std::string source = GlyphSource(*character, fontHeight, fontWidth, face,
                                           pSystem != nullptr ? pSystem->runtime.dataRoot : u"");
    if (pRenderer->ShareTexture(slot, source)) return true;
    pRenderer->ReleaseTexture(slot);
    BitmapImage picture;
    DrawGlyphTexture(picture, *character, fontHeight, fontWidth, face);
    return pRenderer->CreateTextureFromDib16(slot, &picture, kMessageGlyphSize, kMessageGlyphSize, source) !=
           0;
}
