#include <gtest/gtest.h>

#include "fuzz/entries/GameSoak.h"

// The short soak: a few hundred frames of random keys from a new game; the long one runs in make fuzz.
TEST(GameSoak, RandomKeysKeepTheWorldInsideItsTables) {
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoak(SELVO_GAME_DIR, 20261219, 400);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.framesRun, 400);
    EXPECT_NE(result.scenesSeen & (1u << 1), 0u) << "the title ran";
}
