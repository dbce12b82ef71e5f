/*
 * Holds the per-frame rules for opening and closing windows, repeating held directions, taking a
 * confirm press once and pulsing the cursor. Callers own the state, progress and counters and pass
 * them by reference, while the repeat phases and pulse direction live in g_windowLatches, shared
 * by all callers.
 */
#include "ui/WindowStateMachine.h"

#include "app/InputBits.h"
#include "app/System.h"

namespace window {

WindowLatches g_windowLatches;

void ResetWindowLatches() {
    g_windowLatches = WindowLatches{};
}

namespace {

constexpr int32_t kPulseTop = 128;
constexpr int32_t kPulseStep = 4;
}  // namespace

// Progress reaches 8 on the eighth step with the state still kOpening; the ninth finds it full and
// moves to kOpened.
void OpenStep(int32_t& state, int32_t& progress) {
    state = kOpening;
    if (progress > 7) {
        progress = kFullProgress;
        state = kOpened;
    } else {
        ++progress;
    }
}

bool CloseStep(int32_t& state, int32_t& progress) {
    state = kClosing;
    if (progress < 1) {
        progress = 0;
        state = kClosedWaiting;
        return true;
    }
    --progress;
    return false;
}

int UpdateWindow(int32_t& state, int32_t& progress, const WindowInputs& inputs) {
    switch (state) {
        case kClosed:
            if (!inputs.open) return 0;
            OpenStep(state, progress);
            return kOpenAccepted;
        case kOpening:
            OpenStep(state, progress);
            return 0;
        case kOpened:
            // Waiting for the release keeps the press that opened the window from also closing it
            // when one button does both.
            if (!inputs.openerHeld) state = kActive;
            return 0;
        case kActive:
            if (!inputs.close) return 0;
            return kCloseAccepted | (CloseStep(state, progress) ? kWindowClosed : 0);
        case kClosing:
            return CloseStep(state, progress) ? kWindowClosed : 0;
        case kClosedWaiting:
            if (!inputs.closersHeld) state = kClosed;
            return 0;
        default:
            return 0;
    }
}

int StepRepeat(int32_t& counter, RepeatPhase& phase, bool towardLower, bool towardHigher, bool blocked,
               const RepeatRule& rule) {
    if (!towardLower && !towardHigher) {
        counter = rule.ready;
        phase.fast = false;
        return 0;
    }
    int move = 0;
    // A blocked counter waits at ready, so a direction still held moves on the first unblocked
    // frame. With both directions held, the lower one wins.
    if (counter == rule.ready && !blocked) {
        move = towardLower ? -1 : 1;
        counter = 0;
    }
    if (counter < rule.ready) {
        // With ready 48 and step 16, a held key moves on frame 1, then on frame 49, then every 3
        // frames (16, 32, 48).
        counter += phase.fast ? rule.fastStep : 1;
        if (counter >= rule.ready) {
            // The clamp is needed because the move test is for equality: with ready 56 the count
            // goes 16, 32, 48, 64 and must settle at 56.
            counter = rule.ready;
            phase.fast = true;
        }
    }
    return move;
}

int StepVerticalRepeat(int32_t& counter, const InputState& input, bool blocked, const RepeatRule& rule) {
    return StepRepeat(counter, g_windowLatches.verticalRepeat, (input.dirBits & kDirectionUp) != 0,
                      (input.dirBits & kDirectionDown) != 0, blocked, rule);
}

int StepHorizontalRepeat(int32_t& counter, const InputState& input, bool blocked, const RepeatRule& rule) {
    return StepRepeat(counter, g_windowLatches.horizontalRepeat, (input.dirBits & kDirectionLeft) != 0,
                      (input.dirBits & kDirectionRight) != 0, blocked, rule);
}

// Must also be called on frames without confirm, as that call clears the bit and lets the next
// press through.
bool TakeConfirmPress(InputState& input) {
    if ((input.buttonBits & kButtonConfirm) == 0) {
        input.consumedBits &= ~kConfirmActedOn;
        return false;
    }
    if ((input.consumedBits & kConfirmActedOn) != 0) return false;
    input.consumedBits |= kConfirmActedOn;
    return true;
}

void AdvanceCursorPulse(int32_t& cursorPulse) {
    // The direction turns before the step, so 128 is followed by 124 and 0 by 4; between the ends
    // the latch remembers the way.
    if (cursorPulse <= 0) {
        g_windowLatches.cursorPulseRising = true;
    } else if (cursorPulse >= kPulseTop) {
        g_windowLatches.cursorPulseRising = false;
    }
    cursorPulse += g_windowLatches.cursorPulseRising ? kPulseStep : -kPulseStep;
}

}  // namespace window
