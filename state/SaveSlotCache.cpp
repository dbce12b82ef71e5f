/*
 * Keeps the last unpacked image of each save slot in memory, so that lists drawn frame after frame
 * need not open unchanged files. ReadSaveSlotForList stats the path, hands out the stored image
 * while path and stamp still match, and otherwise reads the file and may store the result.
 * SaveSlotTakenForList makes the same comparison but reads no contents. The table has no lock, so
 * calls must come from one thread at a time.
 */
#include "state/SaveSlotCache.h"

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "platform/Text.h"
#include "state/CLoadFile.h"
#include "state/SaveSlotImage.h"

namespace {

// A modification time this close to the moment of reading may hide a second change made within the
// same tick of a coarse file system clock (two seconds on the coarsest).
constexpr int64_t kRecentNs = 2'000'000'000;

// A replaced file shows in the inode, a rewritten one in its size or times. The status-change time
// also catches a write after which the modification time was set back.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct ReadSlot {
    bool valid = false;
    std::string nativePath;
    FileStamp stamp;
    SaveSlotImage image{};
};

ReadSlot g_readSlots[kSaveSlots];
uint64_t g_fileReads = 0;

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool StampOf(const std::string& nativePath, FileStamp* stamp) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) return false;
    *stamp = {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    return true;
}

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// The slot's earlier read, when it still stands for the file at this path.
const ReadSlot* Unchanged(int slot, const std::string& nativePath, const FileStamp& stamp) {
    if (slot < 0 || slot >= kSaveSlots) return nullptr;
    const ReadSlot& read = g_readSlots[slot];
    return read.valid && read.nativePath == nativePath && read.stamp == stamp ? &read : nullptr;
}

}  // namespace

SaveSlotListRead ReadSaveSlotForList(int slot, const char16_t* path, SaveSlotImage& image,
                                     bool reportFailure) {
    const std::string nativePath = platform::NativePath(path);
    FileStamp stamp;
    // A file that cannot even be looked at cannot be opened either.
    if (!StampOf(nativePath, &stamp)) return SaveSlotListRead::Missing;
    // The stamp was taken before the file is read, so a write during the read leaves the stored
    // stamp out of date and the next call reads again.
    if (const ReadSlot* read = Unchanged(slot, nativePath, stamp)) {
        image = read->image;
        return SaveSlotListRead::Read;
    }
    // Dropped before the read, so that a failed read leaves no stale entry behind.
    if (slot >= 0 && slot < kSaveSlots) g_readSlots[slot].valid = false;
    if (!CLoadFile().FileExists(path)) return SaveSlotListRead::Missing;
    const int64_t readAt = NowNs();
    ++g_fileReads;
    if (!ReadSaveSlotImage(path, image, reportFailure)) return SaveSlotListRead::Failed;
    // A file modified 1.5 s before the read is not stored and is read again next time; one
    // modified 3 s before is stored. A time in the future gives a negative age and is not stored.
    if (slot >= 0 && slot < kSaveSlots && readAt - stamp.modifiedNs > kRecentNs) {
        ReadSlot& read = g_readSlots[slot];
        read.nativePath = nativePath;
        read.stamp = stamp;
        read.image = image;
        read.valid = true;
    }
    return SaveSlotListRead::Read;
}

bool SaveSlotTakenForList(int slot, const char16_t* path) {
    const std::string nativePath = platform::NativePath(path);
    FileStamp stamp;
    if (!StampOf(nativePath, &stamp)) return false;
    return Unchanged(slot, nativePath, stamp) != nullptr || CLoadFile().FileExists(path);
}

void ForgetSaveSlotFile(const char16_t* path) {
    const std::string nativePath = platform::NativePath(path);
    // Callers give no slot, so the path finds the entry. Clearing the flag is enough, because
    // Unchanged tests it first.
    for (ReadSlot& read : g_readSlots) {
        if (read.nativePath == nativePath) read.valid = false;
    }
}

uint64_t SaveSlotListFileReads() {
    return g_fileReads;
}
