/*
 * Steps the window, key repeat, confirm press and cursor pulse rules one frame at a time with
 * made-up input, without building a game or a renderer. The caller owns the state, progress and
 * counters and passes them by reference, so each test carries them from one frame to the next.
 * Window tests turn strings of letters into inputs and compare the state and progress after each
 * frame. Repeat tests turn a string of directions, or direction bits, into the frames on which the
 * cursor moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/System.h"
#include "ui/WindowStateMachine.h"

namespace {

// One frame of input: 'o' open press, 'h' opener held, 'c' close press, 'w' a closing button held.
window::WindowInputs InputsOf(const std::string& held) {
    // The order of the four values is that of the letters o, h, c, w; an empty string means that
    // everything is released.
    return {held.find('o') != std::string::npos, held.find('h') != std::string::npos,
            held.find('c') != std::string::npos, held.find('w') != std::string::npos};
}

// The input of one frame and the state and progress expected after its update.
struct Step {
    std::string held;
    int32_t state;
    int32_t progress;
};

}  // namespace

// State and progress carry over within a case, so one wrong frame usually upsets those after it. A
// press and a held key are separate inputs: a held opener alone does not open a closed window.
TEST(WindowStateMachine, EachStateStepsItsProgressAndWaitsForTheRightKeys) {
    struct Case {
        const char* name;
        int32_t startState;
        int32_t startProgress;
        std::vector<Step> frames;
    };
    std::vector<Step> opening;
    opening.push_back({"oh", window::kOpening, 1});
    // The press frame already made progress 1, so 8 is reached on the 8th step while the state is
    // still opening; only the next step changes the state.
    for (int p = 2; p <= 8; ++p) opening.push_back({"h", window::kOpening, p});
    opening.push_back({"h", window::kOpened, 8});  // the 9th step
    opening.push_back({"h", window::kOpened, 8});  // held: stays waiting
    opening.push_back({"h", window::kOpened, 8});
    opening.push_back({"", window::kActive, 8});  // released: active
    opening.push_back({"", window::kActive, 8});

    std::vector<Step> closing;
    // Closing mirrors this: 8 becomes 7 on the press frame, and 0 is shown for one frame before
    // the state changes.
    closing.push_back({"cw", window::kClosing, 7});
    for (int p = 6; p >= 0; --p) closing.push_back({"w", window::kClosing, p});
    closing.push_back({"w", window::kClosedWaiting, 0});  // the 9th step
    closing.push_back({"w", window::kClosedWaiting, 0});
    closing.push_back({"", window::kClosed, 0});
    closing.push_back({"h", window::kClosed, 0});  // no open press, stays closed

    const Case cases[] = {
        {"opening from progress 0 takes 9 steps and waits for release", window::kClosed, 0, opening},
        {"closing from progress 8 takes 9 steps and waits for release", window::kActive, 8, closing},
        {"a locked window never opens",
         window::kLocked,
         0,
         {{"oh", window::kLocked, 0}, {"o", window::kLocked, 0}, {"ocw", window::kLocked, 0}}},
        {"an active window ignores an open press", window::kActive, 8, {{"oh", window::kActive, 8}}},
        {"a closed window ignores a close press", window::kClosed, 0, {{"cw", window::kClosed, 0}}},
        {"an opening window grows whatever is held",
         window::kOpening,
         6,
         {{"c", window::kOpening, 7},
          {"", window::kOpening, 8},
          {"", window::kOpened, 8},
          {"", window::kActive, 8}}},
        {"a close press at progress 0 closes at once",
         window::kActive,
         0,
         {{"c", window::kClosedWaiting, 0}, {"", window::kClosed, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t state = c.startState;
        int32_t progress = c.startProgress;
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            window::UpdateWindow(state, progress, InputsOf(c.frames[frame].held));
            EXPECT_EQ(state, c.frames[frame].state);
            EXPECT_EQ(progress, c.frames[frame].progress);
        }
    }
}

// The return value flags single frames: the accepted open press, the accepted close press and the
// end of closing.
TEST(WindowStateMachine, ReportsTheFramesThatPlayTheSoundAndCloseTheWindow) {
    int32_t state = 0, progress = 0;
    EXPECT_EQ(window::UpdateWindow(state, progress, {true, true, false, false}), window::kOpenAccepted);
    // The open press stays on here, yet the sound must not be reported again while the window
    // grows or waits.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window::UpdateWindow(state, progress, {true, true, false, false}), 0);
    window::UpdateWindow(state, progress, {});
    ASSERT_EQ(state, 4);
    EXPECT_EQ(window::UpdateWindow(state, progress, {false, false, true, true}), window::kCloseAccepted);
    int closedOn = -1;
    for (int i = 0; i < 10; ++i) {
        if (window::UpdateWindow(state, progress, {false, false, false, true}) & window::kWindowClosed) {
            // Keeps the last reporting frame, so 7 also shows that the two waiting frames after it
            // report nothing.
            closedOn = i;
        }
    }
    EXPECT_EQ(closedOn, 7);  // the 9th close step
    EXPECT_EQ(state, 16);
}

namespace {

struct RepeatTrace {
    std::vector<int> moves;  // frames on which the cursor moved
    std::vector<int> signs;
};

// Runs a repeat counter over a per-frame direction pattern ('-' lower, '+' higher, ' ' none).
RepeatTrace RunRepeat(int32_t& counter, window::RepeatPhase& phase, const std::string& pattern,
                      const window::RepeatRule& rule = window::kMenuRepeat) {
    // Confirm is passed as not held throughout. The counter and phase belong to the caller and
    // keep their values after the run.
    RepeatTrace trace;
    for (size_t f = 0; f < pattern.size(); ++f) {
        const int move =
            window::StepRepeat(counter, phase, pattern[f] == '-', pattern[f] == '+', false, rule);
        if (move != 0) {
            trace.moves.push_back(static_cast<int>(f));
            trace.signs.push_back(move);
        }
    }
    return trace;
}

}  // namespace

TEST(KeyRepeat, MovesAtOnceAfterTheReadyFramesAndThenAtTheFastRate) {
    struct Case {
        const char* name;
        window::RepeatRule rule;
        std::string pattern;
        std::vector<int> moves;
    };
    // The idle first frame makes the counter ready, so the press on frame 1 moves at once. The
    // menu rule then waits 48 frames and repeats every 3 (49, 52), the battle rule waits 56 and
    // repeats every 4 (57, 61). After a release on frame 56, the press on 57 moves at once and the
    // slow wait starts over: 57 + 48 = 105.
    const Case cases[] = {
        {"menu: held 60 frames", window::kMenuRepeat, " " + std::string(60, '+'), {1, 49, 52, 55, 58}},
        {"battle: held 70 frames", window::kBattleRepeat, " " + std::string(70, '+'), {1, 57, 61, 65, 69}},
        {"a one-frame release moves at once again",
         window::kMenuRepeat,
         " " + std::string(10, '+') + " " + std::string(5, '+'),
         {1, 12}},
        {"a release resets the fast phase",
         window::kMenuRepeat,
         " " + std::string(55, '+') + " " + std::string(50, '+'),
         {1, 49, 52, 55, 57, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t counter = 0;
        window::RepeatPhase phase;
        EXPECT_EQ(RunRepeat(counter, phase, c.pattern, c.rule).moves, c.moves);
        EXPECT_LE(counter, c.rule.ready);
    }
}

TEST(KeyRepeat, FromTheFirstPressFrameMovesAt0And48And51) {
    // Starting at the menu rule's ready count stands in for the idle frame, so frame 0 moves.
    int32_t counter = 48;
    window::RepeatPhase phase;
    const RepeatTrace trace = RunRepeat(counter, phase, std::string(58, '-'));
    EXPECT_EQ(trace.moves, (std::vector<int>{0, 48, 51, 54, 57}));
    EXPECT_EQ(trace.signs, (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST(KeyRepeat, ConfirmHeldStopsTheMoveButNotTheCount) {
    int32_t counter = 48;
    window::RepeatPhase phase;
    // Confirm suppresses the move but leaves the counter ready, so the direction still held moves
    // on the next frame without a new press.
    EXPECT_EQ(window::StepRepeat(counter, phase, false, true, true), 0);
    EXPECT_EQ(counter, 48);
    EXPECT_EQ(window::StepRepeat(counter, phase, false, true, false), 1);
}

TEST(KeyRepeat, AHeldVerticalKeyDoesNotSlowAHorizontalRepeat) {
    InputState input{};
    int32_t vertical = 48, horizontal = 48;
    std::vector<int> horizontalMoves;
    for (int frame = 0; frame < 60; ++frame) {
        // Right held throughout; down is tapped on and off every other frame.
        input.dirBits = 0x08 | ((frame % 2) ? 0x02 : 0);
        // Stepped first on the same input, with its result dropped, so that any effect of the
        // tapped key on the horizontal repeat would show in the moves below.
        window::StepVerticalRepeat(vertical, input);
        if (window::StepHorizontalRepeat(horizontal, input) != 0) horizontalMoves.push_back(frame);
    }
    EXPECT_EQ(horizontalMoves, (std::vector<int>{0, 48, 51, 54, 57}));
}

TEST(KeyRepeat, ListOfNineHeldDownFromEntryZero) {
    InputState input{};
    input.dirBits = 0x02;
    int32_t counter = 48, cursor = 0;
    std::vector<int> cursorByFrame;
    for (int frame = 0; frame < 55; ++frame) {
        // Adding 9 before the remainder keeps a step of -1 from entry 0 in range: it would give 8.
        cursor = (cursor + window::StepVerticalRepeat(counter, input) + 9) % 9;
        cursorByFrame.push_back(cursor);
    }
    EXPECT_EQ(cursorByFrame[0], 1);
    EXPECT_EQ(cursorByFrame[47], 1);
    EXPECT_EQ(cursorByFrame[48], 2);
    EXPECT_EQ(cursorByFrame[50], 2);
    EXPECT_EQ(cursorByFrame[51], 3);
    EXPECT_EQ(cursorByFrame[54], 4);
}

// A press acts on its first frame and sets a flag in consumedBits; the flag blocks the held frames
// after it and is dropped once confirm is up.
TEST(ConfirmPress, ActsOncePerPress) {
    InputState input{};
    const int held[] = {1, 1, 1, 0, 1, 0, 0, 1};
    const bool acts[] = {true, false, false, false, true, false, false, true};
    for (int f = 0; f < 8; ++f) {
        SCOPED_TRACE(f);
        // Another button is down on the release frames, so it must neither act as confirm nor keep
        // the flag set.
        input.buttonBits = held[f] ? 0x01 : 0x02;
        EXPECT_EQ(window::TakeConfirmPress(input), acts[f]);
        EXPECT_EQ(input.consumedBits & kConfirmActedOn, held[f]);
    }
}

// Steps of 4 need 32 frames each way. The value alone does not tell the direction, as 4 comes on
// frame 0 going up and on frame 62 going down.
TEST(CursorPulse, RunsUpAndDownBetween0And128) {
    int32_t pulse = 0;
    std::vector<int32_t> values;
    // Two full cycles and two frames more, so both turning points are passed twice.
    for (int f = 0; f < 130; ++f) {
        window::AdvanceCursorPulse(pulse);
        values.push_back(pulse);
    }
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[31], 128);
    EXPECT_EQ(values[32], 124);
    EXPECT_EQ(values[63], 0);
    EXPECT_EQ(values[64], 4);  // 64 frames a cycle
    for (int32_t v : values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 128);
    }
}
