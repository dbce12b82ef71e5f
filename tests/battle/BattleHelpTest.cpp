#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/InputBits.h"
#include "battle/BattleCodes.h"
#include "tests/battle/BattleTestSupport.h"
#include "tests/ui/MenuSprites.h"

// The help window over the battle's item and spell lists: its typed description, the page marker, and
// the confirm it holds back while open.
namespace {

constexpr int kFirstGlyphSlot = 528;

// Two items, each with a page of its own: a name line, then four empty lines.
const std::u16string kHerbText = u"やくそう\r\n\r\n\r\n\r\n\r\n";
const std::u16string kSalveText = u"きずぐすり\r\n\r\n\r\n\r\n\r\n";

class BattleHelp : public battletest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        // The items' own indexes differ from their ids, so the record read is the index + 1.
        map->items[1] = {};
        map->items[1].index = 20;
        map->items[1].type = 2;
        map->items[1].targetKind = 1;
        map->items[2] = {};
        map->items[2].index = 21;
        map->items[2].type = 2;
        map->items[2].targetKind = 1;
        map->inventoryCount = 2;
        map->InventoryList[0] = {0, 1};
        map->InventoryList[1] = {1, 2};
        map->inventoryQuantity[0] = 3;
        map->inventoryQuantity[1] = 1;
        SetRecord(map->ItemTexts[21], kHerbText);
        SetRecord(map->ItemTexts[22], kSalveText);
        SetSystemText(12, u"▼");
        map->monsterStats[0].maxHp = map->monsterStats[0].hp = 500;
    }

    void SetSystemText(int entry, const std::u16string& line) {
        auto& texts = map->SystemTexts;
        std::memset(texts.text[entry], 0, sizeof texts.text[entry]);
        std::memcpy(texts.text[entry], line.data(), line.size() * sizeof(char16_t));
        texts.length[entry] = static_cast<int32_t>(line.size());
    }
    static void SetRecord(char16_t (&record)[800], const std::u16string& page) {
        std::memset(record, 0, sizeof record);
        std::memcpy(record + 6, page.data(), page.size() * sizeof(char16_t));
    }

    WindowState& Windows() { return map->windowState; }
    MessageTextState& Text() { return map->messageTextState; }

    // The leader's item list, open and active.
    void OpenItemList() {
        for (int i = 0; i < 60 && Windows().menuState != battle::kMenuCommand; ++i) Frames(1);
        ASSERT_EQ(Windows().menuState, battle::kMenuCommand);
        Windows().memberCursor = 3;
        Press(kButtonConfirm);
        for (int i = 0; i < 20 && Windows().pageState != 4; ++i) Frames(1);
        ASSERT_EQ(Windows().menuState, battle::kMenuList);
        ASSERT_EQ(Windows().pageState, 4);
    }
    // The help window over it, active: the menu button held until it stands open, then released.
    void OpenHelp() {
        Hold(kButtonMenu);
        for (int i = 0; i < 20 && Windows().confirmState != 2; ++i) Frames(1);
        ASSERT_EQ(Windows().confirmState, 2);
        Hold(0);
        Frames(1);
        ASSERT_EQ(Windows().confirmState, 4);
    }
    void CloseHelp() {
        Hold(kButtonMenu);
        for (int i = 0; i < 20 && Windows().confirmState != 16; ++i) Frames(1);
        Hold(0);
        Frames(1);
        ASSERT_EQ(Windows().confirmState, 0);
    }

    std::u16string Typed() const {
        const int n = map->messageTextState.glyphCount;
        return std::u16string(map->MessageDisplayBuffer, map->MessageDisplayBuffer + n);
    }
    // The typed glyphs drawn this frame, in queue order.
    std::vector<QueuedQuad> GlyphQuads() const {
        std::vector<QueuedQuad> glyphs;
        for (const QueuedQuad& q : QueuedQuads(*game->pRenderer)) {
            if (q.texture >= kFirstGlyphSlot && q.texture < kFirstGlyphSlot + 800) glyphs.push_back(q);
        }
        return glyphs;
    }
    // The page marker in the help window: 25 x 12 at x 862, bobbing down from y 546.
    int MarkerQuads() const {
        int n = 0;
        for (const QueuedQuad& q : QueuedQuads(*game->pRenderer)) {
            n += q.x == 862 && q.y >= 546 && q.y <= 554 && q.w == 25 && q.h == 12;
        }
        return n;
    }
};

TEST_F(BattleHelp, TheDescriptionTypesOneCharacterAFrameAndTheMarkerShowsOnceThePageIsComplete) {
    OpenItemList();
    OpenHelp();
    // The subject is taken on the frame the help opened; the page started over on the next one.
    Frames(1);
    ASSERT_EQ(Text().helpText, 21) << "item 1, own index 20";
    ASSERT_EQ(Text().helpTextShown, 21);
    const int start = Text().glyphCount;
    ASSERT_LE(start, 2);

    // One more character a frame; the glyphs typed up to the frame before are drawn, line by line.
    for (int frame = 1; Text().pageComplete == 0 && frame < 40; ++frame) {
        Frames(1);
        if (Text().pageComplete != 0) break;
        ASSERT_EQ(Text().glyphCount, start + frame);
        EXPECT_EQ(Typed(), kHerbText.substr(0, Text().glyphCount));
        const std::vector<QueuedQuad> glyphs = GlyphQuads();
        ASSERT_EQ(static_cast<int>(glyphs.size()), Text().glyphCount - 1);
        for (size_t j = 0; j < glyphs.size() && j < 5; ++j) {
            EXPECT_EQ(glyphs[j], (QueuedQuad{456 + 25 * static_cast<int>(j), 486, 25, 25, 0, 0, 25, 25,
                                             0xFFFFFFFF, kFirstGlyphSlot + static_cast<int>(j)}))
                << "glyph " << j;
        }
        EXPECT_EQ(MarkerQuads(), 0) << "no marker before the page is complete";
    }
    ASSERT_EQ(Text().pageComplete, 1);
    EXPECT_EQ(Text().glyphCount, static_cast<int>(kHerbText.size())) << "the page ends at its fifth line end";
    EXPECT_EQ(MarkerQuads(), 1) << "the marker shows on the frame the page completes";
    Frames(5);
    EXPECT_EQ(Text().glyphCount, static_cast<int>(kHerbText.size())) << "nothing more is typed";
}

TEST_F(BattleHelp, AShortDescriptionStopsTypingAtItsEnd) {
    const std::u16string shortText = u"やくそ";
    SetRecord(map->ItemTexts[21], shortText);
    OpenItemList();
    OpenHelp();
    Frames(10);
    EXPECT_EQ(Text().pageComplete, 1);
    EXPECT_EQ(Typed(), shortText);
    EXPECT_EQ(static_cast<int>(GlyphQuads().size()), 3) << "its three glyphs, no padding";
    Frames(48);
    EXPECT_EQ(Text().glyphCount, 3);
    EXPECT_EQ(MarkerQuads(), 1) << "the marker shows the description complete";
}

TEST_F(BattleHelp, MovingTheListCursorRestartsTheDescriptionOneFrameLater) {
    OpenItemList();
    OpenHelp();
    Frames(6);
    const int typed = Text().glyphCount;
    ASSERT_GT(typed, 3);

    Hold(0, kDirectionRight);
    Frames(1);
    ASSERT_EQ(Windows().listColumn, 1);
    EXPECT_EQ(Text().glyphCount, typed + 1) << "the frame of the move still types the old entry";
    EXPECT_EQ(Text().helpText, 22) << "but takes the new subject";
    Hold(0);
    Frames(1);
    EXPECT_EQ(Text().glyphCount, 1) << "the next frame starts the new page";
    EXPECT_EQ(map->MessageDisplayBuffer[0], kSalveText[0]);
    Frames(3);
    EXPECT_EQ(Typed(), kSalveText.substr(0, 4));
}

TEST_F(BattleHelp, ClosingTheHelpStartsItsDescriptionOverWhenItOpensAgain) {
    OpenItemList();
    OpenHelp();
    Frames(8);
    ASSERT_GT(Text().glyphCount, 6);
    CloseHelp();
    EXPECT_EQ(Text().glyphCount, 0);
    EXPECT_EQ(Text().pageComplete, 0);
    OpenHelp();
    Frames(3);
    EXPECT_EQ(Text().glyphCount, 4) << "the same entry types from its first character";
    EXPECT_EQ(Typed(), kHerbText.substr(0, 4));
}

TEST_F(BattleHelp, APageAskedToBeShownAnewStartsOverAndTypesAgain) {
    OpenItemList();
    OpenHelp();
    Frames(6);
    ASSERT_GT(Text().glyphCount, 4);
    Text().instantPage = 1;  // as a device reset leaves it
    Frames(1);
    EXPECT_EQ(Text().glyphCount, 1);
    EXPECT_EQ(Text().instantPage, 0);
    Frames(20);
    EXPECT_EQ(Text().pageComplete, 1) << "the page is typed to its end again";
    EXPECT_EQ(Typed(), kHerbText);
}

TEST_F(BattleHelp, ConfirmDoesNothingWhileTheHelpIsOpen) {
    struct Case {
        const char* name;
        bool atTarget;  // opened while the chosen item waited for confirm to go up, else in the list
        int state;      // the command-input state a confirm press leaves alone
    };
    const Case cases[] = {{"in the list", false, 10}, {"at the target choice", true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {  // every case from a fresh battle
            TearDown();
            SetUp();
        }
        OpenItemList();
        if (c.atTarget) {
            Hold(kButtonConfirm);
            Frames(1);
            ASSERT_EQ(Windows().menuState, battle::kMenuChosen);
            Hold(kButtonConfirm | kButtonMenu);
            Frames(9);
            ASSERT_EQ(Windows().confirmState, 2) << "still over the list while confirm is held";
            Hold(0);
            Frames(2);
        } else {
            OpenHelp();
        }
        ASSERT_EQ(Windows().menuState, c.state);
        ASSERT_EQ(Windows().confirmState, 4);
        Press(kButtonConfirm);
        Frames(2);
        EXPECT_EQ(Windows().menuState, c.state);
        EXPECT_EQ(b->GetTurn()->menuMember, 0);
        if (c.atTarget) {
            Press(kButtonCancel);  // back to the list, the help still open over it
            Frames(2);
            ASSERT_EQ(Windows().menuState, battle::kMenuList);
        }
        CloseHelp();
        Hold(kButtonConfirm);
        Frames(1);
        EXPECT_EQ(Windows().menuState, battle::kMenuChosen) << "with the help closed a press takes the entry";
    }
}

TEST_F(BattleHelp, CancelClosesTheHelpBeforeTheList) {
    OpenItemList();
    OpenHelp();
    Hold(kButtonCancel);
    Frames(12);
    EXPECT_EQ(Windows().confirmState, 16) << "closed, waiting for the release";
    EXPECT_EQ(Windows().pageState, 4) << "the list stays";
    EXPECT_EQ(Windows().menuState, battle::kMenuList);
    Hold(0);
    Frames(1);
    EXPECT_EQ(Windows().confirmState, 0);
    Press(kButtonCancel);
    EXPECT_EQ(Windows().menuState, battle::kMenuListClosing) << "the next cancel closes the list";
}

}  // namespace
