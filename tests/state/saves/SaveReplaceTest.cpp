/*
 * Tests that a save is replaced whole or not at all, and that temporary files do not pile up. Two
 * tests run a started game through the harness, covering the clean-up at start and the message the
 * player gets. The other two call the write function directly, with links planted at temporary
 * names and with a writing process killed at different moments. Each test also looks at the folder
 * afterwards, since stray files matter as much as the save's contents.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/SaveSlotImage.h"
#include "tests/state/saves/SaveFixtures.h"

namespace fs = std::filesystem;
using savetest::GamePath;
using savetest::Packed;
using savetest::ReadBytes;
using savetest::TempFolder;
using savetest::ValidImage;
using savetest::WriteBytes;

namespace {

// Names come back sorted and without their folder, so comparisons do not depend on the order the
// directory lists them in.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

SaveSlotImage ImageWithGold(int32_t gold) {
    SaveSlotImage image = ValidImage();
    image.gold = gold;
    return image;
}

}  // namespace

TEST(SaveReplace, WhatInterruptedWritesLeftGoesAtTheSlotsNextWriteAndAtStart) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    const std::vector<uint8_t> some(100, 0x5A);
    // Left by interrupted writes of slot 1, of slot 2 and of the settings (the newer and the older
    // temporary names), and files of the player's that only look alike.
    const std::vector<std::string> slot1Left = {"save0001.dat.tmp-Ab12Cd", "save0001.dat.tmp"};
    const std::vector<std::string> otherLeft = {"save0002.dat.tmp-zz99ZZ", "Game.ini.tmp-000000",
                                                "dir.txt.tmp-q1w2e3"};
    // Near misses of the temporary names: another ending, eight or two characters after the dash
    // where six are expected, and a prefix before the save's name. Clean-up must match the whole
    // name, or it would delete these.
    const std::vector<std::string> players = {"save0001.dat.backup", "save0001.dat.tmp-toolong1",
                                              "mysave0001.dat.tmp", "save0001.dat.tmp-ab"};
    for (const auto& names : {slot1Left, otherLeft, players}) {
        for (const std::string& name : names) ASSERT_TRUE(harness.WriteFile(name, some));
    }

    ASSERT_TRUE(harness.Start());
    for (const auto& names : {slot1Left, otherLeft}) {
        for (const std::string& name : names) EXPECT_FALSE(harness.FileExists(name)) << name << " stays";
    }
    for (const std::string& name : players) EXPECT_TRUE(harness.FileExists(name)) << name << " was removed";

    // Left while the game runs: the next write of the slot clears them, other slots' stay.
    for (const std::string& name : slot1Left) ASSERT_TRUE(harness.WriteFile(name, some));
    // Belongs to slot 2, so writing slot 1 must leave it, although the clean-up at start removed
    // the same name.
    ASSERT_TRUE(harness.WriteFile("save0002.dat.tmp-zz99ZZ", some));
    const std::u16string slot1 = SaveSlotPath(g_pGame->pSystem->runtime.exeDir, 0);
    ASSERT_TRUE(CLoadFile().WriteSaveFile(slot1.c_str(), 0));
    for (const std::string& name : slot1Left) EXPECT_FALSE(harness.FileExists(name)) << name << " stays";
    EXPECT_TRUE(harness.FileExists("save0002.dat.tmp-zz99ZZ"));
    for (const std::string& name : players) EXPECT_TRUE(harness.FileExists(name)) << name << " was removed";
    EXPECT_EQ(harness.Quit(), 0);
}

TEST(SaveReplace, ALinkAtATemporaryNameNeverMakesTheSaveWriteItsTarget) {
    TempFolder folder;
    const fs::path victim = folder.path() / "victim.txt";
    WriteBytes(victim, std::vector<uint8_t>(10, 'v'));
    const fs::path save = folder.path() / "save0003.dat";
    // Opening either link for writing would follow it and overwrite victim.txt. The write has to
    // get by without using them, and clear them away as leftovers.
    fs::create_symlink(victim, folder.path() / "save0003.dat.tmp");
    fs::create_symlink(victim, folder.path() / "save0003.dat.tmp-AAAAAA");
    ASSERT_TRUE(WriteSaveSlotImage(GamePath(save).c_str(), ImageWithGold(321)));
    EXPECT_EQ(ReadBytes(victim), std::vector<uint8_t>(10, 'v'));
    EXPECT_EQ(ReadBytes(save), Packed(ImageWithGold(321)));
    // Renaming a planted link into place would leave the save pointing at the victim, so the save
    // must be a file of its own.
    EXPECT_FALSE(fs::is_symlink(save));
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"save0003.dat", "victim.txt"}));
}

TEST(SaveReplace, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewSaveWhole) {
    TempFolder folder;
    const fs::path save = folder.path() / "save0005.dat";
    const std::vector<uint8_t> oldBytes = Packed(ImageWithGold(100));
    const std::vector<uint8_t> newBytes = Packed(ImageWithGold(200));
    WriteBytes(save, oldBytes);
    int keptOld = 0;
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE(kill);
        // Puts the old save back, because the round before may have ended with the new one in
        // place.
        WriteBytes(save, oldBytes);
        const pid_t pid = fork();
        // A failed fork returns -1, and kill with -1 would signal every process this one is
        // allowed to signal.
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const SaveSlotImage newer = ImageWithGold(200);
            // The child writes until it is killed, so it never returns into the test framework and
            // runs the remaining tests a second time.
            for (;;) WriteSaveSlotImage(GamePath(save).c_str(), newer);
        }
        // Kills spread over the first milliseconds of the writes.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * kill));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the file is read, so no write is still under
        // way.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::vector<uint8_t> now = ReadBytes(save);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "a save of " << now.size() << " other bytes";
        if (now == oldBytes) ++keptOld;
    }
    // The delays run from 0 to 1,950 microseconds. If the old save never survived, each kill came
    // after a finished write and the test proved nothing about interrupted ones.
    EXPECT_GT(keptOld, 0) << "no kill came before a write ended";
    // Whatever the kills left, the next write of the slot clears it.
    ASSERT_TRUE(WriteSaveSlotImage(GamePath(save).c_str(), ImageWithGold(300)));
    EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"save0005.dat"}));
}

TEST(SaveReplace, AWritePastTheFileSizeLimitFailsAndTellsThePlayer) {
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    const std::u16string slot = SaveSlotPath(g_pGame->pSystem->runtime.exeDir, 1);
    ASSERT_TRUE(CLoadFile().WriteSaveFile(slot.c_str(), 1));
    const std::vector<uint8_t> before = harness.ReadFile("save0002.dat");
    std::vector<std::u16string> messages;
    platform::SetMessageSink([&](const char16_t*, const char16_t* text) { messages.emplace_back(text); });
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Just the soft limit drops; with the hard limit kept, the process may raise it again
    // afterwards.
    rlimit small{4096, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    // The game's own signal settings: a write past the limit must fail, not end the process.
    const bool written = CLoadFile().WriteSaveFile(slot.c_str(), 1);
    // The limit and the sink are reset before the checks. The sink refers to the local `messages`,
    // so it must not outlive this test.
    setrlimit(RLIMIT_FSIZE, &saved);
    platform::SetMessageSink(nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(messages, std::vector<std::u16string>{slot + u" 書き込めません。"});
    EXPECT_EQ(harness.ReadFile("save0002.dat"), before);
    for (const std::string& name : NamesIn(harness.GameFolder()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(harness.Quit(), 0);
}
