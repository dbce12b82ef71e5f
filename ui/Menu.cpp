/*
 * Draws window frames, selection cursors and text as textured quads that all pass through
 * QueueQuad. Frames and cursors share DrawNinePieces and differ in skin column, border colour and
 * how the open progress scales them. Each cursor is drawn in the colour latched by the previous
 * one of its kind and then latches the current pulse colour, so that state is shared by all menus.
 */
#include "ui/Menu.h"

#include "app/Game.h"
#include "media/GlyphIndex.h"
#include "media/TextureSlots.h"
#include "state/MapSceneEntity.h"
#include "ui/GlyphCell.h"
#include "ui/SpriteQuad.h"
#include "ui/WindowStateMachine.h"

namespace {
constexpr int kCursorSkinColumn = 160;
constexpr int kMemberCursorSkinColumn = 176;
constexpr uint32_t kFillColour = 0x7FFFFFFF;    // the fill at alpha 127
constexpr uint32_t kBorderColour = 0xBFFFFFFF;  // the border at alpha 191
}  // namespace

// Reads through g_pGame, which must be set before a menu is built; a later change of its pMapScene
// does not by itself reach this copy.
Menu::Menu() : pMapScene(g_pGame->pMapScene) {}
Menu::~Menu() = default;

void Menu::QueueQuad(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, uint32_t argb,
                     int texture) {
    QueueSpriteQuad(x, y, w, h, srcX, srcY, srcW, srcH, argb, texture);
}

int Menu::LookUpGlyph(GlyphCell* cell) {
    const GlyphPlace place = GlyphPlaceOf(static_cast<char16_t>(cell->code));
    cell->srcX = place.x;
    cell->srcY = place.y;
    cell->slot = place.slot;
    return 1;
}

// Draws exactly length code units without stopping at a zero; cells 25 wide at a pitch of 20
// overlap by 5 pixels.
void Menu::QueueGlyphText(const char16_t* text, int length, int x, int y, uint32_t colour) {
    for (int i = 0; i < length; ++i) {
        GlyphCell cell{};
        cell.code = text[i];
        LookUpGlyph(&cell);
        QueueQuad(x + 20 * i, y, 25, 25, cell.srcX, cell.srcY, 25, 25, colour, cell.slot);
    }
}

// The low four bits pick the column and the rest the row: 'A' (0x41) comes from x 16, y 128. The
// unsigned cast keeps bytes above 127 from giving a negative cell.
void Menu::QueueAsciiText(const char* text, int length, int x, int y, uint32_t colour) {
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        QueueQuad(x + 10 * i, y, 16, 32, (c & 15) * 16, (c >> 4) * 32, 16, 32, colour, kAsciiSheetSlot);
    }
}

// Corners stay 4 x 4 while the edges and fill stretch over what is left: a 100 x 40 frame has a 92
// x 32 fill. The border pieces come from the 16 x 16 block below the fill, at offsets 0, 4 and 12.
void Menu::DrawNinePieces(int x, int y, int w, int h, int k, uint32_t fillColour, uint32_t borderColour) {
    const int t = kWindowSkinSlot;
    QueueQuad(x + 4, y + 4, w - 8, h - 8, k, 0, 16, 16, fillColour, t);
    QueueQuad(x, y, 4, 4, k, 16, 4, 4, borderColour, t);
    QueueQuad(x + w - 4, y, 4, 4, k + 12, 16, 4, 4, borderColour, t);
    QueueQuad(x, y + h - 4, 4, 4, k, 28, 4, 4, borderColour, t);
    QueueQuad(x + w - 4, y + h - 4, 4, 4, k + 12, 28, 4, 4, borderColour, t);
    QueueQuad(x + 4, y, w - 8, 4, k + 4, 16, 4, 4, borderColour, t);
    QueueQuad(x, y + 4, 4, h - 8, k, 20, 4, 4, borderColour, t);
    QueueQuad(x + 4, y + h - 4, w - 8, 4, k + 4, 28, 4, 4, borderColour, t);
    QueueQuad(x + w - 4, y + 4, 4, h - 8, k + 12, 20, 4, 4, borderColour, t);
}

uint32_t Menu::PulseColour() const {
    return window::PulsingWhite(pMapScene->mapHeader.cursorPulse);
}

void Menu::DrawWindow(int x, int y, int w, int h) {
    DrawNinePieces(x, y, w, h, 16 * pMapScene->windowSkin, kFillColour, kBorderColour);
}

void Menu::DrawWindowGrow(int x, int y, int w, int h, int progress) {
    if (progress <= 0) return;
    DrawWindow(x, y, w * progress / 8, h * progress / 8);
}

// The offset is half of the missing size: at progress 2 a width of 160 becomes 40, moved right by
// 60.
void Menu::DrawWindowGrowCentered(int x, int y, int w, int h, int progress) {
    if (progress <= 0) return;
    DrawWindow(x + (8 - progress) * w / 16, y + (8 - progress) * h / 16, w * progress / 8, h * progress / 8);
}

void Menu::DrawCursor(int x, int y, int w, int h, int progress) {
    if (progress <= 0) return;
    DrawNinePieces(x, y + (8 - progress) * h / 16, w, h * progress / 8, kCursorSkinColumn, kFillColour,
                   window::g_windowLatches.cursorColour);
    window::g_windowLatches.cursorColour = PulseColour();
}

// The same growth as DrawCursor with a fixed height of 88, since 704 is 88 * 8: progress 4 gives
// an offset of 22 and a height of 44.
void Menu::DrawMemberCursor(int x, int y, int w, int h, int progress) {
    (void)x;
    (void)w;
    (void)h;
    if (progress <= 0) return;
    // The box spans x 28..186 and grows from its centre to 88 px high.
    DrawNinePieces(28, y + (704 - 88 * progress) / 16, 158, 11 * progress, kMemberCursorSkinColumn,
                   kFillColour, window::g_windowLatches.memberCursorColour);
    window::g_windowLatches.memberCursorColour = PulseColour();
}

void Menu::DrawCursorStatic(int x, int y, int w, int h) {
    DrawCursor(x, y, w, h, 8);
}

void Menu::DrawMemberCursorStatic(int x, int y, int w, int h) {
    DrawMemberCursor(x, y, w, h, 8);
}
