#include <set>

#include "app/Random.h"
#include "media/COggVStm.h"
#include "media/CXa2.h"
#include "state/SceneId.h"
#include "tests/field/map/MapTestSupport.h"

// The random-encounter countdown of the map scene: one count per cell reached, none on a step that
// changes maps or while an event holds the player, and the fade into battle with the music hand-over.
namespace {

using maptest::FieldFixture;

class Encounters : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        BuildOpenMap(40, 200);
        PlaceAllAway();
        PutPlayer(20, 5);
        map->mapId = 900;
        map->previousMapId = 900;
        map->encountersOn = 1;
        map->mapChanged = 0;
        map->mapHeader.fadeLevel = 0;
        Hold(0);
        game->RunMapScene();
    }
    void TearDown() override {
        SetRandomTimeSource({});
        FieldFixture::TearDown();
    }
    // Walks down until an encounter is pending; the cells walked, or -1.
    int CellsUntilEncounter() {
        const int startRow = Object(0).worldY / 48;
        for (int frame = 0; frame < 2000 && map->encounterPending == 0; ++frame) {
            Hold(IsMapObjectAtRest(map, 0) ? kDirectionDown : 0, 0x02);  // running, to be quick
            game->RunMapScene();
        }
        if (map->encounterPending == 0) return -1;
        return Object(0).worldY / 48 - startRow;
    }
};

TEST_F(Encounters, TheCountdownDrawsFortyToFortyNineCells) {
    std::set<int> seen;
    for (uint64_t second = 1000; second < 1012; ++second) {
        SCOPED_TRACE(testing::Message() << "second " << second);
        SetRandomTimeSource([second] { return second; });
        PutPlayer(20, 5);
        map->encounterArmed = 0;
        map->encounterPending = 0;
        map->encounterDue = 0;
        map->stepCounted = 1;
        Hold(0);
        game->RunMapScene();
        const int cells = CellsUntilEncounter();
        EXPECT_GE(cells, 40);
        EXPECT_LE(cells, 49);
        // The count drawn for this second, again with the same seed.
        EXPECT_EQ(cells, 40 + RandomU(0, 9));
        seen.insert(cells);
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(Encounters, AStepOntoANewMapAndAnEventLockCountNothing) {
    map->encounterArmed = 1;
    map->encounterSteps = 5;
    map->stepCounted = 1;

    // One step down counts one cell.
    Hold(kDirectionDown);
    game->RunMapScene();
    for (int frame = 0; frame < 20 && !IsMapObjectAtRest(map, 0); ++frame) {
        Hold(0);
        game->RunMapScene();
    }
    Hold(0);
    game->RunMapScene();
    EXPECT_EQ(map->encounterSteps, 4);

    // A held event: the player neither moves nor counts.
    map->eventLock = 1;
    for (int frame = 0; frame < 40; ++frame) {
        Hold(kDirectionDown);
        game->RunMapScene();
    }
    EXPECT_EQ(map->encounterSteps, 4);
    EXPECT_EQ(Object(0).worldY, 48 * 6);
    // The first frame after the release counts one step without a move.
    map->eventLock = 0;
    Hold(0);
    game->RunMapScene();
    EXPECT_EQ(map->encounterSteps, 3);

    // A step that ends on a new map: the settings are applied in that frame and nothing is counted.
    map->encounterSteps = 1;
    Hold(kDirectionUp);
    game->RunMapScene();
    map->mapId = 906;
    map->mapChanged = 1;
    for (int frame = 0; frame < 20 && !IsMapObjectAtRest(map, 0); ++frame) {
        Hold(0);
        game->RunMapScene();
    }
    Hold(0);
    game->RunMapScene();
    EXPECT_EQ(map->mapChanged, 0);
    EXPECT_EQ(map->encounterSteps, 1);
    EXPECT_EQ(map->encounterPending, 0);
}

TEST_F(Encounters, TheFadeIntoBattleTakesTwentySixFramesAndHandsTheFieldTrackOver) {
    RuntimeState& runtime = game->pSystem->runtime;
    game->pSound->pSystem = game->pSystem;
    runtime.soundMode = 2;
    runtime.soundFailed = 0;
    runtime.bgmTrack = 5;
    g_oggStreams[4].rewindPending = 0;
    map->encounterArmed = 1;
    map->encounterSteps = 1;
    map->stepCounted = 1;
    Hold(kDirectionDown);
    for (int frame = 0; frame < 40 && map->encounterPending == 0; ++frame) {
        game->RunMapScene();
        Hold(0);
    }
    ASSERT_EQ(map->encounterPending, 1);
    ASSERT_EQ(map->mapHeader.fadeLevel, 5);  // the fade started in the frame the cell was reached
    int frames = 0;
    while (map->SceneId == scene::kMap && frames < 200) {
        game->RunMapScene();
        ++frames;
        if (map->SceneId == scene::kMap) {
            EXPECT_EQ(game->pSystem->runtime.bgmTrack.load(), 5);
        }
    }
    EXPECT_EQ(map->SceneId, scene::kBattle);
    // Two fade steps a frame: black after 25 more frames, the switch on the next.
    EXPECT_EQ(frames, 26);
    EXPECT_EQ(runtime.bgmTrackBeforeBattle, 5);
    EXPECT_EQ(runtime.bgmTrack.load(), 4);
    EXPECT_EQ(g_oggStreams[4].rewindPending.load(), 1);
    EXPECT_EQ(map->battleKind, 1);
    EXPECT_EQ(map->formationId, 0);
    // The switch leaves the screen black with the fade-in on; the frame's second fade step has begun it.
    EXPECT_EQ(map->mapHeader.fadeLevel, 250);
    EXPECT_EQ(map->mapHeader.fadeInOn, 1);
    EXPECT_EQ(map->mapHeader.fadeOutOn, 0);
    EXPECT_EQ(map->encounterPending, 0);
    EXPECT_EQ(map->encounterDue, 0);
}

}  // namespace
