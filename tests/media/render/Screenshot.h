#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Screenshots kept as expected pictures: 1280 x 720 RGBA written and read as PNG files. The one helper of
// every test that compares a frame with a picture kept under tests/.
namespace screenshot {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The picture is written opaque: the back buffer's alpha says nothing about what is seen.
inline bool WritePng(const std::string& path, std::vector<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * kWidth * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

inline bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width != kWidth || image.height != kHeight) {
        png_image_free(&image);
        return false;
    }
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Pixels whose colour differs by more than `tolerance` in any channel.
inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    if (a.size() != b.size()) return kWidth * kHeight;
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// The kept picture at `relative` below the source folder (for example "tests/battle/expected/x.png").
inline std::string KeptPicture(const std::string& relative) {
    return std::string(SELVO_SOURCE_DIR) + "/" + relative;
}

// The frame is written to `written`, so that a changed picture can be looked at, and compared with the
// kept picture: at most `mostDiffering` pixels may differ by more than `tolerance` in a channel.
inline testing::AssertionResult LooksLikeKept(const std::vector<uint8_t>& rgba, const std::string& written,
                                              const std::string& kept, int tolerance, int mostDiffering) {
    if (!WritePng(written, rgba)) return testing::AssertionFailure() << "cannot write " << written;
    std::vector<uint8_t> expected;
    if (!ReadPng(kept, expected)) {
        return testing::AssertionFailure() << "no kept picture " << kept << "; this frame is " << written;
    }
    const int differing = DifferingPixels(rgba, expected, tolerance);
    if (differing > mostDiffering) {
        return testing::AssertionFailure()
               << differing << " pixels differ; compare " << written << " with " << kept;
    }
    return testing::AssertionSuccess();
}

}  // namespace screenshot
