/*
 * Checks the status display of a battle: the text lines of the party, the ailment icons and the
 * rising word of a miss. SetUpBattle has to run first to build the battlers; the tests then change
 * battler or turn values, let CObjectIcDXBtl40 update, and read back the text from the map scene
 * and the quads from the renderer's batch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl40.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

using BattleStatus = battletest::BattleFixture;

std::string Line(const char16_t* text) {
    std::string s;
    for (int i = 0; text[i] != 0 && i < 128; ++i) s += static_cast<char>(text[i]);
    return s;
}

// Left edges of the queued quads of one texture, in queue order.
std::vector<int> QueuedX(const CDx_Gr& r, int texture) {
    std::vector<int> xs;
    for (uint32_t i = 0; i < r.spriteCount; ++i) {
        if (r.spriteTexture[i] != texture) continue;
        const SpriteVertex& tl = r.spriteVertices[4 * i + 1];
        // Undoes the mapping to clip space, where x runs from -1 to 1 over 1280 pixels: a vertex
        // at 0.5 gives (640 + 1280) / 2 = 960.
        xs.push_back(static_cast<int>(std::lround((tl.x / 0.00078125 + 1280.0) / 2.0)));
    }
    return xs;
}

TEST_F(BattleStatus, EachMembersLinesShowItsValuesAndEveryLastingAilmentHasAnIcon) {
    map->characterAbsent[4] = 1;
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    b->party[1].hp = 35;
    b->party[1].maxHp = 120;
    CObjectIcDXBtl40 status;
    status.UpdateStatus();
    // The HP lines checked here fit index 3 * member + 1: 4 for member 1 and 13 for member 4.
    EXPECT_EQ(Line(map->StatusLineTexts[4]), "HP    35/  120");
    EXPECT_EQ(Line(map->StatusLineTexts[5]), "EN    10/   10");
    EXPECT_EQ(Line(map->StatusLineTexts[13]), std::string(14, ' ')) << "an absent member's lines are blank";

    b->party[0].ailments[kAilmentPoison] = 1;
    b->party[0].ailments[kAilmentParalysis] = 1;
    b->party[0].ailments[kAilmentSilence] = 1;
    b->party[0].ailments[kAilmentDown] = 1;
    game->pRenderer->ClearSprites();
    status.DrawAilmentIcons();
    // The left edges lie whole steps of 28 pixels apart: 1132 is one step after 1104, 1244 five.
    EXPECT_EQ(QueuedX(*game->pRenderer, kSystemAtlasSlot), (std::vector<int>{1104, 1132, 1244}))
        << "Down has no icon";
}

TEST_F(BattleStatus, AMissRisesThirtyTwoPixelsAndComesBackDown) {
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    BattleTurnBlock& t = *b->GetTurn();
    map->roundActive = 1;
    t.actor = 0;
    map->battleCommand[0] = 0;
    b->party[0].enemyTarget[0] = 1;
    t.popupRise = 0;
    std::vector<int> rises;
    for (int phase = 6; phase <= 11; ++phase) {
        for (int f = 0; f < 8; ++f) {
            t.phase = phase;
            t.phaseFrame = f;
            game->pRenderer->ClearSprites();
            // A new object for each frame, so the height can carry over only through popupRise in
            // the turn block.
            CObjectIcDXBtl40 status;
            status.UpdateStatus();
            ASSERT_EQ(QueuedX(*game->pRenderer, 7).size(), 9u) << "nine characters of the word";
            rises.push_back(t.popupRise);
        }
    }
    // Eight frames a phase, counted from phase 6: entry 15 is the last frame of phase 7, entry 31
    // the last of phase 9.
    EXPECT_EQ(rises[15], 32) << "16 frames up";
    EXPECT_EQ(rises[31], 0) << "16 frames down";
    EXPECT_EQ(QueuedX(*game->pRenderer, 7).front(), b->enemies[1].screenX + 16);
}

}  // namespace
