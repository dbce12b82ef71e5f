#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FontRaster.h"

namespace {

constexpr char16_t kFontFile[] = u"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// The ink of one code drawn into a 25 x 25 cell, with a margin around it that must stay empty.
struct Ink {
    int count = 0;
    int left = 1000;
    int right = -1;
    int top = 1000;
    int bottom = -1;
    int outside = 0;  // inked pixels outside the cell
};

Ink DrawInCell(char16_t code, platform::FontSize size) {
    constexpr int kMargin = 20;
    constexpr int kSide = 25 + 2 * kMargin;
    std::vector<uint8_t> buffer(kSide * kSide, 0);
    platform::DrawGlyphCoverage(code, size, {buffer.data(), kSide, kSide, kSide}, kMargin, kMargin, 25, 25);
    Ink ink;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (buffer[y * kSide + x] == 0) continue;
            const bool inside = x >= kMargin && x < kMargin + 25 && y >= kMargin && y < kMargin + 25;
            if (!inside) {
                ++ink.outside;
                continue;
            }
            ++ink.count;
            ink.left = std::min(ink.left, x - kMargin);
            ink.right = std::max(ink.right, x - kMargin);
            ink.top = std::min(ink.top, y - kMargin);
            ink.bottom = std::max(ink.bottom, y - kMargin);
        }
    }
    return ink;
}

class FontRasterGlyphs : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::OpenFont(kFontFile)); }
    void TearDown() override { platform::CloseFont(); }
};

}  // namespace

TEST_F(FontRasterGlyphs, KanjiIsWideAndLatinIsNarrowAtTheAsciiSheetSize) {
    const platform::FontSize size{26, 9};
    const Ink kanji = DrawInCell(u'漢', size);
    const Ink latinA = DrawInCell(u'A', size);
    const Ink latinI = DrawInCell(u'l', size);
    ASSERT_GT(kanji.count, 0);
    ASSERT_GT(latinA.count, 0);
    const int kanjiWidth = kanji.right - kanji.left + 1;
    const int aWidth = latinA.right - latinA.left + 1;
    const int aHeight = latinA.bottom - latinA.top + 1;
    // A kanji takes about two average widths, a capital about one.
    EXPECT_GE(kanjiWidth, 14);
    EXPECT_LE(aWidth, 11);
    EXPECT_GT(kanjiWidth, aWidth + 5);
    // The capital is drawn tall and thin: taller than wide.
    EXPECT_GT(aHeight, aWidth);
    EXPECT_LT(latinI.right - latinI.left + 1, aWidth);
}

TEST_F(FontRasterGlyphs, InkStaysInsideItsCell) {
    struct Case {
        char16_t code;
        int height;
        int width;
    };
    // The largest atlas font and a few wide or deep glyphs: nothing may spill over the cell edges.
    const Case cases[] = {
        {u'漢', 28, 18}, {u'W', 28, 18}, {u'g', 28, 18}, {u'■', 28, 18},  {u'Ｗ', 28, 18},
        {u'j', 26, 9},   {u'龍', 26, 9}, {u'y', 20, 10}, {u'｜', 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << static_cast<int>(c.code));
        const Ink ink = DrawInCell(c.code, {c.height, c.width});
        EXPECT_GT(ink.count, 0);
        EXPECT_EQ(ink.outside, 0);
    }
}

TEST_F(FontRasterGlyphs, ControlCodesAndSpacesDrawNothing) {
    const char16_t codes[] = {0x0000, u'\t', u'\r', u'\n', u' ', 0x3000, 0x007F, 0x0085, 0xD800, 0xE000};
    for (char16_t code : codes) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << static_cast<int>(code));
        EXPECT_EQ(DrawInCell(code, {26, 9}).count, 0);
        EXPECT_EQ(DrawInCell(code, {28, 18}).count, 0);
    }
}

TEST_F(FontRasterGlyphs, TheCellHeightSetsTheBaseline) {
    // A capital sits on the baseline, which lies one ascent below the top: about four fifths of
    // the cell for this font at every size.
    const int sizes[] = {20, 26, 28};
    for (int h : sizes) {
        SCOPED_TRACE(h);
        const int baseline = platform::FontBaseline({h, 0});
        EXPECT_GT(baseline, h / 2);
        EXPECT_LT(baseline, h);
        const Ink ink = DrawInCell(u'H', {h, 0});
        EXPECT_NEAR(ink.bottom + 1, baseline, 1);
    }
}

TEST(FontRaster, WithoutAFontNothingIsDrawn) {
    platform::CloseFont();
    EXPECT_FALSE(platform::OpenFont(u"no\\such\\font.ttf"));
    EXPECT_FALSE(platform::HasFont());
    std::vector<uint8_t> buffer(25 * 25, 0);
    platform::DrawGlyphCoverage(u'A', {26, 9}, {buffer.data(), 25, 25, 25}, 0, 0, 25, 25);
    for (uint8_t v : buffer) ASSERT_EQ(v, 0);
    EXPECT_EQ(platform::GlyphAdvance(u'A', {26, 9}), 0);
}

namespace {

// The mappings of a file in this process.
int MappingsOf(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            ++count;
    }
    return count;
}

}  // namespace

// Every thread draws with a face of its own, and all of them read one mapping of the file: the font
// takes its memory once however many threads draw with it. A file changed on disk is mapped anew.
TEST(FontRaster, ThreadsDrawingWithOneFileShareItsMapping) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("selvo-font-" + std::to_string(::getpid()) + ".ttf");
    fs::copy_file(fs::path(kFontFile), copy, fs::copy_options::overwrite_existing);
    const std::u16string path = copy.u16string();
    ASSERT_TRUE(platform::OpenFont(path));
    const Ink here = DrawInCell(u'漢', {26, 9});
    std::vector<std::thread> threads;
    int ready = 0;
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    std::vector<int> inked(3, 0);
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            const bool opened = platform::OpenFont(path);
            inked[i] = opened ? DrawInCell(u'漢', {26, 9}).count : -1;
            std::unique_lock<std::mutex> held(lock);
            ++ready;
            changed.notify_all();
            changed.wait(held, [&] { return done; });
        });
    }
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return ready == 3; });
    }
    EXPECT_EQ(MappingsOf(copy.string()), 1);
    for (int count : inked) EXPECT_EQ(count, here.count);
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    changed.notify_all();
    for (std::thread& thread : threads) thread.join();
    platform::CloseFont();
    EXPECT_EQ(MappingsOf(copy.string()), 0);

    // The same path with other bytes is read as what it now holds.
    fs::resize_file(copy, 1000);
    EXPECT_FALSE(platform::OpenFont(path));
    std::error_code error;
    fs::remove(copy, error);
}
