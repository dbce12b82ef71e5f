/*
 * Steps the message window by hand and checks its opening, typing, page turns, prompt and closing
 * through the shared window and text states and the queued quads. Frame keeps the map scene's
 * order: the talk's machine, the prompt, the glyph release, then the drawing. messageState runs
 * through 1 and 2 while opening, 4 while open, 8 while closing and 16 while waiting for the
 * buttons to come up, and ends at 0. The menu latches are global, so SetUp clears them before each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "field/CEvent001.h"
#include "field/CMenuIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "media/CXi.h"
#include "platform/Window.h"
#include "state/MapSceneEntity.h"
#include "state/MenuLatches.h"
#include "tests/field/WindowlessGame.h"
#include "tests/ui/MenuSprites.h"

namespace {

// A five-line page: the speaker's name, then four lines.
const std::u16string kPageA = u"ガイド\r\nようこそ。\r\n\r\n\r\n\r\n";
// Like kPageA it has five line ends, the number that completes a page. It goes into the record
// after kPageA's, where a two-page talk looks for its second page.
const std::u16string kPageB = u"ガイド\r\nまたね。\r\n\r\n\r\n\r\n";

// The arguments of StartTalk in their order. The pages are consecutive records from message on, so
// {100, 2, 0, 0} shows record 100 and then 101.
struct Talk {
    int message, pages, withChoice, handOver;
};

struct MessageWindow : WindowlessGameFixture {
    MessageTextState* text = nullptr;
    // Set once OpenDevice has its device, so TearDown releases device and window just for the
    // tests that opened them.
    bool withDevice = false;

    void SetUp() override {
        WindowlessGameFixture::SetUp();
        text = &world->messageTextState;
        ClearMenuLatches();
        // The player in the upper part of the play area: the window sits at the bottom.
        world->mapObjects[0].screenY = 300;
        SetSystemText(12, u"▼");
        SetSystemText(15, u"いいえ");
        SetSystemText(16, u"はい");
        SetRecord(world->TalkTexts[100], kPageA);
        SetRecord(world->TalkTexts[101], kPageB);
    }
    void TearDown() override {
        if (withDevice) {
            // The device goes before the window it was created for.
            game->pRenderer->ReleaseDevice();
            platform::DestroyMainWindow();
        }
        WindowlessGameFixture::TearDown();
    }

    // Glyph textures need the device; the talk logic does not.
    void OpenDevice() {
        ASSERT_EQ(chdir(SELVO_GAME_DIR), 0);  // the shader files are read from the game folder
        ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
        ASSERT_EQ(game->pRenderer->CreateDevice(), 1);
        withDevice = true;
    }

    void SetSystemText(int entry, const std::u16string& line) {
        auto& texts = world->SystemTexts;
        std::memset(texts.text[entry], 0, sizeof texts.text[entry]);
        std::memcpy(texts.text[entry], line.data(), line.size() * sizeof(char16_t));
        texts.text[entry][line.size()] = u'\r';
        texts.text[entry][line.size() + 1] = u'\n';
        // The length leaves out the CR and LF stored behind the line.
        texts.length[entry] = static_cast<int32_t>(line.size());
    }
    // Taking the array by reference keeps its bound, so sizeof clears all 800 characters; a plain
    // pointer would clear only a few bytes. The page starts at character 6, which leaves it 794
    // characters.
    static void SetRecord(char16_t (&record)[800], const std::u16string& page) {
        std::memset(record, 0, sizeof record);
        std::memcpy(record + 6, page.data(), page.size() * sizeof(char16_t));
    }

    // One map frame as the map scene runs it: the event's talk, the prompt, the glyph release,
    // the message window.
    void Frame(int buttons, const Talk& talk) {
        game->pSystem->GetInput()->buttonBits = buttons;
        game->pRenderer->ClearSprites();
        if (ws->messageState != 0) {
            CEvent001 events;
            events.StartTalk(talk.message, talk.pages, talk.withChoice, talk.handOver);
        }
        CMenuIcDX menu;
        // The prompt waits for the last page to be typed out; with another page still to come,
        // pagesLeft is above 1 and confirm turns the page instead.
        if (world->eventTalkActive != 0 && text->pageComplete != 0 && text->pagesLeft == 1) {
            menu.UpdateChoiceWindow();
        }
        // Both buttons must be up, so the press that closed the window cannot run on into whatever
        // reads the buttons next.
        if ((buttons & (kButtonConfirm | kButtonCancel)) == 0 && ws->messageState == 16) {
            ws->messageState = 0;
            menu.ReleaseGlyphTextures();
        }
        menu.DrawMessageWindow();
    }
    // Frames until the page is complete (at most `limit`); returns how many ran.
    int RunUntilPageComplete(int buttons, const Talk& talk, int limit = 900) {
        int frames = 0;
        // The limit lies above the 794 characters a record can hold, so a page that types to its
        // very end still completes, and one that never completes ends the loop instead of hanging
        // the test.
        while (text->pageComplete == 0 && frames < limit) {
            Frame(buttons, talk);
            ++frames;
        }
        return frames;
    }
    void ResetTalkState() {
        // Puts back the talk state that lies outside the window state, so that a second talk in
        // the same test starts like the first.
        ClearMenuLatches();
        CMenuIcDX menu;
        menu.ResetMessageText();
        text->talkActive = 0;
    }
    int GlyphSlotsFilled() const {
        int filled = 0;
        // Slots 528 to 1327 are 800, as many as a record has characters.
        for (int slot = 528; slot <= 1327; ++slot) filled += game->pRenderer->HasTexture(slot) ? 1 : 0;
        return filled;
    }
};

}  // namespace

TEST_F(MessageWindow, OnePageOpensTypesClosesAndReleasesItsGlyphs) {
    OpenDevice();
    const Talk talk{100, 1, 0, 0};
    ws->messageState = 1;
    // Opening: progress 1..8 in state 1, state 2 on the 9th frame; the menu and the shop are locked.
    for (int frame = 1; frame <= 9; ++frame) {
        Frame(0, talk);
        SCOPED_TRACE(frame);
        // Progress reaches 8 on the eighth frame; the ninth changes the state and leaves progress
        // alone.
        EXPECT_EQ(ws->menuProgress, frame < 8 ? frame : 8);
        EXPECT_EQ(ws->messageState, frame < 9 ? 1 : 2);
        EXPECT_EQ(ws->menuState, -1);
        EXPECT_EQ(ws->shopState, -1);
        EXPECT_EQ(text->talkActive, 1);
    }
    Frame(0, talk);
    EXPECT_EQ(ws->messageState, 4);

    // One glyph a frame; the page ends with its fifth line end.
    const int before = text->glyphCount;
    Frame(0, talk);
    EXPECT_EQ(text->glyphCount, before + 1);
    RunUntilPageComplete(0, talk);
    ASSERT_EQ(text->pageComplete, 1);
    // Line ends count as glyphs: 3 + 2 for the name, 5 + 2 for the greeting and 2 for each of
    // three empty lines make 18.
    EXPECT_EQ(text->glyphCount, static_cast<int>(kPageA.size()));
    EXPECT_EQ(std::u16string(world->MessageDisplayBuffer, kPageA.size()), kPageA);
    EXPECT_GE(GlyphSlotsFilled(), static_cast<int>(kPageA.size()));

    // The first line in cyan, the rest white.
    const std::vector<QueuedQuad> quads = QueuedQuads(*game->pRenderer);
    int cyan = 0, white = 0;
    for (const QueuedQuad& q : quads) {
        if (q.texture < 528) continue;
        (q.argb == 0xFF00FFFF ? cyan : white) += 1;
        EXPECT_EQ(q.w, 25);
        EXPECT_EQ(q.srcW, 25);
    }
    EXPECT_EQ(cyan, 5);  // ガイド CR LF
    EXPECT_EQ(white, static_cast<int>(kPageA.size()) - 5);

    // A press closes it in 9 frames; it then waits for every button to be up and frees the glyphs.
    Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 8);
    // The press already takes the first step down, from 8 to 7, in its own frame.
    EXPECT_EQ(ws->menuProgress, 7);
    for (int frame = 0; frame < 8; ++frame) Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 16);
    EXPECT_EQ(text->talkActive, 0);
    EXPECT_EQ(ws->menuState, 0);
    EXPECT_EQ(ws->shopState, 0);
    EXPECT_EQ(text->helpText, 1);
    Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 16);
    Frame(0, talk);
    EXPECT_EQ(ws->messageState, 0);
    EXPECT_EQ(GlyphSlotsFilled(), 0);
}

TEST_F(MessageWindow, TwoPagesNeedAReleaseBetweenThem) {
    const Talk talk{100, 2, 0, 0};
    ws->messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
    ASSERT_EQ(ws->messageState, 4);
    // Confirm held through the last glyph: the page turns once and not again while it stays held.
    RunUntilPageComplete(kButtonConfirm, talk);
    // Confirm was down all through the typing, and this first frame after the last glyph accepts
    // it as the press that turns the page.
    Frame(kButtonConfirm, talk);
    EXPECT_EQ(text->talkMessage, 101);
    EXPECT_EQ(text->pagesLeft, 1);
    EXPECT_EQ(text->pageComplete, 0);
    RunUntilPageComplete(kButtonConfirm, talk);
    // The second page is complete here and confirm is still down from the first, so the talk must
    // stay open.
    for (int frame = 0; frame < 5; ++frame) Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 4);
    EXPECT_EQ(std::u16string(world->MessageDisplayBuffer, kPageB.size()), kPageB);
    // Released, then pressed: the last page closes.
    Frame(0, talk);
    EXPECT_EQ(ws->messageState, 4);
    // Cancel closes the last page just as confirm does.
    Frame(kButtonCancel, talk);
    EXPECT_EQ(ws->messageState, 8);
    // Closing the last page does not step on to a further record.
    EXPECT_EQ(text->talkMessage, 101);
}

TEST_F(MessageWindow, HandOverTakesTheWindowDownAtOnce) {
    const Talk talk{100, 1, 0, 1};
    ws->messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
    RunUntilPageComplete(0, talk);
    Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 8);
    // Progress drops from 8 to 0 in the frame of the press, where an ordinary close takes nine
    // frames to finish.
    EXPECT_EQ(ws->menuProgress, 0);
    EXPECT_EQ(text->talkActive, 0);
    EXPECT_EQ(ws->menuState, 0);
    EXPECT_EQ(text->pageComplete, 0);
    // Called on, the machine finishes the close; the map scene's own release step then frees the glyphs.
    Frame(0, talk);
    EXPECT_EQ(ws->messageState, 0);
}

TEST_F(MessageWindow, ThePromptIsAnsweredYesAndNo) {
    struct Case {
        const char* name;
        std::vector<int> dirBitsBeforeAnswer;
        int answer;
    };
    const Case cases[] = {
        {"answered at once: the first answer", {}, 0},
        {"down once: the second answer", {0x02}, 1},
        {"up wraps round to the second answer", {0x01}, 1},
        {"down twice wraps back", {0x02, 0, 0x02}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->ClearWindowState();
        // -1 stands for no answer yet, so the 0 of the first answer cannot be mistaken for a value
        // left over.
        world->choiceResult = -1;
        const Talk talk{100, 1, 1, 0};
        ws->messageState = 1;
        // State 1 asks the prompt to open, but it stays there until the page is complete.
        ws->memberState = 1;
        world->eventTalkActive = 1;
        for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
        RunUntilPageComplete(0, talk);
        // The prompt opens only once the page is complete, in 9 frames.
        for (int frame = 0; frame < 9; ++frame) Frame(0, talk);
        EXPECT_EQ(ws->memberState, 2);
        // The prompt opens in the same steps as the message window: progress up to 8, state 2 on
        // the ninth frame and state 4 on the tenth.
        EXPECT_EQ(ws->memberProgress, 8);
        Frame(0, talk);
        EXPECT_EQ(ws->memberState, 4);
        Frame(0, talk);  // no direction held: the repeat counter is ready
        // Each entry is held for one frame. The 0 between two downs lets go of the direction so
        // that the second one counts as a new step: 0 to 1, then round to 0.
        for (int dir : c.dirBitsBeforeAnswer) {
            game->pSystem->GetInput()->dirBits = dir;
            Frame(0, talk);
        }
        game->pSystem->GetInput()->dirBits = 0;
        Frame(kButtonConfirm, talk);
        EXPECT_EQ(world->choiceResult, c.answer);
        EXPECT_EQ(ws->memberState, 8);
        // The one press both answers the prompt and closes the talk, so the two windows go down
        // together.
        EXPECT_EQ(ws->messageState, 8);
        for (int frame = 0; frame < 8; ++frame) Frame(kButtonConfirm, talk);
        EXPECT_EQ(ws->messageState, 16);
        // The answer outlasts the closing, so the event can still read it once the windows are
        // gone.
        EXPECT_EQ(world->choiceResult, c.answer);
        for (int frame = 0; frame < 2; ++frame) Frame(0, talk);
        EXPECT_EQ(ws->messageState, 0);
        world->eventTalkActive = 0;
    }
}

TEST_F(MessageWindow, APageWithoutFiveLineEndsStopsAtTheEndOfItsRecord) {
    SetRecord(world->TalkTexts[200], u"ガイド\r\nひとこと。");
    const Talk talk{200, 1, 0, 0};
    ws->messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
    const int frames = RunUntilPageComplete(0, talk);
    EXPECT_LT(frames, 900);
    EXPECT_EQ(text->pageComplete, 1);
    // With one line end the page is not complete at the end of its text, so typing runs on over
    // the zeros to the end of the record: 800 - 6 = 794.
    EXPECT_EQ(text->glyphCount, 794);
    // The talk can now be closed.
    Frame(kButtonConfirm, talk);
    EXPECT_EQ(ws->messageState, 8);
}

// A description ends where its text ends, unlike a talk page, which runs on to the end of its
// record when line ends are lacking.
TEST_F(MessageWindow, ADescriptionWithFewerThanFiveLineEndsStopsAtItsEnd) {
    struct Case {
        const char* name;
        std::u16string text;
        int source;  // 0 item texts, 1 spell texts
        bool instant;
    };
    const Case cases[] = {
        {"three characters", u"やくそ", 0, false},
        {"one line end", u"ほのお\r\n敵を焼く。", 1, false},
        {"four line ends", u"a\r\nb\r\nc\r\nd\r\ne", 0, false},
        {"three characters shown at once", u"やくそ", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRecord(c.source == 0 ? world->ItemTexts[9] : world->MagicTexts[9], c.text);
        text->helpText = 9;
        CMenuIcDX menu;
        menu.ResetMessageText();
        int frames = 0;
        if (c.instant) {
            // FillMessagePage types the whole text in one call, which is counted as one frame; the
            // loop below then has nothing left to do.
            menu.FillMessagePage(1, 100, 200, c.source);
            frames = 1;
        }
        for (; text->pageComplete == 0 && frames < 900; ++frames) menu.DrawMessageText(1, 100, 200, c.source);
        EXPECT_EQ(text->pageComplete, 1);
        EXPECT_EQ(text->glyphCount, static_cast<int>(c.text.size())) << "nothing past the text is typed";
        if (!c.instant) {
            // The extra frame is the one that finds the end: three characters take 3 + 1 = 4
            // frames.
            EXPECT_EQ(frames, static_cast<int>(c.text.size()) + 1) << "one frame a character";
        }
        // Drawing a complete page goes on every frame and must not type any further.
        for (int frame = 0; frame < 5; ++frame) menu.DrawMessageText(1, 100, 200, c.source);
        EXPECT_EQ(text->glyphCount, static_cast<int>(c.text.size()));
    }
}

TEST_F(MessageWindow, AnInstantPageIsTypedWholeAndQueuedOnce) {
    // A long page of five full lines.
    std::u16string page;
    for (int line = 0; line < 5; ++line) page += std::u16string(40, u'あ') + u"\r\n";
    SetRecord(world->TalkTexts[300], page);
    const Talk talk{300, 1, 0, 0};
    ws->messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
    // Set once the window is open, so the next frame types the page in one go instead of one
    // glyph.
    text->instantPage = 1;
    Frame(0, talk);
    EXPECT_EQ(text->pageComplete, 1);
    EXPECT_EQ(text->instantPage, 0);
    EXPECT_EQ(text->glyphCount, static_cast<int>(page.size()));
    int glyphQuads = 0;
    for (const QueuedQuad& q : QueuedQuads(*game->pRenderer)) glyphQuads += q.texture >= 528 ? 1 : 0;
    // 5 * (40 + 2) = 210 quads, line ends included. The bound of 300 below leaves room for the
    // frame, but not for queuing the page twice, which would take 420.
    EXPECT_EQ(glyphQuads, static_cast<int>(page.size()));
    EXPECT_LT(game->pRenderer->spriteCount, 300u);
}

TEST_F(MessageWindow, TheWindowMovesToTheTopWhenThePlayerStandsLow) {
    const Talk talk{100, 1, 0, 0};
    // 720 - 144 is 576, so 600 puts the player where a window at the bottom would cover them.
    world->mapObjects[0].screenY = 600;  // below 720 - 144
    ws->messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, talk);
    RunUntilPageComplete(0, talk);
    const std::vector<QueuedQuad> quads = QueuedQuads(*game->pRenderer);
    ASSERT_FALSE(quads.empty());
    // The frame's fill at the top: y = 72 - 72 + 4.
    EXPECT_EQ(quads[0].y, 4);
    EXPECT_EQ(quads[0].x, 16 + 4);
    for (const QueuedQuad& q : quads) {
        if (q.texture >= 528) {
            // The window is 144 high, so glyphs of a window at the top stay above that line.
            EXPECT_LT(q.y, 144);
        }
    }
}

TEST_F(MessageWindow, ThePageMarkerBlinksAndBobs) {
    CMenuIcDX menu;
    std::vector<int> shownY;
    for (int frame = 0; frame < 48; ++frame) {
        game->pRenderer->ClearSprites();
        menu.DrawPageCursor(1);
        const std::vector<QueuedQuad> quads = QueuedQuads(*game->pRenderer);
        // -1 marks a frame in which the marker is hidden and nothing is queued.
        shownY.push_back(quads.empty() ? -1 : quads[0].y);
        if (!quads.empty()) {
            EXPECT_EQ(quads[0].x, 1150);
            EXPECT_EQ(quads[0].w, 25);
            EXPECT_EQ(quads[0].h, 12);
        }
    }
    // The marker sinks one pixel every six frames, 50 + 28 / 6 = 54, and later rises again, 50 + 8
    // - 47 / 6 = 51. The checks at 28, 29, 46 and 47 pin down both ends of the hidden stretch.
    EXPECT_EQ(shownY[0], 50);
    EXPECT_EQ(shownY[6], 51);
    EXPECT_EQ(shownY[28], 54);
    EXPECT_EQ(shownY[29], -1);
    EXPECT_EQ(shownY[46], -1);
    EXPECT_EQ(shownY[47], 51);  // clock 47 shows again: bob 8 - 47 / 6
}

TEST_F(MessageWindow, TheEventsTalkAndTheMenusTalkRunTheSameMachine) {
    // The same presses through both entry points give the same frames.
    const std::vector<int> presses = [] {
        // 40 idle frames are enough to open the window in 10 and type the 18 characters of the
        // first page. The long confirm turns one page and stays down while the second is typed,
        // the idle frames end that press, and cancel has 12 frames for a close that takes 9.
        std::vector<int> p(40, 0);
        for (int i = 0; i < 30; ++i) p.push_back(kButtonConfirm);
        for (int i = 0; i < 30; ++i) p.push_back(0);
        for (int i = 0; i < 12; ++i) p.push_back(kButtonCancel);
        for (int i = 0; i < 3; ++i) p.push_back(0);
        return p;
    }();
    std::vector<std::vector<int>> traces[2];
    for (int caller = 0; caller < 2; ++caller) {
        world->ClearWindowState();
        // Both runs must start from the same window, text and latch state, or their traces would
        // differ for reasons that have nothing to do with the entry point.
        ResetTalkState();
        ws->messageState = 1;
        for (int buttons : presses) {
            game->pSystem->GetInput()->buttonBits = buttons;
            if (ws->messageState != 0) {
                if (caller == 0) {
                    CEvent001 events;
                    events.StartTalk(100, 2, 0, 0);
                } else {
                    CMenuIcDX menu;
                    menu.UpdateEventTalk(100, 2, 0, 0);
                }
            }
            CMenuIcDX menu;
            menu.DrawMessageWindow();
            // The page clock is a latch that does not show on the screen; comparing it too catches
            // a difference before it changes what is drawn.
            traces[caller].push_back({ws->messageState, ws->menuProgress, text->glyphCount, text->talkMessage,
                                      text->pageComplete, g_menuLatches.talkPageClock});
        }
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(ws->messageState, 0);  // the two pages were read and the window closed
}

TEST_F(MessageWindow, ADescriptionIsTypedWhiteAtTheTopOfItsPlace) {
    SetRecord(world->ItemTexts[7], u"やくそう\r\nHPを回復する。\r\n\r\n\r\n\r\n");
    SetRecord(world->MagicTexts[7], u"ほのお\r\n\r\n\r\n\r\n\r\n");
    // helpText chooses the record and the last argument of DrawMessageText the table: 0 for the
    // item texts, 1 for the spell texts.
    text->helpText = 7;
    CMenuIcDX menu;
    for (int frame = 0; frame < 40 && text->pageComplete == 0; ++frame) {
        // Cleared every frame, so the quads read after the loop are those of the last frame alone.
        game->pRenderer->ClearSprites();
        menu.DrawMessageText(1, 100, 200, 0);
    }
    EXPECT_EQ(std::u16string(world->MessageDisplayBuffer, 4), u"やくそう");
    const std::vector<QueuedQuad> quads = QueuedQuads(*game->pRenderer);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].x, 136);  // x offset + 36
    EXPECT_EQ(quads[0].y, 206);  // y offset + 6, no talk base line
    // A description has no speaker, so its first line is white too, where a talk's first line is
    // cyan.
    for (const QueuedQuad& q : quads) EXPECT_EQ(q.argb, 0xFFFFFFFFu);

    // Typing starts over only after this reset; a page still marked complete would take no
    // character from the other table.
    menu.ResetMessageText();
    game->pRenderer->ClearSprites();
    menu.DrawMessageText(1, 100, 200, 1);
    EXPECT_EQ(world->MessageDisplayBuffer[0], u'ほ');
    // Records outside a table type nothing.
    text->helpText = 5000;
    menu.ResetMessageText();
    menu.DrawMessageText(1, 100, 200, 1);
    EXPECT_EQ(text->glyphCount, 0);
}
