/*
 * Drives the title's drawing, input and fades one frame at a time, without a device or the texture
 * load, and checks the entry window, the save list and the loading of a slot. Each Frame call sets
 * the held buttons and directions anew, so a call without arguments is a release, which the
 * windows wait for before they go on. Real save files in a temporary folder feed the list, and the
 * results are read from the window state, the world and the title latches. The open helpers must
 * run before a test steers a cursor, since input counts only once a window is active.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "field/CObjectIcDX.h"
#include "field/CTitleIcDX.h"
#include "media/CDx_Gr.h"
#include "platform/Message.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "tests/field/title/SpriteBatchSupport.h"
#include "tests/state/saves/SaveFixtures.h"
#include "ui/WindowStateMachine.h"

namespace {

// The title's frames without the texture steps: the pictures, the input, the fades and the
// overlays, with the buttons and directions held as given. Saves live in a folder of the test.
class TitleFrames : public titletest::BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        world = game->pMapScene;
        // With no load pending, Frame calls Update from the very first frame on.
        world->textureLoadPending = 0;
        const std::u16string exeDir = savetest::GamePath(folder.path()) + u"/";
        exeDir.copy(game->pSystem->GetRuntimeState()->exeDir, exeDir.size());
        CTitleIcDX::RestartAnimation();
        // The sink captures this fixture, so TearDown has to replace it before the fixture goes
        // away.
        platform::SetMessageSink(
            [this](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
    }
    void TearDown() override {
        platform::SetMessageSink({});
        BatchFixture::TearDown();
    }

    // One frame in a fixed order: input, drawing, update, fades, overlays. The title object is new
    // each time, so whatever must last from frame to frame lives in the world or in globals such
    // as the latches.
    void Frame(int buttons = 0, int dirs = 0) {
        InputState* input = game->pSystem->GetInput();
        input->buttonBits = buttons;
        input->dirBits = dirs;
        CTitleIcDX title;
        CObjectIcDX objects;
        game->pRenderer->ClearSprites();
        title.Draw();
        if (world->textureLoadPending == 0) title.Update();
        game->UpdateScreenFade();
        game->UpdateBgmFade();
        objects.DrawOverlays();
    }
    void Frames(int count, int buttons = 0, int dirs = 0) {
        for (int i = 0; i < count; ++i) Frame(buttons, dirs);
    }
    WindowState& ws() { return world->windowState; }

    // From the opening frame to the entry window accepting input.
    void OpenEntries() {
        // Nine frames take the window to opened, and the tenth, with confirm up, makes it active.
        Frames(10);
        ASSERT_EQ(ws().memberState, window::kActive);
    }
    // Entry Continue, then its list open and accepting input.
    void OpenSlotList() {
        OpenEntries();
        // A press and then a release, so that the next direction counts as a new press.
        Frame(0, kDirectionDown);
        Frame();
        ASSERT_EQ(ws().memberCursor, 1);
        // Confirm is held while the list opens; the single frame without it afterwards is what
        // makes the list active.
        Frames(10, kButtonConfirm);
        Frame();
        ASSERT_EQ(ws().pageState, window::kActive);
    }
    void WriteSave(int slot, const SaveSlotImage& image) {
        savetest::WriteBytes(folder.path() / SaveName(slot), savetest::Packed(image));
    }
    static std::string SaveName(int slot) { return platform::ToUtf8(SaveSlotPath(u"", slot)); }

    // Belongs to the fixture object and not to SetUp, so files written here survive a TearDown and
    // SetUp within one test.
    savetest::TempFolder folder;
    MapSceneEntity* world = nullptr;
    std::vector<std::u16string> messages;
};

TEST_F(TitleFrames, TheEntryWindowOpensByItselfAndWaitsForConfirmToBeReleased) {
    // Traced with confirm held: still opening after frame 8, opened on frame 9, and unchanged for
    // five more. The first frame without confirm makes the window active, so a button held from
    // before cannot choose an entry.
    Frames(8, kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kOpening);
    Frame(kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kOpened);
    Frames(5, kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kOpened);
    Frame();
    EXPECT_EQ(ws().memberState, window::kActive);
    EXPECT_EQ(ws().memberProgress, 8);
}

TEST_F(TitleFrames, TheEntryCursorMovesOnAPressAndWrapsAround) {
    // With two entries, down goes 0, 1, 0 and up from 0 wraps to 1.
    OpenEntries();
    Frame(0, kDirectionDown);
    EXPECT_EQ(ws().memberCursor, 1);
    Frame();
    Frame(0, kDirectionDown);
    EXPECT_EQ(ws().memberCursor, 0);
    Frame();
    Frame(0, kDirectionUp);
    EXPECT_EQ(ws().memberCursor, 1);
    Frames(30, 0, kDirectionUp);  // held: the next move comes 48 frames after the press
    EXPECT_EQ(ws().memberCursor, 1);
    // The 30 frames before and these 18 make 48 after the press, where the held key repeats and
    // moves the cursor from 1 to 0.
    Frames(18, 0, kDirectionUp);
    EXPECT_EQ(ws().memberCursor, 0);
}

TEST_F(TitleFrames, NewClosesTheWindowAndFadesOutOnRelease) {
    OpenEntries();
    Frame(kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kClosing);
    // The window finishes closing while confirm is still down, but the fade must not start until
    // the button is released.
    Frames(8, kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kClosedWaiting);
    EXPECT_EQ(world->mapHeader.fadeOutOn, 0);
    Frame();
    EXPECT_EQ(world->mapHeader.fadeOutOn, 1);
}

TEST_F(TitleFrames, ContinueAppliesTheChosenSlotAndFadesOut) {
    SaveSlotImage saved = savetest::ValidImage();
    saved.gold = 4321;
    WriteSave(2, saved);  // row 1, column 0
    OpenSlotList();
    Frame(0, kDirectionDown);
    Frame();
    ASSERT_EQ(ws().listRow, 1);
    Frame(kButtonConfirm);
    // The slot is applied in the very frame of the press, before the windows have closed.
    EXPECT_EQ(world->saveFileFound, 1);
    EXPECT_EQ(world->gold, 4321);
    EXPECT_EQ(world->mapId, 901);
    // World positions are cell numbers times 48, so column 46 gives 2208.
    EXPECT_EQ(world->mapObjects[0].worldX, 46 * 48);
    Frames(9, kButtonConfirm);
    EXPECT_EQ(ws().memberState, window::kClosedWaiting);
    EXPECT_EQ(ws().pageState, window::kClosedWaiting);
    Frame();
    EXPECT_EQ(g_titleLatches.continueChosen, 1);
    EXPECT_EQ(world->mapHeader.fadeOutOn, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TitleFrames, ConfirmHeldLoadsTheSlotOnce) {
    WriteSave(0, savetest::ValidImage());
    OpenSlotList();
    Frame(kButtonConfirm);
    ASSERT_EQ(world->gold, 1000);
    // Serves as a mark: a second load during the held frames would put 1000 back.
    world->gold = 5;
    Frames(3, kButtonConfirm);
    EXPECT_EQ(world->gold, 5);
}

TEST_F(TitleFrames, ContinueLoadsOnlyTheSlotUnderTheCursor) {
    // Slot 0 holds a game, slot 1 none. A one-frame tap on slot 0 finds its save; the cursor then
    // moves as given, and confirm is held on the slot it ends on.
    struct Case {
        const char* what;
        std::vector<int> moves;
        bool continues;
    } cases[] = {
        {"confirm again on the same slot", {}, true},
        {"confirm on the empty slot beside it", {kDirectionRight}, false},
        {"away and back again", {kDirectionRight, kDirectionLeft}, true},
    };
    SaveSlotImage saved = savetest::ValidImage();
    saved.gold = 2024;
    WriteSave(0, saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once, so each case first takes that game down
        // and builds a new one. The last SetUp is matched by the framework's own TearDown, and the
        // save written above stays in the folder.
        TearDown();
        SetUp();
        OpenSlotList();
        Frame(kButtonConfirm);
        Frame();
        ASSERT_EQ(world->saveFileFound, 1);
        for (int dirs : c.moves) {
            Frame(0, dirs);
            Frame();
        }
        // Twelve held frames and a release cover the whole closing of the windows. On the empty
        // slot the find left over from slot 0 must not count, so the entry window has to stay
        // active there.
        Frames(12, kButtonConfirm);
        Frame();
        EXPECT_EQ(g_titleLatches.continueChosen, c.continues ? 1 : 0);
        EXPECT_EQ(world->mapHeader.fadeOutOn, c.continues ? 1 : 0);
        EXPECT_EQ(ws().memberState, c.continues ? window::kClosedWaiting : window::kActive);
        if (c.continues) {
            EXPECT_EQ(world->gold, 2024);
        }
    }
}

// The list has 8 rows of 2, and a slot's number is row * 2 + column: row 7, column 1 gives 15, the
// sixteenth counted from 0.
TEST_F(TitleFrames, SlotSixteenIsTheLastRowsRightColumn) {
    SaveSlotImage saved = savetest::ValidImage();
    saved.gold = 16;
    WriteSave(15, saved);
    OpenSlotList();
    Frame(0, kDirectionUp);    // from row 0 up to row 7
    Frame(0, kDirectionLeft);  // and from column 0 left to column 1, once the up key is released
    Frame();
    ASSERT_EQ(ws().listRow, 7);
    ASSERT_EQ(ws().listColumn, 1);
    Frame(kButtonConfirm);
    EXPECT_EQ(world->saveFileFound, 1);
    EXPECT_EQ(world->gold, 16);
}

TEST_F(TitleFrames, ASlotWithoutAFileOrWithADamagedOneStartsNothing) {
    std::vector<uint8_t> damaged = savetest::Packed(savetest::ValidImage());
    // Changing one byte keeps the file's size, so the slot can be refused only for what it
    // contains.
    damaged[30715] = 200;  // roster slot 0
    savetest::WriteBytes(folder.path() / SaveName(1), damaged);
    OpenSlotList();
    // A refused slot must leave the world alone, so this amount has to be unchanged after both
    // tries.
    world->gold = 7;
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        Frame(kButtonConfirm);
        EXPECT_EQ(world->saveFileFound, 0);
        // Held for longer than the windows need to close, so a wrongly started continue would be
        // visible by now.
        Frames(20, kButtonConfirm);
        EXPECT_EQ(ws().pageState, window::kActive);
        EXPECT_EQ(ws().memberState, window::kActive);
        Frame(0, kDirectionRight);
        Frame();
    }
    EXPECT_EQ(world->gold, 7);
    EXPECT_EQ(world->mapHeader.fadeOutOn, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TitleFrames, ContinueWindowsClosedWithoutASaveReturnToTheOpeningState) {
    OpenEntries();
    // The state is set by hand: Continue is chosen and the entry window has closed, but no save
    // was found. One frame must bring it back to closed, from where it opens again by itself
    // within ten more.
    ws().memberCursor = 1;
    ws().memberState = window::kClosedWaiting;
    ws().memberProgress = 0;
    world->saveFileFound = 0;
    Frame();
    EXPECT_EQ(ws().memberState, window::kClosed);
    EXPECT_EQ(ws().memberProgress, 0);
    Frames(10);
    EXPECT_EQ(ws().memberState, window::kActive);
}

}  // namespace
