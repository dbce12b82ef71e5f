#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Memory.h"

namespace {

// A block of whole pages straight from the system, every page written (so every page is resident).
class WrittenPages : public testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* block =
            ::mmap(nullptr, kPages * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(block, MAP_FAILED);
        bytes_ = static_cast<unsigned char*>(block);
        std::memset(bytes_, 0, kPages * page_);
    }
    void TearDown() override { ::munmap(bytes_, kPages * page_); }

    std::vector<bool> Resident() const {
        std::vector<unsigned char> in(kPages);
        EXPECT_EQ(::mincore(bytes_, kPages * page_, in.data()), 0);
        std::vector<bool> resident(kPages);
        for (size_t i = 0; i < kPages; ++i) resident[i] = (in[i] & 1) != 0;
        return resident;
    }

    static constexpr size_t kPages = 16;
    size_t page_ = 4096;
    unsigned char* bytes_ = nullptr;
};

}  // namespace

// The pages that hold only zeros go back; a page with one byte set keeps its memory and its bytes, and so
// does a page only partly inside the block; every page reads as it did.
TEST_F(WrittenPages, OnlyWholePagesOfZerosGoBack) {
    bytes_[5 * page_ + 77] = 0x5A;
    bytes_[0] = 0x11;  // before the block handed over, on the page it starts in
    const size_t from = 100;
    const size_t length = (kPages - 1) * page_ - from + 10;  // ends 10 bytes into the last page
    ASSERT_EQ(Resident(), std::vector<bool>(kPages, true));

    platform::GiveBackZeroPages(bytes_ + from, length);

    const std::vector<bool> resident = Resident();
    for (size_t i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i == 0 || i == 5 || i == kPages - 1;
        EXPECT_EQ(resident[i], kept);
    }
    for (size_t i = 0; i < kPages * page_; ++i) {
        const unsigned char expected = i == 5 * page_ + 77 ? 0x5A : i == 0 ? 0x11 : 0;
        ASSERT_EQ(bytes_[i], expected) << i;
    }
    // A page given back takes memory again once written, and keeps what is written.
    bytes_[3 * page_ + 1] = 7;
    EXPECT_TRUE(Resident()[3]);
    EXPECT_EQ(bytes_[3 * page_ + 1], 7);
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizers' allocators keep blocks by rules of their own
#else
constexpr bool kOwnAllocator = false;
#endif

// Whether the page at this address is still mapped into the program.
bool Mapped(uintptr_t at) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char in = 0;
    void* start = reinterpret_cast<void*>(at / page * page);
    return ::mincore(start, page, &in) == 0 || errno != ENOMEM;
}

}  // namespace

// Once a large block has been freed, the allocator would keep the next large blocks amid its heap; set
// to give them back, a freed block of a megabyte leaves the program at once. Checked in a fresh process
// of its own: in a process where other threads run (the rasteriser's, the sound's, left by earlier
// tests), one of them may map something new at the address just given back.
TEST(LargeBlocks, AFreedLargeBlockGoesBackToTheSystem) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps blocks its own way";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::GiveLargeBlocksBackWhenFreed();
            // A block of 16 megabytes, written and freed, as the load's largest.
            auto* large = static_cast<unsigned char*>(std::malloc(size_t{16} << 20));
            if (large == nullptr) std::_Exit(2);
            std::memset(large, 1, size_t{16} << 20);
            const volatile unsigned char seen = large[12345];
            if (seen != 1) std::_Exit(3);
            std::free(large);
            auto* block = static_cast<unsigned char*>(std::malloc(size_t{1} << 20));
            if (block == nullptr) std::_Exit(2);
            std::memset(block, 1, size_t{1} << 20);
            const uintptr_t middle = reinterpret_cast<uintptr_t>(block) + (uintptr_t{1} << 19);
            std::free(block);
            std::_Exit(Mapped(middle) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}
