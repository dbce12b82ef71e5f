/*
 * Calls CheckMapObjectBlocked directly, once per situation and without running frames, and reads
 * the outcome from the fields it leaves in the mover and the map. The first test builds each
 * situation from a table row: map, mover, then the optional person, trigger and wall, and last the
 * held keys. The second puts the player at the rim of a small map and steps outwards. Nothing is
 * carried from one row to the next, because the map and the objects are set up again each time.
 */
#include "tests/field/map/MapTestSupport.h"

// The blocked-step check on a small walled map with the player (object 0) or a person (object 1) as
// the mover and another person (object 2) or a trigger (object 3) nearby.
namespace {

using maptest::FieldFixture;

// Marks a row without object 2. Zero cannot serve, as it is a real offset; the table's own offsets
// stay within 96 pixels.
constexpr int kNone = 999;

// The defaults describe a player standing still with facing 0, no keys held and nothing nearby, so
// a row names only what differs. The designated initializers must follow the order of these
// fields.
struct StepCase {
    const char* what;
    int mover = 0;  // 0 the player, 1 a person
    int dirX = 0;   // the step tried (0, 0: standing)
    int dirY = 0;
    int facing = 0;
    // Pixels rather than cells, so that a person can stand between two cells: -72 is one and a
    // half cells to the left.
    int otherX = kNone;  // object 2, in pixels relative to the mover's cell
    int otherY = 0;
    int otherDirX = 0;
    int otherDirY = 0;
    int triggerKind = 0;  // object 3 relative to the mover's cell when nonzero
    int triggerDc = 0;
    int triggerDr = 0;
    int heldBits = 0;
    int wallDc = 0;  // one collision value relative to the mover's cell when nonzero
    int wallDr = 0;
    // Zero writes no wall at all. In the rows below 1 stops the player, while 2 stops a person but
    // lets the player pass.
    int wallValue = 0;
    // For a standing mover no refusal is compared; there it only adds to the expected
    // talkTargetFound.
    bool refused = false;
    // 0 for nothing, 2 for the person, 3 for the trigger; not compared when a person is the mover.
    int found = 0;  // the player's talk target afterwards
};

// The rows show movers two cells wide. On a step up, a person 48 or 72 pixels to the left is in
// the way and one at 96 is not, and a wall one column to the right of the cell above stops the
// step too. Where a trigger and a person are both in reach, the trigger is the one found.
const StepCase kCases[] = {
    {.what = "a free step up", .dirY = -1, .heldBits = kDirectionUp},
    {.what = "a person right above refuses and is found",
     .dirY = -1,
     .otherX = 0,
     .otherY = -48,
     .heldBits = kDirectionUp,
     .refused = true,
     .found = 2},
    {.what = "one column left of above still overlaps",
     .dirY = -1,
     .otherX = -48,
     .otherY = -48,
     .heldBits = kDirectionUp,
     .refused = true,
     .found = 2},
    {.what = "two columns left does not", .dirY = -1, .otherX = -96, .otherY = -48, .heldBits = kDirectionUp},
    {.what = "two columns left between columns does",
     .dirY = -1,
     .otherX = -72,
     .otherY = -48,
     .heldBits = kDirectionUp,
     .refused = true,
     .found = 2},
    {.what = "two rows up moving down refuses without being found",
     .dirY = -1,
     .otherX = 0,
     .otherY = -96,
     .otherDirY = 1,
     .heldBits = kDirectionUp,
     .refused = true},
    {.what = "two rows up standing still lets the step go",
     .dirY = -1,
     .otherX = 0,
     .otherY = -96,
     .heldBits = kDirectionUp},
    {.what = "two rows up between rows refuses and is found",
     .dirY = -1,
     .otherX = 0,
     .otherY = -72,
     .otherDirY = -1,
     .heldBits = kDirectionUp,
     .refused = true,
     .found = 2},
    {.what = "a standing player facing up finds the person in front",
     .otherX = -48,
     .otherY = -48,
     .refused = true,
     .found = 2},
    {.what = "two columns right refuses a step right",
     .dirX = 1,
     .facing = 50,
     .otherX = 96,
     .otherY = 0,
     .heldBits = kDirectionRight,
     .refused = true,
     .found = 2},
    {.what = "a diagonal is refused by its side cell alone",
     .dirX = -1,
     .dirY = -1,
     .facing = 30,
     .heldBits = kDirectionUp | kDirectionLeft,
     .wallDc = -1,
     .wallDr = 0,
     .wallValue = 1,
     .refused = true},
    {.what = "a diagonal with its cells ahead open",
     .dirX = -1,
     .dirY = -1,
     .facing = 30,
     .heldBits = kDirectionUp | kDirectionLeft,
     .wallDc = 2,
     .wallDr = 0,
     .wallValue = 1},
    {.what = "value 2 lets the player pass",
     .dirY = -1,
     .heldBits = kDirectionUp,
     .wallDr = -1,
     .wallValue = 2},
    {.what = "value 2 stops a person", .mover = 1, .dirY = -1, .wallDr = -1, .wallValue = 2, .refused = true},
    {.what = "value 1 stops the player",
     .dirY = -1,
     .heldBits = kDirectionUp,
     .wallDc = 1,
     .wallDr = -1,
     .wallValue = 1,
     .refused = true},
    {.what = "a walk-on trigger under the player is found", .facing = 10, .triggerKind = 1, .found = 3},
    {.what = "a trigger under the player lets a step past a person go",
     .dirY = -1,
     .otherX = 0,
     .otherY = -48,
     .triggerKind = 1,
     .heldBits = kDirectionUp,
     .found = 3},
    {.what = "but a wall still stops it",
     .dirY = -1,
     .otherX = 0,
     .otherY = -48,
     .triggerKind = 1,
     .heldBits = kDirectionUp,
     .wallDr = -1,
     .wallValue = 1,
     .refused = true,
     .found = 3},
    {.what = "a push trigger above is found while up is held",
     .dirY = -1,
     .triggerKind = 2,
     .triggerDr = -1,
     .heldBits = kDirectionUp,
     .wallDr = -1,
     .wallValue = 1,
     .refused = true,
     .found = 3},
    {.what = "and not while up is released", .triggerKind = 2, .triggerDr = -1, .wallDr = -1, .wallValue = 1},
};

class BlockedStep : public FieldFixture {};

TEST_F(BlockedStep, FollowsTheOffsetTableOnAWalledMap) {
    for (const StepCase& t : kCases) {
        SCOPED_TRACE(t.what);
        BuildOpenMap(10, 8);
        PlaceAllAway();
        // Cleared for each row, so that 0 after the call means nothing was found in this row.
        map->messageTextState.talkTarget = 0;
        // From column 4 and row 4 the largest offset, two cells, still lies inside the 10 x 8 map,
        // so its edge does not decide a row.
        constexpr int kC = 4, kR = 4;
        PutPlayer(kC, kR);
        MapObject& mover = Object(t.mover);
        if (t.mover == 1) {
            PutPerson(1, 48 * kC, 48 * kR);
            // Column 1, row 1 is 144 pixels from the mover on both axes, beyond the reach of its
            // single step.
            map->mapObjects[0].worldX = 48 * 1;  // the player stays out of the way
            map->mapObjects[0].worldY = 48 * 1;
        }
        mover.dirX = t.dirX;
        mover.dirY = t.dirY;
        mover.facing = t.facing;
        mover.speed = 3;
        // 0 is a step just begun, 48 a finished one, which is how a standing mover looks.
        mover.stepProgress = (t.dirX != 0 || t.dirY != 0) ? 0 : 48;
        mover.motionMode = t.dirX != 0 && t.dirY != 0 ? 1 : 0;
        if (t.otherX != kNone) PutPerson(2, 48 * kC + t.otherX, 48 * kR + t.otherY, t.otherDirX, t.otherDirY);
        if (t.triggerKind != 0) {
            MapObject& trigger = Object(3);
            trigger.worldX = 48 * (kC + t.triggerDc);
            trigger.worldY = 48 * (kR + t.triggerDr);
            Page(3).triggerKind = t.triggerKind;
        }
        // Offsets are added to the mover's cell: wallDc 1 and wallDr -1 put the value at column 5,
        // row 3.
        if (t.wallValue != 0) Cell(17, kC + t.wallDc, kR + t.wallDr) = static_cast<uint16_t>(t.wallValue);
        Hold(t.heldBits);

        CObjectIcDX().CheckMapObjectBlocked(t.mover);

        // A refused step shows as a finished one without direction. A standing mover looks like
        // that before the call as well, so the comparison below is limited to rows that try a
        // step.
        const bool refused = mover.stepProgress == 48 && mover.dirX == 0 && mover.dirY == 0;
        if (t.dirX != 0 || t.dirY != 0) {
            EXPECT_EQ(refused, t.refused);
        }
        if (t.mover == 0) {
            EXPECT_EQ(map->messageTextState.talkTarget, t.found);
            if (t.dirX == 0 && t.dirY == 0) {
                // Expects 1 if the row is refused or finds something. The walk-on trigger is not
                // refused but has found = 3, giving 1; the push trigger with up released has
                // neither, giving 0.
                EXPECT_EQ(map->talkTargetFound, t.refused || t.found != 0 ? 1 : 0);
            }
        }
        if (t.refused && (t.dirX != 0 || t.dirY != 0)) {
            EXPECT_EQ(mover.screenStepX, 0);
        }
    }
}

TEST_F(BlockedStep, CellsOutsideTheMapBlockEveryone) {
    BuildMap({"..........", "..........", "..........", ".........."});
    PlaceAllAway();
    const struct {
        // Column 8 is the last one the player can stand on, as the body also covers column 9; a
        // step right from there would need column 10. Rows run from 0 to 3. The last two entries
        // leave through a corner.
        int c, r, dirX, dirY;
    } edges[] = {{4, 0, 0, -1}, {4, 3, 0, 1}, {0, 2, -1, 0}, {8, 2, 1, 0}, {0, 0, -1, -1}, {8, 3, 1, 1}};
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << "from " << e.c << ", " << e.r);
        PutPlayer(e.c, e.r);
        MapObject& p = Object(0);
        p.dirX = e.dirX;
        p.dirY = e.dirY;
        p.speed = 3;
        // Must be set again for each edge, because the refusal before it left 48 here.
        p.stepProgress = 0;
        p.motionMode = e.dirX != 0 && e.dirY != 0 ? 1 : 0;
        CObjectIcDX().CheckMapObjectBlocked(0);
        EXPECT_EQ(p.dirX, 0);
        EXPECT_EQ(p.dirY, 0);
        EXPECT_EQ(p.stepProgress, 48);
        // The flag is set by the map's edge too, although all other objects have been placed away.
        EXPECT_EQ(map->talkTargetFound, 1);
    }
}

}  // namespace
