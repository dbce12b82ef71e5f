#pragma once

#include <cstdint>

#include "field/GlyphCell.h"
#include "field/Menu.h"

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;

// The message window, the field menu and the shop: a per-frame object that copies the pointers it
// needs from the game root and keeps no state of its own.
class CMenuIcDX : public Menu {
public:
    CMenuIcDX();
    ~CMenuIcDX() override;

    // Message window.
    // One typing step and the drawing of the page: kind 0 a talk (source unused), kind 1 a description
    // with source 0 item texts, 1 spell texts.
    void DrawMessageText(int kind, int xOffset, int yOffset, int source);
    // Shows the rest of the page at once: types it to the end first, then queues its glyphs once.
    void FillMessagePage(int kind, int xOffset, int yOffset, int source);
    // The blinking page marker at place 0 (under the talk window) or 1..3 (field menu places).
    void DrawPageCursor(int place);
    // The two-choice prompt of a talk; writes choiceResult.
    void UpdateChoiceWindow();
    // The talk state machine, run every frame while a talk lasts.
    void UpdateEventTalk(int message, int pages, int withChoice, int handOver);
    int GetGlyphCell(GlyphCell* cell);
    // Restarts the page: nothing typed, not complete.
    void ResetMessageText();
    // The talk window of the map: its frame growing with the open progress, the text and the marker.
    void DrawMessageWindow();
    // Empties the message glyph slots.
    void ReleaseGlyphTextures();

    // The player and the talk partner turn to face each other.
    void FaceTalkPartner();

    // Save-slot lists of the save page and the title: labels and party portraits of the 16 slots
    // (rereading every taken file), then their play times.
    void DrawSaveSlotList();
    void DrawSaveSlotTimes();
    // The save page's confirm: writes the game into the slot under the cursor once per press.
    // 0 when the file cannot be written (both messages shown, the press left unmarked), else 1.
    int SaveToSlotUnderCursor();
    // The common return to the title (toEnd 0) or to the end picture; acts only once the screen is
    // fully faded out.
    void ReturnToTitle(int toEnd);

    System* pSystem = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
    CXi* pInput = nullptr;
    CXa2* pSound = nullptr;

private:
    const char16_t* MessageSource(int kind, int source) const;
    void TypeNextGlyph(const char16_t* text);
    void DrawTypedPage(int kind, int xOffset, int yOffset, bool queue);
    void FinishTypingStep();
    void DrawSystemText(int entry, int x, int y, int w, int h);
    bool PlayerInLowerArea() const;
};

// Press and release counter of the running talk: even while it waits for a press, odd for the release.
extern int32_t g_talkPageClock;
