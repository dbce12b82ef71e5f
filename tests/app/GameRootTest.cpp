/*
 * Checks the root object and the settings object on their own, without starting a game: what a new
 * Game owns and gives up on Release, and which values a new System holds before any settings are
 * read.
 */
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/System.h"

TEST(GameRoot, CreatesAndReleasesItsSixObjects) {
    Game game;
    EXPECT_NE(game.pSystem, nullptr);
    EXPECT_NE(game.pMapScene, nullptr);
    EXPECT_NE(game.pBattleScene, nullptr);
    EXPECT_NE(game.pRenderer, nullptr);
    EXPECT_NE(game.pInput, nullptr);
    EXPECT_NE(game.pSound, nullptr);
    EXPECT_EQ(game.Release(), 1);
    EXPECT_EQ(game.pSystem, nullptr);
    EXPECT_EQ(game.pSound, nullptr);
}

TEST(SystemSettings, DefaultsMatchAMissingGameIni) {
    System system;
    EXPECT_EQ(system.GetDisplay()->screenWidth, 1280);
    EXPECT_EQ(system.GetDisplay()->areaWidth, 1248);
    // The pointers must lead to the arrays inside this same System; a memberwise copy would leave
    // them aimed at the source object.
    EXPECT_EQ(system.GetDisplay()->pOptionValues, system.GetDisplay()->optionValues);
    EXPECT_EQ(system.GetInput()->pPadMap, system.GetInput()->padMap);
    EXPECT_EQ(system.gameIniImage.bytes0to4[1], 1);
    EXPECT_EQ(system.gameIniImage.bytes0to4[2], 0);
    EXPECT_FLOAT_EQ(system.gameIniImage.texelInsetValue, 1e-6f);
    EXPECT_EQ(system.GetRuntimeState()->windowActive, 1);
    EXPECT_EQ(system.GetRuntimeState()->bgmRestartPending, 1);
    EXPECT_EQ(std::u16string(system.dataDirSetting), u"data\\");
}
