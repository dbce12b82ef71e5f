#include "tests/field/map/MapTestSupport.h"

// A 10 x 8 map without walls of its own: the player runs and walks into every edge and corner while
// two people wander; the map's edge stops everyone and nothing reads outside the cell buffer.
namespace {

using maptest::FieldFixture;

class EdgeWalk : public FieldFixture {};

TEST_F(EdgeWalk, EveryEdgeAndCornerStopsThePlayer) {
    const struct {
        const char* what;
        int dirBits;
        int column, row;  // where the player ends: a diagonal stops at the first edge it meets
    } walks[] = {
        {"up", 1, 4, 0},      {"down", 2, 4, 7},     {"left", 4, 0, 4},      {"right", 8, 8, 4},
        {"up-left", 5, 0, 0}, {"up-right", 9, 8, 0}, {"down-left", 6, 1, 7}, {"down-right", 10, 7, 7},
    };
    for (const auto& w : walks) {
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(testing::Message() << w.what << (run ? " running" : " walking"));
            BuildMap(std::vector<std::string>(8, std::string(10, '.')));
            PlaceAllAway();
            for (int n = 1; n <= 2; ++n) {
                MapObject& o = Object(n);
                o.fixedMotion = 0;
                o.worldX = 48 * (n == 1 ? 1 : 7);
                o.worldY = 48 * (n == 1 ? 1 : 6);
                Page(n).triggerKind = 0;
                Page(n).motionKind = 1;
                CBGIcDX().PlaceObjectInView(n);
            }
            PutPlayer(4, 4);
            map->objectsResetPending = 1;
            Hold(0);
            game->RunMapScene();
            for (int frame = 0; frame < 400; ++frame) {
                // The people may stand in the way for a while; they keep wandering.
                Hold(w.dirBits, run ? 0x02 : 0);
                game->RunMapScene();
                for (int n = 0; n <= 2; ++n) {
                    const MapObject& o = Object(n);
                    ASSERT_GE(o.worldX, 0);
                    ASSERT_GE(o.worldY, 0);
                    ASSERT_LE(o.worldX, 48 * 8);
                    ASSERT_LE(o.worldY, 48 * 7);
                }
            }
            // Out of the way of the people, the last steps reach the edge.
            for (int n = 1; n <= 2; ++n) {
                Object(n).worldX = -10000;
                Page(n).motionKind = 0;
            }
            for (int frame = 0; frame < 200; ++frame) {
                Hold(w.dirBits, run ? 0x02 : 0);
                game->RunMapScene();
            }
            // A refused diagonal step still runs out its speed profile before the player is at rest.
            Hold(0);
            for (int frame = 0; frame < 30; ++frame) game->RunMapScene();
            EXPECT_TRUE(IsMapObjectAtRest(map, 0));
            EXPECT_EQ(Object(0).worldX, 48 * w.column);
            EXPECT_EQ(Object(0).worldY, 48 * w.row);
        }
    }
}

}  // namespace
