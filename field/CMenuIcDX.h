#pragma once

#include <cstdint>

#include "state/MenuLatches.h"
#include "ui/GlyphCell.h"
#include "ui/Menu.h"

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;
struct InputState;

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
    // The same marker with its clock, blink and bob at any place: (x, y) is its top at rest.
    void DrawPageMarkerAt(int x, int y);
    // The two-choice prompt of a talk; writes choiceResult.
    void UpdateChoiceWindow();
    // The talk state machine, run every frame while a talk lasts.
    void UpdateEventTalk(int message, int pages, int withChoice, int handOver);
    int GetGlyphCell(GlyphCell* cell);
    // Restarts the page: nothing typed, not complete.
    void ResetMessageText();
    // The talk window of the map: its frame growing with the open progress, the text and the marker.
    void DrawMessageWindow();
    // The map frame's windows: the talk window, then the field menu.
    void DrawFieldWindows();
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
    // The field menu's quit and return spell, once asked for: each keeps its fade going and, when the
    // screen is black, returns to the title or warps the party home. RunReturnSpellWarp returns 0
    // when the home map cannot be loaded.
    void FinishQuitToTitle();
    int RunReturnSpellWarp();

    // Field menu: the keys of every window and cursor, then the actions and the drawing of the frame.
    // UpdateFieldMenu returns 0 when a save or the leader's sheet fails.
    int UpdateFieldMenuInput();
    int UpdateFieldMenu();
    // The description of the item or spell under a list cursor, typed into the help window, for a caller
    // of HelpTextCaller: for the field menu, `which` names its page (HelpTextPage) and `magic` is 1 for a
    // spell list.
    enum HelpTextCaller : int { kHelpForFieldMenu = 0, kHelpForBuyList = 1, kHelpForSellList = 2 };
    enum HelpTextPage : int { kHelpForListPage = 0, kHelpForEquipmentPage = 1 };
    int DrawHelpText(int which, int magic, int caller);
    // Keeps the inventory and spell lists sorted, levels and derived statistics current, HP, MP and EN
    // inside their maxima and quantities and experience capped.
    void UpkeepParty();

    // Shop: the keys of its four windows, then the deals and the drawing.
    int UpdateShopInput();
    void UpdateShop();
    void ClearClosedMenu();

    // Sorts the inventory by item id, keeping each entry's quantity with it.
    void SortInventory();
    // Removes inventory entry e (the ones behind move up).
    void RemoveInventoryEntry(int e);
    // One more of an item: to its entry, or as a new entry at the end.
    void AddInventoryItem(int itemId, int amount);

    System* pSystem = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
    CXi* pInput = nullptr;
    CXa2* pSound = nullptr;

    // Glyph text of the atlas (25 x 25, 20 px apart) and ASCII text of the white sheet (16 x 32,
    // 10 px apart).
    void DrawGlyphText(const char16_t* text, int length, int x, int y, uint32_t colour = 0xFFFFFFFF);
    void DrawAsciiText(const char* text, int count, int x, int y, uint32_t colour = 0xFFFFFFFF);
    void DrawSystemLine(int line, int x, int y, uint32_t colour = 0xFFFFFFFF);
    // The 16 x 16 icon of an item by its type and icon kind.
    void DrawItemIcon(int itemId, int x, int y, uint32_t colour);
    // An entry of an item list: the icon, and the name 20 px to its right with its top at (x + 20, y);
    // the icon stands 3 px lower than the name.
    void DrawItemEntry(int itemId, int x, int y, uint32_t colour = 0xFFFFFFFF);
    // The help text starts at its first record again, on an empty page.
    void RestartHelpText();

private:
    // Pages of the field menu.
    void AnswerDiscard();
    void DrawCommonWindows();
    void FlipRow();
    void DrawPageWindows();
    int RunPageActions();
    void DrawItemActionWindows();
    void UseItem();
    int CastSpell();
    void EquipItem();
    void DrawFrameTexts();
    void DrawPageTexts();
    void DrawItemsPageTexts();
    void DrawMagicPageTexts();
    void DrawEquipmentPageTexts();
    void DrawStatusPageTexts();
    void DrawOptionsPageTexts();
    void ApplyOptions();
    int SaveToSlot();
    void RunQuitPath();
    void DrawShopTexts();

    const char16_t* MessageSource(int kind, int source) const;
    void TypeNextGlyph(int kind, const char16_t* text);
    void DrawTypedPage(int kind, int xOffset, int yOffset, bool queue);
    void FinishTypingStep();
    // The two-choice prompt of a talk: its window's states, its cursor, its frame and answers.
    void StepChoiceWindow(bool confirm, bool cancel);
    void MoveChoiceCursor(const InputState& input, bool confirm);
    void DrawChoiceWindow(bool talkOpen);
    void DrawSystemText(int entry, int x, int y, int w, int h);
    bool PlayerInLowerArea() const;
};

// The drawn length of line `entry` of a short-line table (0 for an entry outside it).
template <class Table>
int LineLength(const Table& table, int entry) {
    if (entry < 0 || entry >= Table::kEntries) return 0;
    const int length = table.length[entry];
    return length < 0 ? 0 : (length > Table::kWidth ? Table::kWidth : length);
}
template <class Table>
const char16_t* LineText(const Table& table, int entry) {
    return entry < 0 || entry >= Table::kEntries ? u"" : table.text[entry];
}

// A confirm press not yet acted on: confirm held and bit 0 of consumedBits clear.
bool ConfirmPressReady(const InputState& input);
void MarkConfirmPress(InputState& input);
