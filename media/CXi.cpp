/*
 * Polls the keyboard and pad 0 and turns them into the held direction and button bits. Update
 * refreshes the shared key table first, then rebuilds both words from zero: from the keys alone in
 * mode 0, from keys or pad in mode 1. AttachSystem must come before Update, which reaches the
 * table and the input state through pSystem.
 */
#include "media/CXi.h"

#include "app/Game.h"
#include "app/System.h"
#include "platform/Keyboard.h"
#include "platform/Pad.h"

namespace {
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;

struct KeyBit {
    int virtualKey;
    int32_t bit;
};

// Up, down, left, right: kDirectionPad keeps the same order, because mode 1 pairs the two tables
// by index.
constexpr KeyBit kDirectionKeys[] = {
    {kVkUp, kDirectionUp}, {kVkDown, kDirectionDown}, {kVkLeft, kDirectionLeft}, {kVkRight, kDirectionRight}};
constexpr uint16_t kDirectionPad[] = {platform::kPadUp, platform::kPadDown, platform::kPadLeft,
                                      platform::kPadRight};

// Z confirm, X cancel, A menu, S the fourth button; C, V, D and F only in keyboard mode.
constexpr KeyBit kButtonKeys[] = {
    {'Z', kButtonConfirm}, {'X', kButtonCancel}, {'A', kButtonMenu}, {'S', kButtonFourth},
    {'C', 0x10},           {'V', 0x20},          {'D', 0x40},        {'F', 0x80},
};
// Covers the first four entries of kButtonKeys and of pPadMap alike, so C, V, D and F set no bits
// in mode 1.
constexpr int kPadButtonFunctions = 4;  // confirm, cancel, menu, fourth button
}  // namespace

CXi::CXi() = default;
CXi::~CXi() = default;

void CXi::AttachSystem() {
    pSystem = g_pGame->pSystem;
}

// Shifts the A bit up by the map value: 2 gives 0x1000 << 2 = 0x4000, the X button.
uint16_t CXi::PadButtonOf(uint8_t padMapValue) {
    if (padMapValue > 3) return 0;
    return static_cast<uint16_t>(platform::kPadA << padMapValue);
}

void CXi::ReadPad(int pad) {
    PadSlot& slot = pads[pad];
    if (!slot.enabled) return;
    uint16_t buttons = 0;
    if (platform::ReadPad(pad, &buttons)) {
        slot.buttons = buttons;
    } else {
        // A pad that went away stops holding its last buttons down.
        slot.enabled = false;
        slot.buttons = 0;
    }
}

void CXi::PollPads() {
    for (int pad = 0; pad < 4; ++pad) ReadPad(pad);
}

void CXi::Update() {
    uint8_t* keyState = pSystem->GetRuntimeState()->keyState;
    for (int code = 0; code < 256; ++code) keyState[code] = platform::QueryKey(code) ? 0x80 : 0;
    auto held = [keyState](int code) { return keyState[code] != 0; };

    InputState* input = pSystem->GetInput();
    // A mode other than 0 and 1 leaves the previous bits standing.
    if (input->activeMode == 0) {
        int32_t dirBits = 0;
        for (const KeyBit& key : kDirectionKeys) {
            if (held(key.virtualKey)) dirBits |= key.bit;
        }
        int32_t buttonBits = 0;
        for (const KeyBit& key : kButtonKeys) {
            if (held(key.virtualKey)) buttonBits |= key.bit;
        }
        input->dirBits = dirBits;
        input->buttonBits = buttonBits;
    } else if (input->activeMode == 1) {
        ReadPad(0);
        const uint16_t padButtons = pads[0].buttons;
        int32_t dirBits = 0;
        for (int i = 0; i < 4; ++i) {
            if (held(kDirectionKeys[i].virtualKey) || (padButtons & kDirectionPad[i]) != 0) {
                dirBits |= kDirectionKeys[i].bit;
            }
        }
        int32_t buttonBits = 0;
        for (int i = 0; i < kPadButtonFunctions; ++i) {
            // An unmapped function gives 0, which no pad button can match, so only its key works.
            const uint16_t padBit = PadButtonOf(input->pPadMap[i]);
            if (held(kButtonKeys[i].virtualKey) || (padButtons & padBit) != 0)
                buttonBits |= kButtonKeys[i].bit;
        }
        input->dirBits = dirBits;
        input->buttonBits = buttonBits;
    }
}
