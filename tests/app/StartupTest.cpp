/*
 * Checks how the game starts, refuses to start and ends after a failure. The Startup tests run the
 * game inside the test process through GameHarness, where globals, windows and messages can be
 * inspected; the RealGame tests start the built programs as children and judge them by exit code,
 * error output and files. Refusals and failures of the game itself also end with code 0, so the
 * tests tell them apart by messages and by what was not created, above all Game.ini.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/Random.h"
#include "app/System.h"
#include "platform/Message.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/app/RealGame.h"
#include "tests/app/Subprocess.h"
#include "tests/state/GameIniRecord.h"

namespace fs = std::filesystem;

namespace {

// Holds the lock a running game holds, as another process would.
int HoldLock(const std::string& path) {
    // flock belongs to the open file description, so this separate open conflicts with the game's
    // own even within one process. The caller keeps the descriptor for as long as the lock should
    // hold; closing it releases the lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(Startup, MissingDirTxtEndsSilentlyBeforeAnyWindow) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    fs::remove(harness.PathOf("dir.txt"));
    EXPECT_FALSE(harness.Start());
    EXPECT_EQ(harness.ExitCode(), 0);
    EXPECT_FALSE(platform::VideoStarted());
    EXPECT_FALSE(platform::HasMainWindow());
    EXPECT_EQ(g_pGame, nullptr);
    EXPECT_FALSE(harness.FileExists("Game.ini"));
}

TEST(Startup, ASecondInstanceEndsSilently) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    const int fd = HoldLock(harness.PathOf("selvo.lock"));
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(harness.Start());
    EXPECT_EQ(harness.ExitCode(), 0);
    EXPECT_FALSE(platform::VideoStarted());
    EXPECT_EQ(g_pGame, nullptr);
    close(fd);
    // The lock file stays behind, but nobody holds it any more: it does not block.
    EXPECT_TRUE(harness.Start());
    EXPECT_EQ(harness.Quit(), 0);
}

TEST(Startup, TheLockOfADeadProcessNeverBlocks) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A process that took the lock and died without releasing it.
        HoldLock(harness.PathOf("selvo.lock"));
        // Leaves without running destructors or exit handlers, so the child's copy of the harness
        // is not torn down. The kernel closes the descriptor and with it drops the lock.
        _exit(0);
    }
    int status = 0;
    // The child must be gone before the game starts, or its lock could still be held.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(fs::exists(harness.PathOf("selvo.lock")));
    EXPECT_TRUE(harness.Start());
    EXPECT_EQ(harness.Quit(), 0);
}

TEST(Startup, RecordsTheWindowsIdsForTheSeed) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    EXPECT_EQ(g_windowProcessId, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(g_windowThreadId, platform::CurrentThreadId());
    const std::u16string exeDir = g_pGame->pSystem->runtime.exeDir;
    EXPECT_EQ(exeDir.back(), u'/');
    // The data root is the program's folder joined directly to the text of dir.txt, which is why
    // the folder must end in a slash.
    EXPECT_EQ(std::u16string(g_pGame->pSystem->runtime.dataRoot), exeDir + u"data\\");
    EXPECT_EQ(harness.Quit(), 0);
}

TEST_F(RealGame, ASecondStartEndsSilentlyWhileTheFirstRuns) {
    ChildRun first;
    ASSERT_TRUE(Start(&first));
    // The first game must be past the lock before the second starts; otherwise the second might
    // win it.
    ASSERT_TRUE(WaitForWindowSystem(&first)) << first.stderrText;
    ChildRun second;
    ASSERT_TRUE(Start(&second));
    EXPECT_EQ(WaitChild(&second), 0);
    EXPECT_EQ(second.stderrText, "") << "silent, and before any window";
    kill(first.pid, SIGINT);
    EXPECT_EQ(WaitChild(&first), 0) << first.stderrText;
    EXPECT_EQ(first.stderrText, "") << "a game that starts and ends normally says nothing";
}

TEST_F(RealGame, MissingDirTxtEndsSilently) {
    fs::remove(folder_ + "/dir.txt");
    ChildRun game;
    ASSERT_TRUE(Start(&game));
    EXPECT_EQ(WaitChild(&game), 0);
    EXPECT_EQ(game.stderrText, "");
    EXPECT_FALSE(fs::exists(folder_ + "/Game.ini"));
}

TEST_F(RealGame, PlayRunnerWritesScreenshotsAndEndsAsEscWould) {
    // A line gives a frame and the keys held from then on, so the bare 8 releases them. The
    // temporary stream closes at the end of the statement, and the file is complete before the
    // runner opens it.
    std::ofstream(folder_ + "/script.txt")
        << "# hold Z from the start\n1 Z\n5 DOWN X\n8\nshot 10 frame10.png\n";
    ChildRun play;
    ASSERT_TRUE(StartChild(SELVO_TOOLS_DIR "/selvo-play", {folder_, folder_ + "/script.txt"}, runtime_,
                           {"ALSOFT_DRIVERS=null"}, &play));
    EXPECT_EQ(WaitChild(&play), 0) << play.stderrText;
    // The picture is looked for in the runtime folder handed to StartChild, not beside the script.
    std::ifstream png(runtime_ + "/frame10.png", std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file starts with one byte outside ASCII, followed by these three letters.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_EQ(fs::file_size(folder_ + "/Game.ini"), 40u);
}

TEST_F(RealGame, PlayRunnerRefusesABadScript) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"unknown key", "1 Z NOSUCHKEY\n"},
        {"shot without a file", "shot 5\n"},
        {"frame that is no number", "x1 Z\n"},
        {"end without a frame", "end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder_ + "/bad.txt") << c.script;
        ChildRun play;
        ASSERT_TRUE(
            StartChild(SELVO_TOOLS_DIR "/selvo-play", {folder_, folder_ + "/bad.txt"}, runtime_, {}, &play));
        EXPECT_EQ(WaitChild(&play), 2) << play.stderrText;
        // Exit code 2 alone would not show that the script was the reason, so the message is
        // checked as well.
        EXPECT_NE(play.stderrText.find("line 1"), std::string::npos) << play.stderrText;
        EXPECT_FALSE(fs::exists(folder_ + "/Game.ini")) << "the game never started";
    }
}

TEST(Startup, AnAbsoluteDataFolderIsTakenAsItStands) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    std::vector<uint8_t> ini = DefaultGameIni();
    ini[16] = 0;
    ASSERT_TRUE(harness.WriteFile("Game.ini", ini));
    const std::u16string folder = platform::FromUtf8(harness.PathOf("data/"));
    // The file is little-endian UTF-16: the byte order mark, then each character with its low byte
    // first.
    std::vector<uint8_t> dirTxt = {0xFF, 0xFE};
    for (char16_t c : folder) {
        dirTxt.push_back(static_cast<uint8_t>(c & 0xFF));
        dirTxt.push_back(static_cast<uint8_t>(c >> 8));
    }
    // The path depends on where temporary folders are made, so a long one is reported here and not
    // as a puzzling mismatch later.
    ASSERT_LE(folder.size(), 80u) << "the test folder's name is too long for dir.txt";
    ASSERT_TRUE(harness.WriteFile("dir.txt", dirTxt));
    ASSERT_TRUE(harness.Start());
    // The program's folder is not put in front, unlike with a relative entry such as data\.
    EXPECT_EQ(std::u16string(g_pGame->pSystem->runtime.dataRoot), folder);
    EXPECT_EQ(harness.Quit(), 0);
    // Quitting must leave the folder setting byte for byte as it was given.
    EXPECT_EQ(harness.ReadFile("dir.txt"), dirTxt);
}

TEST(Startup, FailuresShowTheirMessageAndTearDown) {
    struct Case {
        const char* what;
        const char* removed;
        std::u16string lastMessage;
    };
    const Case cases[] = {
        {"no shader files", "SampleVS.cso", u"Message: DirectGraphicsの初期化に失敗しました。"},
        {"a data table missing", "data/sys/item0003.dat", u"Message: ゲームの初期化に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> messages;
        // The sink replaces the message box and collects caption and text as one string, for
        // example "Message: " followed by the text.
        platform::SetMessageSink([&](const char16_t* caption, const char16_t* text) {
            messages.push_back(std::u16string(caption) + u": " + text);
        });
        GameHarness harness;
        ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
        fs::remove(harness.PathOf(c.removed));
        EXPECT_FALSE(harness.Start());
        // The sink refers to the messages of this turn, so it is removed before they go out of
        // scope.
        platform::SetMessageSink(nullptr);
        EXPECT_EQ(harness.ExitCode(), 0);
        ASSERT_FALSE(messages.empty());
        // Only the last message is compared, which leaves room for more specific ones before it.
        EXPECT_EQ(messages.back(), c.lastMessage);
        EXPECT_EQ(g_pGame, nullptr);
        EXPECT_FALSE(platform::HasMainWindow());
        EXPECT_FALSE(harness.FileExists("Game.ini")) << "a failed start writes no settings";
    }
}

TEST(Startup, ADeviceThatCannotBeMadeAgainEndsTheGame) {
    std::vector<std::u16string> messages;
    platform::SetMessageSink([&](const char16_t* caption, const char16_t* text) {
        messages.push_back(std::u16string(caption) + u": " + text);
    });
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    ASSERT_TRUE(harness.Step(2));
    // The running game has already loaded its shaders; the missing file matters only when the lost
    // device is built again in the next frame.
    fs::remove(harness.PathOf("SamplePS.cso"));
    g_pGame->pSystem->display.deviceLost = 1;
    EXPECT_FALSE(harness.Step(1));
    platform::SetMessageSink(nullptr);
    EXPECT_EQ(harness.ExitCode(), 0);
    // The whole list is compared, so the failure must be reported exactly once.
    EXPECT_EQ(messages, (std::vector<std::u16string>{u"Message: DirectGraphicsの初期化に失敗しました。"}));
    EXPECT_EQ(g_pGame, nullptr);
    EXPECT_FALSE(harness.FileExists("Game.ini")) << "the settings are not written";
}

// A game folder, or a data folder under it, whose path does not fit its buffer would be cut, and the
// game would read "dir.txt" from and write its saves into another folder: the start-up refuses it.
TEST(Startup, AFolderTooLongForItsBufferRefusesToStart) {
    struct Case {
        const char* what;
        size_t folderLength;  // at least this many characters in the game folder's path
        size_t dataFolderLength;
    };
    // The second game folder ends up 480 to 530 characters long, shorter than the first case asks
    // for, and passes 530 only once the 60 characters of the data folder are added. That separates
    // the check of the joined path from that of the game folder.
    const Case cases[] = {
        {"the game folder", 530, 5},
        {"the data folder under it", 480, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = platform::MakeTempFolder("selvo-long-");
        // The path grows by 51 characters a turn, a separator and fifty letters, because one name
        // of the full length would exceed the usual limit of 255 bytes for a file name.
        fs::path folder = base;
        while (folder.string().size() < c.folderLength) folder /= std::string(50, 'd');
        fs::create_directories(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(SELVO_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            // Settings and saves would carry state into the test, and the executable is not needed
            // because the harness runs the game in this process.
            if (name == "Game.ini" || name == "selvo" || name.rfind("save", 0) == 0) continue;
            fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
        }
        // The length includes the closing slash: 60 gives 59 letters and the slash.
        const std::string dataName = std::string(c.dataFolderLength - 1, 'x') + "/";
        fs::rename(folder / "data", folder / dataName);
        std::vector<uint8_t> dirTxt = {0xFF, 0xFE};
        // The name is plain ASCII, so the high byte of each UTF-16 unit is 0.
        for (char ch : dataName) dirTxt.insert(dirTxt.end(), {static_cast<uint8_t>(ch), 0});
        std::ofstream(folder / "dir.txt", std::ios::binary)
            .write(reinterpret_cast<const char*>(dirTxt.data()), static_cast<std::streamsize>(dirTxt.size()));
        // What a cut path would find instead.
        fs::copy_file(folder / "dir.txt", folder.parent_path() / "dir.txt");

        std::vector<std::u16string> messages;
        platform::SetMessageSink([&](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
        GameHarness harness;
        // The folder was built by hand above, so the harness is pointed at it instead of making
        // its own, and the test removes it at the end.
        harness.UseGameFolder(folder.string());
        EXPECT_FALSE(harness.Start());
        platform::SetMessageSink(nullptr);
        EXPECT_EQ(harness.ExitCode(), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(u"フォルダのパスが長すぎます"), std::u16string::npos);
        EXPECT_EQ(g_pGame, nullptr);
        EXPECT_FALSE(fs::exists(folder / "Game.ini"));
        // Settings in the parent folder would mean that the game had gone on with a cut path.
        EXPECT_FALSE(fs::exists(folder.parent_path() / "Game.ini"));
        fs::remove_all(base);
    }
}
