#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/RealGame.h"
#include "tests/app/Subprocess.h"

namespace fs = std::filesystem;

// Every way the game ends ends the process: these run the real program and give it a generous
// deadline, after which a game still running counts as hung. After each end a new start must run
// (the one-game lock must be free).
namespace {

constexpr int kDeadlineSeconds = 60;
// How long the runner may take to reach the town: not a hang check, only the wait for the field.
constexpr int kReachSeconds = 90;

class ExitPaths : public RealGame {
protected:
    // A headless start after the end: it gets past the lock and runs, and ends on SIGTERM.
    void ExpectASecondStartRuns() {
        ChildRun again;
        ASSERT_TRUE(Start(&again));
        EXPECT_TRUE(WaitForWindowSystem(&again)) << "the lock is still held: " << again.stderrText;
        kill(again.pid, SIGTERM);
        EXPECT_EQ(WaitChildFor(&again, kDeadlineSeconds), 0) << again.stderrText;
    }

    // Waits until the game shows a message box (its helper process is there); false after the deadline.
    static bool WaitForMessageBox(const ChildRun& game) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
        while (!HasChildProcess(game.pid)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
};

}  // namespace

TEST_F(ExitPaths, TheGameEndsWhenItsDisplayGoesAway) {
    struct Case {
        const char* what;
        bool underMessageBox;
    };
    const Case cases[] = {
        {"while playing, the music running", false},
        {"while a message box is up", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.underMessageBox) {
            ASSERT_TRUE(NameAMissingPicture(folder_));
        }
        XServer server;
        ASSERT_TRUE(StartXServer(&server)) << "Xvfb could not be started";
        ChildRun game;
        ASSERT_TRUE(Start(&game, server.display));
        ASSERT_TRUE(WaitForWindowSystem(&game)) << game.stderrText;
        if (c.underMessageBox) {
            ASSERT_TRUE(WaitForMessageBox(game)) << "no message box came up: " << game.stderrText;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        StopXServer(&server);
        EXPECT_NE(WaitChildFor(&game, kDeadlineSeconds), kStillRunning) << "hung: " << game.stderrText;
        ExpectASecondStartRuns();
    }
}

TEST_F(ExitPaths, SigtermAtTheTitleIsTheGamesOwnQuit) {
    ChildRun game;
    ASSERT_TRUE(Start(&game));
    ASSERT_TRUE(WaitForWindowSystem(&game)) << game.stderrText;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(game.pid, SIGTERM);
    EXPECT_EQ(WaitChildFor(&game, kDeadlineSeconds), 0) << game.stderrText;
    EXPECT_EQ(fs::file_size(folder_ + "/Game.ini"), 40u);
    EXPECT_EQ(fs::file_size(folder_ + "/dir.txt"), 12u);
    ExpectASecondStartRuns();
}

TEST_F(ExitPaths, SigtermAndSigintInTheFieldAreTheGamesOwnQuit) {
    // The headless runner plays into the town of a new game and stays there; its picture of the town
    // tells the test that it is in the field. It runs without frame waits and draws only its picture,
    // so that a slow build (the sanitizers) on a busy machine still gets there well within the wait.
    std::ofstream(folder_ + "/field.txt") << "fast\n120 Z\n122\nshot 300 town.png\nend 1000000\n";
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove(runtime_ + "/town.png");
        fs::remove(folder_ + "/Game.ini");
        ChildRun play;
        ASSERT_TRUE(StartChild(SELVO_TOOLS_DIR "/selvo-play", {folder_, folder_ + "/field.txt"}, runtime_,
                               {"ALSOFT_DRIVERS=null"}, &play));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kReachSeconds);
        while (!fs::exists(runtime_ + "/town.png") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(runtime_ + "/town.png"));
        kill(play.pid, signal);
        EXPECT_EQ(WaitChildFor(&play, kDeadlineSeconds), 0) << play.stderrText;
        EXPECT_NE(play.stderrText.find("the game ended"), std::string::npos) << play.stderrText;
        EXPECT_EQ(fs::file_size(folder_ + "/Game.ini"), 40u);
    }
    ExpectASecondStartRuns();
}
