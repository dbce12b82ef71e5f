#include <string>

#include "field/CEvent001Tables.h"
#include "tests/events/EventTestSupport.h"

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
            EXPECT_EQ(Map()->SceneId, 4);
        }
    }
}

}  // namespace
