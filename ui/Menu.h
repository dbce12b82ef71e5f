#pragma once

#include <cstdint>

class MapSceneEntity;
struct GlyphCell;

// The base of every menu: draws the window frames and selection cursors of all menus from the
// window-skin texture. Frames and cursors grow with the window's open progress 0..8.
class Menu {
public:
    Menu();
    virtual ~Menu();

    // A frame of the current skin.
    void DrawWindow(int x, int y, int w, int h);
    // Grows from the top-left corner with the open progress.
    void DrawWindowGrow(int x, int y, int w, int h, int progress);
    // Grows from the centre with the open progress.
    void DrawWindowGrowCentered(int x, int y, int w, int h, int progress);
    // The selection bar, growing vertically from its centre; nothing at progress 0.
    void DrawCursor(int x, int y, int w, int h, int progress);
    // The box around one party-member panel (x 28..186); only y and progress are used.
    void DrawMemberCursor(int x, int y, int w, int h, int progress);
    void DrawCursorStatic(int x, int y, int w, int h);
    void DrawMemberCursorStatic(int x, int y, int w, int h);

    MapSceneEntity* pMapScene = nullptr;

protected:
    // One quad of any texture at scale 1, unrotated, normal blending.
    static void QueueQuad(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, uint32_t argb,
                          int texture);
    // Writes the atlas cell of cell->code into the cell; always 1.
    static int LookUpGlyph(GlyphCell* cell);
    // Glyph text of the atlas: 25 x 25 cells, 20 px apart.
    static void QueueGlyphText(const char16_t* text, int length, int x, int y, uint32_t colour);
    // ASCII text of the plain sheet: 16 x 32 cells, 10 px apart, up to length characters or the end of text.
    static void QueueAsciiText(const char* text, int length, int x, int y, uint32_t colour);

private:
    // The nine pieces of a frame from skin column k: the fill, four corners, four edges.
    static void DrawNinePieces(int x, int y, int w, int h, int k, uint32_t fillColour, uint32_t borderColour);
    uint32_t PulseColour() const;
};
