/*
 * Checks the sprites that a spell or item trails through a battle: how many are queued, where they
 * stand, and their size, cell, colour and blend. A test arranges who acts and on whom, steps the
 * battler display through chosen phases and frames, then reads the sprites back from the render
 * batch and the trail state from the battle. The trail builds up from frame to frame, so frames
 * have to run in order from the action's opening frame, phase 0 frame 1. The table tests rebuild
 * the whole fixture between cases, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl30.h"
#include "media/CDx_Gr.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

// One queued sprite of the effect sheet, read back from the batch: the centre of its quad on the virtual
// screen (its pivot, to half a pixel), its size in quarters of the 96 x 96 quad, its cell and its colour.
struct EffectSprite {
    // The mean of the four corners, which turning the quad about its centre leaves unchanged.
    // Tests expect it at anchor + 48, half of the 96-pixel quad, even for the barrier plane that
    // is 10 quarters tall.
    double x;
    double y;
    int scaleX;  // quarters
    int scaleY;
    int column;
    int row;
    bool mirroredLeftRight;
    bool mirroredTopBottom;
    uint32_t argb;
    int blendMode;
};

// Depth is kept beside x and y so that a quad turned away from the viewer can still be measured at
// its full size.
struct Corner {
    double x, y, z;
};

// A corner back in virtual-screen pixels, its depth in pixels about the pivot.
Corner CornerOf(const SpriteVertex& v) {
    // Depths come in two ranges, told apart at 0.5: the far one carries an offset of 0.8192, the
    // near one none, and a pixel is 0.0001 in both. So 0.8242 and 0.005 both come out as 50
    // pixels.
    const double z = v.z > 0.5f ? (v.z - 0.8192) / 0.0001 : v.z / 0.0001;
    // Undoes the scaling to clip space, where y points up: x of -1 gives (-1280 + 1280) / 2 = 0
    // and x of 1 gives 1280, while y of 0 gives (720 - 0) / 2 = 360, the middle of the screen.
    return {(v.x / 0.00078125 + 1280.0) / 2.0, (720.0 - v.y / 0.00138888) / 2.0, z};
}

double Distance(const Corner& a, const Corner& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

std::vector<EffectSprite> EffectSprites(const CDx_Gr& r) {
    std::vector<EffectSprite> sprites;
    for (uint32_t i = 0; i < r.spriteCount; ++i) {
        // The batch may hold sprites of other textures too. Those kept stay in the order they were
        // queued, which tests rely on when they pick the barrier's planes or the trail by index.
        if (r.spriteTexture[i] != kEffectSheetSlot) continue;
        const SpriteVertex* v = &r.spriteVertices[4 * i];  // bottom-left, top-left, bottom-right, top-right
        Corner c[4];
        for (int k = 0; k < 4; ++k) c[k] = CornerOf(v[k]);
        EffectSprite s{};
        s.x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0;
        s.y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
        // Edges are measured in three dimensions, so a turned quad does not seem narrower. A
        // quarter of 96 is 24 pixels: an edge of 72 gives 3, one of 384 gives 16. Rounding absorbs
        // the small errors of the float vertices.
        s.scaleX = static_cast<int>(std::lround(Distance(c[0], c[2]) / 24.0));
        s.scaleY = static_cast<int>(std::lround(Distance(c[0], c[1]) / 24.0));
        // Mirroring swaps the texture coordinates of opposite corners, so the smaller of the two
        // is the cell's near edge either way. On the 512-pixel sheet a u of 0.125 is pixel 64,
        // which is column 2.
        const float u = std::min(v[0].u, v[2].u);
        const float vt = std::min(v[0].v, v[1].v);
        s.column = static_cast<int>(std::lround(u * 512.0 / 32.0));
        s.row = static_cast<int>(std::lround(vt * 512.0 / 32.0));
        // Unmirrored, u grows from the bottom-left corner 0 to the bottom-right corner 2, and v
        // from the top-left corner 1 down to corner 0. The reverse order means the cell is
        // flipped.
        s.mirroredLeftRight = v[0].u > v[2].u;
        s.mirroredTopBottom = v[1].v > v[0].v;
        s.argb = r.spriteColour[i];
        s.blendMode = r.spriteBlendMode[i];
        sprites.push_back(s);
    }
    return sprites;
}

// A battle of two monsters set up, the trig tables filled, and one member or enemy acting; each frame runs
// the battler display alone at a phase the test chooses.
class Trails : public battletest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        FillTrigTables();
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        map->roundActive = 1;
        // Command 2 is guard, so a member has no spell or item to show until a test gives it one.
        for (int m = 0; m < 5; ++m) map->battleCommand[m] = 2;
    }
    // Member m casts a spell at one enemy.
    void MemberCasts(int m, int spell, int enemy = 0) {
        BattleTurnBlock& t = *b->GetTurn();
        t.actor = m;
        t.partySlot = 0;
        map->battleCommand[m] = 1;
        b->party[m].spellId[0] = spell;
        // The item is cleared so that the spell alone decides the look. A test of an item has to
        // write its command and itemId after this call, or they are overwritten here.
        b->party[m].itemId[0] = 0;
        b->party[m].enemyTarget[0] = enemy;
    }
    // Enemy e casts a spell at one member.
    void EnemyCasts(int e, int spell, int member = 0) {
        BattleTurnBlock& t = *b->GetTurn();
        // Combatants 0 to 4 are the members and the enemies follow from 5: enemy 1 acts as actor
        // 6, while actorEnemy keeps its own index 1.
        t.actor = 5 + e;
        t.actorEnemy = e;
        t.enemySlot = 0;
        EnemyBattler& enemy = b->enemies[e];
        enemy.actMagic[0] = 1;
        enemy.actAttack[0] = 0;
        enemy.spellId[0] = spell;
        enemy.partyTarget[0] = member;
    }
    // One battle frame of the display at the given phase and frame.
    std::vector<EffectSprite> Frame(int phase, int phaseFrame) {
        // Phase and frame are given by the caller and do not advance by themselves. Each call is
        // one step of the trail, so calling twice for the same frame would age it twice.
        DrawBattlersAt(phase, phaseFrame);
        return EffectSprites(*game->pRenderer);
    }
    // The frames of one action from its opening frame, phases of 8 frames, up to and including the given one.
    std::vector<EffectSprite> RunTo(int phase, int phaseFrame) {
        // Phase 0 starts at frame 1, so the loop goes on from frame 2 there and from frame 0 in
        // later phases. RunTo(2, 3) runs 7 + 8 + 4 = 19 frames and returns the sprites of the
        // last; RunTo(0, 1) runs the opening frame alone.
        std::vector<EffectSprite> last = Frame(0, 1);
        for (int p = 0; p <= phase; ++p) {
            for (int f = p == 0 ? 2 : 0; f < 8 && (p < phase || f <= phaseFrame); ++f) last = Frame(p, f);
        }
        return last;
    }
    // The anchors of the trail.
    std::pair<int, int> MemberAnchor(int m) const {
        const PartyBattler& p = b->party[m];
        return {3 * p.poseBase + p.screenX + 48, p.screenY + 96};
    }
    std::pair<int, int> EnemyAnchor(int e) const {
        const EnemyBattler& enemy = b->enemies[e];
        // This comes to 48 right and 96 down, the same offset as a member's. Only the member's
        // anchor also shifts with its pose, by 3 pixels for each unit of poseBase.
        return {enemy.screenX + 3 * 16, enemy.screenY + 3 * 32};  // size 0
    }

    // A new game root and battle for the next case of a table.
    void Fresh() {
        // The game root is replaced, so references into the old battle must not be used
        // afterwards. Table tests therefore fetch trail() and GetTurn() after this call, inside
        // the loop.
        TearDown();
        SetUp();
    }

    ActionTrail& trail() { return *b->GetTrail(); }
    TrailLastingValues& lasting() { return b->trailLasting; }
};

TEST_F(Trails, NothingIsQueuedWhenNoSpellOrItemIsUnderWay) {
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing; a
        // case reaches the scene through these two parameters only.
        void (*arrange)(MapSceneEntity*, BattleSceneEntity*);
        int phase;
        int phaseFrame;
    } cases[] = {
        {"command input", [](MapSceneEntity* m, BattleSceneEntity*) { m->roundActive = 0; }, 2, 3},
        {"the round is over", [](MapSceneEntity*, BattleSceneEntity* b) { b->GetTurn()->roundOver = 1; }, 2,
         3},
        {"the results are shown",
         [](MapSceneEntity*, BattleSceneEntity* b) { b->GetTurn()->resultFrames = 4; }, 2, 3},
        {"the turn has not begun", [](MapSceneEntity*, BattleSceneEntity*) {}, 0, 0},
        {"a plain attack", [](MapSceneEntity* m, BattleSceneEntity*) { m->battleCommand[0] = 0; }, 2, 3},
        {"a knocked-out caster", [](MapSceneEntity*, BattleSceneEntity* b) { b->party[0].knockedOut = 1; }, 2,
         3},
        {"a silenced caster",
         [](MapSceneEntity*, BattleSceneEntity* b) { b->party[0].ailments[kAilmentSilence] = 1; }, 2, 3},
        {"a spell not paid for", [](MapSceneEntity*, BattleSceneEntity* b) { b->GetTurn()->costNotPaid = 1; },
         2, 3},
        {"an item run out",
         [](MapSceneEntity* m, BattleSceneEntity* b) {
             m->battleCommand[0] = 3;
             b->party[0].spellId[0] = 0;
             b->party[0].itemId[0] = 5;
             b->GetTurn()->itemOut = 1;
         },
         2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        MemberCasts(0, 45);
        // Each case spoils a spell that would otherwise show, so it has to come after MemberCasts.
        // The frames up to phase 1 then run under the spoilt state, and the case for phase 0 frame
        // 0 steps back to the frame before the opening one.
        c.arrange(map, b);
        RunTo(1, 0);
        EXPECT_TRUE(Frame(c.phase, c.phaseFrame).empty());
    }
}

TEST_F(Trails, EveryActionStartsAFreshTrailFarOutsideTheScreen) {
    MemberCasts(0, 45);
    ActionTrail& tr = trail();
    for (int k = 0; k < 4; ++k) {
        // Leftovers of an earlier action are planted in the turns, the points, the colour and the
        // emitter. A single opening frame has to replace them with the spell's own start values.
        tr.turnB[k] = 99;
        tr.spriteTurnY[k] = 7;
        for (int i = 0; i < 96; ++i) tr.pointX[k][i] = tr.pointY[k][i] = 5;
    }
    lasting().trailColour = 0x00FFFFFF;
    tr.emitterX = 3;
    tr.emitterY = 9;
    const std::vector<EffectSprite> sprites = Frame(0, 1);

    EXPECT_EQ(tr.emitterX, 144) << "the emitter starts at the spell's own x";
    EXPECT_EQ(tr.emitterY, 0);
    EXPECT_EQ(tr.spin, 65) << "192, turned down once at the end of the frame";
    EXPECT_EQ(lasting().trailColour, 0x7EFFFFFFu);
    for (int k = 0; k < 4; ++k) {
        // A full turn is 256 steps, so the four tracks start a quarter turn apart, at 0, 64, 128
        // and 192.
        EXPECT_EQ(tr.turnB[k], 64 * k);
        EXPECT_EQ(tr.spriteTurnY[k], 64 * k);
        EXPECT_EQ(tr.turnC[k], 20);
        EXPECT_EQ(tr.spriteTurnX[k], 20);
    }
    ASSERT_EQ(sprites.size(), 4u * 96u);
    const auto [ax, ay] = MemberAnchor(0);
    for (const EffectSprite& s : sprites) {
        // The opening frame adds no point yet: all 384 sprites still stand at the start point
        // (-2048, -1536) from the anchor, and 48 leads on to the centre of the quad.
        EXPECT_NEAR(s.x, ax - 2048 + 48, 1.0);
        EXPECT_NEAR(s.y, ay - 1536 + 48, 1.0);
        EXPECT_EQ(s.argb, 0x7EFFFFFFu);
    }
}

TEST_F(Trails, TheLookFollowsTheSpellOrTheItem) {
    struct Case {
        const char* what;
        int spell;
        int item;
        bool enemyActs;
        // The number of tracks times the places on each: 2 * 10 is two tracks of ten places. A
        // spark has a single sprite.
        size_t sprites;
        int scaleX, scaleY;  // quarters
        int column, row;
        int blendMode;
        bool mirroredLeftRight, mirroredTopBottom;
    } cases[] = {
        {"a small spiral", 1, 0, false, 4 * 5, 3, 3, 0, 1, 0, false, false},
        {"a tall beam in the effect blend", 51, 0, false, 4 * 96, 2, 16, 3, 1, 1, false, false},
        {"a stream mirrored top-bottom", 36, 0, false, 4 * 10, 4, 4, 4, 4, 0, false, true},
        {"a single spark", 31, 0, false, 1, 4, 4, 1, 5, 0, false, false},
        {"a shot of two tracks", 89, 0, false, 2 * 10, 4, 4, 5, 6, 0, false, false},
        {"an enemy's shot is mirrored", 89, 0, true, 2 * 10, 4, 4, 5, 6, 0, true, false},
        {"a spell with no look of its own", 26, 0, false, 4 * 96, 4, 4, 0, 0, 1, false, false},
        {"an item", 0, 5, false, 4 * 15, 3, 3, 6, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Cases that expect blend mode 0 show that their look sets it. Spell 26 expects 1 since it
        // leaves the mode as it found it.
        lasting().trailBlendMode = 1;  // left by an earlier action
        if (c.enemyActs) {
            EnemyCasts(1, c.spell);
        } else {
            MemberCasts(0, c.spell);
            if (c.item != 0) {
                map->battleCommand[0] = 3;
                b->party[0].itemId[0] = c.item;
            }
        }
        const std::vector<EffectSprite> sprites = RunTo(2, 3);
        ASSERT_EQ(sprites.size(), c.sprites);
        for (const EffectSprite& s : sprites) {
            EXPECT_EQ(s.scaleX, c.scaleX);
            EXPECT_EQ(s.scaleY, c.scaleY);
            EXPECT_EQ(s.column, c.column);
            EXPECT_EQ(s.row, c.row);
            EXPECT_EQ(s.blendMode, c.blendMode);
            EXPECT_EQ(s.mirroredLeftRight, c.mirroredLeftRight);
            EXPECT_EQ(s.mirroredTopBottom, c.mirroredTopBottom);
        }
    }
}

TEST_F(Trails, APulsingShotGrowsTwiceAPhaseFromPhaseSix) {
    MemberCasts(0, 104);
    RunTo(4, 7);
    std::vector<int> scales;
    for (int p = 5; p <= 8; ++p) {
        for (int f = 0; f < 8; ++f) {
            const std::vector<EffectSprite> sprites = Frame(p, f);
            ASSERT_EQ(sprites.size(), 2u * 96u);
            // Phase p, frame f lands at index 8 * (p - 5) + f, so index 8 + 2 is phase 6 frame 2
            // and index 31 is phase 8 frame 7.
            scales.push_back(sprites.front().scaleX);
        }
    }
    EXPECT_EQ(scales[0], 6) << "6 quarters before the beat starts";
    EXPECT_EQ(scales[8 + 1], 6);
    EXPECT_EQ(scales[8 + 2], 7) << "the beat of phase 6's frame 1 shows from the next frame";
    EXPECT_EQ(scales[8 + 6], 8);
    // Six beats of one quarter each raise the scale from 6 to 12 quarters, that is from 144 to 288
    // pixels.
    EXPECT_EQ(scales[31], 12) << "two beats in each of phases 6, 7 and 8";
}

TEST_F(Trails, ADriftingEmitterMovesEveryFrameAndTheTrailAgesByOnePlace) {
    MemberCasts(0, 46);  // a drift from x 144, new points at y 48, the emitter 4 pixels lower each frame
    Frame(0, 1);
    ActionTrail& tr = trail();
    // A copy, not a reference: the trail is changed in place by each frame, and the shift can only
    // be seen against the frame before.
    ActionTrail before = tr;
    for (int f = 2; f < 8; ++f) {
        Frame(0, f);
        EXPECT_EQ(tr.emitterX, 144);
        EXPECT_EQ(tr.emitterY, 4 * (f - 1)) << "frame " << f;
        for (int k = 0; k < 4; ++k) {
            // Each point moves down one place and the oldest, at place 0, drops out. The loop
            // stops at 93 because places 94 and 95 both take the new point and are compared with
            // each other below.
            for (int i = 0; i < 94; ++i) {
                ASSERT_EQ(tr.pointX[k][i], before.pointX[k][i + 1]) << "track " << k << " place " << i;
                ASSERT_EQ(tr.pointY[k][i], before.pointY[k][i + 1]);
            }
            EXPECT_EQ(tr.pointX[k][94], tr.pointX[k][95]) << "the newest point fills the last two places";
            EXPECT_EQ(tr.pointY[k][94], tr.pointY[k][95]);
        }
        before = tr;
    }
    // Track 0 is not turned about the vertical axis at first: its new point is the emitter, turned about the
    // horizontal axis by 20 steps, less the emitter's fall.
    const double c20 = std::cos(20 * std::numbers::pi / 128.0);
    Frame(1, 0);
    // Read after the frame has run, so the expected point is built from the angle that frame left
    // behind.
    const int turnB = tr.turnB[0];
    const int x1 = 144;
    // Each step is cut to whole pixels before the next one uses it, and the order of the cuts
    // matters to the last pixel. With turnB at 0, x2 is 144, z2 is 0 and y3 is 42, from 0.8819 *
    // 48 = 42.3.
    const int x2 = static_cast<int>(std::cos(turnB * std::numbers::pi / 128.0) * x1);
    EXPECT_EQ(tr.pointX[0][95], x2);
    const int z2 = static_cast<int>(-std::sin(turnB * std::numbers::pi / 128.0) * x1);
    const int y3 = static_cast<int>(c20 * 48 - std::sin(20 * std::numbers::pi / 128.0) * z2);
    EXPECT_EQ(tr.pointY[0][95], y3 - tr.emitterY);
}

TEST_F(Trails, ASpiralsSpinSlowsToTwoStepsAFrame) {
    MemberCasts(0, 45);
    Frame(0, 1);
    std::vector<int> spins{trail().spin};
    for (int f = 2; f < 8; ++f) {
        Frame(0, f);
        spins.push_back(trail().spin);
    }
    // Each expected value is 2 plus a third of what the one before had above 2, rounded down: from
    // 192, 190 / 3 = 63 gives 65, then 63 / 3 = 21 gives 23, until it rests at 2.
    EXPECT_EQ(spins, (std::vector<int>{65, 23, 9, 4, 2, 2, 2}));
    // The emitter is turned by the spin: from (144, 0) a little more than a quarter turn first.
    ActionTrail& tr = trail();
    // Turning alone would keep the distance from the centre at 144, so the bounds allow a loss by
    // rounding and no gain.
    const double r = std::hypot(tr.emitterX, tr.emitterY);
    EXPECT_GT(r, 130.0) << "cut towards the centre only by the whole-pixel steps";
    EXPECT_LE(r, 144.0);
}

TEST_F(Trails, AShotFliesThirtyTwoPixelsAFrameAlongItsHeading) {
    struct Case {
        const char* what;
        int spell;
        int length;
        int enemyX, enemyY;  // the target, relative to the caster
        bool fromOpening;    // flies from the action's opening frame, else from phase 5
        int dx, dy;          // per frame
    } cases[] = {
        {"at an enemy level to the right", 89, 10, 400, 0, false, 32, 0},
        {"at an enemy level to the left", 89, 10, -400, 0, false, -32, 0},
        {"at an enemy straight above", 89, 10, 0, -300, false, 0, -32},
        {"towards its target's side, from the opening frame", 104, 96, 400, 0, true, -32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        MemberCasts(0, c.spell, 1);
        // The target is placed relative to the caster before any frame runs, so the heading can be
        // told from the case's numbers alone.
        b->enemies[1].screenX = b->party[0].screenX + c.enemyX;
        b->enemies[1].screenY = b->party[0].screenY + c.enemyY;
        const ActionTrail& tr = trail();
        std::vector<std::pair<int, int>> path;
        if (c.fromOpening) {
            Frame(0, 1);
            for (int f = 2; f <= 4; ++f) {
                Frame(0, f);
                path.push_back({tr.emitterX, tr.emitterY});
            }
        } else {
            RunTo(4, 7);
            EXPECT_EQ(tr.emitterX, 144) << "waits at the emitter's start until phase 5";
            EXPECT_EQ(tr.emitterY, 0);
            for (int f = 0; f <= 2; ++f) {
                Frame(5, f);
                path.push_back({tr.emitterX, tr.emitterY});
            }
        }
        const int flown = c.fromOpening ? 2 : 1;  // frames flown when the path is first taken
        // Flight is counted from (0, 0), not from the 144 where the emitter waited: the first
        // frame of phase 5 already puts a level shot at 32. The spell that flies from the opening
        // frame is first recorded at frame 2, after two steps of 32.
        EXPECT_NEAR(path[0].first, flown * c.dx, 1);
        EXPECT_NEAR(path[0].second, flown * c.dy, 1);
        for (int i = 1; i < 3; ++i) {
            EXPECT_NEAR(path[i].first - path[i - 1].first, c.dx, 1);
            EXPECT_NEAR(path[i].second - path[i - 1].second, c.dy, 1);
        }
        // New points enter at the last place in use, which is length - 1: place 9 for a trail of
        // ten, 95 for a full one.
        EXPECT_EQ(tr.pointX[0][c.length - 1], tr.emitterX) << "the newest point is the emitter";
        EXPECT_EQ(tr.pointY[1][c.length - 1], tr.emitterY);
    }
}

TEST_F(Trails, TheTrailAndTheBarrierFadeOutIn21FramesFromPhaseNine) {
    MemberCasts(0, 47);
    b->party[0].targetOwnSide[0] = 1;  // at member 2, whose reflection turns the spell on enemy 1
    b->party[0].allyTarget[0] = 2;
    BattleTurnBlock& t = *b->GetTurn();
    t.reflectKind[0] = 1;
    t.reflectTarget[0] = 1;
    RunTo(8, 7);
    std::vector<uint32_t> alphas;
    for (int f = 0; f < 24; ++f) {
        // The 24 frames cover phases 9, 10 and 11: f = 19 is phase 11 frame 3.
        const std::vector<EffectSprite> sprites = Frame(9 + f / 8, f % 8);
        ASSERT_EQ(sprites.size(), 4u + 4u * 96u) << "the barrier's four planes, then the trail";
        alphas.push_back(sprites.back().argb >> 24);
        EXPECT_EQ(sprites.front().argb, sprites.back().argb) << "both fade alike";
    }
    // The alpha starts at 0x7E, which is 126, and falls by 6 a frame beginning with the first
    // frame of phase 9: 126 - 6 = 120 at index 0, 126 - 20 * 6 = 6 at index 19 and 0 at index 20,
    // the 21st frame.
    EXPECT_EQ(alphas[0], 120u);
    EXPECT_EQ(alphas[19], 6u);
    EXPECT_EQ(alphas[20], 0u);
    EXPECT_EQ(alphas[23], 0u) << "and never wraps";
    EXPECT_EQ(lasting().trailColour, 0x00FFFFFFu);
}

TEST_F(Trails, AReflectedSpellShowsTheBarrierOnEveryReflectingBattler) {
    // Four monsters, of which 1 and 3 reflect spells and 2 has fallen.
    for (int e = 2; e < 4; ++e) {
        // Copied before any reflect or dead flag is set, so each enemy gets only its own below.
        // The shift of 200 and 300 pixels keeps their anchors apart.
        b->enemies[e] = b->enemies[1];
        b->enemies[e].screenY += 100 * e;
    }
    MemberCasts(0, 45);
    b->party[0].allTargets[0] = 1;
    b->enemies[1].reflect = 1;
    b->enemies[3].reflect = 1;
    b->enemies[2].dead = 1;
    RunTo(2, 0);
    const std::vector<EffectSprite> sprites = Frame(2, 1);
    ASSERT_EQ(sprites.size(), 96u * 4u + 4u + 4u) << "a trail at enemy 0, a barrier at enemies 1 and 3";
    const auto [bx, by] = EnemyAnchor(1);
    for (int p = 0; p < 4; ++p) {
        // Sprites are queued enemy by enemy: the 384 of enemy 0's trail, then the four planes of
        // enemy 1. The fallen enemy 2 adds none, so the last four belong to enemy 3.
        const EffectSprite& s = sprites[96 * 4 + p];
        EXPECT_NEAR(s.x, bx + 48, 1.0);
        EXPECT_NEAR(s.y, by + 48, 1.0);
        EXPECT_EQ(s.column, 2) << "the barrier plane's cell (64, 160)";
        EXPECT_EQ(s.row, 5);
        EXPECT_EQ(s.scaleX, 4);
        EXPECT_EQ(s.scaleY, 10);
    }
    const ActionTrail& tr = trail();
    // Taken as a number before the next frame, since tr refers to the live trail. The turn wraps
    // at 256, so 248 would go on to 8.
    const int turned = tr.barrierSpriteTurnY[1];
    Frame(2, 2);
    EXPECT_EQ(tr.barrierSpriteTurnY[1], (turned + 16) % 256) << "a sixteenth of a turn each frame";
    EXPECT_EQ(tr.barrierSpriteTurnX[1], 20);
}

}  // namespace

TEST_F(Trails, AOneTargetSpellTurnedBackShowsTheBarrierWhereItWasTurned) {
    struct Case {
        const char* what;
        bool enemyCasts;
        // Relative to the caster: 1 turns the spell on the other side, 2 on the caster's own side.
        // For a member, 1 therefore means an enemy, and for an enemy a member.
        int reflectKind;
        bool barrierAtEnemy;
    } cases[] = {
        {"a member's spell at a member, turned on enemy 1", false, 1, true},
        {"a member's spell at a member, turned on member 3", false, 2, false},
        {"an enemy's spell at an enemy, turned on member 3", true, 1, false},
        {"an enemy's spell at an enemy, turned on enemy 1", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.enemyCasts) {
            EnemyCasts(0, 47);
            // For an enemy, a targetSide of 1 means its own side, so enemyTarget is the index that
            // counts, as allyTarget is for a member with targetOwnSide set.
            b->enemies[0].targetSide[0] = 1;
            b->enemies[0].enemyTarget[0] = 1;
        } else {
            MemberCasts(0, 47);
            b->party[0].targetOwnSide[0] = 1;
            b->party[0].allyTarget[0] = 3;
        }
        BattleTurnBlock& t = *b->GetTurn();
        t.reflectKind[0] = c.reflectKind;
        t.reflectTarget[0] = c.barrierAtEnemy ? 1 : 3;
        const std::vector<EffectSprite> sprites = RunTo(3, 0);
        ASSERT_EQ(sprites.size(), 4u + 4u * 96u) << "the barrier first, then the trail at the caster";
        const auto [ax, ay] = c.barrierAtEnemy ? EnemyAnchor(1) : MemberAnchor(3);
        for (int p = 0; p < 4; ++p) {
            EXPECT_NEAR(sprites[p].x, ax + 48, 1.0);
            EXPECT_NEAR(sprites[p].y, ay + 48, 1.0);
        }
    }
}

TEST_F(Trails, AnEffectShownOnTheWholeScreenStandsAtItsCentreOrItsFoot) {
    struct Case {
        const char* what;
        int effectKind;
        // The centre is at (576, 312) and the foot at (576, 672). With the spark's x at 0, its
        // quad is centred at 576 + 48 = 624.
        int x, y;  // the anchor
    } cases[] = {
        {"the centre", 1, 1280 / 2 - 64, 720 / 2 - 48},
        {"the foot", 2, 1280 / 2 - 64, 720 - 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        MemberCasts(0, 31);  // one spark, standing at the emitter
        b->party[0].allTargets[0] = 1;
        b->GetTurn()->effectKind = c.effectKind;
        const std::vector<EffectSprite> sprites = RunTo(2, 0);
        // Although the spell goes to every enemy and two stand in the battle, a whole-screen
        // effect is drawn once and not per target.
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_NEAR(sprites[0].x, c.x + trail().pointX[0][0] + 48, 1.0);
        EXPECT_NEAR(sprites[0].y, c.y + trail().pointY[0][0] + 48, 1.0);
        EXPECT_EQ(trail().pointX[0][0], 0) << "the spark stays at the emitter";
    }
}

TEST_F(Trails, Spell75TurnsFromASpiralIntoAFallingStreamAtPhaseFive) {
    MemberCasts(0, 75);
    std::vector<EffectSprite> sprites = RunTo(4, 7);
    ASSERT_EQ(sprites.size(), 4u * 10u);
    EXPECT_EQ(sprites[0].column, 7);
    EXPECT_EQ(sprites[0].row, 5);
    // Saved as plain numbers because the next frame moves the emitter that trail() refers to.
    const int emitterX = trail().emitterX;
    const int emitterY = trail().emitterY;
    sprites = Frame(5, 0);
    ASSERT_EQ(sprites.size(), 4u * 96u);
    EXPECT_EQ(sprites[0].column, 1);
    EXPECT_EQ(sprites[0].row, 3);
    EXPECT_EQ(sprites[0].scaleX, 8);
    EXPECT_EQ(sprites[0].scaleY, 4);
    EXPECT_EQ(trail().pointX[2][0], -2048) << "the stream starts afresh, far outside the screen";
    // The spin has started over as well: 65 is the value after the first slowing from 192, as in
    // an action's opening frame. Only the emitter's position is taken over from the spiral.
    EXPECT_EQ(trail().spin, 65);
    EXPECT_EQ(trail().pointX[0][95], emitterX) << "from where the spiral's emitter stood";
    EXPECT_EQ(trail().emitterX, emitterX);
    EXPECT_EQ(trail().emitterY, emitterY + 16) << "falling 16 pixels a frame";
}
