/*
 * Calls CObjectIcDX's draw methods directly and compares the quads they leave in the renderer's
 * batch with exact positions and values. A test sets fields of the map or battle scene, draws,
 * then reads the batch back through Queued(). Where a test draws in a loop, ClearSprites opens
 * each round so that quads from the round before are not counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "field/CObjectIcDX.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/SceneId.h"
#include "tests/field/title/SpriteBatchSupport.h"

namespace {

using titletest::Quad;

class Overlays : public titletest::BatchFixture {};

TEST_F(Overlays, TheFadeCoversTheScreenAtTheFadeLevelsOpacity) {
    const uint8_t levels[] = {0, 5, 130, 255};
    for (uint8_t level : levels) {
        SCOPED_TRACE(static_cast<int>(level));
        game->pRenderer->ClearSprites();
        game->pMapScene->mapHeader.fadeLevel = level;
        CObjectIcDX().DrawFade();
        const std::vector<Quad> quads = Queued();
        ASSERT_EQ(quads.size(), 1u);
        // The level is the top byte over white: 130 is 0x82, giving 0x82FFFFFF. Level 0 still
        // queues its one quad.
        EXPECT_EQ(quads[0], (Quad{0, 0, 1280, 720, 120, (uint32_t{level} << 24) | 0xFFFFFF}));
    }
}

TEST_F(Overlays, BandsLeaveSideBarsOutsideBattleOnly) {
    // Bands are 256 wide, so a left band at -240 reaches x 16 and covers a 16-pixel strip; at -256
    // it ends exactly at the screen edge.
    struct Case {
        int scene;
        int leftX;
        int rightX;
    } cases[] = {{scene::kTitle, -240, 1264},
                 {scene::kMap, -240, 1264},
                 {scene::kEndPicture, -240, 1264},
                 {scene::kBattle, -256, 1280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        game->pRenderer->ClearSprites();
        game->pMapScene->SceneId = c.scene;
        CObjectIcDX().DrawBorders();
        const std::vector<Quad> expected = {
            {-256, -256, 1760, 256, kSystemAtlasSlot, 0xFFFFFFFF},
            {-256, 720, 1760, 256, kSystemAtlasSlot, 0xFFFFFFFF},
            {c.leftX, -256, 256, 1232, kSystemAtlasSlot, 0xFFFFFFFF},
            {c.rightX, -256, 256, 1232, kSystemAtlasSlot, 0xFFFFFFFF},
        };
        EXPECT_EQ(Queued(), expected);
    }
}

TEST_F(Overlays, TheNumberLineLiesAboveTheScreen) {
    game->pMapScene->mapHeader.fadeLevel = 255;
    game->pMapScene->learnReportMember = 41;
    game->pMapScene->levelUpFlag[0] = 1;
    game->pBattleScene->GetTurn()->messageWaitFrames = 180;
    CObjectIcDX().DrawDebugValues();
    const std::vector<Quad> quads = Queued();
    ASSERT_EQ(quads.size(), 36u);
    // Four values, each right-aligned in nine columns, make 36 characters; spaces queue quads too.
    const char* text = "      255       41        1      180";
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[i].x, 10 * i);
        EXPECT_EQ(quads[i].y, -100);
        EXPECT_EQ(quads[i].texture, 6);
        const int c = text[i];
        // Glyphs sit 16 to a row: '2' is code 50, column 2, so u is 32 / 512 plus the small inset.
        EXPECT_EQ(game->pRenderer->spriteVertices[4 * i + 1].u, (c % 16) * 16 / 512.0f + 1e-6f);
    }
}

}  // namespace
