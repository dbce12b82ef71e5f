/*
 * Replaces a file in one step, so that a reader finds either the old contents or the new.
 * ReplaceFile clears away earlier leftovers, writes a temporary file beside the target, syncs it
 * and renames it over the target. The temporary's name is the link between the two public
 * functions: what ReplaceFile creates, IsTemporaryName has to recognise.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kOldTemporaryMark = ".tmp";
// Has to equal the number of X's in the template ReplaceFile gives to mkostemp.
constexpr size_t kRandomLetters = 6;

// A temporary name of `base`: base.tmp-XXXXXX (six letters or digits, as mkstemp makes them), or
// base.tmp.
bool IsTemporaryName(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() || name.substr(0, base.size()) != base) return false;
    const std::string_view rest = name.substr(base.size());
    if (rest == kOldTemporaryMark) return true;
    // For base "a.dat", "a.dat.tmp-x1Y2z3" leaves 11 characters, 5 + 6, and passes; "a.dat.tmp-x1"
    // is too short.
    if (rest.size() != kTemporaryMark.size() + kRandomLetters ||
        rest.substr(0, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : rest.substr(kTemporaryMark.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure; otherwise the loop could spin without progress.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void RemoveLeftTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string base = target.filename().string();
    if (base.empty()) return;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryName(name, base)) continue;
        // A folder of such a name is no file of ours.
        if (it->is_directory(error) && !it->is_symlink(error)) continue;
        unlink(it->path().c_str());
    }
}

bool ReplaceFile(const std::string& path, const void* data, size_t size) {
    RemoveLeftTemporaries(path);
    std::string temp = path + std::string(kTemporaryMark) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    // The new file gets the usual permissions of a file the user creates, not mkstemp's private ones.
    const mode_t mask = umask(0);
    umask(mask);
    if (ok && fchmod(fd, 0666 & ~mask) != 0) ok = false;
    // The bytes must reach the disk before the rename makes them the file's contents.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace platform
