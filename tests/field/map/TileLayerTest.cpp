/*
 * Builds small maps cell by cell, runs CBGIcDX::DrawMapLayers on them and checks the sprites it
 * queues. Pass 0 draws layers 0 to 9 and pass 1 layers 10 to 16. A cell value carries the tile row
 * in its high byte and the column in its low byte, which is how the tests tell from a sprite's
 * source position which tile it shows.
 */
#include <map>
#include <set>

#include "field/CBGIcDX.h"
#include "tests/field/map/MapTestSupport.h"

// What the tile layers queue: slots and colours by layer, the two animation speeds, nothing for the
// collision and start planes, and nothing outside the map when the view hangs over its edges.
namespace {

using maptest::FieldFixture;
using maptest::Queued;

class TileLayers : public FieldFixture {
protected:
    // Empties the batch first, so the result holds this pass alone even when a test draws many
    // times.
    std::vector<Queued> DrawPass(int pass) {
        game->pRenderer->ClearSprites();
        CBGIcDX().DrawMapLayers(pass);
        return maptest::QueuedSprites();
    }
};

TEST_F(TileLayers, EachLayerDrawsWithItsSlotAndColour) {
    const struct {
        int layer;
        int texture;
        uint32_t colour;
    } layers[] = {
        {0, 160, 0xFFFFFFFF},  {1, 161, 0xFFFFFFFF},  {2, 163, 0x7FFFFFFF},  {3, 162, 0xFFFFFFFF},
        {4, 160, 0xFFFFFFFF},  {5, 161, 0xFFFFFFFF},  {6, 163, 0x7FFFFFFF},  {7, 162, 0xFFFFFFFF},
        {8, 163, 0x7FFFFFFF},  {9, 163, 0x7FFFFFFF},  {10, 164, 0xFFFFFFFF}, {11, 165, 0xFFFFFFFF},
        {12, 167, 0x7FFFFFFF}, {13, 166, 0xFFFFFFFF}, {14, 167, 0x7FFFFFFF}, {15, 167, 0x7FFFFFFF},
        {16, 167, 0x7FFFFFFF},
    };
    for (const auto& l : layers) {
        SCOPED_TRACE(testing::Message() << "layer " << l.layer);
        BuildOpenMap(40, 30);
        PlaceAllAway();
        PutPlayer(20, 15);
        Cell(l.layer, 20, 15) = 0x0305;
        std::vector<Queued> drawn = DrawPass(l.layer < 10 ? 0 : 1);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].texture, l.texture);
        EXPECT_EQ(drawn[0].colour, l.colour);
        EXPECT_EQ(drawn[0].srcY, 3 * 16);
        EXPECT_EQ(drawn[0].x, Object(0).screenX - 32);
        EXPECT_EQ(drawn[0].y, Object(0).screenY - 48);
        // The other pass must leave the layer out, or it would be drawn twice.
        EXPECT_TRUE(DrawPass(l.layer < 10 ? 1 : 0).empty());
    }
}

TEST_F(TileLayers, AnimatedTilesCycleFourColumnsSlowAndFast) {
    BuildOpenMap(40, 30);
    PlaceAllAway();
    PutPlayer(20, 15);
    Cell(1, 20, 15) = 0x0803;  // fast: a tile row of 8 or more
    Cell(5, 21, 15) = 0x0003;  // slow
    // The expected columns count from the very first draw, so animation state left by earlier
    // draws has to be cleared here.
    ResetTileLayerLatches();
    std::vector<int> fast, slow;
    for (int frame = 0; frame < 24; ++frame) {
        // The source row tells the two tiles apart: 0x0803 comes from row 8, 0x0003 from row 0.
        for (const Queued& q : DrawPass(0)) (q.srcY == 8 * 16 ? fast : slow).push_back(q.srcX / 16);
    }
    // The fast tile moves on a column every 3 draws and wraps after 12, so 24 draws show two full
    // cycles.
    const std::vector<int> fastWant = {3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6,
                                       3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    EXPECT_EQ(fast, fastWant);
    // The slow tile holds a column for 12 draws, so the same 24 draws reach only column 4.
    std::vector<int> slowWant(12, 3);
    slowWant.insert(slowWant.end(), 12, 4);
    EXPECT_EQ(slow, slowWant);
}

TEST_F(TileLayers, CollisionAndStartPlanesNeverDraw) {
    BuildOpenMap(40, 30);
    PlaceAllAway();
    PutPlayer(20, 15);
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 40; ++c) {
            // Both planes are filled with a nonzero value in every cell, so a single drawn cell
            // would show.
            Cell(17, c, r) = 0x0101;
            Cell(18, c, r) = 0x0101;
        }
    }
    EXPECT_TRUE(DrawPass(0).empty());
    EXPECT_TRUE(DrawPass(1).empty());
}

TEST_F(TileLayers, AViewOverTheEdgesOfASmallMapDrawsOnlyItsCells) {
    const struct {
        const char* what;
        int cameraX, cameraY;
    } views[] = {{"camera above and left of the map", -200, -300},
                 {"camera past the right and bottom", 400, 300},
                 {"camera at the origin", 0, 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        BuildOpenMap(10, 8);
        PlaceAllAway();
        // Adding 0x0100 keeps column 0 from holding zero.
        for (int layer = 0; layer < 17; ++layer)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 10; ++c) Cell(layer, c, r) = static_cast<uint16_t>(0x0100 + c);
        Object(0).cameraX = v.cameraX;
        Object(0).cameraY = v.cameraY;
        // Division truncates toward zero, so -200 gives column -4. With the camera at 400, 300 the
        // view starts at column 8, row 6, and only 2 x 2 cells of the 10 x 8 map lie in it.
        const int firstColumn = v.cameraX / 48;
        const int firstRow = v.cameraY / 48;
        int expected = 0;
        for (int r = firstRow; r < firstRow + 17; ++r)
            for (int c = firstColumn; c < firstColumn + 28; ++c)
                expected += (r >= 0 && r < 8 && c >= 0 && c < 10);
        // One sprite per visible cell and layer: 4 cells give 40 here and 28 in pass 1, while 80
        // cells give 800 and 560.
        EXPECT_EQ(DrawPass(0).size(), static_cast<size_t>(expected * 10));
        EXPECT_EQ(DrawPass(1).size(), static_cast<size_t>(expected * 7));
    }
}

}  // namespace
