#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDx_Gr;
class System;
class MapSceneEntity;
struct BitmapImage;

// Glyph textures: the 96 pages of the glyph atlas (slots 424..519), the white and the outlined ASCII
// sheets (slots 6 and 7) and single message glyphs in 128 x 128 textures. Each is drawn white (or
// blue) on black into a 16-bit picture and made a texture in which black is transparent and every
// other pixel, anti-aliased edges included, is opaque. A slot asked for what another slot (or itself)
// already shows, drawn alike, shares that texture instead of drawing it again.
class CFontDX {
public:
    static constexpr int kGlyphPageSize = 512;
    static constexpr int kMessageGlyphSize = 128;

    CFontDX();
    virtual ~CFontDX();

    // Page (slot - 424) of the atlas into the slot.
    bool MakeGlyphPage(int fontHeight, int fontWidth, int face, int slot);
    // Kind 1: the white sheet into slot 6; kind 2: the blue-outlined sheet into slot 7.
    bool MakeAsciiSheet(int kind);
    // One character into a 128 x 128 texture in the slot.
    bool MakeGlyphTexture(int slot, const char16_t* character, int fontHeight, int fontWidth, int face);

    // A page or sheet drawn before (below) made the texture of its slot, 512 x 512, from this source.
    bool MakeTextureFromPicture(int slot, const BitmapImage& picture, std::string_view source = {});

    // The sources of the textures (see CDx_Gr): what a picture is drawn from, so that pictures drawn
    // alike share one texture. The font file lies under the data folder.
    static std::string PageSource(const char16_t* codes, int fontHeight, int fontWidth, int face,
                                  std::u16string_view dataRoot);
    static std::string SheetSource(int kind, std::u16string_view dataRoot);
    static std::string GlyphSource(char16_t character, int fontHeight, int fontWidth, int face,
                                   std::u16string_view dataRoot);

    // The pictures the three make, before they become textures (tests look at them).
    bool DrawGlyphPage(BitmapImage& picture, int page, int fontHeight, int fontWidth, int face);
    bool DrawAsciiSheet(BitmapImage& picture, int kind);
    bool DrawGlyphTexture(BitmapImage& picture, char16_t character, int fontHeight, int fontWidth, int face);
    // The 400 codes of one page drawn as DrawGlyphPage draws them, with the font under this data
    // folder; touches nothing else, so any thread may draw a page this way.
    static void DrawPageOfCodes(BitmapImage& picture, const char16_t* codes, int fontHeight, int fontWidth,
                                int face, std::u16string_view dataRoot);
    // An ASCII sheet drawn as DrawAsciiSheet draws it, with the font under this data folder; any
    // thread may draw one this way.
    static bool DrawAsciiSheetWith(BitmapImage& picture, int kind, std::u16string_view dataRoot);

    // The font file every glyph is drawn with for this data folder, chosen once for it: the shipped
    // "VLGothic\VL-Gothic-Regular.ttf", or, when that is missing or cannot be read as a font, the
    // system's copy of the same face; empty when neither can be read.
    static std::u16string FontFileFor(std::u16string_view dataRoot);
    static std::u16string ShippedFontFile(std::u16string_view dataRoot);

    CDx_Gr* pRenderer = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    char16_t faceNames[2][64]{};
    int32_t texelBits = 16;  // the pictures are always 5-5-5 words
};
