/*
 * Checks that ReturnToTitle waits for a fully covered screen and then resets map, battle and
 * system state together, before the title or the end picture takes over. PlayOn first fills those
 * states with leftovers; the tests then set the fade, run the return and read the same fields
 * back. The last test reaches the reset through RunEndScene instead and counts the frames it
 * takes.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CTitleIcDX.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "tests/field/title/SpriteBatchSupport.h"

namespace {

class ReturnToTitle : public titletest::BatchFixture {
protected:
    // A game under way on a map, with a battle left behind and a menu open.
    void PlayOn() {
        // These values differ from what a reset leaves behind, so a field that the reset misses
        // shows up in the checks.
        MapSceneEntity& w = *game->pMapScene;
        w.SceneId = scene::kMap;
        w.mapId = w.previousMapId = 905;
        w.gold = 777;
        w.roster[0] = 40;
        w.EventVariables[12] = 3;
        w.saveSlots[2].gold = 9;
        w.windowState.menuState = 4;
        w.windowState.listRow = 3;
        // The map header takes over this array: no test deletes it, and after a reset the pointer
        // is expected to be null.
        w.mapHeader.mapCells = new uint16_t[16]();
        w.mapHeader.endRequest = 1;
        game->pBattleScene->GetTurn()->messageWaitFrames = 40;
        game->pSystem->GetRuntimeState()->bgmTrack = 12;
        game->pSystem->GetRuntimeState()->bgmRestartPending = 1;
    }
};

TEST_F(ReturnToTitle, NothingHappensBeforeTheScreenIsCovered) {
    PlayOn();
    MapSceneEntity& w = *game->pMapScene;
    // 250 is just short of the 255 that stands for a covered screen below, so the call must change
    // nothing and leave the fade-out running.
    w.mapHeader.fadeLevel = 250;
    w.mapHeader.fadeOutOn = 1;
    CMenuIcDX().ReturnToTitle(0);
    EXPECT_EQ(w.SceneId, scene::kMap);
    EXPECT_EQ(w.gold, 777);
    EXPECT_NE(w.mapHeader.mapCells, nullptr);
    EXPECT_EQ(w.mapHeader.fadeOutOn, 1);
    EXPECT_EQ(game->pSystem->GetRuntimeState()->bgmTrack, 12);
}

TEST_F(ReturnToTitle, ACoveredScreenResetsTheWorldAndGoesToTheTitleOrTheEnd) {
    // The -3 beside the 1 shows that the argument is taken as zero or nonzero, not compared with
    // 1.
    struct Case {
        int toEnd;
        int scene;
    } cases[] = {{0, scene::kTitle}, {1, scene::kEndPicture}, {-3, scene::kEndPicture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toEnd);
        // Refilled for each case, because the round before has already reset the world and the
        // zero checks would otherwise pass on old zeros.
        PlayOn();
        MapSceneEntity& w = *game->pMapScene;
        w.mapHeader.fadeLevel = 255;
        w.mapHeader.fadeOutOn = 1;
        CMenuIcDX().ReturnToTitle(c.toEnd);
        EXPECT_EQ(w.SceneId, c.scene);
        EXPECT_EQ(w.mapHeader.mapCells, nullptr);
        EXPECT_EQ(w.mapId, 0);
        EXPECT_EQ(w.previousMapId, 0);
        EXPECT_EQ(w.gold, 0);
        EXPECT_EQ(w.roster[0], 0);
        EXPECT_EQ(w.EventVariables[12], 0);
        EXPECT_EQ(w.saveSlots[2].gold, 0);
        EXPECT_EQ(w.windowState.menuState, 0);
        EXPECT_EQ(w.windowState.listRow, 0);
        // The reset is more than a zero fill: the party count comes back as 5.
        EXPECT_EQ(w.partyCount, 5);
        // The screen stays covered while the fade direction flips, so the next scene starts hidden
        // and fades in.
        EXPECT_EQ(w.mapHeader.fadeLevel, 255);
        EXPECT_EQ(w.mapHeader.fadeOutOn, 0);
        EXPECT_EQ(w.mapHeader.fadeInOn, 1);
        EXPECT_EQ(w.mapHeader.endRequest, 0);
        EXPECT_EQ(game->pBattleScene->GetTurn()->messageWaitFrames, 0);
        EXPECT_EQ(game->pSystem->GetRuntimeState()->bgmTrack, 0);
        EXPECT_EQ(game->pSystem->GetRuntimeState()->bgmRestartPending, 0);
    }
}

TEST_F(ReturnToTitle, TheEndPictureReachesTheTitleAfterTwice182Frames) {
    PlayOn();
    MapSceneEntity& w = *game->pMapScene;
    // The map scene's switch to the end picture.
    w.SceneId = scene::kEndPicture;
    w.mapHeader.fadeLevel = 255;
    w.mapHeader.fadeOutOn = 0;
    w.mapHeader.fadeInOn = 1;
    CTitleIcDX::RestartAnimation();
    int frames = 0;
    // The limit of 1000 ends the loop if the scene never changes; the frame count below then
    // fails.
    while (w.SceneId == scene::kEndPicture && frames < 1000) {
        game->RunEndScene();
        ++frames;
        if (frames == 100) {
            EXPECT_EQ(w.mapHeader.fadeLevel, 0);  // the picture is shown
        }
    }
    EXPECT_EQ(frames, 2 * 182);
    EXPECT_EQ(w.SceneId, scene::kTitle);
    EXPECT_EQ(w.gold, 0);
    EXPECT_EQ(w.mapHeader.mapCells, nullptr);
    EXPECT_EQ(w.mapHeader.fadeLevel, 255);
    EXPECT_EQ(w.mapHeader.fadeInOn, 1);
    // The counter must be back at 0, or a later end picture would start partway through its 364
    // frames.
    EXPECT_EQ(g_titleLatches.endSceneFrames, 0);
}

}  // namespace
