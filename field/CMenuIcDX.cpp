/*
 * Types and draws the message window, its page marker and the No/Yes prompt, and steps talks from
 * opening to release. UpdateEventTalk moves the window state and picks the text record,
 * DrawMessageWindow types and draws the current page, and UpdateChoiceWindow runs the prompt once
 * that page is complete. They meet only in the map scene's window and message state and in the
 * shared latches, because scripts such as CEvent001::StartTalk build a new object for every call.
 * pageComplete is the main signal between them: typing sets it, while page turns, the marker and
 * the prompt wait for it.
 */
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"

#include "app/Game.h"
#include "app/System.h"
#include "field/CObjectIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;
// One texture slot per character of the page, so character n of the display buffer always lives in
// slot kFirstMessageGlyphSlot + n.
constexpr int kMessageGlyphSlots = kLastMessageGlyphSlot - kFirstMessageGlyphSlot + 1;  // 800
// The text of a record starts at character 6; the record holds 800.
constexpr int kRecordTextStart = 6;
// 794 characters, so text[n] stays inside the record for every n that passes the test in
// TypeNextGlyph.
constexpr int kRecordTextLength = 800 - kRecordTextStart;
constexpr int kPageLines = 5;

constexpr uint32_t kCyan = 0xFF00FFFF;  // the first line of a talk names the speaker

constexpr int kSystemTextPageMarker = 12;

// These three counts bound the index in MessageSource; they have to agree with the number of
// records in the map scene's text arrays, or valid texts are refused or reads run past the end.
constexpr int kTalkTextRecords = 2048;
constexpr int kItemTextRecords = 305;
constexpr int kMagicTextRecords = 122;

struct GlyphFont {
    int height;
    int width;
    int face;  // 0 the first face, 1 the shipped font
};

// Sizes for making the glyph texture only. The spacing on screen comes from glyphWidth and
// lineHeight in the message state, so a change here does not move the text.
GlyphFont MessageFont(int fontFace) {
    switch (fontFace) {
        case 0:
            return {34, 22, 0};
        case 1:
            return {28, 11, 1};
        default:
            return {20, 10, 0};
    }
}

}  // namespace

CMenuIcDX::CMenuIcDX()
    : pSystem(g_pGame->pSystem),
      pBattleScene(g_pGame->pBattleScene),
      pRenderer(g_pGame->pRenderer),
      pInput(g_pGame->pInput),
      pSound(g_pGame->pSound) {}

CMenuIcDX::~CMenuIcDX() = default;

int CMenuIcDX::GetGlyphCell(GlyphCell* cell) {
    return LookUpGlyph(cell);
}

// Starts a page again from its first character. The display buffer keeps its old characters, which
// does no harm because only the first glyphCount of them are read.
void CMenuIcDX::ResetMessageText() {
    MessageTextState& m = pMapScene->messageTextState;
    m.pageComplete = 0;
    m.glyphCount = 0;
    m.spare2 = 0;
    m.spare9 = 0;
}

void CMenuIcDX::ReleaseGlyphTextures() {
    pRenderer->ReleaseTextures(kFirstMessageGlyphSlot, kLastMessageGlyphSlot);
}

// The window is 144 high, so a player within the bottom 144 pixels would be covered and the window
// goes to the top instead. With an area 480 high, screenY 337 moves it and 336 does not. Window,
// text and marker each ask this on their own and must use the same test to stay together.
bool CMenuIcDX::PlayerInLowerArea() const {
    return pMapScene->mapObjects[0].screenY > pSystem->GetDisplay()->areaHeight - 144;
}

// Kind 0 is the talk; kind 1 is a description, from the items with source 0 and from the magic
// with source 1. Any other pair or an index out of range gives null, on which the callers type and
// draw nothing.
const char16_t* CMenuIcDX::MessageSource(int kind, int source) const {
    const MessageTextState& m = pMapScene->messageTextState;
    if (kind == 0) {
        if (!InRange(m.talkMessage, 0, kTalkTextRecords - 1)) return nullptr;
        return pMapScene->TalkTexts[m.talkMessage] + kRecordTextStart;
    }
    if (kind == 1 && source == 0) {
        if (!InRange(m.helpText, 0, kItemTextRecords - 1)) return nullptr;
        return pMapScene->ItemTexts[m.helpText] + kRecordTextStart;
    }
    if (kind == 1 && source == 1) {
        if (!InRange(m.helpText, 0, kMagicTextRecords - 1)) return nullptr;
        return pMapScene->MagicTexts[m.helpText] + kRecordTextStart;
    }
    return nullptr;
}

// Makes the glyph at position glyphCount but does not count it; FinishTypingStep does that after
// drawing. Calling this twice without that step makes the same glyph again.
void CMenuIcDX::TypeNextGlyph(int kind, const char16_t* text) {
    MessageTextState& m = pMapScene->messageTextState;
    if (m.pageComplete != 0) return;
    const int n = m.glyphCount;
    // A page without its fifth line end stops at the end of its record (and of the glyph slots); a
    // description stops at the end of its text.
    if (n < 0 || n >= kRecordTextLength || n >= kMessageGlyphSlots || (kind == 1 && text[n] == 0)) {
        m.pageComplete = 1;
        return;
    }
    pMapScene->MessageDisplayBuffer[n] = text[n];
    const int slot = kFirstMessageGlyphSlot + n;
    // A page turn resets only the counters, so the slot can still hold a glyph of the page before.
    pRenderer->ReleaseTexture(slot);
    const GlyphFont font = MessageFont(pSystem->GetRuntimeState()->fontFace);
    CFontDX glyphs;
    glyphs.MakeGlyphTexture(slot, &pMapScene->MessageDisplayBuffer[n], font.height, font.width, font.face);
}

// Walks all counted glyphs from the start to find their line and column, and completes the page at
// the fifth line end. With queue false it only does this measuring, which FillMessagePage relies
// on.
void CMenuIcDX::DrawTypedPage(int kind, int xOffset, int yOffset, bool queue) {
    MessageTextState& m = pMapScene->messageTextState;
    const int g = (kind == 1 || PlayerInLowerArea()) ? 0 : pSystem->GetDisplay()->areaHeight - 144;
    const char16_t* shown = pMapScene->MessageDisplayBuffer;
    const int count = m.glyphCount < kMessageGlyphSlots ? m.glyphCount : kMessageGlyphSlots;
    int column = 0;
    int line = 0;
    for (int j = 0; j < count; ++j) {
        if (queue) {
            const uint32_t colour = (kind == 0 && line == 0) ? kCyan : kWhite;
            QueueQuad(m.glyphWidth * column + xOffset + 36, m.lineHeight * line + yOffset + g + 6,
                      m.glyphWidth, m.lineHeight, 0, 0, m.glyphWidth, m.lineHeight, colour,
                      kFirstMessageGlyphSlot + j);
        }
        ++column;
        // Only the pair of carriage return and line feed ends a line; both characters take a slot
        // and a column of their own. When the fifth pair completes the page, the glyph typed in
        // the same step stays uncounted and is never drawn.
        if (j > 0 && shown[j] == u'\n' && shown[j - 1] == u'\r') {
            ++line;
            column = 0;
            if (line == kPageLines) m.pageComplete = 1;
        }
    }
}

// Typing runs at one glyph per call. On a complete page the request for an instant page is dropped
// instead, so the next page is typed normally.
void CMenuIcDX::FinishTypingStep() {
    MessageTextState& m = pMapScene->messageTextState;
    if (m.pageComplete == 0) {
        ++m.glyphCount;
    } else {
        m.instantPage = 0;
    }
}

void CMenuIcDX::DrawMessageText(int kind, int xOffset, int yOffset, int source) {
    const char16_t* text = MessageSource(kind, source);
    if (text == nullptr) return;
    TypeNextGlyph(kind, text);
    DrawTypedPage(kind, xOffset, yOffset, true);
    FinishTypingStep();
}

// Types a whole page in one call by repeating the normal step without drawing, then queues the
// result once. Queuing inside the loop would draw the early glyphs hundreds of times.
void CMenuIcDX::FillMessagePage(int kind, int xOffset, int yOffset, int source) {
    const char16_t* text = MessageSource(kind, source);
    if (text == nullptr) return;
    MessageTextState& m = pMapScene->messageTextState;
    ResetMessageText();
    // Every step either types one more glyph or completes the page, so this ends within a record.
    for (int step = 0; m.pageComplete == 0 && step <= kMessageGlyphSlots; ++step) {
        TypeNextGlyph(kind, text);
        DrawTypedPage(kind, xOffset, yOffset, false);
        FinishTypingStep();
    }
    DrawTypedPage(kind, xOffset, yOffset, true);
    FinishTypingStep();
}

void CMenuIcDX::DrawSystemText(int entry, int x, int y, int w, int h) {
    const auto& texts = pMapScene->SystemTexts;
    if (!InRange(entry, 0, texts.kEntries - 1)) return;
    int length = texts.length[entry];
    if (length > texts.kWidth) length = texts.kWidth;
    // Characters advance by 20 whatever w is, so at the usual width of 25 neighbouring cells
    // overlap by 5.
    for (int i = 0; i < length; ++i) {
        GlyphCell cell{};
        cell.code = texts.text[entry][i];
        GetGlyphCell(&cell);
        QueueQuad(x + 20 * i, y, w, h, cell.srcX, cell.srcY, 25, 25, kWhite, cell.slot);
    }
}

void CMenuIcDX::DrawPageCursor(int place) {
    const DisplaySettings* display = pSystem->GetDisplay();
    switch (place) {
        case 0:
            DrawPageMarkerAt(display->areaWidth / 2 + 16,
                             PlayerInLowerArea() ? 130 : display->areaHeight - 14);
            break;
        case 1:
            DrawPageMarkerAt(1150, 50);
            break;
        case 2:
            DrawPageMarkerAt(1039, 90);
            break;
        case 3:
            DrawPageMarkerAt(1150, 290);
            break;
        default:
            // An unknown place keeps the clock running but shows nothing.
            pMapScene->messageTextState.markerClock = (pMapScene->messageTextState.markerClock + 1) % 48;
            break;
    }
}

void CMenuIcDX::DrawPageMarkerAt(int x, int y) {
    MessageTextState& m = pMapScene->messageTextState;
    const int c = m.markerClock;
    m.markerClock = (c + 1) % 48;
    if (m.markerClock >= 30) return;  // a 48-frame blink, shown for 30
    // The marker sinks a pixel every 6 frames, from 0 at c = 0 to 4 at c = 28. The second formula
    // is reached only by c = 47, whose next clock is 0: 8 - 47 / 6 = 1.
    const int b = c < 30 ? c / 6 : 8 - c / 6;
    // Every character of the marker text at that one place, squeezed to 25 x 12.
    const auto& texts = pMapScene->SystemTexts;
    int length = texts.length[kSystemTextPageMarker];
    if (length > texts.kWidth) length = texts.kWidth;
    for (int i = 0; i < length; ++i) {
        GlyphCell cell{};
        cell.code = texts.text[kSystemTextPageMarker][i];
        GetGlyphCell(&cell);
        QueueQuad(x, y + b, 25, 12, cell.srcX, cell.srcY, 25, 25, kWhite, cell.slot);
    }
}

void CMenuIcDX::DrawMessageWindow() {
    WindowState& ws = pMapScene->windowState;
    MessageTextState& m = pMapScene->messageTextState;
    if (!window::IsShown(ws.messageState)) return;
    const DisplaySettings* display = pSystem->GetDisplay();
    // The message window grows with menuProgress, not with a progress of its own. At p = 4 it is
    // half the area wide and 72 high; at p = 8 it is full size and the text starts.
    const int p = ws.menuProgress;
    if (p > 0) {
        // Opens from its centre at the bottom of the play area, or at the top when the player stands low.
        const int y = PlayerInLowerArea() ? 72 - 9 * p : display->areaHeight - 72 - 9 * p;
        DrawWindow((8 - p) * display->areaWidth / 16 + 16, y, p * display->areaWidth / 8, 18 * p);
    }
    if (p >= 8) {
        if (m.instantPage == 1) {
            FillMessagePage(0, 0, 0, 0);
        } else {
            DrawMessageText(0, 0, 0, 0);
        }
    }
    if (m.pageComplete == 1) DrawPageCursor(0);
}

// Talks and descriptions share one set of page counters, so this also forgets whatever page is
// being typed.
void CMenuIcDX::RestartHelpText() {
    MessageTextState& m = pMapScene->messageTextState;
    m.helpText = 1;
    m.helpTextShown = 0;
    ResetMessageText();
}

// The prompt opens once the page is typed, stands active when the confirm that ended the page is up, and
// closes on confirm or cancel; closed, it waits for both to be released.
void CMenuIcDX::StepChoiceWindow(bool confirm, bool cancel) {
    WindowState& ws = pMapScene->windowState;
    const MessageTextState& m = pMapScene->messageTextState;
    bool closed = false;
    switch (ws.memberState) {
        case window::kOpening:
            if (m.pageComplete == 1) {
                // Sounds only while the progress is still 0, so it is not repeated on later
                // opening steps.
                if (ws.memberProgress == 0) pSound->PlaySe(SeCursor);
                window::OpenStep(ws.memberState, ws.memberProgress);
            }
            break;
        case window::kOpened:
            if (!confirm && m.pageComplete == 1) ws.memberState = window::kActive;
            break;
        case window::kActive:
            if (confirm || cancel) {
                pSound->PlaySe(SeCursor);
                closed = window::CloseStep(ws.memberState, ws.memberProgress);
            }
            break;
        case window::kClosing:
            closed = window::CloseStep(ws.memberState, ws.memberProgress);
            break;
        case window::kClosedWaiting:
            if (!confirm && !cancel) ws.memberState = window::kClosed;
            break;
        default:
            break;
    }
    if (closed) {
        ws.memberState = window::kClosedWaiting;
        ws.menuState = window::kClosed;
        ws.memberCursor = 0;
        ws.choiceCursor = 0;
        RestartHelpText();
    }
}

// Up and down move between the two answers, round from either end; not while confirm is held.
void CMenuIcDX::MoveChoiceCursor(const InputState& input, bool confirm) {
    WindowState& ws = pMapScene->windowState;
    if (ws.memberState != window::kActive || ws.menuCursor == 7) return;
    const int move = window::StepRepeat(ws.memberRepeat, window::g_windowLatches.verticalRepeat,
                                        (input.dirBits & kDirectionUp) != 0,
                                        (input.dirBits & kDirectionDown) != 0, confirm);
    if (move == 0) return;
    ws.memberCursor += move;
    if (ws.memberCursor < 0) ws.memberCursor = 1;
    if (ws.memberCursor > 1) ws.memberCursor = 0;
}

// The prompt's frame and cursor grow with its progress; its two answers show once it stands open over a
// typed page.
void CMenuIcDX::DrawChoiceWindow(bool talkOpen) {
    const WindowState& ws = pMapScene->windowState;
    const int areaHeight = pSystem->GetDisplay()->areaHeight;
    const int p = ws.memberProgress;
    if (p > 0) {
        // 200 x 50 at full progress, growing from its centre.
        DrawWindow((1600 - 200 * p) / 16 + 851, areaHeight + (400 - 50 * p) / 16 - 224, 25 * p, 50 * p / 8);
        DrawCursor(855, areaHeight - 220 + 20 * ws.memberCursor, 190, 20, ws.memberProgress);
    }
    if (talkOpen && (ws.memberState == window::kOpened || ws.memberState == window::kActive) &&
        pMapScene->messageTextState.pageComplete == 1) {
        // The rows must match the cursor's: memberCursor 0 is No at areaHeight - 220, 1 is Yes 20
        // lower. Scripts test choiceResult against 1 for yes.
        DrawSystemText(kSystemTextNo, 855, areaHeight - 220, 25, 25);
        DrawSystemText(kSystemTextYes, 855, areaHeight - 200, 25, 25);
    }
}

void CMenuIcDX::UpdateChoiceWindow() {
    const InputState& input = *pSystem->GetInput();
    const bool confirm = (input.buttonBits & kButtonConfirm) != 0;
    const bool cancel = (input.buttonBits & kButtonCancel) != 0;
    window::AdvanceCursorPulse(pMapScene->mapHeader.cursorPulse);
    const bool talkOpen = window::IsShown(pMapScene->windowState.messageState);
    // Once the talk's window is no longer shown the prompt stops stepping, so its cursor is not
    // reset here any more.
    if (talkOpen) StepChoiceWindow(confirm, cancel);
    MoveChoiceCursor(input, confirm);
    // Copied on every call, not just on confirm, so it also falls back to 0 when a finished close
    // resets the cursor.
    pMapScene->choiceResult = pMapScene->windowState.memberCursor;
    DrawChoiceWindow(talkOpen);
}

// Called every frame while a talk lasts; a script starts one by setting messageState to kOpening
// and follows the state from there.
void CMenuIcDX::UpdateEventTalk(int message, int pages, int withChoice, int handOver) {
    WindowState& ws = pMapScene->windowState;
    MessageTextState& m = pMapScene->messageTextState;
    const int32_t buttons = pSystem->GetInput()->buttonBits;
    const bool confirmOrCancel = (buttons & (kButtonConfirm | kButtonCancel)) != 0;
    // Each page turn takes two counts, an even one waiting for a press and an odd one waiting for
    // release. One page gives 0, so the first press closes; three pages give 4, reached after two
    // presses and two releases.
    const int lastPageClock = 2 * pages - 2;

    // The resets of a talk window that has been taken down.
    auto closeTalk = [&]() {
        m.talkActive = 0;
        ws.menuState = window::kClosed;
        ws.shopState = window::kClosed;
        ws.menuCursor = 0;
        g_menuLatches.talkPageClock = 0;
        RestartHelpText();
    };

    switch (ws.messageState) {
        case window::kOpening:
            m.talkActive = 1;
            ws.menuState = window::kLocked;  // the field menu and the shop wait for the talk
            ws.shopState = window::kLocked;
            ResetMessageText();
            m.talkMessage = message;
            m.pagesLeft = pages;
            g_menuLatches.talkPageClock = 0;
            window::OpenStep(ws.messageState, ws.menuProgress);
            FaceTalkPartner();
            break;
        case window::kOpened:
            // The confirm that started the talk must be let go first, or it would also turn or
            // close the first page.
            if ((buttons & kButtonConfirm) == 0) ws.messageState = window::kActive;
            break;
        case window::kActive:
            // This holds back the release as well: after a turn the new page must be fully typed
            // before the clock can move on.
            if (m.pageComplete != 1) break;
            if (g_menuLatches.talkPageClock < lastPageClock) {
                // A page turns on a press and waits for its release before the next one can turn.
                if (confirmOrCancel && g_menuLatches.talkPageClock % 2 == 0) {
                    ++m.talkMessage;
                    --m.pagesLeft;
                    ResetMessageText();
                    ++g_menuLatches.talkPageClock;
                } else if (!confirmOrCancel && g_menuLatches.talkPageClock % 2 != 0) {
                    ++g_menuLatches.talkPageClock;
                }
            } else if (confirmOrCancel) {
                if (handOver == 0) {
                    // With a question, a press closes the talk only once the prompt has become
                    // active, so it cannot be dismissed unanswered. The range test relies on the
                    // numeric order of the window states.
                    if (withChoice == 0 || (withChoice == 1 && InRange(ws.memberState, window::kActive,
                                                                       window::kClosedWaiting))) {
                        if (window::CloseStep(ws.messageState, ws.menuProgress)) closeTalk();
                    }
                } else if (withChoice == 0) {
                    // Taken down at once; the caller acts on state 8.
                    ws.messageState = window::kClosing;
                    ws.menuProgress = 0;
                    closeTalk();
                }
            }
            break;
        case window::kClosing:
            if (window::CloseStep(ws.messageState, ws.menuProgress)) closeTalk();
            break;
        case window::kClosedWaiting:
            // Scripts give rewards and read answers while the window rests in this state, which
            // can last several frames, so they need a flag or stage of their own to act once. It
            // ends when every button is up, not just confirm.
            if (buttons == 0 && handOver == 0) {
                ws.messageState = window::kClosed;
                ReleaseGlyphTextures();
            }
            break;
        default:
            break;
    }
}

void CMenuIcDX::FaceTalkPartner() {
    FaceTalkPartnerOnMap(pMapScene);
}
