#include <string>

#include "app/Random.h"
#include "field/CMenuIcDXRules.h"
#include "state/BattleSceneEntity.h"
#include "state/SceneId.h"
#include "tests/field/events/EventTestSupport.h"

// A player's first hour in one run, with held keys only: a new game from the title, out of the
// town's gate onto the grassland, a random battle fought with the command menu to its result pages,
// a save through the field menu, the quit to the title and the same game continued from its slot.
namespace {

using eventtest::EventWorld;

class Playthrough : public EventWorld {
protected:
    // The draws are repeatable: frames run back to back here, so the clock's seconds would pick the
    // battle and its turns by how busy the machine is.
    void SetUp() override {
        SetRepeatableSeed(kSeed, [this] { return static_cast<uint64_t>(plays_) / 60; });
        EventWorld::SetUp();
    }
    void TearDown() override { SetRepeatableSeed(0, nullptr); }

    // Frames as the main loop runs them, random battles included.
    bool Play(int n) {
        for (int i = 0; i < n; ++i) {
            ++plays_;
            if (!Frame()) return false;
        }
        return true;
    }
    bool Tap(int key, int after) {
        harness.HoldKeys({key});
        const bool ok = Play(2);
        harness.HoldKeys({});
        return ok && Play(after);
    }
    bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!Play(1)) return false;
        }
        return done();
    }
    static bool OnMapAtRest() { return Map()->SceneId == scene::kMap && Map()->mapHeader.fadeLevel == 0; }

    // Walks east and west along the grassland road until a random battle starts.
    bool WalkUntilBattle() {
        for (int i = 0; i < 6000 && Map()->SceneId == scene::kMap; ++i) {
            harness.HoldKeys({(i / 90) % 2 == 0 ? gamekey::kRight : gamekey::kLeft});
            ++plays_;
            if (!Frame()) return false;
        }
        harness.HoldKeys({});
        return Map()->SceneId == scene::kBattle;
    }
    // Every member attacks the first target offered, round after round; the result pages are turned
    // as they come, until the battle has handed back to the map.
    bool FightToTheEnd() {
        for (int i = 0; i < 20000 && Map()->SceneId == scene::kBattle; ++i) {
            const WindowState& ws = Windows();
            if (ws.menuState == 5 && Map()->roundActive == 0 && ws.targetState == 0 && ws.memberCursor == 0) {
                if (!Tap(gamekey::kConfirm, 12) || !Tap(gamekey::kConfirm, 12)) return false;
                continue;
            }
            if (ws.targetState != 0 && i % 40 == 0) {
                ++resultPresses;
                if (!Tap(gamekey::kConfirm, 2)) return false;
                continue;
            }
            if (!Play(1)) return false;
        }
        return Map()->SceneId != scene::kBattle;
    }
    // Opens the field menu and confirms one of its commands.
    bool OpenCommand(int command) {
        harness.HoldKeys({gamekey::kMenu});
        if (!Play(12)) return false;
        harness.HoldKeys({});
        if (!Play(5)) return false;
        for (int k = 0; k < command; ++k) {
            if (!Tap(gamekey::kDown, 4)) return false;
        }
        if (Windows().menuCursor != command) return false;
        return Tap(gamekey::kConfirm, 20);
    }
    bool CloseMenu() {
        for (int i = 0; i < 12 && Windows().menuState != 0; ++i) {
            if (!Tap(gamekey::kCancel, 12)) return false;
        }
        return Windows().menuState == 0;
    }

    int resultPresses = 0;
    static constexpr uint32_t kSeed = 1;
    uint64_t plays_ = 0;  // frames played by this test, the clock of its draws
};

TEST_F(Playthrough, NewGameToABattleWonThenSavedAndContinued) {
    // The title, then a new game in the town.
    drawFrames = true;
    ASSERT_TRUE(Frames(60));
    ASSERT_TRUE(Hold({gamekey::kConfirm}, 1));
    ASSERT_TRUE(Until([] { return OnMapAtRest(); }, 300));
    drawFrames = false;
    ASSERT_EQ(Map()->mapId, 901);
    // The helper frames above kept the encounter countdown out of the way; from here on it runs as
    // in a new game: armed with its first step.
    Map()->encounterArmed = 0;
    const int startGold = Map()->gold;

    // Out through the south gate.
    harness.HoldKeys({gamekey::kDown, gamekey::kCancel});
    ASSERT_TRUE(PlayUntil([] { return Map()->mapId == 900; }, 600));
    harness.HoldKeys({});
    ASSERT_TRUE(PlayUntil([] { return OnMapAtRest(); }, 120));
    // Down to the road that crosses the grassland.
    harness.HoldKeys({gamekey::kDown});
    ASSERT_TRUE(PlayUntil([] { return Object(0).worldY == 48 * 24 && Object(0).stepProgress >= 48; }, 1200));
    harness.HoldKeys({});

    // The party is made strong enough to win its first battle in a round or two, and hard enough that no
    // member falls (a fallen leader earns nothing): the test is about the road through the battle, not
    // about its odds.
    for (int s = 0; s < Map()->partyCount; ++s) {
        CharacterRecord& member = Map()->characters[Map()->roster[s]];
        member.pow = 999;
        member.def = 999;
        member.maxHp = 999;
        member.hp = 999;
    }
    const int exp = Map()->characters[Map()->roster[0]].exp;
    ASSERT_TRUE(WalkUntilBattle());
    ASSERT_TRUE(FightToTheEnd());
    ASSERT_TRUE(PlayUntil([] { return OnMapAtRest(); }, 300));
    EXPECT_EQ(Map()->mapId, 900);
    EXPECT_GT(resultPresses, 0) << "the result pages waited for a press";
    EXPECT_GT(Map()->gold, startGold);
    EXPECT_GT(Map()->characters[Map()->roster[0]].exp, exp);
    EXPECT_EQ(g_pGame->pSystem->runtime.bgmTrack.load(), 5) << "the grassland's music is back";

    // Saved in slot 1.
    ASSERT_TRUE(OpenCommand(menurules::kCommandSave));
    ASSERT_TRUE(Tap(gamekey::kConfirm, 30));
    ASSERT_TRUE(harness.FileExists("save0001.dat"));
    ASSERT_TRUE(CloseMenu());
    const int savedGold = Map()->gold;
    const int savedExp = Map()->characters[Map()->roster[0]].exp;
    const int savedLevel = Map()->characters[Map()->roster[0]].level;
    const int savedX = Object(0).worldX;
    const int savedY = Object(0).worldY;

    // Quit to the title: the world is reset.
    ASSERT_TRUE(OpenCommand(menurules::kCommandQuit));
    ASSERT_TRUE(Tap(gamekey::kDown, 5));
    ASSERT_TRUE(Tap(gamekey::kConfirm, 5));
    ASSERT_TRUE(PlayUntil([] { return Map()->SceneId == scene::kTitle; }, 300));
    EXPECT_EQ(Map()->gold, 0);
    EXPECT_EQ(Map()->mapId, 0);

    // Continue from slot 1.
    drawFrames = true;
    ASSERT_TRUE(Until([] { return Windows().memberState == 4 && Map()->mapHeader.fadeLevel == 0; }, 300));
    ASSERT_TRUE(Hold({gamekey::kDown}, 2));
    ASSERT_TRUE(Frames(10));
    for (int press = 0; press < 4 && Map()->SceneId == scene::kTitle && Map()->mapHeader.fadeOutOn == 0;
         ++press) {
        ASSERT_TRUE(Hold({gamekey::kConfirm}, 12));
        ASSERT_TRUE(Frames(4));
    }
    ASSERT_TRUE(Until([] { return OnMapAtRest(); }, 300));
    drawFrames = false;
    EXPECT_EQ(Map()->mapId, 900);
    EXPECT_EQ(Object(0).worldX, savedX);
    EXPECT_EQ(Object(0).worldY, savedY);
    EXPECT_EQ(Map()->gold, savedGold);
    EXPECT_EQ(Map()->characters[Map()->roster[0]].exp, savedExp);
    EXPECT_EQ(Map()->characters[Map()->roster[0]].level, savedLevel);
    EXPECT_EQ(Map()->playerControl, 1);
}

}  // namespace
