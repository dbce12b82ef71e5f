#pragma once

#include <cstdint>

struct InputState;

// The one window state machine, key repeat and press rules that every menu follows.
namespace window {

constexpr int32_t kClosed = 0;
constexpr int32_t kOpening = 1;
constexpr int32_t kOpened = 2;  // waiting for the opening button to be released
constexpr int32_t kActive = 4;
constexpr int32_t kClosing = 8;
constexpr int32_t kClosedWaiting = 16;  // waiting for the closing buttons to be released
constexpr int32_t kLocked = -1;

constexpr int32_t kFullProgress = 8;

// A window on the screen: opening, open, closing, or closed and waiting for the release of its keys.
constexpr bool IsShown(int32_t state) {
    return state >= kOpening && state <= kClosedWaiting;
}
// A window opening, open or closing: not yet closed.
constexpr bool IsOpenOrClosing(int32_t state) {
    return state >= kOpening && state <= kClosing;
}
// A window closed, or closed and waiting for the release of its keys.
constexpr bool IsClosed(int32_t state) {
    return state == kClosed || state == kClosedWaiting;
}

// Open step: from progress 0 the window stands in state 2 on the 9th step.
void OpenStep(int32_t& state, int32_t& progress);
// Close step: from progress 8 the window stands in state 16 on the 9th step. True on the step that
// closes it, when the window's own close actions run.
bool CloseStep(int32_t& state, int32_t& progress);

// What a window sees in one frame.
struct WindowInputs {
    bool open;         // its open press is accepted (acts only in state 0)
    bool openerHeld;   // the button that opened it is still held (keeps state 2)
    bool close;        // its close press is accepted (acts only in state 4)
    bool closersHeld;  // a button that could close it is held (keeps state 16)
};

// What happened in that frame; the frame that accepts an open or close press plays the cursor sound.
constexpr int kOpenAccepted = 1;
constexpr int kCloseAccepted = 2;
constexpr int kWindowClosed = 4;  // the close step reached state 16: run the close actions

// One frame of a window in the common states; a locked window (-1) does nothing.
int UpdateWindow(int32_t& state, int32_t& progress, const WindowInputs& inputs);

// Key repeat: a held direction moves at once, again after `ready` frames and then at the fast rate.
// Field menus, title and shop: ready 48, every 3 frames; battle command menu: ready 56, every 4 frames.
struct RepeatRule {
    int32_t ready = 48;
    int32_t fastStep = 16;
};
constexpr RepeatRule kMenuRepeat{48, 16};
constexpr RepeatRule kBattleRepeat{56, 16};

// The slow or fast phase of an axis. Each axis keeps its own, so a key held on one axis never slows
// the repeat on the other.
struct RepeatPhase {
    bool fast = false;
};

// What the windows of every scene carry from one frame to the next: the key-repeat phases, the cursor
// pulse's direction and the colours of the cursor borders. None of it belongs to a game: a phase falls
// back to slow on the first frame its keys are up, the pulse turns at its ends, and every cursor drawn
// sets the colour of the next. So no reset of the game clears it; ResetWindowLatches starts it over for
// a picture that must not depend on the frames before it.
struct WindowLatches {
    RepeatPhase verticalRepeat;  // up and down in the title, the shop, the answers and the battle menu
    RepeatPhase horizontalRepeat;
    RepeatPhase fieldMenuRepeatA;  // the field menu's command and member cursors and its left/right moves
    RepeatPhase fieldMenuRepeatB;  // the field menu's up/down moves inside a page
    bool cursorPulseRising = true;
    // The border colour of the next selection bar and member box, each set from the cursor pulse by the
    // one drawn before it, so that they pulse between alpha 64 and 192.
    uint32_t cursorColour = kRestingCursorColour;
    uint32_t memberCursorColour = kRestingCursorColour;

    static constexpr uint32_t kRestingCursorColour = 0xBFFFFFFF;
};
extern WindowLatches g_windowLatches;

void ResetWindowLatches();

// One frame of a repeat counter on one axis. `towardLower` is up or left, `towardHigher` down or right.
// Returns -1 or +1 on a frame the cursor moves, else 0. No move while `blocked` (confirm held in the
// field menus), but the counter keeps running.
int StepRepeat(int32_t& counter, RepeatPhase& phase, bool towardLower, bool towardHigher, bool blocked,
               const RepeatRule& rule = kMenuRepeat);

// Shorthands over the direction bits: up/down and left/right.
int StepVerticalRepeat(int32_t& counter, const InputState& input, bool blocked = false,
                       const RepeatRule& rule = kMenuRepeat);
int StepHorizontalRepeat(int32_t& counter, const InputState& input, bool blocked = false,
                         const RepeatRule& rule = kMenuRepeat);

// An action that must run once per press: true while confirm is held and bit 0 of consumedBits is
// clear, and the bit is then set; any frame without confirm clears it.
bool TakeConfirmPress(InputState& input);

// The cursor brightness: 0 up to 128 by 4 a frame, and back down to 0 (64 frames a cycle).
void AdvanceCursorPulse(int32_t& cursorPulse);

// White at the cursor pulse's brightness: alpha cursorPulse + 64, so 64 .. 192 as the pulse runs 0 .. 128.
constexpr uint32_t PulsingWhite(int32_t cursorPulse) {
    return (static_cast<uint32_t>(cursorPulse) << 24) + 0x40FFFFFFu;
}

}  // namespace window
