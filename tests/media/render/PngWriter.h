/*
 * Writes test pictures through libpng, from a PngImage filled in by the caller to a file on disk.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rendertest {

// Writes a PNG of one byte per sample (indices for palette images) or of 16-bit samples as given.
struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_PALETTE;
    // Bits per sample, not per pixel: 8 with RGB makes 24 bits a pixel.
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<std::vector<uint8_t>> rows;  // unpacked: one byte per sample (two for 16-bit samples)
};

// Needs one row per line of height, each holding at least width x samples bytes, as libpng reads
// that much from the pointer. 16-bit samples go high byte first, since no swap is set.
inline bool writePng(const std::string& path, const PngImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng jumps back here when a later call fails.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bitDepth, image.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    }
    png_write_info(png, info);
    // Makes libpng pack the one-byte indices, eight to a byte at depth 1.
    if (image.bitDepth < 8) png_set_packing(png);
    for (const auto& row : image.rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a late write error also returns false.
    return std::fclose(file) == 0;
}

}  // namespace rendertest
