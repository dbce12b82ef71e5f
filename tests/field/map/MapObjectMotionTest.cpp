/*
 * Gives single objects a motion command or draws them, and compares the fields and queued sprites
 * with tables. A walk command draws its direction and timer at random, so the tests fix the time
 * source that seeds the generator, search for a second whose draws fit the case, and repeat those
 * draws with a generator of their own. That source is global and has to be reset after each test.
 */
#include <random>

#include "app/Random.h"
#include "field/CObjectIcDX.h"
#include "tests/field/map/MapTestSupport.h"

// Motion commands by kind, with the random walk's draws repeated from the same seed, and the drawing
// of an object: its sheet half, frame, shadow and the lower flat objects.
namespace {

using maptest::FieldFixture;
using maptest::Queued;

class MapObjectMotion : public FieldFixture {
protected:
    void TearDown() override {
        SetRandomTimeSource({});
        FieldFixture::TearDown();
    }
    // A second whose walk draw gives the direction and timer asked for (timer -1: any above 0).
    static uint64_t SecondDrawing(int direction, int timer) {
        // Draws the direction (0 to 8) and then the timer (0 to 11), in the order the walk does;
        // swapping them would find the wrong second. Seconds start at 1 because 0 reports that
        // none fitted. The time source is left on the last second tried.
        for (uint64_t second = 1; second < 100000; ++second) {
            SetRandomTimeSource([second] { return second; });
            std::mt19937 generator(RandomSeed());
            const int d = std::uniform_int_distribution<int>(0, 8)(generator);
            const int t = std::uniform_int_distribution<int>(0, 11)(generator);
            if (d == direction && (timer < 0 ? t > 0 : t == timer)) return second;
        }
        return 0;
    }
    void Command(int object, int kind, int facing) {
        MotionCommand c{};
        c.object = object;
        c.kind = kind;
        c.facing = facing;
        // 48 is a finished step, one whole cell, so an object given this progress counts as at
        // rest.
        c.restProgress = 48;
        c.restProfileIndex = 65;
        CObjectIcDX().SetMapObjectMotion(&c);
    }
};

TEST_F(MapObjectMotion, EachCommandKindStandsTurnsOrWalksTheObject) {
    // For kind 1 timerAfter is not read, as the expected timer comes from the repeated draw.
    const struct {
        const char* what;
        int kind;
        int drawDirection, drawTimer;  // the walk draw made for the command (kind 1 only)
        int timerBefore;
        int dirX, dirY, stepProgress, facing, motionMode, timerAfter;
    } cases[] = {
        {"stand turns back to the page's facing", 0, 0, 0, 0, 0, 0, 48, 50, 0, 0},
        {"kind 3 faces and stands", 3, 0, 0, 0, 0, 0, 48, 50, 0, 0},
        {"a walk drawing timer 0 only turns", 1, 2, 0, 0, 0, 0, 48, 20, 0, 0},
        {"a walk to the right", 1, 5, -1, 0, 1, 0, 0, 50, 0, -1},
        {"a diagonal walk", 1, 7, -1, 0, 1, 1, 0, 70, 1, -1},
        {"waiting spends a step in place", 1, 8, -1, 0, 0, 0, 0, 10, 0, -1},
        {"kind 2 goes on with a running segment", 2, 0, 0, 3, 0, -1, 0, 0, 0, 2},
        {"kind 2 without a segment rests", 2, 0, 0, 0, 0, 0, 48, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOpenMap(20, 20);
        PlaceAllAway();
        PutPerson(1, 48 * 10, 48 * 10);
        MapObject& o = Object(1);
        o.facing = 10;
        o.stepProgress = 48;
        Page(1).restoresFacing = 1;
        // The kind 2 cases depend on these two: with timer 3 and direction 0 the object steps up
        // and the timer falls to 2, while with timer 0 it only turns and rests.
        g_mapObjectLatches.walkTimer[1] = c.timerBefore;
        g_mapObjectLatches.walkDir[1] = 0;
        uint64_t second = 0;
        if (c.kind == 1) {
            second = SecondDrawing(c.drawDirection, c.drawTimer);
            ASSERT_NE(second, 0u);
            SetRandomTimeSource([second] { return second; });
            std::mt19937 generator(RandomSeed());
            // The direction is drawn and dropped, because the timer is the second number from the
            // seed.
            std::uniform_int_distribution<int>(0, 8)(generator);
            const int drawnTimer = std::uniform_int_distribution<int>(0, 11)(generator);
            Command(1, c.kind, 50);
            // The command itself uses up the first step: a drawn 4 is stored as 3, and a drawn 0
            // stays 0 instead of going negative.
            EXPECT_EQ(g_mapObjectLatches.walkTimer[1], drawnTimer > 0 ? drawnTimer - 1 : 0);
        } else {
            Command(1, c.kind, 50);
            EXPECT_EQ(g_mapObjectLatches.walkTimer[1], c.timerAfter);
        }
        EXPECT_EQ(o.dirX, c.dirX);
        EXPECT_EQ(o.dirY, c.dirY);
        EXPECT_EQ(o.stepProgress, c.stepProgress);
        EXPECT_EQ(o.facing, c.facing);
        EXPECT_EQ(o.motionMode, c.motionMode);
        if (c.motionMode == 1) {
            EXPECT_EQ(o.profileIndex, 0);
        }
    }
}

TEST_F(MapObjectMotion, DrawingPicksTheSheetHalfFrameAndShadow) {
    // Two sheets share one texture, 184 + sheet / 2, so 190 and 191 both give 279. An odd sheet is
    // the right half and starts 16 columns of 16 pixels further on: column 14 becomes column 30,
    // srcX 480. In the chest case the walk frame of 30 must have no effect.
    const struct {
        const char* what;
        int sheet, flat, animMode, walkFrame, facing;
        int texture, srcX, srcY;
        bool shadow;
    } cases[] = {
        {"sheet 190, left half, standing down", 190, 0, 0, 0, 10, 279, (0 + 14) * 16, 0, true},
        {"sheet 191, right half", 191, 0, 0, 0, 10, 279, (16 + 14) * 16, 0, true},
        {"a walk frame facing right", 4, 0, 0, 3, 50, 186, (56 % 16) * 16, 80 * 3, true},
        {"fixed frame 1 of an opened chest", 16, 0, 1, 30, 10, 192, 10 * 16, 0, true},
        {"a flat door half open", 18, 1, 2, 0, 10, 193, 12 * 16, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOpenMap(40, 30);
        PlaceAllAway();
        PutPlayer(20, 15);
        MapObject& o = Object(7);
        o.worldX = 48 * 22;
        o.worldY = 48 * 15;
        o.walkFrame = c.walkFrame;
        o.facing = c.facing;
        Page(7) = ObjectPage{};
        Page(7).sheet = c.sheet;
        Page(7).flat = c.flat;
        Page(7).animMode = c.animMode;
        // Sets screenX and screenY, on which the expected position below is based.
        CBGIcDX().PlaceObjectInView(7);
        // DrawMapObject takes a place in the drawing order, not an object number; place 0 is made
        // to name object 7.
        Object(0).drawOrderObject = 7;
        game->pRenderer->ClearSprites();
        CObjectIcDX().DrawMapObject(0);
        const std::vector<Queued> drawn = maptest::QueuedSprites();
        ASSERT_EQ(drawn.size(), c.shadow ? 2u : 1u);
        // The shadow is queued before the figure so that it lies beneath it, which makes the
        // figure the last sprite with or without one.
        const Queued& figure = drawn.back();
        EXPECT_EQ(figure.texture, c.texture);
        EXPECT_EQ(figure.srcX, c.srcX);
        EXPECT_EQ(figure.srcY, c.srcY);
        EXPECT_EQ(figure.x, o.screenX - 32);
        // The figure's top is 231 above screenY, or 216 for a flat object.
        EXPECT_EQ(figure.y, o.screenY - 255 + 24 + 15 * c.flat);
        if (c.shadow) {
            EXPECT_EQ(drawn[0].texture, 120);
            EXPECT_EQ(drawn[0].colour, 0x7FFFFFFFu);
        }
    }
}

}  // namespace
