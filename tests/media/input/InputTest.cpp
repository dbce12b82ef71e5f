/*
 * Checks how held keys and pad buttons become direction and button bits, and how single key events
 * become the state a poll sees. The Input tests inject whole key and pad states before CXi::Update
 * and read the results from the System; the Keyboard tests send events through SimulateKeyEvent
 * instead. Injected states belong to the process, not to a fixture, so they are cleared around the
 * tests that use them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/System.h"
#include "media/CXi.h"
#include "platform/Keyboard.h"
#include "platform/Pad.h"
#include "platform/Window.h"

namespace {

// USB keyboard usage codes of the physical keys used below.
constexpr int kScanZ = 29;
constexpr int kScanX = 27;
constexpr int kScanA = 4;
constexpr int kScanUp = 82;
constexpr int kScanLeft = 80;
constexpr int kScanRShift = 229;

// Joins a System and an input object by hand, without a game or a window. The system is declared
// first and so outlives the input object that points to it.
struct InputFixture {
    System system;
    CXi input;
    InputFixture(int mode) {
        input.pSystem = &system;
        system.GetInput()->activeMode = mode;
    }
    // Replaces the whole key state and polls once: a key not in the list is up, even if the
    // previous call held it.
    void Poll(std::initializer_list<int> keys) {
        uint8_t down[256] = {};
        for (int key : keys) down[key] = 1;
        platform::SetInjectedKeys(down);
        input.Update();
    }
};

}  // namespace

TEST(Input, KeysAndPadGiveTheirBitsByMode) {
    struct Case {
        const char* name;
        int mode;
        std::vector<int> keys;
        bool padConnected;
        uint16_t padButtons;
        // Entry i names the face button that gives button bit 1 << i. With {4, 200, 3, 3} and all
        // face buttons down, entries 0 and 1 name no button, while 2 and 3 both name 0x8000 and
        // give 0x04 | 0x08.
        uint8_t padMap0to3[4];
        int32_t dirBits;
        int32_t buttonBits;
    };
    // Keys and pad are combined into the same bits: the Down key (0x28) adds 0x02 and D-pad left
    // (0x0004) adds 0x04, which makes dirBits 0x06.
    const Case cases[] = {
        {"arrows and all eight keys, keyboard mode",
         0,
         {0x25, 0x26, 0x27, 0x28, 'Z', 'X', 'A', 'S', 'C', 'V', 'D', 'F'},
         true,
         0,
         {0, 1, 2, 3},
         0x0F,
         0xFF},
        {"Z and X in keyboard mode", 0, {'Z', 'X'}, true, 0, {0, 1, 2, 3}, 0, 0x03},
        {"Z and X in pad mode", 1, {'Z', 'X'}, true, 0, {0, 1, 2, 3}, 0, 0x03},
        {"C V D F give nothing in pad mode", 1, {'C', 'V', 'D', 'F'}, true, 0, {0, 1, 2, 3}, 0, 0},
        {"the pad is not read in keyboard mode", 0, {}, true, 0xF00F, {0, 1, 2, 3}, 0, 0},
        {"D-pad gives the directions", 1, {}, true, 0x0001 | 0x0008, {0, 1, 2, 3}, 0x09, 0},
        {"A B X Y by the pad map", 1, {}, true, 0x2000 | 0x8000, {0, 1, 2, 3}, 0, 0x02 | 0x08},
        {"pad map all 0 puts four functions on A", 1, {}, true, 0x1000, {0, 0, 0, 0}, 0, 0x0F},
        {"pad map 4, 200, 255 select no button", 1, {}, true, 0xF000, {4, 200, 255, 1}, 0, 0x08},
        {"pad map past the range leaves the key working",
         1,
         {'Z', 'X'},
         true,
         0xF000,
         {4, 200, 3, 3},
         0,
         0x03 | 0x04 | 0x08},
        {"keyboard and pad add up", 1, {0x28}, true, 0x0004 | 0x1000, {0, 1, 2, 3}, 0x06, 0x01},
        {"a pad not connected adds nothing", 1, {'A'}, false, 0xFFFF, {0, 1, 2, 3}, 0, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no bits or disabled pads carry over from the one
        // before.
        InputFixture f(c.mode);
        std::memcpy(f.system.GetInput()->pPadMap, c.padMap0to3, 4);
        platform::SetInjectedPad(0, c.padConnected, c.padButtons);
        uint8_t down[256] = {};
        for (int key : c.keys) down[key] = 1;
        platform::SetInjectedKeys(down);
        f.input.Update();
        EXPECT_EQ(f.system.GetInput()->dirBits, c.dirBits);
        EXPECT_EQ(f.system.GetInput()->buttonBits, c.buttonBits);
        // Key state is recorded even where the mode gives the key no bit, as with C, V, D and F in
        // pad mode.
        for (int key : c.keys) EXPECT_EQ(f.system.GetRuntimeState()->keyState[key], 0x80);
        EXPECT_EQ(f.system.GetRuntimeState()->keyState['Q'], 0);
    }
    platform::ClearInjectedPads();
    platform::ClearInjectedKeys();
}

TEST(Input, AnyOtherModeLeavesTheBitsAsTheyWere) {
    InputFixture f(2);
    // A normal poll of Z and Up would give 0x01 in both fields, so these values show whether
    // either was overwritten.
    f.system.GetInput()->dirBits = 0x05;
    f.system.GetInput()->buttonBits = 0x40;
    f.Poll({'Z', 0x26});
    EXPECT_EQ(f.system.GetInput()->dirBits, 0x05);
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0x40);
    // Key state is still recorded in this mode; only the step that turns it into bits is left out.
    EXPECT_EQ(f.system.GetRuntimeState()->keyState['Z'], 0x80);
    platform::ClearInjectedKeys();
}

TEST(Input, APadThatIsNotConnectedIsNeverReadAgain) {
    InputFixture f(1);
    platform::SetInjectedPad(0, true, 0x1000);
    f.Poll({});
    // The pad map of a fresh System is all 0, and 0 stands for 0x1000, so this single button sets
    // all four function bits.
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0x0F);

    // It goes away: its last buttons no longer count.
    platform::SetInjectedPad(0, false, 0);
    f.Poll({});
    EXPECT_FALSE(f.input.pads[0].enabled);
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0);

    // Plugged in again later: still not read in this run, while the keyboard keeps working.
    platform::SetInjectedPad(0, true, 0x1000);
    f.Poll({'X'});
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0x02);

    // The options page's poll reads the other pads and skips the disabled one.
    platform::SetInjectedPad(1, true, 0x4000);
    platform::SetInjectedPad(2, false, 0);
    f.input.PollPads();
    // Pad 0 is injected as connected with 0x1000 held, so a 0 here shows that it was skipped, not
    // that it had nothing to report.
    EXPECT_EQ(f.input.pads[0].buttons, 0);
    EXPECT_EQ(f.input.pads[1].buttons, 0x4000);
    EXPECT_TRUE(f.input.pads[1].enabled);
    EXPECT_FALSE(f.input.pads[2].enabled);
    platform::ClearInjectedPads();
    platform::ClearInjectedKeys();
}

TEST(Input, PadMapValuesSelectOnlyTheFourFaceButtons) {
    EXPECT_EQ(CXi::PadButtonOf(0), 0x1000);
    EXPECT_EQ(CXi::PadButtonOf(3), 0x8000);
    // The four buttons are 0x1000 << 0 to 0x1000 << 3. At 4 that bit would leave the 16-bit mask,
    // and 200 or 255 would be a shift wider than an int, so these values have to give 0.
    for (int v : {4, 5, 15, 16, 31, 200, 255}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(CXi::PadButtonOf(static_cast<uint8_t>(v)), 0);
    }
}

// The real keyboard path: key events as the event pump hands them over, polled once per frame.
TEST(Keyboard, ATapBetweenTwoPollsIsHeldForExactlyOnePoll) {
    InputFixture f(0);
    platform::ClearInjectedKeys();

    platform::SimulateKeyEvent(kScanZ, true);
    platform::SimulateKeyEvent(kScanZ, false);
    // The key is already up again when this poll runs. The press must still count once, or a tap
    // shorter than a frame would be lost.
    f.input.Update();
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0x01);
    f.input.Update();
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0);

    // Held across polls: down on every poll until released.
    platform::SimulateKeyEvent(kScanUp, true);
    for (int frame = 0; frame < 3; ++frame) {
        f.input.Update();
        EXPECT_EQ(f.system.GetInput()->dirBits, 0x01);
    }
    platform::SimulateKeyEvent(kScanUp, false);
    f.input.Update();
    EXPECT_EQ(f.system.GetInput()->dirBits, 0);

    // Released and pressed again between polls: still down.
    platform::SimulateKeyEvent(kScanX, true);
    f.input.Update();
    platform::SimulateKeyEvent(kScanX, false);
    platform::SimulateKeyEvent(kScanX, true);
    // The release and the new press both fall between two polls, so the poll reports the last
    // state and shows no gap.
    f.input.Update();
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0x02);
    platform::SimulateKeyEvent(kScanX, false);
    f.input.Update();
    EXPECT_EQ(f.system.GetInput()->buttonBits, 0);
}

TEST(Keyboard, PhysicalKeysMapToTheirCodes) {
    EXPECT_EQ(platform::VirtualKeyOfScancode(kScanZ), 'Z');
    EXPECT_EQ(platform::VirtualKeyOfScancode(kScanA), 'A');
    EXPECT_EQ(platform::VirtualKeyOfScancode(kScanUp), 0x26);
    EXPECT_EQ(platform::VirtualKeyOfScancode(kScanLeft), 0x25);
    EXPECT_EQ(platform::VirtualKeyOfScancode(kScanRShift), 0xA1);
    EXPECT_EQ(platform::VirtualKeyOfScancode(0), 0);

    platform::ClearInjectedKeys();
    platform::SimulateKeyEvent(kScanRShift, true);
    // Right Shift answers both to its own code 0xA1 and to the general Shift code 0x10.
    EXPECT_TRUE(platform::QueryKey(0x10));
    EXPECT_TRUE(platform::QueryKey(0xA1));
    platform::SimulateKeyEvent(kScanRShift, false);
    EXPECT_FALSE(platform::QueryKey(0x10));
    // Codes outside 0 to 255 are not keys and read as up.
    EXPECT_FALSE(platform::QueryKey(256));
    EXPECT_FALSE(platform::QueryKey(-1));
}

TEST(Keyboard, KeysHeldWhenTheWindowLosesTheKeyboardAreUp) {
    platform::ClearInjectedKeys();
    platform::SimulateKeyEvent(kScanZ, true);
    platform::SimulateKeyEvent(kScanLeft, true);
    // The release of a key may never arrive once another window has the keyboard; without this
    // reset the key would stay held.
    platform::ResetKeys();
    EXPECT_FALSE(platform::QueryKey('Z'));
    EXPECT_FALSE(platform::QueryKey(0x25));
}

TEST(Keyboard, TextInputIsOffOnceTheKeysArePolled) {
    ASSERT_TRUE(platform::CreateMainWindow("Selvo", 1280, 720, true));
    platform::ClearInjectedKeys();
    // The result is ignored: the call is made for its side effect of switching text input off.
    platform::QueryKey('Z');
    EXPECT_FALSE(platform::TextInputActive());
    platform::DestroyMainWindow();
}
