/*
 * Checks the pace and bookkeeping of the main loop by stepping a started game on a clock that
 * moves only when told to, when the game sleeps or when it reads the counter. The tests set timer
 * mode, frame skip, window activity or scene directly in the game's state, step some frames, and
 * compare the loop's start times and counters with exact values. Tests with a case table start the
 * game once and run the cases in sequence, so each case must set the state it depends on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/GameMain.h"
#include "app/System.h"
#include "state/MapSceneEntity.h"
#include "tests/app/FakeClock.h"
#include "tests/state/GameIniRecord.h"

namespace {

// A started game on a fake clock, in a fresh folder.
class GameLoop : public testing::Test {
protected:
    // A fatal assertion here only leaves this helper, so tests call it inside
    // ASSERT_NO_FATAL_FAILURE to stop as well. The clock is set before the harness receives its
    // address.
    void Start(uint32_t clockStartMs = 0) {
        clock_ = FakeClock(clockStartMs);
        ASSERT_TRUE(harness_.MakeGameFolder(SELVO_GAME_DIR));
        ASSERT_TRUE(harness_.WriteFile("Game.ini", SilentGameIni()));
        ASSERT_TRUE(harness_.Start(&clock_));
    }
    System* Sys() const { return g_pGame->pSystem; }
    MainLoopState& Loop() const { return GetMainLoopState(); }

    // The lengths of the next n frames, from the frame start times; the first of them uses pattern entry 0.
    std::vector<uint32_t> FrameLengths(size_t n) {
        // Runs n + 1 frames: the first only supplies a start time to measure from. The unsigned
        // subtraction stays right across a clock wrap: from 0xFFFFFFF8 to 8 is 16.
        std::vector<uint32_t> lengths;
        Loop().patternIndex = 0;
        EXPECT_TRUE(harness_.Step(1));
        uint32_t previous = Loop().frameStartMs;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_TRUE(harness_.Step(1));
            lengths.push_back(Loop().frameStartMs - previous);
            previous = Loop().frameStartMs;
        }
        return lengths;
    }

    // Declared before the harness, which holds a pointer to it, so that it is destroyed after the
    // harness.
    FakeClock clock_;
    GameHarness harness_;
};

}  // namespace

TEST_F(GameLoop, FramePatternsAndTimerModesPaceTheFrames) {
    struct Case {
        const char* what;
        int timerMode;
        int framePattern;
        bool active;
        std::vector<uint32_t> lengths;
    };
    // The expected lengths of pattern 2 come from the game's own table of 27 extras on a base of
    // 16 ms. Expecting the sequence twice, 54 frames, shows that the index returns to entry 0
    // after entry 26.
    std::vector<uint32_t> all27;
    for (int i = 0; i < 27; ++i) all27.push_back(16u + static_cast<uint32_t>(FrameExtraMs[i]));
    std::vector<uint32_t> twice27 = all27;
    twice27.insert(twice27.end(), all27.begin(), all27.end());
    // Pattern 1 repeats 16, 17, 17, which makes 50 ms for three frames, or 60 frames a second. The
    // inactive cases expect a plain 16 ms even in the mode that otherwise does not wait.
    const Case cases[] = {
        {"pattern 1", 0, 1, true, {16, 17, 17, 16, 17, 17}},
        {"pattern 2", 0, 2, true, twice27},
        {"pattern 0", 0, 0, true, {16, 16, 16}},
        {"Sleep mode ignores the pattern", 2, 2, true, {16, 16, 16}},
        {"no wait", 3, 1, true, {0, 0, 0}},
        {"inactive, no wait mode", 3, 1, false, {16, 16, 16}},
        {"inactive, pattern 1", 0, 1, false, {16, 16, 16}},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sys()->display.timerMode = c.timerMode;
        Sys()->display.framePattern = c.framePattern;
        Sys()->runtime.windowActive = c.active ? 1 : 0;
        // Lets one frame pass under the new settings before measuring, so the previous case does
        // not reach into the lengths.
        ASSERT_TRUE(harness_.Step(1));
        const std::vector<uint32_t> lengths = FrameLengths(c.lengths.size());
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST_F(GameLoop, AClockWrapEndsNoWaitEarlyOrLate) {
    // The clock starts 41 ms before it wraps to 0, and the six measured frames last 100 ms
    // together, so the wrap falls inside the run.
    ASSERT_NO_FATAL_FAILURE(Start(0xFFFFFFFFu - 40));
    Sys()->display.timerMode = 0;
    Sys()->display.framePattern = 1;
    EXPECT_EQ(FrameLengths(6), (std::vector<uint32_t>{16, 17, 17, 16, 17, 17}));
    EXPECT_LT(Loop().frameStartMs, 100u) << "the clock has wrapped";
}

TEST_F(GameLoop, PerformanceCounterModeWaitsOneSixtiethOfASecond) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Sys()->display.timerMode = 1;
    // 6,000,000 counts a second over 60 frames gives 100,000 counts a frame.
    ASSERT_EQ(Loop().ticksPerFrame, FakeClock::kFrequency / 60);
    ASSERT_TRUE(harness_.Step(1));
    uint32_t previous = Loop().frameStartTicks;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(harness_.Step(1));
        const uint32_t ticks = Loop().frameStartTicks - previous;
        EXPECT_GE(ticks, Loop().ticksPerFrame);
        // The wait may overshoot because the clock advances in steps; the allowance of 6,000
        // counts is 1 ms.
        EXPECT_LT(ticks, Loop().ticksPerFrame + FakeClock::kFrequency / 1000) << "less than 1 ms over";
        previous = Loop().frameStartTicks;
    }
}

TEST_F(GameLoop, FrameSkipDropsExactlyTheNextFramesDrawing) {
    struct Case {
        const char* what;
        int timerMode;
        int frameSkip;
        std::vector<int> lateFrames;  // frames (from 1) that take 40 ms
        std::vector<int> drawn;       // frames (from 1) that are drawn
    };
    // In the second case frame 2 is late, so frame 3 is not drawn; frame 3 is late too, although
    // skipped, so frame 4 is dropped as well and drawing resumes at 5.
    const Case cases[] = {
        {"one late frame", 0, 1, {2}, {1, 2, 4, 5, 6}},
        {"a skipped frame that is late itself", 0, 1, {2, 3}, {1, 2, 5, 6}},
        {"Sleep mode", 2, 1, {3}, {1, 2, 3, 5, 6}},
        {"frame skip off", 0, 0, {2}, {1, 2, 3, 4, 5, 6}},
        {"no wait mode never skips", 3, 1, {2}, {1, 2, 3, 4, 5, 6}},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sys()->display.timerMode = c.timerMode;
        Sys()->runtime.frameSkip = c.frameSkip;
        // A skip left pending by the last frame of the previous case would otherwise hide frame 1
        // of this one.
        Loop().skipNextDraw = 0;
        int frame = 0;
        // Runs inside Step and reads the loop variable by reference, so the 40 ms are added within
        // the frame being stepped.
        Loop().afterScene = [&] {
            for (int late : c.lateFrames) {
                if (late == frame) clock_.AdvanceMs(40);
            }
        };
        std::vector<int> drawn;
        for (frame = 1; frame <= 6; ++frame) {
            const uint64_t before = Loop().framesDrawn;
            ASSERT_TRUE(harness_.Step(1));
            if (Loop().framesDrawn != before) drawn.push_back(frame);
        }
        // The callback refers to locals of this turn and must be gone before they are.
        Loop().afterScene = nullptr;
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(GameLoop, PlayTimeStopsOnTheTitleAndKeepsAFullHighWord) {
    struct Case {
        const char* what;
        int32_t sceneId;
        uint32_t low, high;
        uint32_t lowAfter, highAfter;
    };
    // Scene ids 0 and 2 run no scene, so these cases exercise the counter alone. The two words act
    // as one 64-bit count until the high word is full: then the low word still wraps to 0 and the
    // high word stays.
    const Case cases[] = {
        {"title", 1, 5, 0, 5, 0},
        {"no scene", 0, 5, 0, 6, 0},
        {"low word carries", 2, 0xFFFFFFFFu, 7, 0, 8},
        {"full high word stays", 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_pGame->pMapScene->SceneId = c.sceneId;
        Sys()->runtime.playFramesLow = c.low;
        Sys()->runtime.playFramesHigh = c.high;
        ASSERT_TRUE(harness_.Step(1));
        EXPECT_EQ(Sys()->runtime.playFramesLow, c.lowAfter);
        EXPECT_EQ(Sys()->runtime.playFramesHigh, c.highAfter);
    }
}

TEST_F(GameLoop, AnInactiveWindowRunsNoSceneAndDrawsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(harness_.Step(1));
    Sys()->runtime.windowActive = 0;
    Loop().skipNextDraw = 1;
    const uint64_t drawn = Loop().framesDrawn;
    ASSERT_TRUE(harness_.Step(3));
    EXPECT_EQ(Loop().framesDrawn, drawn);
    EXPECT_EQ(Loop().skipNextDraw, 1) << "a pending skip waits for an active frame";
    Sys()->runtime.windowActive = 1;
    // The first active frame uses up the pending skip and the second is drawn, hence one more
    // drawn frame after two steps.
    ASSERT_TRUE(harness_.Step(2));
    EXPECT_EQ(Loop().framesDrawn, drawn + 1);
}

TEST_F(GameLoop, ALostDeviceComesBackWithItsTextures) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(harness_.Step(1));
    Sys()->display.deviceLost = 1;
    // Cleared first, so that the 1 found afterwards must have been set during the recovering
    // frame.
    g_pGame->pMapScene->messageTextState.instantPage = 0;
    ASSERT_TRUE(harness_.Step(1));
    EXPECT_EQ(Sys()->display.deviceLost, 0);
    EXPECT_EQ(g_pGame->pMapScene->textureLoadPending, 0);
    EXPECT_EQ(g_pGame->pMapScene->messageTextState.instantPage, 1);
    EXPECT_TRUE(harness_.Step(1));
}
