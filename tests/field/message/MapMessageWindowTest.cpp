/*
 * Runs whole map frames with a talk open and checks that the message window types, holds the
 * player in place, closes and stays within the sprite batch. SetTalk writes a page into a talk
 * record, and Frame runs the talk's machine before the map scene, which draws the window and
 * counts on the state the machine has just set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "field/CEvent001.h"
#include "field/CMenuIcDX.h"
#include "state/MenuLatches.h"
#include "tests/field/map/MapTestSupport.h"

namespace {

// The message window as the map scene drives it, on a small open map with the player alone.
class MapMessageWindow : public maptest::FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        BuildOpenMap(12, 10);
        PlaceAllAway();
        Object(0).worldX = 5 * 48;
        Object(0).worldY = 4 * 48;
        map->mapChanged = 0;
        map->mapHeader.fadeLevel = 0;
        // The latches are global and would otherwise carry over from an earlier test.
        ClearMenuLatches();
    }
    void SetTalk(int record, const std::u16string& page) {
        std::memset(map->TalkTexts[record], 0, sizeof map->TalkTexts[record]);
        // The page begins at character 6 of its record; everything around it is zero.
        std::memcpy(map->TalkTexts[record] + 6, page.data(), page.size() * sizeof(char16_t));
    }
    // One map frame with the talk's machine run first, as an event script runs it.
    void Frame(int buttons, int message, int pages) {
        Hold(0, buttons);
        if (map->windowState.messageState != 0) {
            CEvent001 events;
            events.StartTalk(message, pages, 0, 0);
        }
        game->RunMapScene();
    }
    int GlyphSprites() const {
        int glyphs = 0;
        // Texture slots from 528 on hold the glyphs.
        for (const maptest::Queued& q : maptest::QueuedSprites()) glyphs += q.texture >= 528 ? 1 : 0;
        return glyphs;
    }
};

}  // namespace

TEST_F(MapMessageWindow, ATalkTypesOneGlyphAFrameAndClosesOnAPress) {
    SetTalk(10, u"店主\r\nいらっしゃい。\r\n\r\n\r\n\r\n");
    map->windowState.messageState = 1;
    // Nine frames open the window and the tenth brings it to state 4, where typing starts.
    for (int frame = 0; frame < 10; ++frame) Frame(0, 10, 1);
    ASSERT_EQ(map->windowState.messageState, 4);
    const int typed = map->messageTextState.glyphCount;
    Frame(0, 10, 1);
    EXPECT_EQ(map->messageTextState.glyphCount, typed + 1);
    EXPECT_EQ(GlyphSprites(), typed);  // a glyph shows from the frame after its typing
    for (int frame = 0; frame < 40 && map->messageTextState.pageComplete == 0; ++frame) Frame(0, 10, 1);
    ASSERT_EQ(map->messageTextState.pageComplete, 1);
    // The player cannot walk while the talk runs.
    Hold(0x02);
    // The talk's machine is not called for this frame, so the open window alone must keep the
    // player from walking down.
    game->RunMapScene();
    EXPECT_EQ(Object(0).worldY, 4 * 48);
    // The first of these frames starts the close and the other eight finish it; state 16 then
    // lasts until the button is up.
    for (int frame = 0; frame < 9; ++frame) Frame(0x01, 10, 1);
    EXPECT_EQ(map->windowState.messageState, 16);
    Frame(0, 10, 1);
    EXPECT_EQ(map->windowState.messageState, 0);
    EXPECT_EQ(map->windowState.menuState, 0);
}

TEST_F(MapMessageWindow, AnInstantPageIsQueuedOnceWithinTheSpriteBatch) {
    std::u16string page;
    for (int line = 0; line < 5; ++line) page += std::u16string(45, u'ア') + u"\r\n";
    SetTalk(11, page);
    map->windowState.messageState = 1;
    for (int frame = 0; frame < 10; ++frame) Frame(0, 11, 1);
    map->messageTextState.instantPage = 1;
    Frame(0, 11, 1);
    EXPECT_EQ(map->messageTextState.pageComplete, 1);
    EXPECT_EQ(map->messageTextState.instantPage, 0);
    EXPECT_EQ(map->messageTextState.glyphCount, static_cast<int>(page.size()));
    // Line ends are queued as glyphs too: 5 * (45 + 2) = 235. Queuing the page so far again after
    // each typed character would make 235 * 236 / 2 = 27730 sprites in this one frame.
    EXPECT_EQ(GlyphSprites(), static_cast<int>(page.size()));
    EXPECT_LT(game->pRenderer->spriteCount, CDx_Gr::kSpriteLimit);
}
