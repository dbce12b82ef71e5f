/*
 * Plays the talks that end in a yes or no: the night at the inn, the bosses' questions and the
 * captives' offer to join. Each test stands the party below the speaker, presses confirm and lets
 * ReadTalk turn the pages and answer, where 1 moves the cursor down to yes and 0 confirms without
 * moving it. It then waits for the scene, fade or player control to settle and compares gold,
 * variables and messages with the tables. No battle is fought: its outcome is written straight
 * into the map's state. TakeShown empties the gathered messages, so where it is called decides
 * which talk a check sees.
 */
#include <string>

#include "app/System.h"
#include "field/CEvent001Tables.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/SceneId.h"
#include "tests/field/events/EventTestSupport.h"

// The inn, the party joining and the two questions before the bosses' battles, frame by frame.
namespace {

using eventtest::EventWorld;
using eventtest::Quantity;

class Inn : public EventWorld {
protected:
    bool EnterInn() { return EnterBelow(eventtables::kInnMap, eventtables::kInnKeeper); }
    // The party hurt and poisoned, so that a night's rest shows.
    void Hurt() {
        // The roster gives the character index for each party slot, so only members in the party
        // are hurt.
        for (int s = 0; s < Map()->partyCount; ++s) {
            CharacterRecord& c = Map()->characters[Map()->roster[s]];
            c.hp = 1;
            c.en = 0;
            c.mp = 0;
            c.ailments[0] = 1;
            c.ailments[6] = 1;
        }
    }
    // True only when every member is back at all three maximums with both ailments gone. It is not
    // the opposite of Untouched: a party healed in part fails both, so a half-finished rest cannot
    // pass for either outcome.
    bool Rested() const {
        bool all = true;
        for (int s = 0; s < Map()->partyCount; ++s) {
            const CharacterRecord& c = Map()->characters[Map()->roster[s]];
            all = all && c.hp == c.maxHp && c.en == c.maxEn && c.mp == c.maxMp && c.ailments[0] == 0 &&
                  c.ailments[6] == 0;
        }
        return all;
    }
    bool Untouched() const {
        bool all = true;
        for (int s = 0; s < Map()->partyCount; ++s) {
            const CharacterRecord& c = Map()->characters[Map()->roster[s]];
            all = all && c.hp == 1 && c.ailments[0] == 1;
        }
        return all;
    }
    // Asks for a night and answers; then waits until the inn has let the party go.
    bool Stay(int answer) {
        SilenceEffects();
        if (!Press() || !ReadTalk(answer)) return false;
        // ReadTalk returns once the talk closes, when the night may still be running. Control,
        // event lock, fade and window are therefore awaited together, or the caller would check
        // the party too early.
        return Until(
            [] {
                return Map()->playerControl == 1 && Map()->eventLock == 0 &&
                       Map()->mapHeader.fadeLevel == 0 && Windows().messageState == 0;
            },
            600);
    }
};

TEST_F(Inn, AnswersByGoldAndChoice) {
    struct Case {
        const char* name;
        int gold;
        int answer;
        int message;
        int goldAfter;
        bool rests;
    };
    // A night costs 15: 14 is refused although the answer is yes, 15 leaves exactly 0, and 500
    // with a no shows that the choice alone can keep the gold.
    const Case cases[] = {
        {"too little gold", 14, 1, eventtables::kInnTooLittleGold, 14, false},
        {"just enough", 15, 1, eventtables::kInnPaid, 0, true},
        {"declined", 500, 0, eventtables::kInnDeclined, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(EnterInn());
        // Gold and wounds are set after EnterInn, since entering starts a new game and would wipe
        // them.
        Map()->gold = c.gold;
        Hurt();
        TakeShown();
        const int sounds = seStarts[SeInn];
        ASSERT_TRUE(Stay(c.answer));
        EXPECT_EQ(TakeShown(), (std::set<int>{eventtables::kInnQuestion, c.message}));
        EXPECT_EQ(Map()->gold, c.goldAfter);
        EXPECT_EQ(c.rests ? Rested() : Untouched(), true);
        if (g_pGame->pSound->SoundOn()) {
            EXPECT_EQ(seStarts[SeInn], sounds + (c.rests ? 1 : 0));
        }
        EXPECT_EQ(Windows().memberState, 0);
        EXPECT_EQ(Map()->eventTalkActive, 0);
    }
}

TEST_F(Inn, TheRestIsThreeSpellsInTheDarkAndCanBePaidAgain) {
    ASSERT_TRUE(EnterInn());
    // Enough for two nights: 30 falls to 15, then to 0, and the third request must be refused.
    Map()->gold = 30;
    Hurt();
    // Stay is not used here, as it would wait until the night is over and the dark frames could
    // not be counted.
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk(1));
    // Dark for three spells of 50 frames while nobody moves.
    ASSERT_TRUE(Until([] { return Map()->mapHeader.fadeLevel == 255; }, 60));
    int darkFrames = 0;
    // Counts until the fade in begins; the limit of 400 ends the loop if it never does.
    while (Map()->mapHeader.fadeInOn == 0 && darkFrames < 400) {
        EXPECT_EQ(Map()->playerControl, 0);
        ASSERT_TRUE(Frames(1));
        ++darkFrames;
    }
    // ReadTalk runs a few frames of its own after the answer, so the start of the dark may go
    // uncounted. Hence a range of 120 to 150 frames and not exactly 150.
    EXPECT_GE(darkFrames, 3 * 50 - 30);
    EXPECT_LE(darkFrames, 3 * 50);
    ASSERT_TRUE(Until([] { return Map()->playerControl == 1; }, 60));
    EXPECT_EQ(Map()->gold, 15);
    EXPECT_TRUE(Rested());

    Hurt();
    ASSERT_TRUE(Stay(1));
    EXPECT_EQ(Map()->gold, 0);
    EXPECT_TRUE(Rested());
    // Hurt once more, so that a rest given without payment would show.
    Hurt();
    ASSERT_TRUE(Stay(1));
    EXPECT_EQ(Map()->gold, 0);
    EXPECT_TRUE(Untouched());
}

class Questions : public EventWorld {
protected:
    // The battle scene's return to the map, won or lost.
    static void ReturnFromBattle(bool lost) {
        MapSceneEntity* map = Map();
        g_pGame->pBattleScene->Reset();
        map->ClearWindowState();
        map->battleSetUpDone = 0;
        map->SceneId = scene::kMap;
        // Tells the map that a battle has just ended, with the two flags below giving the outcome.
        // No frame runs in this method, so the map acts on it only when the caller next runs
        // frames.
        map->battleReturned = 1;
        map->scriptedBattleLost = lost ? 1 : 0;
        map->battleResultFlag = lost ? 1 : 0;
        // Starts from a black screen with the fade in running, the same state in which Reenter
        // puts the party on a map.
        map->mapHeader.fadeLevel = 255;
        map->mapHeader.fadeOutOn = 0;
        map->mapHeader.fadeInOn = 1;
        g_pGame->pSystem->runtime.bgmTrack = g_pGame->pSystem->runtime.bgmTrackBeforeBattle;
    }
};

TEST_F(Questions, DecliningAsksAgainAcceptingFightsAndTheOutcomeDecides) {
    for (const eventtables::QuestionRow& row : eventtables::Questions()) {
        SCOPED_TRACE("map " + std::to_string(row.map));
        ASSERT_TRUE(EnterBelow(row.map, row.object));

        // No: nothing happens, and the question can be asked again.
        TakeShown();
        ASSERT_TRUE(Press());
        ASSERT_TRUE(ReadTalk(0));
        // Long enough for a battle started by mistake to show up in the checks below.
        ASSERT_TRUE(Frames(40));
        EXPECT_EQ(TakeShown(), std::set<int>{row.question});
        EXPECT_EQ(Map()->SceneId, scene::kMap);
        EXPECT_EQ(Map()->eventBattleKind, 0);
        EXPECT_EQ(Map()->playerControl, 1);
        EXPECT_EQ(Windows().memberState, 0);

        // Yes: the battle of the row, with its music.
        ASSERT_TRUE(Press());
        // Asked again on the same visit, which proves that the no left the question open.
        ASSERT_TRUE(ReadTalk(1));
        ASSERT_TRUE(Until([] { return Map()->SceneId == scene::kBattle; }, 120));
        EXPECT_EQ(Map()->formationId, row.formation);
        EXPECT_EQ(Map()->battleKind, 0);
        // The row's battleKind is compared with the music track, while the map's own battleKind
        // stays 0.
        EXPECT_EQ(g_pGame->pSystem->runtime.bgmTrack.load(), row.battleKind);

        // Lost: the lost talk, then the title.
        ReturnFromBattle(true);
        // Drops the question gathered before the battle, so that only the talk after it is
        // compared.
        TakeShown();
        ASSERT_TRUE(Until([] { return Windows().messageState != 0; }, 60));
        ASSERT_TRUE(ReadTalk());
        EXPECT_EQ(TakeShown(), std::set<int>{row.lostMessage});
        ASSERT_TRUE(Until([] { return Map()->SceneId == scene::kTitle; }, 60));
        EXPECT_EQ(Map()->mapId, 0);
        EXPECT_EQ(Map()->scriptedBattleLost, 0);

        // Won: the reward and the variable.
        ASSERT_TRUE(EnterBelow(row.map, row.object));
        ASSERT_TRUE(Press());
        ASSERT_TRUE(ReadTalk(1));
        ASSERT_TRUE(Until([] { return Map()->SceneId == scene::kBattle; }, 120));
        ReturnFromBattle(false);
        TakeShown();
        ASSERT_TRUE(Until([] { return Windows().messageState != 0; }, 60));
        ASSERT_TRUE(ReadTalk());
        ASSERT_TRUE(Frames(5));
        EXPECT_EQ(TakeShown(), std::set<int>{row.wonMessage});
        EXPECT_EQ(Map()->SceneId, scene::kMap);
        // Exactly one, as the new game above is expected to hold none of the reward.
        EXPECT_EQ(Quantity(Map(), row.rewardItem), 1);
        EXPECT_EQ(Map()->EventVariables[row.variable], 1);
        EXPECT_EQ(Map()->battleReturned, 0);
        EXPECT_EQ(Map()->playerControl, 1);

        // Beaten, the boss asks nothing more.
        ASSERT_TRUE(Press());
        ASSERT_TRUE(Frames(30));
        EXPECT_TRUE(TakeShown().empty());
    }
}

class Joining : public EventWorld {};

TEST_F(Joining, TheCaptivesJoinOnYesAndAskAgainAfterNo) {
    ASSERT_TRUE(EnterBelow(eventtables::kJoinMap, eventtables::kJoinObject));
    TakeShown();
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk(0));
    ASSERT_TRUE(Frames(10));
    // Messages 92 and 93 lead up to the question in both runs; only the third depends on the
    // answer.
    EXPECT_EQ(TakeShown(), (std::set<int>{92, 93, eventtables::kJoinDeclined}));
    EXPECT_EQ(Map()->characterAbsent[43], 1);
    EXPECT_EQ(Map()->characterAbsent[44], 1);
    // Variable 22 records the joining, so it must stay 0 after a no for the offer to be made
    // again.
    EXPECT_EQ(Map()->EventVariables[22], 0);

    SilenceEffects();
    const int sounds = seStarts[SeItem];
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk(1));
    ASSERT_TRUE(Frames(10));
    EXPECT_EQ(TakeShown(), (std::set<int>{92, 93, eventtables::kJoinAccepted}));
    EXPECT_EQ(Map()->characterAbsent[43], 0);
    EXPECT_EQ(Map()->characterAbsent[44], 0);
    EXPECT_EQ(Map()->EventVariables[22], 1);
    EXPECT_EQ(Map()->playerControl, 1);
    EXPECT_EQ(Windows().messageState, 0);
    if (g_pGame->pSound->SoundOn()) {
        EXPECT_EQ(seStarts[SeItem], sounds + 1);
    }
    // They have left the cave.
    EXPECT_EQ(Page(1).eventParam, 0);
    EXPECT_EQ(Page(2).triggerKind, 1);
}

}  // namespace
