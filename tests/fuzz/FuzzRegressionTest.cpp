#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/entries/FuzzEntries.h"

namespace fuzzentry {
// Test names and messages show an entry by its name.
inline void PrintTo(const NamedEntry& entry, std::ostream* out) {
    *out << entry.name;
}
}  // namespace fuzzentry

// Every input that once broke a reader is kept under tests/fuzz/cases/<entry>/ and runs here through the
// same entry the fuzz target uses: a fault that comes back aborts or trips a sanitizer in this test.

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public ::testing::TestWithParam<fuzzentry::NamedEntry> {};

TEST_P(FuzzRegression, KeptInputsAndEdgeInputsReadSafely) {
    const fuzzentry::NamedEntry& entry = GetParam();
    // The smallest inputs reach every reader's end-of-file paths.
    const std::vector<std::vector<uint8_t>> edges = {{}, {0xFF}, {0xFF, 0xFE}, std::vector<uint8_t>(7, 0xFF)};
    for (const std::vector<uint8_t>& input : edges) {
        SCOPED_TRACE(testing::Message() << input.size() << "-byte edge input");
        EXPECT_EQ(entry.run(input.data(), input.size()), 0);
    }
    const fs::path folder = fs::path(SELVO_SOURCE_DIR) / "tests" / "fuzz" / "cases" / entry.name;
    std::vector<fs::path> kept;
    std::error_code error;
    for (const fs::directory_entry& file : fs::directory_iterator(folder, error)) {
        if (file.is_regular_file()) kept.push_back(file.path());
    }
    std::sort(kept.begin(), kept.end());
    for (const fs::path& path : kept) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> input = ReadAll(path);
        EXPECT_EQ(entry.run(input.data(), input.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzRegression,
                         ::testing::ValuesIn(fuzzentry::Entries().begin(), fuzzentry::Entries().end()),
                         [](const testing::TestParamInfo<fuzzentry::NamedEntry>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
