#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "tools/play/PlayRun.h"
#include "tools/play/PlayScript.h"

// The headless runner's scripts: the lines it reads, and a seeded script that plays the same game on
// every run, encounters and blows included.
namespace {

TEST(PlayScript, ReadsSeedAndFastBesidesKeysShotsAndTheEnd) {
    PlayScript script;
    std::string error;
    ASSERT_TRUE(ParsePlayScript("seed 42\nfast\n1 Z\n3\nshot 5 a.png\nend 9\n", &script, &error)) << error;
    EXPECT_TRUE(script.seeded);
    EXPECT_EQ(script.seed, 42u);
    EXPECT_TRUE(script.fast);
    EXPECT_EQ(script.lastFrame, 9);
    EXPECT_EQ(script.keys.at(1), std::vector<int>{'Z'});
    EXPECT_TRUE(script.keys.at(3).empty());

    PlayScript plain;
    ASSERT_TRUE(ParsePlayScript("1 Z\n", &plain, &error));
    EXPECT_FALSE(plain.seeded);
    EXPECT_FALSE(plain.fast);

    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {"seed\n", "line 1: expected: seed N"},
        {"seed x\n", "line 1: expected: seed N"},
        {"seed 1 2\n", "line 1: expected: seed N"},
        {"1 Z\nfast now\n", "line 2: expected: fast"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        PlayScript s;
        EXPECT_FALSE(ParsePlayScript(b.text, &s, &error));
        EXPECT_EQ(error, b.message);
    }
}

// A new game run out onto the grassland, back and forth along its road with confirm tapped, so that
// random battles come and are fought.
std::string WalkAndFight(uint32_t seed) {
    std::string text =
        "seed " + std::to_string(seed) + "\nfast\n120 Z\n122\n270 DOWN X\n340\n430 DOWN X\n556\n";
    for (int frame = 600; frame < 6000; frame += 8) {
        const char* way = (frame / 240) % 2 == 0 ? "RIGHT" : "LEFT";
        text += std::to_string(frame) + " " + way + " Z\n" + std::to_string(frame + 2) + " " + way + "\n";
    }
    return text + "end 6000\n";
}

// What the game's draws decided, frame by frame: where the leader is, the gold, the battle and its numbers.
struct GameRun {
    std::vector<int> trace;
    int battleFrames = 0;
    std::vector<uint8_t> settingsAfter;
};

GameRun Trace(const std::string& text) {
    GameRun run;
    PlayScript script;
    std::string error;
    EXPECT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    GameHarness harness;
    EXPECT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    EXPECT_TRUE(harness.Start());
    const int code = RunPlayScript(harness, script, harness.GameFolder(), [&run](int) {
        const MapSceneEntity* map = g_pGame->pMapScene;
        const BattleSceneEntity* battle = g_pGame->pBattleScene;
        run.trace.insert(run.trace.end(),
                         {map->SceneId, map->mapObjects[0].worldX, map->mapObjects[0].worldY, map->gold});
        if (map->SceneId != 3) return;
        ++run.battleFrames;
        run.trace.push_back(map->formationId);
        for (const PartyBattler& member : battle->party) run.trace.push_back(member.hp);
        for (const EnemyBattler& enemy : battle->enemies) run.trace.push_back(enemy.hp);
    });
    EXPECT_EQ(code, 0);
    run.settingsAfter = harness.ReadFile("Game.ini");
    return run;
}

// A run of its own in a child process: a run leaves the game's per-event and per-menu values behind,
// which the next run in the same process would start from, as a new game after the title does.
GameRun TraceInChild(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const GameRun run = Trace(text);
        std::vector<int> out = {run.battleFrames, static_cast<int>(run.trace.size()),
                                static_cast<int>(run.settingsAfter.size())};
        out.insert(out.end(), run.trace.begin(), run.trace.end());
        out.insert(out.end(), run.settingsAfter.begin(), run.settingsAfter.end());
        const char* bytes = reinterpret_cast<const char*>(out.data());
        size_t left = out.size() * sizeof(int);
        while (left > 0) {
            const ssize_t n = write(fds[1], bytes, left);
            if (n <= 0) break;
            bytes += n;
            left -= static_cast<size_t>(n);
        }
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    close(fds[1]);
    std::vector<int> in;
    int value = 0;
    size_t got = 0;
    char* at = reinterpret_cast<char*>(&value);
    for (ssize_t n; (n = read(fds[0], at + got, sizeof value - got)) > 0;) {
        got += static_cast<size_t>(n);
        if (got == sizeof value) {
            in.push_back(value);
            got = 0;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's run went wrong";
    GameRun run;
    if (in.size() < 3) return run;
    run.battleFrames = in[0];
    const auto traceEnd = in.begin() + 3 + in[1];
    run.trace.assign(in.begin() + 3, traceEnd);
    for (auto b = traceEnd; b != in.end(); ++b) run.settingsAfter.push_back(static_cast<uint8_t>(*b));
    return run;
}

// The names a script is written with read back as the same keys.
TEST(PlayScript, KeyNamesReadBackAsTheirKeys) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0x26, "UP"},  {0x28, "DOWN"}, {0x25, "LEFT"},   {0x27, "RIGHT"}, {'Z', "Z"},
                          {'X', "X"},    {'7', "7"},     {0x0D, "RETURN"}, {0x1B, "ESC"},   {0x70, "F1"},
                          {0x7B, "F12"}, {0xBA, "0xBA"}, {0x61, "0x61"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyNameOf(c.code), c.name);
        EXPECT_EQ(KeyCodeOf(KeyNameOf(c.code)), c.code);
    }
}

TEST(PlayScript, ASeededScriptPlaysTheSameGameEveryRunAndLeavesTheSettingsAsTheyWere) {
    constexpr size_t kTimerModeByte = 18;
    const GameRun first = TraceInChild(WalkAndFight(7));
    EXPECT_GT(first.battleFrames, 600) << "random battles were fought";
    ASSERT_EQ(first.settingsAfter.size(), 40u);
    EXPECT_EQ(first.settingsAfter[kTimerModeByte], 0) << "the fast run's timer mode is not written";
    const GameRun second = TraceInChild(WalkAndFight(7));
    EXPECT_EQ(second.battleFrames, first.battleFrames);
    EXPECT_TRUE(second.trace == first.trace) << "the same encounters, blows and outcomes";
    const GameRun other = TraceInChild(WalkAndFight(8));
    EXPECT_FALSE(other.trace == first.trace) << "another seed, another game";
}

}  // namespace
