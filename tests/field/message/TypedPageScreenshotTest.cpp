// A page of a talk typed to its end in the message window, with its page marker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/GlyphIndex.h"
#include "state/MapSceneEntity.h"
#include "tests/ui/WindowScreenshot.h"

namespace {

using TypedPageScreenshot = windowshot::WindowScreenshot;

}  // namespace

TEST_F(TypedPageScreenshot, ATypedPageWithItsMarker) {
    MapSceneEntity* world = game->pMapScene;
    for (int i = 0; i < kGlyphCodeCount; ++i) world->GlyphList[i] = GlyphCodeAt(i);
    CFontDX font;
    // The marker's glyph index divided by 400 picks which page of 400 glyphs to build: an index of
    // 850 would give 850 / 400 = 2, and so 426 as the last argument.
    ASSERT_TRUE(font.MakeGlyphPage(28, 18, 0, 424 + GlyphIndexOf(u'▼') / 400));

    // Copies the bare code units without a terminator, so the length has to be stored beside them.
    auto setLine = [&](int entry, const std::u16string& line) {
        std::memcpy(world->SystemTexts.text[entry], line.data(), line.size() * sizeof(char16_t));
        world->SystemTexts.length[entry] = static_cast<int32_t>(line.size());
    };
    setLine(12, u"▼");
    const std::u16string page =
        u"村の長老\r\nよくぞ来た、旅の者よ。\r\nこの先の洞窟には魔物が棲んでおる。\r\n"
        u"気をつけて行くのじゃぞ。\r\nHP 120/120  Lv 5\r\n";
    std::memcpy(world->TalkTexts[100] + 6, page.data(), page.size() * sizeof(char16_t));
    world->mapObjects[0].screenY = 300;
    world->windowState.messageState = 4;
    world->windowState.menuProgress = 8;
    world->messageTextState.talkMessage = 100;
    world->messageTextState.glyphWidth = 25;
    world->messageTextState.lineHeight = 25;
    game->pSystem->runtime.fontFace = 1;

    CMenuIcDX menu;
    // Typing advances inside DrawMessageWindow, so the loop draws until the page reports itself
    // complete. The limit of 200 frames keeps a page that never completes from hanging the run;
    // the assert below then fails.
    for (int frame = 0; frame < 200 && world->messageTextState.pageComplete == 0; ++frame) {
        game->pRenderer->ClearSprites();
        menu.DrawMessageWindow();
    }
    ASSERT_EQ(world->messageTextState.pageComplete, 1);
    // The batch is emptied so that it holds a single draw, and the clock goes back to 0 so that
    // the marker's phase does not depend on how many frames the typing took.
    game->pRenderer->ClearSprites();
    world->messageTextState.markerClock = 0;
    menu.DrawMessageWindow();
    ExpectScreen("tests/field/message/expected", "typed_page");
}
