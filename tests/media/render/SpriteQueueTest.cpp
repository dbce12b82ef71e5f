/*
 * Checks what the sprite renderer stores for each queued request: four vertices, a texture slot, a
 * colour and a blend mode per entry. The fixture builds a new game for each test and borrows its
 * renderer, whose batch arrays the tests read directly. One test compares corner positions and
 * texture coordinates with precomputed values, one follows a colour and a state-only entry, and
 * the last fills the batch to its limit, overflows it and clears it repeatedly. Entry i owns
 * vertices 4i to 4i+3, which is how the tests find a sprite's corners.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/CSetVerTex.h"
#include "tests/media/render/RenderTestSupport.h"

using rendertest::sprite;

namespace {

class SpriteQueue : public ::testing::Test {
protected:
    // The global is set before the renderer is attached, so code reached from there on can already
    // find this test's game through it.
    void SetUp() override {
        game = std::make_unique<Game>();
        g_pGame = game.get();
        renderer = game->pRenderer;
        renderer->AttachGame();
        rendertest::fillTrigTables(game->pMapScene);
        // A wide inset, so that its sign shows in every texture coordinate.
        game->pSystem->runtime.texelInset = 0.001f;
    }
    // The game object outlives this call, since the unique_ptr is destroyed with the fixture; the
    // global is cleared first and so never points to a deleted game.
    void TearDown() override {
        game->Release();
        g_pGame = nullptr;
    }
    std::unique_ptr<Game> game;
    CDx_Gr* renderer = nullptr;
};

struct Corner {
    float x, y, z, u, v;
};

// Must equal the texelInset given in SetUp, because every expected u and v is built from it.
constexpr float b = 0.001f;
// The source rectangle (32, 64) 64 x 32 of a 512-texel texture.
constexpr float uL = 0.0625f, uR = 0.1875f, vT = 0.125f, vB = 0.1875f;
// The quad (100, 50) 64 x 32 in clip space.
constexpr float xL = -0.84375f, xR = -0.74375f, yB = 0.77221728f, yT = 0.8611056f;
// Depth expected of every case but the rotated one.
constexpr float z0 = 0.00005f;

TEST_F(SpriteQueue, RequestsBecomeTheseVertices) {
    struct Case {
        const char* name;
        SpriteRequest request;
        Corner corners[4];  // bottom-left, top-left, bottom-right, top-right
    };
    SpriteRequest base = sprite(100, 50, 64, 32, 5);
    base.srcX = 32;
    base.srcY = 64;
    // Each call changes a fresh copy of base, so a case differs from "flip 0" only in the fields
    // its lambda sets.
    auto with = [&](auto change) {
        SpriteRequest r = base;
        change(r);
        return r;
    };
    // Positions follow x = px / 640 - 1 and y = (360 - py) * 0.00277776, so px 100 gives -0.84375
    // and py 50 gives 0.8611056. The inset's sign depends on the flip: at the left edge flip 1
    // expects uR - b = 0.1865, but flip 3 expects uR + b = 0.1885.
    const Case cases[] = {
        {"flip 0",
         base,
         {{xL, yB, z0, uL + b, vB + b},
          {xL, yT, z0, uL + b, vT + b},
          {xR, yB, z0, uR + b, vB + b},
          {xR, yT, z0, uR + b, vT + b}}},
        {"flip 1 mirrors left and right",
         with([](SpriteRequest& r) { r.flip = 1; }),
         {{xL, yB, z0, uR - b, vB + b},
          {xL, yT, z0, uR - b, vT + b},
          {xR, yB, z0, uL - b, vB + b},
          {xR, yT, z0, uL - b, vT + b}}},
        {"flip 2 mirrors top and bottom",
         with([](SpriteRequest& r) { r.flip = 2; }),
         {{xL, yB, z0, uL + b, vT - b},
          {xL, yT, z0, uL + b, vB + b},
          {xR, yB, z0, uR + b, vT - b},
          {xR, yT, z0, uR + b, vB + b}}},
        {"flip 3 mirrors both",
         with([](SpriteRequest& r) { r.flip = 3; }),
         {{xL, yB, z0, uR + b, vT - b},
          {xL, yT, z0, uR + b, vB + b},
          {xR, yB, z0, uL - b, vT - b},
          {xR, yT, z0, uL - b, vB + b}}},
        {"flip 5 acts as 0; z, the reserved fields and pivotZ change nothing",
         with([](SpriteRequest& r) {
             r.flip = 5;
             r.z = 99;
             r.reserved0 = 7;
             r.reserved1 = -3;
             r.pivotZ = 3.5f;
         }),
         {{xL, yB, z0, uL + b, vB + b},
          {xL, yT, z0, uL + b, vT + b},
          {xR, yB, z0, uR + b, vB + b},
          {xR, yT, z0, uR + b, vT + b}}},
        {"message glyph slots count 128 texels",
         sprite(0, 0, 25, 25, 528),
         {{-1.0f, 0.9305496f, z0, b, 0.1953125f + b},
          {-1.0f, 0.9999936f, z0, b, b},
          {-0.9609375f, 0.9305496f, z0, 0.1953125f + b, 0.1953125f + b},
          {-0.9609375f, 0.9999936f, z0, 0.1953125f + b, b}}},
        {"scale 2 about the centre",
         [] {
             // The pivot pixel (220, 110) stays put, so the 40 x 20 quad grows to x 180..260 and y
             // 90..130.
             SpriteRequest r = sprite(200, 100, 40, 20, 5);
             r.scaleX = r.scaleY = 2.0f;
             r.pivotX = 20.0f;
             r.pivotY = 10.0f;
             return r;
         }(),
         {{-0.71875f, 0.6388848f, z0, b, 0.0390625f + b},
          {-0.71875f, 0.7499952f, z0, b, b},
          {-0.59375f, 0.6388848f, z0, 0.078125f + b, 0.0390625f + b},
          {-0.59375f, 0.7499952f, z0, 0.078125f + b, b}}},
        {"scale 2 about the top-left corner",
         [] {
             SpriteRequest r = sprite(200, 100, 40, 20, 5);
             r.scaleX = r.scaleY = 2.0f;
             return r;
         }(),
         {{-0.6875f, 0.6111072f, z0, b, 0.0390625f + b},
          {-0.6875f, 0.7222176f, z0, b, b},
          {-0.5625f, 0.6111072f, z0, 0.078125f + b, 0.0390625f + b},
          {-0.5625f, 0.7222176f, z0, 0.078125f + b, b}}},
        // The bottom-left corner goes to the top left: clockwise on a screen whose y grows downward.
        {"angleZ 64 turns a quarter clockwise",
         [] {
             // Turning about (320, 210) makes x 300..340, y 200..220 into x 310..330, y 190..230;
             // the bottom-left corner (300, 220) lands on (310, 190).
             SpriteRequest r = sprite(300, 200, 40, 20, 5);
             r.pivotX = 20.0f;
             r.pivotY = 10.0f;
             r.angleZ = 64;
             return r;
         }(),
         {{-0.515625f, 0.4722192f, 0.81925f, b, 0.0390625f + b},
          {-0.484375f, 0.4722192f, 0.81925f, b, b},
          {-0.515625f, 0.3611088f, 0.81925f, 0.078125f + b, 0.0390625f + b},
          {-0.484375f, 0.3611088f, 0.81925f, 0.078125f + b, b}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the clear, later cases would land in entry 1 and beyond while the checks read
        // vertices 0 to 3.
        renderer->ClearSprites();
        EXPECT_EQ(renderer->QueueSprite(&c.request), 1);
        ASSERT_EQ(renderer->spriteCount, 1u);
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE("corner " + std::to_string(n));
            const SpriteVertex& v = renderer->spriteVertices[n];
            // Tight enough to tell 0.9999936, the expected y of the screen's top row, from 1.0.
            EXPECT_NEAR(v.x, c.corners[n].x, 2e-6);
            EXPECT_NEAR(v.y, c.corners[n].y, 2e-6);
            EXPECT_NEAR(v.z, c.corners[n].z, 1e-7);
            EXPECT_NEAR(v.u, c.corners[n].u, 1e-7);
            EXPECT_NEAR(v.v, c.corners[n].v, 1e-7);
        }
    }
}

TEST_F(SpriteQueue, ColoursAreDividedBy256AndKeptWithTheSlotAndMode) {
    // The colour is read as alpha, red, green, blue from the high byte down: 0xFF, 0x80, 0x40,
    // 0x00. Full alpha therefore becomes 255 / 256 = 0.99609375, not 1.
    SpriteRequest r = sprite(0, 0, 8, 8, 77, 0xFF804000, 1);
    CSetVerTex setter;
    EXPECT_EQ(setter.Set(&r), 1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_FLOAT_EQ(renderer->spriteVertices[n].r, 128.0f / 256.0f);
        EXPECT_FLOAT_EQ(renderer->spriteVertices[n].g, 64.0f / 256.0f);
        EXPECT_FLOAT_EQ(renderer->spriteVertices[n].b, 0.0f);
        EXPECT_FLOAT_EQ(renderer->spriteVertices[n].a, 255.0f / 256.0f);
    }
    EXPECT_EQ(renderer->spriteTexture[0], 77);
    EXPECT_EQ(renderer->spriteColour[0], 0xFF804000u);
    EXPECT_EQ(renderer->spriteBlendMode[0], 1);
    // A state-only entry still takes a place in the batch, so its vertices start at 4. They stay
    // zero, whereas a quad at the left screen edge would have x = -1.
    renderer->QueueSpriteState(12, 0x80FFFFFF, 0);
    EXPECT_EQ(renderer->spriteCount, 2u);
    EXPECT_EQ(renderer->spriteTexture[1], 12);
    EXPECT_EQ(renderer->spriteVertices[4].x, 0.0f);  // no geometry of its own
}

TEST_F(SpriteQueue, RequestsBeyondTheLimitOverwriteTheSpare) {
    SpriteRequest r = sprite(10, 10, 16, 16, 3);
    for (uint32_t i = 0; i < CDx_Gr::kSpriteLimit; ++i) renderer->QueueSprite(&r);
    EXPECT_EQ(renderer->spriteCount, 14969u);
    // Copied by value before the overflow. An overflowing request at pixel 500 or more would
    // change this x visibly from that of pixel 10.
    const SpriteVertex lastDrawn = renderer->spriteVertices[(14969 - 1) * 4];
    // Counted entries are 0 to 14968; index 14969 is the spare, where each extra request replaces
    // the one before and the count stays still.
    for (int extra : {0, 1, 2}) {
        SpriteRequest over = sprite(500 + extra, 300, 16, 16, 40 + extra);
        renderer->QueueSprite(&over);
        EXPECT_EQ(renderer->spriteCount, 14969u);
        EXPECT_EQ(renderer->spriteTexture[14969], 40 + extra);
    }
    renderer->QueueSpriteState(90, 0, 0);
    EXPECT_EQ(renderer->spriteCount, 14969u);
    EXPECT_EQ(renderer->spriteTexture[14969], 90);
    EXPECT_EQ(renderer->spriteTexture[14968], 3);
    EXPECT_EQ(renderer->spriteVertices[(14969 - 1) * 4].x, lastDrawn.x);

    // Clearing empties the batch and zeroes its arrays, but keeps the blend modes; so does every later
    // clear, after frames large or small.
    renderer->spriteBlendMode[100] = 1;
    // The first round queues nothing and so clears the full batch and the spare left from above;
    // the later ones check that small batches are cleared as well.
    for (uint32_t queued : {0u, 40u, 3u}) {
        SCOPED_TRACE(std::to_string(queued) + " sprites queued before the clear");
        for (uint32_t i = 0; i < queued; ++i) renderer->QueueSprite(&r);
        if (queued == 3) renderer->QueueSpriteState(90, 0xFFFFFFFF, 0);
        EXPECT_EQ(renderer->ClearSprites(), 0);
        EXPECT_EQ(renderer->spriteCount, 0u);
        uint32_t left = 0;
        // Runs over the whole arrays, spare included, not just the entries queued in this round.
        for (uint32_t i = 0; i < CDx_Gr::kSpriteEntries; ++i) {
            left += renderer->spriteTexture[i] != 0 || renderer->spriteColour[i] != 0;
            for (int n = 0; n < 4; ++n) left += renderer->spriteVertices[4 * i + n].x != 0.0f;
        }
        EXPECT_EQ(left, 0u);
        // Later rounds fill at most 40 entries, so no request rewrites entry 100 and only a clear
        // could lose its mode.
        EXPECT_EQ(renderer->spriteBlendMode[100], 1);
    }
}

}  // namespace
