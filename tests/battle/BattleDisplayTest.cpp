/*
 * Checks what the battle display queues for drawing and how it colours numbers. Each test writes
 * battle state directly, runs one drawing or status step, then reads back the renderer's sprite
 * list or the shared number-colour latches. Most cases first set the battle up again, so that an
 * actor, phase or result from the previous case cannot leak in. The latches live outside the
 * battle scene, so the number test resets them itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BattleLatches.h"
#include "battle/CObjectIcDXBtl.h"
#include "battle/CObjectIcDXBtl30.h"
#include "battle/CObjectIcDXBtl40.h"
#include "battle/GameBattleScene.h"
#include "media/TextureSlots.h"
#include "tests/battle/BattleTestSupport.h"

namespace {

class BattleDisplay : public battletest::BattleFixture {
protected:
    // The battle set up again with its round under way; its turn block.
    BattleTurnBlock& StartRoundAfresh() {
        // Clearing the flag makes the battle count as not yet set up, so the set-up below runs
        // again. The round is marked active only afterwards, and callers change the turn block
        // after this returns.
        map->battleSetUpDone = 0;
        CObjectIcDXBtl setUp;
        setUp.SetUpBattle();
        map->roundActive = 1;
        return *b->GetTurn();
    }
};

TEST_F(BattleDisplay, TheBackdropOfAGroupComesFromItsSlot) {
    struct Case {
        int group;
        int slot;
    };
    // Groups 0 to 15 map to slot 280 plus the group, so 3 gives 283 and 15 gives 295. Numbers
    // outside that range, on either side, fall back to 280.
    const Case cases[] = {{0, 280}, {3, 283}, {15, 295}, {16, 280}, {-1, 280}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        game->pRenderer->ClearSprites();
        DrawBattleBackdrop(c.group);
        ASSERT_EQ(game->pRenderer->spriteCount, 1u);
        EXPECT_EQ(game->pRenderer->spriteTexture[0], c.slot);
        EXPECT_EQ(game->pRenderer->spriteColour[0], 0xFFFFFFFFu);
    }
}

TEST_F(BattleDisplay, AnEnemyOnNoSheetIsNotDrawn) {
    struct Case {
        const char* name;
        int slot1Sheet;
        int onSheet200;
        // A difference from the first case's total, not a total itself.
        int sprites;  // all of the battler display
    };
    const Case cases[] = {
        {"every slot on sheet 200", 200, 6, 0},
        {"slot 1 on no sheet", kNoEnemySheet, 5, -1},
    };
    // Filled in by the first case and compared against by the later one, so the case with every
    // enemy on a sheet has to stay first.
    uint32_t allSprites = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRoundAfresh();
        map->roundActive = 0;
        map->formationTexture[0][1] = c.slot1Sheet;
        DrawBattlers();
        int onSheet = 0;
        for (uint32_t i = 0; i < game->pRenderer->spriteCount; ++i) {
            onSheet += game->pRenderer->spriteTexture[i] == 200;
            EXPECT_NE(game->pRenderer->spriteTexture[i], kNoEnemySheet);
        }
        EXPECT_EQ(onSheet, c.onSheet200);
        if (&c == &cases[0]) allSprites = game->pRenderer->spriteCount;
        // Adding -1 to the unsigned total wraps round to one less, which is the count wanted.
        EXPECT_EQ(game->pRenderer->spriteCount, allSprites + c.sprites) << "only its sprite is missing";
    }
}

TEST_F(BattleDisplay, ALandedCriticalBlowFlashesTheScreenForItsImpactFrame) {
    struct Case {
        const char* name;
        bool memberActs;
        int command;  // the member's command, or 0 for an enemy's attack and 1 for its spell
        int critical;
        int succeeded;
        int hitTaken;
        int phase;
        int phaseFrame;
        bool white;
    };
    // The first row meets every condition for the flash: an attack that is critical, succeeds and
    // is taken by its target, on frame 0 of phase 6. The other member rows each break one of them.
    const Case cases[] = {
        {"a member's critical blow", true, 0, 1, 1, 1, 6, 0, true},
        {"one frame later", true, 0, 1, 1, 1, 6, 1, false},
        {"an ordinary blow", true, 0, 0, 1, 1, 6, 0, false},
        {"a critical miss", true, 0, 1, 0, 1, 6, 0, false},
        {"a critical blow evaded", true, 0, 1, 1, 0, 6, 0, false},
        {"a critical spell", true, 1, 1, 1, 1, 6, 0, false},
        {"an enemy's critical blow", false, 0, 1, 1, 1, 6, 0, true},
        {"an enemy's critical spell", false, 1, 1, 1, 1, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleTurnBlock& t = StartRoundAfresh();
        t.phase = c.phase;
        t.phaseFrame = c.phaseFrame;
        if (c.memberActs) {
            t.actor = 2;
            map->battleCommand[2] = c.command;
            b->party[2].critical = c.critical;
            b->party[2].actSucceeded = c.succeeded;
            b->party[2].enemyTarget[0] = 1;
            // Whether the blow landed is recorded on the target, so this has to be the same enemy
            // the actor's target entry names.
            b->enemies[1].hitTaken = c.hitTaken;
        } else {
            t.actor = 6;
            t.actorEnemy = 1;
            // Exactly one of the two flags is set, which makes the enemy's act either an attack or
            // a spell.
            b->enemies[1].actAttack[0] = c.command == 0;
            b->enemies[1].actMagic[0] = c.command == 1;
            b->enemies[1].critical = c.critical;
            b->enemies[1].actSucceeded = c.succeeded;
            b->enemies[1].partyTarget[0] = 3;
            b->party[3].hitTaken = c.hitTaken;
        }
        game->pRenderer->ClearSprites();
        CObjectIcDXBtl30 battlers;
        battlers.DrawFlashOverlay();
        ASSERT_EQ(game->pRenderer->spriteCount, 1u) << "one quad on every frame of an active round";
        EXPECT_EQ(game->pRenderer->spriteTexture[0], kSystemAtlasSlot);
        // The top byte is alpha: the quad is queued either way, opaque white for the flash and
        // fully transparent otherwise. The sprite count alone therefore can't tell the two apart.
        EXPECT_EQ(game->pRenderer->spriteColour[0], c.white ? 0xFFFFFFFFu : 0x00FFFFFFu);
    }

    // Outside an active round nothing is queued.
    map->roundActive = 0;
    game->pRenderer->ClearSprites();
    CObjectIcDXBtl30 battlers;
    battlers.DrawFlashOverlay();
    EXPECT_EQ(game->pRenderer->spriteCount, 0u);
}

TEST_F(BattleDisplay, TheNumbersTakeTheColourOfWhatTheActionDid) {
    struct Case {
        const char* name;
        int itemType;  // of the acting member's item, 0 for none
        // Negative numbers stand for recovery. A value of -12 is turned into 12 for display, and
        // its colour then carries the meaning the sign had.
        int targetNumber;
        int drainHp, drainMp, drainEn;
        int casterNumber;
        uint32_t colour;
        uint32_t drainColour;
        int shownTarget;
        int shownCaster;
    };
    const Case cases[] = {
        {"damage", 0, 12, 0, 0, 0, 0, 0xFFFFFFFF, 0, 12, 0},
        {"healing turns positive and green", 0, -12, 0, 0, 0, 0, 0xFF00FF9F, 0, 12, 0},
        {"MP from an item is cyan", 4, -12, 0, 0, 0, 0, 0xFF00FFFF, 0, 12, 0},
        {"another item heals in green", 2, -12, 0, 0, 0, 0, 0xFF00FF9F, 0, 12, 0},
        {"a drain of HP", 0, 12, 1, 0, 0, -12, 0xFFFFFFFF, 0xFF00FF9F, 12, 12},
        {"a drain of MP", 0, 12, 0, 1, 0, -12, 0xFFFFFFFF, 0xFF00FFFF, 12, 12},
        {"a drain of EN", 0, 12, 0, 0, 1, -12, 0xFFFFFFFF, 0xFFFFFF00, 12, 12},
    };
    constexpr int kItem = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleTurnBlock& t = StartRoundAfresh();
        map->items[kItem].type = c.itemType;
        t.actor = 1;
        // Id 0 means no item, so item type 4 can turn the number cyan only in the rows that give
        // the member one.
        b->party[1].itemId[0] = c.itemType != 0 ? kItem : 0;
        b->party[1].shownNumber = c.casterNumber;
        b->enemies[0].shownNumber = c.targetNumber;
        t.drainHp = c.drainHp;
        t.drainMp = c.drainMp;
        t.drainEn = c.drainEn;
        battle::g_battleLatches.drainNumberColor = 0;
        // The first update runs at the start of the action and has to write white over the 0 put
        // in the latch below; the second, in phase 5, picks the colour by what the action did.
        t.phase = 0;
        t.phaseFrame = 1;
        battle::g_battleLatches.battleNumberColor = 0;
        {
            CObjectIcDXBtl40 status;
            status.UpdateStatus();
        }
        EXPECT_EQ(battle::g_battleLatches.battleNumberColor, 0xFFFFFFFFu) << "every action starts white";
        t.phase = 5;
        // A new object does the second update, so the colours checked below are those kept in the
        // shared latches, not in the object.
        CObjectIcDXBtl40 status;
        status.UpdateStatus();
        EXPECT_EQ(battle::g_battleLatches.battleNumberColor, c.colour);
        // Rows without a drain leave the drain colour at 0 and skip this check.
        if (c.drainColour != 0) {
            EXPECT_EQ(battle::g_battleLatches.drainNumberColor, c.drainColour);
        }
        EXPECT_EQ(b->enemies[0].shownNumber, c.shownTarget);
        EXPECT_EQ(b->party[1].shownNumber, c.shownCaster);
    }
}

}  // namespace
