/*
 * Runs the data maker twice into sibling folders and compares each .png and .ttf of the first with
 * its counterpart in the second, byte by byte.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file that cannot be opened reads as an empty string, so the caller asserts existence first.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The maker writes the same pictures and font every time, so a data folder can be checked in or
// compared.
TEST(SampleImagesRepeat, TwoRunsWriteTheSamePictures) {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("selvo_images_" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    const std::string maker = std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata ";
    ASSERT_EQ(std::system((maker + (base / "a").string() + " >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((maker + (base / "b").string() + " >/dev/null 2>&1").c_str()), 0);
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base / "a")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".png" && ext != ".ttf") continue;
        // Keeps the path below the folder, so a/VLGothic/x.ttf is compared with b/VLGothic/x.ttf.
        const auto other = base / "b" / std::filesystem::relative(entry.path(), base / "a");
        SCOPED_TRACE(other.string());
        ASSERT_TRUE(std::filesystem::exists(other));
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(other));
        ++pictures;
    }
    // Guards against a run that wrote next to nothing, where the loop would have compared too
    // little to prove anything.
    EXPECT_GT(pictures, 20);
    EXPECT_TRUE(std::filesystem::exists(base / "a" / "VLGothic" / "VL-Gothic-Regular.ttf"));
    std::filesystem::remove_all(base);
}
