#include "tests/field/map/MapTestSupport.h"

// The player's steps frame by frame through the map scene, the camera at the map's edges, and the
// player's place among the tiles after a warp and after a walk.
namespace {

using maptest::FieldFixture;

class MotionTrace : public FieldFixture {
protected:
    // Frames from the first frame of a step with the keys held until the player is at rest again.
    int FramesOfOneStep(int dirBits, int buttonBits) {
        Hold(dirBits, buttonBits);
        int frames = 0;
        do {
            game->RunMapScene();
            ++frames;
            Hold(0);
        } while (!IsMapObjectAtRest(map, 0) && frames < 100);
        return frames;
    }
    // Where the tile under the player's cell is drawn relative to the player's screen position.
    std::pair<int, int> PlayerAgainstTiles() {
        const MapObject& p = Object(0);
        Cell(0, p.worldX / 48, p.worldY / 48) = 0x0101;
        game->RunMapScene();
        Cell(0, p.worldX / 48, p.worldY / 48) = 0;
        for (const maptest::Queued& q : maptest::QueuedSprites()) {
            if (q.texture == 160 && q.srcX == 16 && q.srcY == 16) return {p.screenX - q.x, p.screenY - q.y};
        }
        return {-9999, -9999};
    }
};

TEST_F(MotionTrace, StepsTakeTheirFramesAndRunningHalvesThem) {
    const struct {
        const char* what;
        int dirBits;
        int buttonBits;
        int frames;
        int dx, dy;
    } cases[] = {
        {"walk down", kDirectionDown, 0, 16, 0, 48},
        {"run down", kDirectionDown, kButtonCancel, 8, 0, 48},
        {"walk up and right", kDirectionUp | kDirectionRight, 0, 22, 48, -48},
        {"run up and right", kDirectionUp | kDirectionRight, kButtonCancel, 11, 48, -48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOpenMap(60, 40);
        PlaceAllAway();
        PutPlayer(30, 20);
        Hold(0);
        game->RunMapScene();  // the scene gives the player its walking speed
        EXPECT_EQ(FramesOfOneStep(c.dirBits, c.buttonBits), c.frames);
        EXPECT_EQ(Object(0).worldX, 48 * 30 + c.dx);
        EXPECT_EQ(Object(0).worldY, 48 * 20 + c.dy);
    }
}

TEST_F(MotionTrace, TheCameraStaysInTheEdgeBandsAndScrollsBetweenThem) {
    const struct {
        const char* what;
        int column;
        int playerScreenMove;  // how far the player moves on the screen in a step right
        int othersScreenMove;  // how far everything else moves
    } cases[] = {
        {"at the left edge", 2, 48, 0},
        {"in the middle", 30, 0, -48},
        {"at the right edge", 55, 48, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOpenMap(60, 40);
        PlaceAllAway();
        PutPlayer(c.column, 20);
        Hold(0);
        game->RunMapScene();
        PutPerson(5, 48 * 40, 48 * 30);
        CBGIcDX().PlaceObjectInView(5);
        const int playerBefore = Object(0).screenX;
        const int otherBefore = Object(5).screenX;
        FramesOfOneStep(kDirectionRight, 0);
        EXPECT_EQ(Object(0).screenX - playerBefore, c.playerScreenMove);
        EXPECT_EQ(Object(5).screenX - otherBefore, c.othersScreenMove);
    }
}

TEST_F(MotionTrace, AWarpAndAWalkIntoACellPutThePlayerOnTheSameTile) {
    // Rows near the top edge, in the scrolling band and near the bottom edge of a 60 x 40 map.
    const struct {
        int column, row;
        int dirBits;
        int fromColumn, fromRow;
    } cases[] = {
        {30, 3, kDirectionUp, 30, 4},     {30, 7, kDirectionUp, 30, 8},     {30, 8, kDirectionUp, 30, 9},
        {30, 20, kDirectionDown, 30, 19}, {30, 32, kDirectionDown, 30, 31}, {30, 37, kDirectionDown, 30, 36},
        {2, 20, kDirectionRight, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << ", " << c.row);
        BuildOpenMap(60, 40);
        PlaceAllAway();
        PutPlayer(c.column, c.row);
        Hold(0);
        const auto warped = PlayerAgainstTiles();

        PutPlayer(c.fromColumn, c.fromRow);
        Hold(0);
        game->RunMapScene();
        FramesOfOneStep(c.dirBits, 0);
        ASSERT_EQ(Object(0).worldX, 48 * c.column);
        ASSERT_EQ(Object(0).worldY, 48 * c.row);
        const auto walked = PlayerAgainstTiles();
        EXPECT_EQ(walked, warped);
    }
}

TEST_F(MotionTrace, AStandingPlayerWithALeftoverDirectionStaysPut) {
    BuildOpenMap(40, 30);
    PlaceAllAway();
    PutPlayer(20, 15);
    MapObject& p = Object(0);
    p.dirX = 1;  // left over from the last step
    map->eventLock = 1;
    for (int frame = 0; frame < 30; ++frame) game->RunMapScene();
    EXPECT_EQ(p.worldX, 48 * 20);
    EXPECT_EQ(p.worldY, 48 * 15);
    EXPECT_EQ(p.stepProgress, 48);
}

}  // namespace
