/*
 * Checks which weapon, foe and hit-effect sprites the battler display queues, and from which
 * sheet, cell, position and turn. Each test sets turn and battler values, draws one frame onto an
 * emptied batch, and turns the queued vertices back into Sprite values to compare.
 * SpecialFoeWeapon covers an enemy swinging a weapon, MemberWeapon a party member striking an
 * enemy. The order of the queue is kept throughout, because it decides which sprite lies over
 * which.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl30.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

// One queued sprite read back from the batch: texture, centre on the virtual screen, the texel at its
// unflipped top-left corner, its turn about the screen axis (1/256 turns) and whether it is mirrored.
struct Sprite {
    int texture;
    int centreX, centreY;
    int srcX, srcY;
    int angle;
    bool mirrored;
};

// Each sprite owns four consecutive vertices. The centre is their mean, so it stays the same
// however the quad is turned or mirrored.
std::vector<Sprite> QueuedSprites(const CDx_Gr& r) {
    std::vector<Sprite> sprites;
    // These undo the mapping to clip space. The y axis is flipped: clip 0 is the middle row 360,
    // and clip 1 is the top of the screen.
    auto px = [](float x) { return (x / 0.00078125 + 1280.0) / 2.0; };
    auto py = [](float y) { return (720.0 - y / 0.00138888) / 2.0; };
    for (uint32_t i = 0; i < r.spriteCount; ++i) {
        const SpriteVertex* v = &r.spriteVertices[4 * i];
        double cx = 0;
        double cy = 0;
        for (int n = 0; n < 4; ++n) {
            cx += px(v[n].x) / 4;
            cy += py(v[n].y) / 4;
        }
        // Vertex 1 is the top-left corner and vertex 3 the top-right one, both turned with the quad.
        const double turn = std::atan2(py(v[3].y) - py(v[1].y), px(v[3].x) - px(v[1].x));
        // atan2 gives -pi to pi, which becomes -128 to 128 steps; adding 256 before the remainder
        // keeps the result in 0..255. A quarter turn the other way is -64 and reads as 192.
        const int angle = (static_cast<int>(std::lround(turn * 128.0 / std::numbers::pi)) + 256) % 256;
        // Mirroring swaps the u of the left and right corners, so the smaller one is the cell's
        // left edge either way. The sheets are read as 512 texels wide: u 0.125 is texel 64.
        const float u = std::min(v[1].u, v[3].u);
        sprites.push_back({r.spriteTexture[i], static_cast<int>(std::lround(cx)),
                           static_cast<int>(std::lround(cy)), static_cast<int>(std::lround(u * 512.0)),
                           static_cast<int>(std::lround(v[1].v * 512.0)), angle, v[1].u > v[3].u});
    }
    return sprites;
}

// Gives the first match in queue order, or -1 when the texture was not queued, so callers check
// the sign before using it as an index.
int IndexOf(const std::vector<Sprite>& sprites, int texture) {
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].texture == texture) return static_cast<int>(i);
    }
    return -1;
}

// Formation 0 as special foes: enemy slot 1 attacks with its weapon, drawn with the offsets of its slot.
class SpecialFoeWeapon : public battletest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        CObjectIcDXBtl setUp;
        // Has to come before the changes to the enemy below, since building the battlers would
        // write over them.
        setUp.SetUpBattle();
        FillTrigTables();
        map->formationFlag[0] = 1;
        map->roundActive = 1;
        BattleTurnBlock& t = *b->GetTurn();
        // Actors 0 to 4 are the party and the enemies follow, so enemy slot 1 is actor 5 + 1 = 6.
        t.actor = 6;
        t.actorEnemy = 1;
        t.enemySlot = 0;
        t.roundOver = 0;
        t.resultFrames = 0;
        EnemyBattler& e = b->enemies[1];
        e.actAttack[0] = 1;
        e.screenX = 700;
        e.screenY = 100;
        e.column = 2;
        e.flip = 1;
        e.weaponItem = 25;
        // Every table row is distinct, so a row taken from another slot or table shows.
        BattlerSpriteTableSet& tables = map->BattlerSpriteTables;
        for (int table = 0; table < 6; ++table) {
            for (int slot = 0; slot < 48; ++slot) {
                for (int p = 0; p < 8; ++p) tables.tables7to12[table][slot][p] = 100 * table + 10 * slot + p;
            }
        }
        // The angle of an ordinary swing by phase: phase 5 gives 16 + 5 = 21 steps.
        for (int p = 0; p < 8; ++p) tables.rowB[p] = 16 + p;
    }
    std::vector<Sprite> Draw(int phase, int phaseFrame) {
        DrawBattlersAt(phase, phaseFrame);
        return QueuedSprites(*game->pRenderer);
    }
};

TEST_F(SpecialFoeWeapon, EachWeaponClassIsSwungByItsOffsetTablesFromItsCell) {
    struct Case {
        const char* what;
        int cell;
        int phase;
        int table;  // 0 ordinary, 2 thrust, 4 animated
        int srcX, srcY;
        int angle;
        int quarter, column, row;
        bool underFoe;
    };
    // A quarter of the sheet holds 24 cells in rows of 8, each 32 texels wide and 80 high. Cell 33
    // is 9 within quarter 1, so column 1, row 1, read from x 256 + 32 and y 80. Cells from 48 on
    // are the animated ones; there the column moves on with the frame. Both animated cases are
    // drawn at phaseFrame 3, which is step 3 in phase 6 but step 1 in phase 4.
    const Case cases[] = {
        {"ordinary, quarter 0", 10, 5, 0, 64, 80, 16 + 5, 0, 2, 1, false},
        {"ordinary, quarter 1", 27, 1, 0, 256 + 96, 0, 16 + 1, 1, 3, 0, false},
        {"thrust, quarter 1", 33, 2, 2, 256 + 32, 80, 64, 1, 1, 1, true},
        {"thrust, phase 7", 36, 7, 2, 256 + 128, 80, 64, 1, 4, 1, true},
        {"animated, frame 3 of phase 6", 50, 6, 4, 32 * (2 + 3), 256, 0, 2, 2, 0, true},
        {"animated, frame 1 of phase 4", 52, 4, 4, 32 * (4 + 1), 256, 0, 2, 4, 0, true},
    };
    const EnemyBattler& e = b->enemies[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->items[25].weaponCell = c.cell;
        const std::vector<Sprite> sprites = Draw(c.phase, 3);
        EXPECT_EQ(e.weaponSprite[0], c.quarter);
        EXPECT_EQ(e.weaponSprite[1], c.column);
        EXPECT_EQ(e.weaponSprite[2], c.row);

        const int w = IndexOf(sprites, kWeaponSheetSlot);
        ASSERT_GE(w, 0) << "the weapon is drawn";
        const Sprite& weapon = sprites[w];
        const BattlerSpriteTableSet& tables = map->BattlerSpriteTables;
        // One table holds the x offsets and the next one the y offsets, both in units of 3 pixels.
        // In the first case they are 15 and 115 for slot 1 in phase 5, so the centre is 3 * (15 +
        // 2) + 700 + 48 = 799 across and 3 * 115 + 100 + 120 = 565 down. The column shifts x
        // alone.
        EXPECT_EQ(weapon.centreX, 3 * (tables.tables7to12[c.table][1][c.phase] + e.column) + e.screenX + 48);
        EXPECT_EQ(weapon.centreY, 3 * tables.tables7to12[c.table + 1][1][c.phase] + e.screenY + 120);
        EXPECT_EQ(weapon.srcX, c.srcX);
        EXPECT_EQ(weapon.srcY, c.srcY);
        EXPECT_EQ(weapon.angle, c.angle);
        EXPECT_TRUE(weapon.mirrored) << "the weapon faces as the foe does";

        // The acting foe drawn once more over the others, just under or just over its weapon.
        const int foe = c.underFoe ? w + 1 : w - 1;
        ASSERT_TRUE(foe >= 0 && foe < static_cast<int>(sprites.size()));
        EXPECT_EQ(sprites[foe].texture, kSpecialFoeSheetSlot);
        EXPECT_EQ(sprites[foe].centreX, 3 * e.column + e.screenX + 96);
        EXPECT_EQ(sprites[foe].centreY, e.screenY + 120);
    }
}

TEST_F(SpecialFoeWeapon, NoWeaponOutsideItsPhasesOrWithoutAnAttack) {
    struct Case {
        const char* what;
        int phase, phaseFrame;
        int weaponItem;
        int attack, magic, spell, side;
        bool shown;
    };
    // The cases pair up around each limit. Phase 0 hides the weapon in its first frame only, and
    // spell 87 shows it when aimed at side 0 but not at side 1, while spell 11 never brings it
    // out.
    const Case cases[] = {
        {"an attack in phase 3", 3, 0, 25, 1, 0, 0, 0, true},
        {"the first frame of phase 0", 0, 0, 25, 1, 0, 0, 0, false},
        {"the second frame of phase 0", 0, 1, 25, 1, 0, 0, 0, true},
        {"phase 8", 8, 0, 25, 1, 0, 0, 0, false},
        {"no weapon", 3, 0, 0, 1, 0, 0, 0, false},
        {"a weapon skill at the party", 3, 0, 25, 0, 1, 87, 0, true},
        {"a weapon skill at its own side", 3, 0, 25, 0, 1, 87, 1, false},
        {"a spell", 3, 0, 25, 0, 1, 11, 0, false},
    };
    map->items[25].weaponCell = 3;
    EnemyBattler& e = b->enemies[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.weaponItem = c.weaponItem;
        e.actAttack[0] = c.attack;
        e.actMagic[0] = c.magic;
        e.spellId[0] = c.spell;
        e.targetSide[0] = c.side;
        const std::vector<Sprite> sprites = Draw(c.phase, c.phaseFrame);
        EXPECT_EQ(IndexOf(sprites, kWeaponSheetSlot) >= 0, c.shown);
        int foes = 0;
        for (const Sprite& s : sprites) foes += s.texture == kSpecialFoeSheetSlot ? 1 : 0;
        EXPECT_EQ(foes, 3) << "both foes, and the actor once more on top";
    }
}

TEST_F(SpecialFoeWeapon, SwingingAdvancesTheHitEffectEveryFourFrames) {
    map->items[25].weaponCell = 3;
    BattleTurnBlock& t = *b->GetTurn();
    t.hitEffectFrame = 0;
    t.hitEffectTick = 0;
    // Four draws make one step of the effect: the tick returns to 0 after frames 3 and 7, leaving
    // the effect at frame 2. Both counters live in the turn block, as every draw uses a new
    // display object.
    for (int i = 0; i < 8; ++i) Draw(4, i);
    EXPECT_EQ(t.hitEffectFrame, 2);
    EXPECT_EQ(t.hitEffectTick, 0);
    Draw(6, 0);
    EXPECT_EQ(t.hitEffectFrame, 0) << "phase 6 starts the hit effect over";
}

// Special foes are drawn from their own sheet up to the actor, all of them while one of them acts, and by
// the ordinary enemies' loop from the formation's sheet while the party chooses or acts.
TEST_F(SpecialFoeWeapon, TheSpecialFoesAreDrawnFromTheirOwnSheetOrTheFormationsByWhoActs) {
    struct Case {
        const char* what;
        int roundActive, roundOver, actor;
        int attack;
        int ownSheet, formationSheet;
    };
    // The actor keeps its last value while commands are chosen, so it still decides how many foes
    // come from their own sheet: with actor 6 these are slots 0 and 1. While enemy 1 acts the
    // count is 3, as it is drawn once more on top. The formation's sheet gives either all six
    // slots or none.
    const Case cases[] = {
        {"choosing, a member acted last", 0, 0, 0, 1, 0, 6},
        {"choosing, enemy 1 acted last", 0, 0, 6, 1, 2, 6},
        {"a member acts", 1, 0, 1, 1, 0, 6},
        {"enemy 1 acts without a weapon", 1, 0, 6, 0, 3, 0},
        {"enemy 1 swings its weapon", 1, 0, 6, 1, 3, 0},
        {"the round is over", 1, 1, 6, 1, 2, 0},
    };
    map->items[25].weaponCell = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->roundActive = c.roundActive;
        BattleTurnBlock& t = *b->GetTurn();
        t.roundOver = c.roundOver;
        t.actor = c.actor;
        b->enemies[1].actAttack[0] = c.attack;
        int own = 0;
        int formation = 0;
        for (const Sprite& s : Draw(3, 0)) {
            own += s.texture == kSpecialFoeSheetSlot ? 1 : 0;
            // The fixture gives all six slots the same texture, so comparing with slot 0 counts
            // the whole formation.
            formation += s.texture == map->formationTexture[0][0] ? 1 : 0;
        }
        EXPECT_EQ(own, c.ownSheet);
        EXPECT_EQ(formation, c.formationSheet) << "every slot, the empty ones clear";
    }
}

// Member 0 attacks enemy 1 with a plain attack: its weapon cells are kept in the member, and the hit
// effect over the target is read from the hit-effect cell.
using MemberWeapon = battletest::BattleFixture;

TEST_F(MemberWeapon, ItsCellsAreKeptAndTheHitEffectOverItsTargetIsReadFromThem) {
    struct Case {
        const char* what;
        int weaponItem;
        int weaponCell, iconKind;
        int cells[6];  // column, row, hit-effect column, hit-effect row, quarter, hit-effect quarter
        int srcX, srcY;
    };
    // Hit-effect cells lie 6 to a quarter in rows of 2, each 128 texels wide and 80 high. Cell 7
    // is 1 within quarter 1, so column 1, row 0. At effect frame 2 the source starts 32 texels
    // into the cell, which gives 32 + 128 + 256 = 416 for cell 7.
    const Case cases[] = {
        {"no weapon: the hit effect of quarter 2", 0, 10, 3, {2, 1, 0, 0, 0, 2}, 64 - 32, 256},
        {"hit-effect cell 3", 25, 10, 3, {2, 1, 1, 1, 0, 0}, 64 + 128 - 32, 80},
        {"hit-effect cell 7 lies in quarter 1", 25, 27, 7, {3, 0, 1, 0, 1, 1}, 64 + 128 - 32 + 256, 0},
        {"hit-effect cell 12 lies in quarter 2", 25, 50, 12, {2, 0, 0, 0, 2, 2}, 64 - 32, 256},
    };
    CObjectIcDXBtl setUp;
    setUp.SetUpBattle();
    map->roundActive = 1;
    BattleTurnBlock& t = *b->GetTurn();
    t.actor = 0;
    t.partySlot = 0;
    t.phase = 3;
    t.hitEffectFrame = 2;
    map->battleCommand[0] = 0;
    PartyBattler& m = b->party[0];
    m.enemyTarget[0] = 1;
    m.targetOwnSide[0] = 0;
    // Item 0 is filled in to show what an unarmed member takes from it: the weapon cell 10 is
    // used, as column 2, row 1, but kind 3 is not, since the hit effect comes from quarter 2
    // instead.
    map->items[0].weaponCell = 10;
    map->items[0].iconKind = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.weaponItem = c.weaponItem;
        map->items[25].weaponCell = c.weaponCell;
        map->items[25].iconKind = c.iconKind;
        DrawBattlers();
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m.weaponSprite[k], c.cells[k]) << "int " << 14 + k;
        const std::vector<Sprite> sprites = QueuedSprites(*game->pRenderer);
        const int i = IndexOf(sprites, kHitEffectSheetSlot);
        ASSERT_GE(i, 0);
        EXPECT_EQ(sprites[i].srcX, c.srcX);
        EXPECT_EQ(sprites[i].srcY, c.srcY);
        EXPECT_EQ(sprites[i].centreX, b->enemies[1].screenX + 39 + 48);
    }
}

}  // namespace
