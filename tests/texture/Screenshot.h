/*
 * Holds screenshots as plain RGB bytes, moves them to and from PNG files and counts the pixels in
 * which two of them differ. A rendered RGBA frame goes through FromRgba first, after which it can
 * be stored or compared with one read back.
 */
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/render/PngWriter.h"

namespace texturetest {

// 1280 x 720 RGB screenshots kept as PNG files.
struct Screenshot {
    int width = 0;
    int height = 0;
    // Three bytes per pixel, row after row from the top without padding, so its size is width *
    // height * 3.
    std::vector<uint8_t> rgb;
};

inline Screenshot FromRgba(const std::vector<uint8_t>& rgba, int width, int height) {
    Screenshot s{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // Alpha is dropped: pixel 2 moves from bytes 8 to 10 of the source to bytes 6 to 8 here.
        for (int c = 0; c < 3; ++c) s.rgb[i * 3 + c] = rgba[i * 4 + c];
    }
    return s;
}

inline bool WriteScreenshot(const std::string& path, const Screenshot& s) {
    rendertest::PngImage image;
    image.width = s.width;
    image.height = s.height;
    image.colourType = PNG_COLOR_TYPE_RGB;
    const size_t rowBytes = static_cast<size_t>(s.width) * 3;
    for (int y = 0; y < s.height; ++y) {
        const auto row = s.rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
        image.rows.emplace_back(row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return rendertest::writePng(path, image);
}

inline bool ReadScreenshot(const std::string& path, Screenshot& s) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGB;
    s.width = static_cast<int>(image.width);
    s.height = static_cast<int>(image.height);
    s.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Pixels whose channels differ by more than `tolerance`.
inline int DifferingPixels(const Screenshot& a, const Screenshot& b, int tolerance) {
    // One more than a's pixel count, so differing sizes never pass as a small difference.
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            // A difference equal to the tolerance still counts as the same: with 2, values 10 and
            // 12 match but 10 and 13 do not.
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace texturetest
