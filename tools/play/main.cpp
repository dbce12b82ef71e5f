// selvo-play GAMEDIR SCRIPT: runs a game folder headless from a script of held keys per frame, writes
// the screenshots the script asks for and ends the game as Esc would after the last frame.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHarness.h"
#include "tools/play/PlayScript.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba) {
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
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: selvo-play GAMEDIR SCRIPT\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "selvo-play: cannot read %s\n", argv[2]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    PlayScript script;
    std::string error;
    if (!ParsePlayScript(text.str(), &script, &error)) {
        std::fprintf(stderr, "selvo-play: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    // Screenshot names are taken from the folder selvo-play was started in, not the game folder.
    const std::filesystem::path startFolder = std::filesystem::current_path();

    GameHarness harness;
    harness.UseGameFolder(argv[1]);
    if (!harness.Start()) return harness.ExitCode();

    bool shotsWritten = true;
    for (int frame = 1; frame <= script.lastFrame && harness.Running(); ++frame) {
        if (auto keys = script.keys.find(frame); keys != script.keys.end()) harness.HoldKeys(keys->second);
        if (!harness.Step(1)) break;
        auto [first, last] = script.shots.equal_range(frame);
        for (auto shot = first; shot != last; ++shot) {
            const std::string path = (startFolder / shot->second).string();
            std::vector<uint8_t> pixels;
            if (!harness.ReadPixels(pixels) || !WritePng(path, pixels)) {
                std::fprintf(stderr, "selvo-play: frame %d: cannot write %s\n", frame, path.c_str());
                shotsWritten = false;
            }
        }
    }
    if (harness.Running()) {
        harness.HoldKeys({});
        harness.Quit();
    } else {
        std::fprintf(stderr, "selvo-play: the game ended after %d frames\n", harness.FramesRun());
    }
    const int code = harness.ExitCode();
    return code != 0 ? code : (shotsWritten ? 0 : 1);
}
