/*
 * Plays a script against the game frame by frame, holding keys and saving screenshots at the
 * frames it names. RunPlayScript drives the loop through a PlayDriver, which applies the pace on
 * construction and undoes it in Finish. The driver's frame count also serves as the clock of the
 * seeded random numbers, so they do not depend on real time.
 */
#include "tools/play/PlayRun.h"

#include <png.h>

#include <cstdio>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/GameMain.h"
#include "app/Random.h"
#include "app/System.h"
#include "tools/play/PlayScript.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFramesPerSecond = 60;
constexpr int32_t kTimerNoWait = 3;

DisplaySettings* Display() {
    return g_pGame != nullptr && g_pGame->pSystem != nullptr ? g_pGame->pSystem->GetDisplay() : nullptr;
}

}  // namespace

PlayDriver::PlayDriver(GameHarness& harness, const PlayPace& pace) : harness_(harness), pace_(pace) {
    // The clock handed over counts whole seconds of played frames: frame 150 is second 2. It reads
    // this driver's frame_, which is why Finish takes it back before the driver is gone.
    if (pace_.seeded)
        SetRepeatableSeed(pace_.seed, [this] { return static_cast<uint64_t>(frame_) / kFramesPerSecond; });
    if (pace_.fast && Display() != nullptr) {
        // The mode in use is kept so that Finish can restore it.
        gameTimerMode_ = Display()->timerMode;
        Display()->timerMode = kTimerNoWait;
    }
}

PlayDriver::~PlayDriver() {
    Finish();
}

void PlayDriver::Finish() {
    // Both RunPlayScript and the destructor call this; the flag makes the second call do nothing.
    if (finished_) return;
    finished_ = true;
    if (pace_.seeded) SetRepeatableSeed(0, nullptr);
    if (pace_.fast && Display() != nullptr) Display()->timerMode = gameTimerMode_;
}

bool PlayDriver::Step(bool draw) {
    // Drawing is skipped only at the fast pace, and only for frames the caller does not need to
    // see.
    if (pace_.fast && !draw) GetMainLoopState().skipNextDraw = 1;
    const bool running = harness_.Step(1);
    ++frame_;
    return running;
}

bool WriteFramePng(const std::string& path, const std::vector<uint8_t>& rgba) {
    // Exactly one full RGBA frame is accepted: 1280 * 720 * 4 = 3686400 bytes.
    if (rgba.size() != static_cast<size_t>(kWidth) * kHeight * 4) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    // The screen has no transparency: the picture is written as RGB.
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0, n = static_cast<size_t>(kWidth) * kHeight; i < n; ++i) {
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    }
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[y] = rgb.data() + static_cast<size_t>(y) * kWidth * 3;
    // libpng reports errors by jumping back here. The vectors are built before this point, so the
    // jump skips no destructor.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered data, so a full disk may only show here.
    return std::fclose(file) == 0;
}

int RunPlayScript(GameHarness& harness, const PlayScript& script, const std::filesystem::path& shotFolder,
                  const std::function<void(int frame)>& afterFrame) {
    PlayDriver driver(harness, {script.fast, script.seeded, script.seed});
    bool shotsWritten = true;
    while (driver.Frame() < script.lastFrame && harness.Running()) {
        const int frame = driver.Frame() + 1;
        // Keys stay held until a later frame has an entry of its own.
        if (auto keys = script.keys.find(frame); keys != script.keys.end()) harness.HoldKeys(keys->second);
        auto [first, last] = script.shots.equal_range(frame);
        // The frame is drawn when it has at least one shot; when the game ends in this step, its
        // shots and afterFrame are skipped.
        if (!driver.Step(first != last)) break;
        for (auto shot = first; shot != last; ++shot) {
            const std::string path = (shotFolder / shot->second).string();
            std::vector<uint8_t> pixels;
            if (!harness.ReadPixels(pixels) || !WriteFramePng(path, pixels)) {
                std::fprintf(stderr, "selvo-play: frame %d: cannot write %s\n", frame, path.c_str());
                shotsWritten = false;
            }
        }
        if (afterFrame) afterFrame(frame);
    }
    // Restores the display's timer mode before the game is told to quit.
    driver.Finish();
    if (harness.Running()) {
        harness.HoldKeys({});
        harness.Quit();
    } else {
        std::fprintf(stderr, "selvo-play: the game ended after %d frames\n", harness.FramesRun());
    }
    const int code = harness.ExitCode();
    // The game's own exit code comes first; a failed screenshot turns only a 0 into 1.
    return code != 0 ? code : (shotsWritten ? 0 : 1);
}
