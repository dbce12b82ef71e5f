#pragma once

#include <cstdint>

// A table of short lines: each slot holds a line with its CR LF, so a line has at most
// W - 2 characters; length is the count before the CR.
template <int N, int W>
struct ShortTextTable {
    static constexpr int kEntries = N;
    static constexpr int kWidth = W;
    char16_t text[N][W];
    int32_t length[N];
};

// Records of six lines with their CR LF pairs.
constexpr int kLongTextUnits = 800;

// Name lists: 960 entries of 36 units; a name is 16 characters ending in zero.
constexpr int kFileNameEntries = 960;
constexpr int kFileNameUnits = 36;
using FileNameTable = char16_t[kFileNameEntries][kFileNameUnits];
