/*
 * Runs one frame of the field menu from the cursors and window states held in windowState.
 * UpdateFieldMenu fixes the order: the discard answer, the windows, the confirmed actions, the
 * party upkeep and last the texts, so the figures written are those left by this frame's changes.
 * Its steps share one confirm press through consumedBits, and the first step to mark it keeps the
 * later ones that check the mark from acting on it. Quitting is spread over frames: RunQuitPath
 * sets a latch and starts the fade, and FinishQuitToTitle has to be called until the screen is
 * black.
 */
#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CReSur.h"
#include "media/CXa2.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/AtlasIcons.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;

constexpr int kSystemTextGold = 11;
// First of three consecutive lines, drawn side by side as the answers of the item action window.
constexpr int kSystemTextUse = 21;

}  // namespace

bool ConfirmPressReady(const InputState& input) {
    return (input.buttonBits & kButtonConfirm) != 0 && (input.consumedBits & kConfirmActedOn) == 0;
}

// Sets the bit that ConfirmPressReady tests. UpdateFieldMenu clears it once confirm is up, so a
// held button counts as a single press.
void MarkConfirmPress(InputState& input) {
    input.consumedBits |= kConfirmActedOn;
}

void CMenuIcDX::DrawGlyphText(const char16_t* text, int length, int x, int y, uint32_t colour) {
    QueueGlyphText(text, length, x, y, colour);
}

void CMenuIcDX::DrawAsciiText(const char* text, int count, int x, int y, uint32_t colour) {
    QueueAsciiText(text, count, x, y, colour);
}

void CMenuIcDX::DrawSystemLine(int line, int x, int y, uint32_t colour) {
    DrawGlyphText(LineText(pMapScene->SystemTexts, line), LineLength(pMapScene->SystemTexts, line), x, y,
                  colour);
}

// The name is looked up through LineText and LineLength, which give an empty line for an id
// outside the table, and DrawItemIcon skips such an id too, so a bad id draws nothing.
void CMenuIcDX::DrawItemEntry(int itemId, int x, int y, uint32_t colour) {
    DrawItemIcon(itemId, x, y + 3, colour);
    DrawGlyphText(LineText(pMapScene->ItemNames, itemId), LineLength(pMapScene->ItemNames, itemId), x + 20, y,
                  colour);
}

void CMenuIcDX::DrawItemIcon(int itemId, int x, int y, uint32_t colour) {
    if (!InRange(itemId, 0, kItemCount - 1)) return;
    QueueQuad(x, y, 16, 16, ItemIconColumn(pMapScene->items[itemId]), 16, 16, 16, colour, kSystemAtlasSlot);
}

// A 0 from RunPageActions leaves at once, so the upkeep and the texts are skipped for that frame
// and the caller has to handle the failure.
int CMenuIcDX::UpdateFieldMenu() {
    InputState& input = *pSystem->GetInput();
    // A press is acted on once: the mark lasts until confirm is released.
    if ((input.buttonBits & kButtonConfirm) == 0) input.consumedBits &= ~kConfirmActedOn;

    window::AdvanceCursorPulse(pMapScene->mapHeader.cursorPulse);
    AnswerDiscard();
    DrawCommonWindows();
    FlipRow();
    DrawPageWindows();
    if (RunPageActions() == 0) return 0;
    // Runs after the actions and before the texts, so whatever an action did to the party or
    // inventory is put in order before it is shown.
    UpkeepParty();
    // The texts once the command window stands fully open.
    if (pMapScene->windowState.menuProgress > 7) {
        DrawFrameTexts();
        DrawPageTexts();
        RunQuitPath();
    }
    return 1;
}

// Draws the command window, the party panel below it and the cursor of the member step. That step
// serves two purposes: for magic, equipment, order and row, memberCursor picks one of the panel's
// places, 96 pixels apart; for quit it picks one of two answers in a small window near the bottom
// of the screen.
void CMenuIcDX::DrawCommonWindows() {
    const WindowState& ws = pMapScene->windowState;
    const int screenHeight = pSystem->GetDisplay()->screenHeight;
    DrawWindowGrow(16, 0, 176, 204, ws.menuProgress);
    // Twenty pixels per command: command 3 puts the cursor at 10 + 60 = 70, two pixels below the
    // top of its text, which DrawFrameTexts places at 8 + 60 = 68.
    if (window::IsShown(ws.menuState)) DrawCursor(24, 10 + 20 * ws.menuCursor, 158, 20, ws.menuProgress);
    DrawWindowGrow(16, 204, 176, 516, ws.menuProgress);
    const int command = ws.menuCursor;
    if (window::IsShown(ws.memberState)) {
        if (command == kCommandMagic || command == kCommandEquipment || command == kCommandOrder ||
            command == kCommandRow) {
            DrawCursor(24, 214 + 96 * ws.memberCursor, 158, 88, ws.memberProgress);
        } else if (command == kCommandQuit) {
            DrawWindowGrowCentered(851, screenHeight - 224, 200, 50, ws.memberProgress);
            DrawCursor(855, screenHeight - 220 + 20 * ws.memberCursor, 190, 20, ws.memberProgress);
        }
    }
}

// Switches the chosen member between front and back row. The window states are left alone, so the
// next press can flip the same member back.
void CMenuIcDX::FlipRow() {
    WindowState& ws = pMapScene->windowState;
    InputState& input = *pSystem->GetInput();
    if (ws.menuCursor != kCommandRow || ws.memberState != window::kActive) return;
    if (!InRange(ws.memberCursor, 0, kPartySlotCount - 1)) return;
    const int c = pMapScene->roster[ws.memberCursor];
    if (!InRange(c, 0, kCharacterCount - 1) || pMapScene->characterAbsent[c] != 0) return;
    if (!ConfirmPressReady(input)) return;
    pSound->PlaySe(SeCursor);
    int32_t& row = pMapScene->characters[c].backRow;
    // Any value other than 0 counts as the back row and turns into 0, so the field ends as 0 or 1.
    row = row == 0 ? 1 : 0;
    MarkConfirmPress(input);
}

void CMenuIcDX::DrawPageWindows() {
    const WindowState& ws = pMapScene->windowState;
    if (!window::IsShown(ws.pageState)) return;
    const int p = ws.pageProgress;
    const int member = ws.memberCursor;
    // A cursor outside the party gives -1, which fails the range check below before it can index
    // characterAbsent.
    const int c = InRange(member, 0, kPartySlotCount - 1) ? pMapScene->roster[member] : -1;
    const bool present = InRange(c, 0, kCharacterCount - 1) && pMapScene->characterAbsent[c] == 0;
    switch (ws.menuCursor) {
        case kCommandMagic:
            if (!present) break;
            [[fallthrough]];  // the spell list of a present member has the item list's windows
        case kCommandItems:
            DrawWindowGrow(304, 0, 879, 76, p);
            DrawWindowGrow(304, 76, 879, 604, p);
            DrawCursor(312 + 288 * ws.listColumn, 86 + 20 * ws.listRow, 272, 20, p);
            break;
        case kCommandEquipment:
            if (!present) break;
            DrawWindowGrow(304, 0, 879, 240, p);
            DrawWindowGrow(304, 240, 879, 76, p);
            DrawWindowGrow(304, 316, 879, 404, p);
            DrawCursor(888, 38 + 40 * ws.listRow, 272, 20, p);
            // The second cursor grows with targetProgress, not with the page, because choosing an
            // item is a further step after choosing the slot.
            DrawCursor(312 + 288 * ws.targetColumn, 324 + 20 * ws.targetRow, 272, 20, ws.targetProgress);
            break;
        case kCommandStatus:
            for (int s = 0; s < kPartySlotCount; ++s) DrawWindowGrow(304 + 176 * s, 0, 176, 720, p);
            break;
        case kCommandOrder:
            DrawMemberCursor(28, 218 + 96 * ws.listRow, 158, 88, p);
            break;
        case kCommandOptions: {
            const int row = ws.listRow;
            DrawWindowGrow(304, 0, 879, 720, p);
            // Rows 6 to 9 are the pad rows, where the cursor lines up with the values: row 6 gives
            // 78 + 312 = 390. On the other rows it stands 24 pixels above them: row 0 is at 54
            // with its value at 78, row 10 at 574 with the window skin at 598.
            DrawCursor(356, InRange(row, 6, 9) ? 78 + 52 * row : 54 + 52 * row, 188, 20, p);
            const DisplaySettings* display = pSystem->GetDisplay();
            // The flags are brought to 0 or 1 because each value is used as a column number: 0
            // marks x 394 and 1 marks x 582. timerMode is used as it is.
            const int v[4] = {display->fullscreen != 0 ? 1 : 0, display->vsync != 0 ? 1 : 0,
                              display->timerMode, pSystem->GetRuntimeState()->frameSkip != 0 ? 1 : 0};
            for (int r = 0; r < 4; ++r) DrawCursor(394 + 188 * v[r], 78 + 52 * r, 188, 20, p);
            const uint8_t* padMap = pSystem->GetInput()->padMap;
            // Rows 6 to 9 show padMap entries 0 to 3; each entry's value moves its marker 30
            // pixels per step.
            for (int r = 6; r <= 9; ++r) DrawCursor(576 + 30 * padMap[r - 6], 390 + 52 * (r - 6), 30, 20, p);
            DrawCursor(576 + 30 * pMapScene->windowSkin, 598, 30, 20, p);
            break;
        }
        case kCommandSave:
            for (int r = 0; r < 8; ++r) {
                DrawWindowGrow(304, 90 * r, 440, 90, p);
                DrawWindowGrow(744, 90 * r, 440, 90, p);
            }
            DrawCursor(308 + 440 * ws.listColumn, 5 + 90 * ws.listRow, 430, 80, p);
            break;
        default:
            break;
    }
}

// Tries the actions of all pages in turn; each checks the command and window state itself, so the
// ones that do not apply fall through. Returns 0 as soon as a save, the leader's sheet or
// CastSpell reports failure, and the remaining actions are then left out.
int CMenuIcDX::RunPageActions() {
    WindowState& ws = pMapScene->windowState;
    InputState& input = *pSystem->GetInput();
    // The options, the order swap and the save.
    if (ws.menuCursor == kCommandOptions && window::IsShown(ws.pageState)) ApplyOptions();
    if (ws.menuCursor == kCommandOrder && ws.pageState == window::kActive && ConfirmPressReady(input) &&
        ws.listRow != ws.memberCursor && InRange(ws.listRow, 0, kPartySlotCount - 1) &&
        InRange(ws.memberCursor, 0, kPartySlotCount - 1)) {
        // Exchanges two roster places; the character records stay where they are. Choosing the
        // place the member already holds never gets here, because the condition asks for two
        // different places.
        const int32_t other = pMapScene->roster[ws.listRow];
        pMapScene->roster[ws.listRow] = pMapScene->roster[ws.memberCursor];
        pMapScene->roster[ws.memberCursor] = other;
        // One swap per press, also when the new leader's sheet cannot be loaded.
        MarkConfirmPress(input);
        CReSur textures;
        if (!textures.ReloadLeaderSheet()) return 0;
        // Both windows close after the swap, since memberCursor and listRow now point at places
        // whose members have changed.
        ws.memberState = window::kClosing;
        ws.pageState = window::kClosing;
    }
    if (ws.menuCursor == kCommandSave && ws.pageState == window::kActive && ConfirmPressReady(input)) {
        if (SaveToSlot() == 0) return 0;
    }
    // The item windows and their actions.
    DrawItemActionWindows();
    UseItem();
    // Follows UseItem, so an entry it leaves at quantity 0 is dropped in the same frame. Only the
    // entry under the cursor is looked at, three to a row: row 1, scroll 3 and column 2 give entry
    // 8.
    if (ws.menuCursor == kCommandItems && ws.pageState == window::kActive) {
        const int e = ws.listRow * 3 + pMapScene->itemListScroll + ws.listColumn;
        if (InRange(e, 0, pMapScene->inventoryCount - 1) && pMapScene->inventoryQuantity[e] == 0 &&
            pMapScene->InventoryList[e].itemId != 0) {
            RemoveInventoryEntry(e);
        }
    }
    // Spells and equipment.
    if (CastSpell() == 0) return 0;
    EquipItem();
    return 1;
}

// Writes the texts that stay up beside every page: the commands, the gold and the party panel,
// together with the answers of the item action and quit windows. UpdateFieldMenu calls it once
// menuProgress is above 7, so no text appears in a command window that is still growing.
void CMenuIcDX::DrawFrameTexts() {
    MapSceneEntity* map = pMapScene;
    const WindowState& ws = map->windowState;
    for (int k = 0; k <= 8; ++k) DrawSystemLine(k + 1, 52, 8 + 20 * k);
    DrawSystemLine(kSystemTextGold, 144, 692);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%8d", map->gold);
    DrawAsciiText(buffer, 8, 62, 692);

    // The answers of the item action window and the discard confirmation.
    if (ws.menuCursor == kCommandItems && ws.pageState == window::kActive &&
        window::IsShown(ws.actionState)) {
        if (ws.actionProgress > 7) {
            DrawSystemLine(kSystemTextUse, 387, 688);
            DrawSystemLine(kSystemTextUse + 1, 507, 688);
            DrawSystemLine(kSystemTextUse + 2, 657, 688);
        }
        if (window::IsShown(ws.confirmState) && ws.confirmProgress > 7) {
            DrawSystemLine(kSystemTextNo, 891, 688);
            DrawSystemLine(kSystemTextYes, 1051, 688);
        }
    }

    // The party panel; every frame rewrites the status lines, so they always show the current values.
    const int slots = map->partyCount < kPartySlotCount ? map->partyCount : kPartySlotCount;
    // The slot count is capped at kPartySlotCount, so a larger partyCount cannot read past the
    // roster places the panel has room for.
    for (int s = 0; s < slots; ++s) {
        const int c = map->roster[s];
        if (!InRange(c, 0, kCharacterCount - 1)) continue;
        const CharacterRecord& ch = map->characters[c];
        const bool present = map->characterAbsent[c] == 0;
        if (present) {
            // A member in the back row has the name moved 20 pixels to the right.
            DrawGlyphText(LineText(map->CharacterNames, c), LineLength(map->CharacterNames, c),
                          34 + 20 * (ch.backRow != 0 ? 1 : 0), 216 + 96 * s);
        }
        const char* formats[3] = {"HP %5d/%5d", "EN %5d/%5d", "MP %5d/%5d"};
        const int32_t values[3][2] = {{ch.hp, ch.maxHp}, {ch.en, ch.maxEn}, {ch.mp, ch.maxMp}};
        for (int line = 0; line < 3; ++line) {
            char text[128];
            if (present) {
                std::snprintf(text, sizeof text, formats[line], values[line][0], values[line][1]);
            } else {
                // Fourteen blanks, as long as a normal line such as "HP %5d/%5d" (3 + 5 + 1 + 5),
                // so an absent member's status lines are overwritten and not left with old
                // figures.
                std::snprintf(text, sizeof text, "%14s", "");
            }
            char16_t* status = map->StatusLineTexts[7 + 3 * c + line];
            int i = 0;
            // The digits and letters are plain ASCII, so widening each char gives the right
            // char16_t. Stopping at 127 leaves a place for the terminator.
            for (; i < 127 && text[i] != '\0'; ++i) status[i] = static_cast<char16_t>(text[i]);
            status[i] = u'\0';
            DrawAsciiText(text, 14, 34, 236 + 20 * line + 96 * s);
        }
    }

    // The quit confirmation's answers.
    if (ws.menuCursor == kCommandQuit &&
        (ws.memberState == window::kOpened || ws.memberState == window::kActive)) {
        const int screenHeight = pSystem->GetDisplay()->screenHeight;
        DrawSystemLine(kSystemTextNo, 855, screenHeight - 220);
        DrawSystemLine(kSystemTextYes, 855, screenHeight - 200);
    }
}

// Waits until the page window's progress is above 7, as the frame texts do for the command window.
// Order, row and quit have no page texts and take the default branch.
void CMenuIcDX::DrawPageTexts() {
    const WindowState& ws = pMapScene->windowState;
    if (!window::IsShown(ws.pageState) || ws.pageProgress <= 7) return;
    switch (ws.menuCursor) {
        case kCommandItems:
            DrawItemsPageTexts();
            break;
        case kCommandMagic:
            DrawMagicPageTexts();
            break;
        case kCommandEquipment:
            DrawEquipmentPageTexts();
            break;
        case kCommandStatus:
            DrawStatusPageTexts();
            break;
        case kCommandOptions:
            DrawOptionsPageTexts();
            break;
        case kCommandSave:
            DrawSaveSlotList();
            DrawSaveSlotTimes();
            break;
        default:
            break;
    }
}

// The quit confirmation's answer; the return itself follows the fade (FinishQuitToTitle).
void CMenuIcDX::RunQuitPath() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    MapHeader& header = map->mapHeader;
    if (ws.menuCursor != kCommandQuit) return;
    const bool confirm = (pSystem->GetInput()->buttonBits & kButtonConfirm) != 0;
    // While the question is open, choiceResult follows the cursor, so it holds the highlighted
    // answer before any confirm.
    if (ws.memberState == window::kActive) map->choiceResult = ws.memberCursor;
    // The yes answer starts the fade-out; the same press closes the confirmation.
    if (confirm && ws.memberCursor == 1 && InRange(ws.memberState, window::kActive, window::kClosing)) {
        map->choiceResult = 1;
        // The latch carries the decision over to FinishQuitToTitle, because the fade takes more
        // than this frame. Fade-in is switched off alongside, so the two do not run against each
        // other.
        g_menuLatches.quitToTitle = 1;
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
    }
}

// Does nothing until RunQuitPath has set the latch, then has to be called each frame: it holds the
// player still while the fade runs and returns to the title once fadeLevel reaches kFadedOut.
void CMenuIcDX::FinishQuitToTitle() {
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    if (g_menuLatches.quitToTitle != 1) return;
    if (header.fadeLevel != kFadedOut) {
        // Nobody walks off into the dark, where a step could start a battle instead.
        map->playerControl = 0;
        return;
    }
    // Cleared before the return, so the latch cannot trigger a second one on a later frame.
    g_menuLatches.quitToTitle = 0;
    ReturnToTitle(0);
}

// Lays out one column of figures per party slot, 176 pixels apart. A missing or absent member
// leaves its column empty, and the others keep their places.
void CMenuIcDX::DrawStatusPageTexts() {
    MapSceneEntity* map = pMapScene;
    for (int s = 0; s < kPartySlotCount && s < map->partyCount; ++s) {
        const int c = map->roster[s];
        if (!InRange(c, 0, kCharacterCount - 1) || map->characterAbsent[c] != 0) continue;
        const CharacterRecord& ch = map->characters[c];
        DrawGlyphText(LineText(map->CharacterNames, c), LineLength(map->CharacterNames, c), 320 + 176 * s, 8);
        // Portraits are 32 x 80 cells, eight to a sheet row, drawn at three times their size.
        // Character 10 is taken from column 2 of row 1, at (64, 80).
        QueueQuad(348 + 174 * s, 228, 96, 240, (c % 8) * 32, (c / 8) * 80, 32, 80, 0xFFFFFFFF,
                  kPortraitSheetSlot);
        char text[128];
        const int x = 312 + 176 * s;
        std::snprintf(text, sizeof text, "Level   %8d", ch.level);
        DrawAsciiText(text, 16, x, 64);
        std::snprintf(text, sizeof text, "Exp %12d", ch.exp);
        DrawAsciiText(text, 16, x, 84);
        std::snprintf(text, sizeof text, "ExpNext %8d", ch.expNext);
        DrawAsciiText(text, 16, x, 104);
        std::snprintf(text, sizeof text, "HP   %5d/%5d", ch.hp, ch.maxHp);
        DrawAsciiText(text, 16, x, 144);
        std::snprintf(text, sizeof text, "EN   %5d/%5d", ch.en, ch.maxEn);
        DrawAsciiText(text, 16, x, 164);
        std::snprintf(text, sizeof text, "MP   %5d/%5d", ch.mp, ch.maxMp);
        DrawAsciiText(text, 16, x, 184);
        for (int line = 45; line <= 55; ++line) DrawSystemLine(line, 320 + 176 * s, 468 + 20 * (line - 45));
        const int32_t values[11] = {ch.growth[0], ch.growth[1],  ch.growth[2], ch.growth[3],
                                    ch.pow,       ch.def,        ch.hitRate,   ch.evade,
                                    ch.magicRate, ch.magicEvade, ch.critRate};
        for (int k = 0; k < 11; ++k) {
            std::snprintf(text, sizeof text, k < 6 ? "%8d" : "%7d%%", values[k]);
            DrawAsciiText(text, 8, 388 + 176 * s, 468 + 20 * k);
        }
        // Each of the six ailments has a fixed place, so one that is not set leaves a gap. Ailment
        // 2 is drawn 56 pixels along, from atlas column 128.
        for (int k = 0; k < 6; ++k) {
            if (ch.ailments[k] != 0) {
                QueueQuad(306 + 176 * s + 28 * k, 262, 32, 32, 96 + 16 * k, 0, 16, 16, 0xFFFFFFFF,
                          kSystemAtlasSlot);
            }
        }
    }
}
