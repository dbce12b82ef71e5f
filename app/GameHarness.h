#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Clock;
}

// The game's keys by virtual-key code, as HoldKeys takes them.
namespace gamekey {
inline constexpr int kConfirm = 'Z';
inline constexpr int kCancel = 'X';
inline constexpr int kMenu = 'A';
inline constexpr int kFourth = 'S';
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
}  // namespace gamekey

// Runs the real game in this process without a display: tests and the headless runner drive it frame by
// frame with key states of their own, read back the drawn frames and the files the game wrote.
// One game runs at a time.
class GameHarness {
public:
    GameHarness();
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // A fresh game folder in a temporary directory: a copy of a built game folder (shader files,
    // "dir.txt", data) without the executable, settings or saves left by earlier runs. It is removed
    // again when the harness goes.
    bool MakeGameFolder(const std::string& sourceGameFolder);
    // Or run in a folder as it is (nothing is removed afterwards).
    void UseGameFolder(const std::string& folder);
    const std::string& GameFolder() const { return folder_; }
    std::string PathOf(const std::string& name) const;

    // Starts the game in the folder, which becomes the working folder (the shader files are opened by
    // bare name). The clock replaces the machine's clock for the whole run when given. False when the
    // start-up ended the process; ExitCode() then holds its code.
    bool Start(platform::Clock* clock = nullptr);
    bool Running() const { return running_; }
    int ExitCode() const { return exitCode_; }

    // Key states by virtual-key code, held from the next frame on until changed; an empty list releases
    // every key.
    void HoldKeys(const std::vector<int>& virtualKeys);

    // Runs frames; false when the game ended on the way.
    bool Step(int frames = 1);
    int FramesRun() const { return framesRun_; }

    // Whether the frames drawn from now on are kept for ReadPixels (the default). A game that keeps none
    // draws exactly as the player's does, without the copy of each frame.
    void KeepFrames(bool keep);
    // The last drawn frame as 1280 x 720 RGBA rows, top row first (opaque); false when it was not kept.
    bool ReadPixels(std::vector<uint8_t>& rgba) const;

    // A file of the game folder, whole; empty when it is missing.
    std::vector<uint8_t> ReadFile(const std::string& name) const;
    bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    bool FileExists(const std::string& name) const;

    // Ends the game as Esc does: the next frame sees the window closed and the normal exit runs.
    // Returns the exit code.
    int Quit();

private:
    void Finish();

    std::string folder_;
    std::string previousWorkingFolder_;
    bool ownsFolder_ = false;
    bool running_ = false;
    bool clockReplaced_ = false;
    bool keepFrames_ = true;
    int exitCode_ = 0;
    int framesRun_ = 0;
};
