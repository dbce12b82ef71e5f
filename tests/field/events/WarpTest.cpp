#include <string>

#include "field/CEvent001Tables.h"
#include "state/SceneId.h"
#include "tests/field/events/EventTestSupport.h"

// Every warp of the scenario, walked onto on its own map: the party arrives where the row says,
// facing as it says, with the map's settings applied and the screen faded in again.
namespace {

using eventtest::EventWorld;

class Warps : public EventWorld {};

TEST_F(Warps, EveryWarpTakesThePartyToItsDestination) {
    for (const eventtables::WarpRow& row : eventtables::Warps()) {
        for (const int object : {row.firstObject, row.lastObject}) {
            SCOPED_TRACE("map " + std::to_string(row.map) + " object " + std::to_string(object));
            const auto [x, y] = StartOf(row.map, object);
            ASSERT_TRUE(Enter(row.map, 48 * 10, 48 * 10, 0));
            // Straight onto the trigger's cell, as a step that ends there.
            Object(0).worldX = x;
            Object(0).worldY = y;
            CBGIcDX().PlaceObjectInView(0);
            ASSERT_TRUE(Until([&] { return Map()->mapId == row.toMap; }, 80));
            EXPECT_EQ(Object(0).worldX, row.x);
            EXPECT_EQ(Object(0).worldY, row.y);
            EXPECT_EQ(Object(0).facing, row.facing >= 0 ? row.facing : 0);
            if (row.previousMapId >= 0) {
                EXPECT_EQ(Map()->previousMapId, row.previousMapId);
            }
            ASSERT_TRUE(Frames(40));
            EXPECT_EQ(Map()->mapHeader.fadeLevel, 0);
            EXPECT_EQ(Map()->playerControl, 1);
            EXPECT_EQ(Map()->mapChanged, 0);
            EXPECT_EQ(Map()->SceneId, scene::kMap);
        }
    }
}

}  // namespace

namespace {

class TownDoors : public eventtest::EventWorld {};

TEST_F(TownDoors, EachDoorOpensThenLeadsIntoItsHouse) {
    for (const eventtables::DoorRow& row : eventtables::TownDoors()) {
        SCOPED_TRACE("door " + std::to_string(row.door));
        ASSERT_TRUE(EnterBelow(eventtables::kTownMap, row.door));
        harness.HoldKeys({gamekey::kUp});
        ASSERT_TRUE(Until([] { return Map()->eventLock > 0; }, 20));
        harness.HoldKeys({});
        // The door stands open for the first frames of the wait, then the party walks through.
        EXPECT_EQ(Page(row.door).animMode, 2);
        EXPECT_EQ(Map()->playerControl, 1);
        ASSERT_TRUE(Until([] { return Map()->eventLock >= 14; }, 20));
        EXPECT_EQ(Page(row.door).animMode, 0);
        ASSERT_TRUE(Until([&] { return Map()->mapId == row.toMap; }, 80));
        EXPECT_EQ(Object(0).worldX, row.x);
        EXPECT_EQ(Object(0).worldY, row.y);
        EXPECT_EQ(Map()->eventLock, 0);
        ASSERT_TRUE(Frames(40));
        EXPECT_EQ(Map()->mapId, row.toMap);
        EXPECT_EQ(Map()->mapHeader.fadeLevel, 0);
        EXPECT_EQ(Map()->playerControl, 1);
    }
}

}  // namespace
