/*
 * Drives the screen and music fades of a Game one call at a time and counts the calls or frames
 * each takes. A test writes the start state and request flags straight into the map header or
 * runtime state, calls UpdateScreenFade or UpdateBgmFade in a loop, then checks level, step, flags
 * and latches. The two music latches are globals outside the Game, so the fixture clears them
 * before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "media/GameFades.h"
#include "state/MapSceneEntity.h"

namespace {

class Fades : public ::testing::Test {
protected:
    void SetUp() override {
        g_pGame = &game;
        g_bgmFadeInStarted = 0;
        g_bgmFadeOutStarted = 0;
    }
    void TearDown() override {
        game.Release();
        g_pGame = nullptr;
    }
    MapHeader& header() { return game.pMapScene->mapHeader; }
    RuntimeState& rt() { return game.pSystem->runtime; }

    Game game;
};

TEST_F(Fades, ScreenFadesTakeFiftyOneStepsAndTheMapTwoPerFrame) {
    struct Case {
        const char* name;
        int callsPerFrame;
        uint8_t startLevel;
        int fadeOut;
        int fadeIn;
        int framesToLevel;  // frames until the level reaches its end
        uint8_t endLevel;
        int framesToClear;  // frames until both flags are clear (0: they stay set)
    };
    // At 5 a call, 255 takes 51 calls. A fade-in clears its flag one call later, on call 52; with
    // two calls a frame, calls 51 and 52 both fall in frame 26.
    const Case cases[] = {
        {"fade-out", 1, 0, 1, 0, 51, 255, 0},
        {"fade-in", 1, 255, 0, 1, 51, 0, 52},
        {"map fade-out", 2, 0, 1, 0, 26, 255, 0},
        {"map fade-in", 2, 255, 0, 1, 26, 0, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        header().fadeLevel = c.startLevel;
        header().fadeOutOn = c.fadeOut;
        header().fadeInOn = c.fadeIn;
        int reached = 0, cleared = 0;
        for (int frame = 1; frame <= 80; ++frame) {
            for (int n = 0; n < c.callsPerFrame; ++n) game.UpdateScreenFade();
            // Both ends are multiples of 5 (255 = 51 x 5), so the steps land on them exactly.
            EXPECT_EQ(header().fadeLevel % 5, 0);
            if (reached == 0 && header().fadeLevel == c.endLevel) reached = frame;
            if (cleared == 0 && header().fadeOutOn == 0 && header().fadeInOn == 0) cleared = frame;
        }
        EXPECT_EQ(reached, c.framesToLevel);
        EXPECT_EQ(cleared, c.framesToClear);
        EXPECT_EQ(header().fadeLevel, c.endLevel);
    }
}

TEST_F(Fades, AFadeOutStaysBlackAndAFadeInAfterItClearsTheScreen) {
    header().fadeLevel = 250;
    header().fadeOutOn = 1;
    game.UpdateScreenFade();
    // The level is already at its end here; one more step would make 260.
    game.UpdateScreenFade();
    EXPECT_EQ(header().fadeLevel, 255);
    // A scene switch: black, fading in.
    header().fadeOutOn = 0;
    header().fadeInOn = 1;
    // 255 - 50 x 5 = 5, one step short of clear, so the flag must still be set.
    for (int i = 0; i < 50; ++i) game.UpdateScreenFade();
    EXPECT_EQ(header().fadeLevel, 5);
    EXPECT_EQ(header().fadeInOn, 1);
}

TEST_F(Fades, MusicFadeInTakesAHundredAndOneStepsAtEveryVolume) {
    for (int volume = 0; volume <= 10000; volume += 500) {
        SCOPED_TRACE("volume " + std::to_string(volume));
        rt().bgmVolume = volume;
        rt().bgmFadeIn = 1;
        int calls = 0;
        // The bound turns a flag that never clears into a failed count instead of an endless loop.
        while (rt().bgmFadeIn != 0 && calls < 500) {
            game.UpdateBgmFade();
            ++calls;
            if (rt().bgmFadeIn != 0) {
                EXPECT_EQ(g_bgmFadeInStarted, 1);
            }
        }
        // At volume 0 the first call ends the fade; otherwise call 101 does, whatever the volume.
        EXPECT_EQ(calls, volume == 0 ? 1 : 101);
        EXPECT_EQ(rt().bgmFadeStep, 0);
        EXPECT_EQ(g_bgmFadeInStarted, 0);
    }
}

TEST_F(Fades, MusicFadeOutCountsDownAndARepeatedFadeInContinues) {
    rt().bgmVolume = 10000;
    rt().bgmFadeOut = 1;
    game.UpdateBgmFade();
    EXPECT_EQ(rt().bgmFadeStep, 99);  // volume 100 x 100 set, then one step down
    int calls = 1;
    while (rt().bgmFadeOut != 0 && calls < 500) {
        game.UpdateBgmFade();
        ++calls;
    }
    EXPECT_EQ(calls, 101);
    EXPECT_EQ(g_bgmFadeOutStarted, 0);

    // A fade-in stopped half way and requested again goes on from its step, as its latch is still set.
    rt().bgmVolume = 2000;
    rt().bgmFadeIn = 1;
    for (int i = 0; i < 40; ++i) game.UpdateBgmFade();
    EXPECT_EQ(rt().bgmFadeStep, 40);
    rt().bgmFadeIn = 0;
    // A call with neither flag set must keep both the step and the latch.
    game.UpdateBgmFade();
    rt().bgmFadeIn = 1;
    calls = 0;
    while (rt().bgmFadeIn != 0 && calls < 500) {
        game.UpdateBgmFade();
        ++calls;
    }
    // 101 calls for a whole fade-in less the 40 already made.
    EXPECT_EQ(calls, 61);
}

}  // namespace
