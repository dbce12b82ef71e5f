#include "state/SceneId.h"
#include "tests/field/events/EventTestSupport.h"

// A new game walked along the main road with held keys only: out of the town's south gate onto the
// grassland, along its road to the forest, and up the forest path into the cave. Nothing but the
// warps moves the party from map to map.
namespace {

using eventtest::EventWorld;

class MainRoad : public EventWorld {
protected:
    // Runs (cancel held) in one direction until the player stands at rest on the target column or row,
    // or until the map changes.
    bool RunTo(int key, int column, int row, int maxFrames = 2000) {
        const int map = Map()->mapId;
        harness.HoldKeys({key, gamekey::kCancel});
        for (int i = 0; i < maxFrames; ++i) {
            if (!Frames(1)) return false;
            const MapObject& p = Object(0);
            const bool there = (column < 0 || p.worldX == 48 * column) && (row < 0 || p.worldY == 48 * row);
            if (Map()->mapId != map || (there && p.stepProgress >= 48)) {
                harness.HoldKeys({});
                return true;
            }
        }
        harness.HoldKeys({});
        return false;
    }
    bool Arrive(int mapId) {
        return Until([mapId] { return Map()->mapId == mapId && Map()->mapHeader.fadeLevel == 0; }, 120);
    }
};

TEST_F(MainRoad, FromTheTownThroughTheGrasslandAndTheForestToTheCave) {
    // A new game from the title.
    drawFrames = true;
    ASSERT_TRUE(Frames(60));
    ASSERT_TRUE(Hold({gamekey::kConfirm}, 1));
    ASSERT_TRUE(Until([] { return Map()->SceneId == scene::kMap && Map()->mapHeader.fadeLevel == 0; }, 300));
    drawFrames = false;
    ASSERT_EQ(Map()->mapId, 901);

    // South through the gate.
    ASSERT_TRUE(RunTo(gamekey::kDown, -1, 70));
    ASSERT_TRUE(Arrive(900));
    EXPECT_EQ(Object(0).worldX, 1056);
    EXPECT_EQ(Object(0).worldY, 96);

    // The grassland's road: down to the crossroad, east, then north to the forest.
    ASSERT_TRUE(RunTo(gamekey::kDown, -1, 25));
    ASSERT_TRUE(RunTo(gamekey::kRight, 77, -1));
    ASSERT_TRUE(RunTo(gamekey::kUp, -1, 0));
    ASSERT_TRUE(Arrive(906));
    EXPECT_EQ(Object(0).worldX, 1056);
    EXPECT_EQ(Object(0).worldY, 2160);

    // Up the forest path to the cave mouth.
    ASSERT_TRUE(RunTo(gamekey::kUp, -1, 0));
    ASSERT_TRUE(Arrive(910));
    EXPECT_EQ(Object(0).worldX, 1488);
    EXPECT_EQ(Object(0).worldY, 3120);
    EXPECT_EQ(Map()->SceneId, scene::kMap);
    EXPECT_EQ(Map()->playerControl, 1);
    EXPECT_EQ(g_pGame->pSystem->runtime.bgmTrack.load(), 11);
}

}  // namespace
