#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Blocks of this size and more come straight from the system.
constexpr int kLargeBlockBytes = 256 * 1024;

bool AllZero(const unsigned char* page, size_t bytes) {
    // A page that was never written reads as the system's zero page and stays without memory of its own.
    return page[0] == 0 && std::memcmp(page, page + 1, bytes - 1) == 0;
}

}  // namespace

void GiveLargeBlocksBackWhenFreed() {
    // A fixed threshold: the allocator would otherwise raise it after the first large block freed and keep
    // every later one amid its heap.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

void GiveBackZeroPages(void* data, size_t bytes) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (data == nullptr || pageSize <= 0) return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t end = (start + bytes) / page * page;
    if (end <= first) return;
    // Pages without memory of their own are passed over unread: reading one would only map the zero page.
    std::vector<unsigned char> resident((end - first) / page, 1);
    if (::mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0)
        std::fill(resident.begin(), resident.end(), 1);
    uintptr_t runStart = first;
    for (uintptr_t p = first; p < end; p += page) {
        const bool held = (resident[(p - first) / page] & 1) != 0;
        if (held && !AllZero(reinterpret_cast<const unsigned char*>(p), page)) {
            if (p > runStart) ::madvise(reinterpret_cast<void*>(runStart), p - runStart, MADV_DONTNEED);
            runStart = p + page;
        }
    }
    if (end > runStart) ::madvise(reinterpret_cast<void*>(runStart), end - runStart, MADV_DONTNEED);
}

void GiveBackFreeMemory() {
    malloc_trim(0);
}

}  // namespace platform
