/*
 * Checks the windows drawn over the map by what they queue and by what they leave in the window
 * state. Each test fills the scene's window fields, calls Draw, which empties the sprite batch,
 * runs the drawing and reads the batch back, and then compares sprites and state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "field/CMenuIcDX.h"
#include "tests/field/map/MapTestSupport.h"

namespace {

// The map frame's windows on a small open map, the player alone and standing high on the screen.
class FieldWindows : public maptest::FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        BuildOpenMap(12, 10);
        PlaceAllAway();
        PutPlayer(5, 4);
        map->mapChanged = 0;
        map->mapHeader.fadeLevel = 0;
    }
    std::vector<maptest::Queued> Draw() {
        game->pRenderer->ClearSprites();
        CMenuIcDX().DrawFieldWindows();
        return maptest::QueuedSprites();
    }
};

TEST_F(FieldWindows, AClosedFieldMenuIsClearedOnceItHasBeenDrawn) {
    struct Case {
        const char* what;
        int menuState;
        int after;
        bool drawn;
    };
    const Case cases[] = {
        {"open", 4, 4, true},
        {"closed and waiting for release", 16, 0, true},
        {"closed", 0, 0, false},
        {"locked by the shop", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drawing writes to the window state (16 becomes 0), so each case starts from a
        // cleared one.
        map->ClearWindowState();
        map->windowState.menuState = c.menuState;
        map->windowState.menuProgress = 8;
        const std::vector<maptest::Queued> sprites = Draw();
        EXPECT_EQ(map->windowState.menuState, c.after);
        EXPECT_EQ(!sprites.empty(), c.drawn);
    }
}

TEST_F(FieldWindows, TheTalkWindowComesFirstAtTheBottomOfThePlayArea) {
    const std::u16string page = u"旅人\r\nこんにちは。\r\n\r\n\r\n\r\n";
    std::memset(map->TalkTexts[3], 0, sizeof map->TalkTexts[3]);
    // The copy carries no terminator; the zeros from the memset end the text.
    std::memcpy(map->TalkTexts[3] + 6, page.data(), page.size() * sizeof(char16_t));
    map->messageTextState.talkTarget = 3;
    map->windowState.messageState = 4;
    map->windowState.menuProgress = 8;
    map->windowState.menuState = 16;
    const std::vector<maptest::Queued> sprites = Draw();
    ASSERT_FALSE(sprites.empty());
    // The menu is up as well, so finding the talk window at index 0 fixes the drawing order. The
    // expected corner is (20, 580).
    EXPECT_EQ(sprites[0].x, 16 + 4);
    EXPECT_EQ(sprites[0].y, 720 - 72 - 72 + 4) << "the full-grown frame's fill, 4 px inside its corner";
    EXPECT_EQ(map->windowState.menuState, 0);
}

}  // namespace
