#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/media/render/PngWriter.h"

// Screenshots kept as expected pictures: 1280 x 720 RGBA written and read as PNG files. The one helper of
// every test that compares a frame with a picture kept under tests/.
namespace screenshot {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The picture is written opaque: the back buffer's alpha says nothing about what is seen.
inline bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(kWidth) * kHeight * 4) return false;
    rendertest::PngImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    const size_t rowBytes = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) {
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        image.rows.emplace_back(row, row + static_cast<std::ptrdiff_t>(rowBytes));
        for (size_t i = 3; i < rowBytes; i += 4) image.rows.back()[i] = 255;
    }
    return rendertest::writePng(path, image);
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
