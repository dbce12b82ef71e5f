#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "tests/app/Subprocess.h"

// A copy of the built game folder, the executable included, for runs of the real program, with a
// runtime folder of its own for the one-game lock.
class RealGame : public testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        folder_ = platform::MakeTempFolder("selvo-real-");
        runtime_ = platform::MakeTempFolder("selvo-runtime-");
        ASSERT_FALSE(folder_.empty());
        for (const fs::directory_entry& entry : fs::directory_iterator(SELVO_GAME_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Game.ini" || name.rfind("save", 0) == 0) continue;
            fs::copy(entry.path(), fs::path(folder_) / name, fs::copy_options::recursive);
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        std::filesystem::remove_all(runtime_);
    }
    // Headless, unless a display is given (then on that X server).
    bool Start(ChildRun* child, int display = -1) {
        std::vector<std::string> env = {"ALSOFT_DRIVERS=null", "XDG_RUNTIME_DIR=" + runtime_};
        if (display >= 0) {
            env.push_back("SDL_VIDEODRIVER=x11");
            env.push_back("DISPLAY=:" + std::to_string(display));
        } else {
            env.push_back("SDL_VIDEODRIVER=offscreen");
        }
        return StartChild(folder_ + "/selvo", {}, folder_, env, child);
    }
    std::string folder_;
    std::string runtime_;
};

// Makes the graphics list of a game folder name a picture that is not there, in a step of the
// title's texture load (step 3): the title then shows its messages and tries the step again.
inline constexpr int kMissingPictureStep = 3;
inline constexpr char16_t kMissingPictureName[] = u"grp\\nothere0.png";  // 16 characters, as every line
inline bool NameAMissingPicture(const std::string& gameFolder) {
    const std::string path = gameFolder + "/data/grp/grp_0003.txt";
    std::vector<char> list;
    {
        std::ifstream in(path, std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = 2 + 36 * static_cast<size_t>(kMissingPictureStep * 10 + 4);
    if (list.size() < at + 32) return false;
    for (size_t i = 0; i < 16; ++i) {
        list[at + 2 * i] = static_cast<char>(kMissingPictureName[i] & 0xFF);
        list[at + 2 * i + 1] = static_cast<char>(kMissingPictureName[i] >> 8);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(list.data(), static_cast<std::streamsize>(list.size()));
    return static_cast<bool>(out);
}
