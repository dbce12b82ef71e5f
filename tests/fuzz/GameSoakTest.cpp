#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/entries/GameSoak.h"
#include "platform/Process.h"

// The short soaks: a few hundred frames from a new game, and from the saved game that stands before
// the item shop; the long ones, from every fixture save, run in make fuzz.
TEST(GameSoak, RandomKeysKeepTheWorldInsideItsTables) {
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoak(SELVO_GAME_DIR, 20261219, 400);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.framesRun, 400);
    EXPECT_EQ(result.starts, 1);
    EXPECT_NE(result.scenesSeen & (1u << 1), 0u) << "the title ran";
}

TEST(GameSoak, EverySaveFileIsAStartOfItsOwn) {
    namespace fs = std::filesystem;
    const fs::path folder = platform::MakeTempFolder("selvo-soak-");
    fs::copy(SELVO_GAME_DIR, folder, fs::copy_options::recursive);
    const std::string fixtures =
        std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata --fixtures '" + folder.string() + "'";
    ASSERT_EQ(std::system(fixtures.c_str()), 0);
    // Only the new game and the item shop's save (slot 7): two starts.
    for (int slot = 1; slot <= 16; ++slot) {
        if (slot == 7) continue;
        char name[32];
        std::snprintf(name, sizeof name, "save%04d.dat", slot);
        fs::remove(folder / name);
    }
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoakFromEveryStart(folder.string(), 7, 1000);
    fs::remove_all(folder);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.framesRun, 1000);
    EXPECT_EQ(result.starts, 2);
    EXPECT_NE(result.scenesSeen & (1u << 4), 0u)
        << "the saved game went on on its map: " << result.reach.Describe();
}
