/*
 * Checks the harness that other tests rely on, from game folder through start and frames to
 * quitting. One test follows the pixels and the files written at the end, the other follows held
 * keys into the polled input state.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"

TEST(GameHarness, StartsStepsAndQuitsWritingTheSettings) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    EXPECT_TRUE(harness.Step(5));
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(harness.ReadPixels(pixels));
    EXPECT_EQ(pixels.size(), 1280u * 720u * 4u);
    EXPECT_EQ(harness.Quit(), 0);
    EXPECT_FALSE(harness.Running());
    EXPECT_EQ(harness.ReadFile("Game.ini").size(), 40u);
    // Little-endian UTF-16 with its byte order mark: 2 bytes and five characters of 2 bytes make
    // 12.
    EXPECT_EQ(harness.ReadFile("dir.txt"),
              std::vector<uint8_t>({0xFF, 0xFE, 'd', 0, 'a', 0, 't', 0, 'a', 0, '\\', 0}));
}

TEST(GameHarness, HeldKeysReachThePolledInput) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    const InputState* input = g_pGame->pSystem->GetInput();
    harness.HoldKeys({'Z', 0x28});
    ASSERT_TRUE(harness.Step(1));
    EXPECT_EQ(input->buttonBits & 0x01, 0x01) << "Z is confirm";
    EXPECT_EQ(input->dirBits & 0x02, 0x02) << "the down arrow";
    // An empty list releases the keys, but the input bits change only when the next frame polls.
    harness.HoldKeys({});
    ASSERT_TRUE(harness.Step(1));
    EXPECT_EQ(input->buttonBits, 0);
    EXPECT_EQ(input->dirBits, 0);
    EXPECT_EQ(harness.Quit(), 0);
}
