/*
 * Wraps process-level services of Linux: finding folders, a lock file that admits one running
 * instance, a guard that stops threads at exit, and ids. The lock lives as long as g_lockFd stays
 * open, and a fork handler closes the child's copy. The exit guard is registered once, then armed
 * and disarmed by setting or clearing g_stopThreads.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {
int g_lockFd = -1;
constexpr char kLockName[] = "selvo.lock";

std::atomic<void (*)()> g_stopThreads{nullptr};
pid_t g_guardedProcess = 0;
uint32_t g_guardingThread = 0;

// A helper process forked from the game (a message box, a program started) never keeps the game's
// lock: the lock ends with the game, however long the helper lives.
void closeLockInChild() {
    // A forked child shares the parent's open file description, and flock holds until every copy
    // is closed. Closing this copy leaves the parent's lock in place.
    if (g_lockFd >= 0) {
        close(g_lockFd);
        g_lockFd = -1;
    }
}

void onProcessExit(int status, void*) {
    // A forked child inherits the exit handlers but not the other threads, so it leaves without
    // trying to stop them.
    if (getpid() != g_guardedProcess) _exit(status);
    // Taking the pointer out lets the callback run at most once; null means disarmed, and the
    // normal exit carries on.
    void (*stopThreads)() = g_stopThreads.exchange(nullptr);
    if (stopThreads == nullptr) return;
    // When another thread calls exit, the callback is skipped and the process still ends below.
    if (CurrentThreadId() == g_guardingThread) stopThreads();
    // _exit does not flush stdio buffers, so this has to come first.
    std::fflush(nullptr);
    _exit(status);
}
}  // namespace

std::string ExecutableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path folder = std::filesystem::weakly_canonical(exe.parent_path(), error);
    if (error) folder = exe.parent_path();
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

bool AcquireSingleInstance(const std::string& lockFolder) {
    // A second open of the file would conflict with this process's own flock and look like another
    // instance.
    if (g_lockFd >= 0) return true;
    std::string folder = lockFolder;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = (runtime != nullptr && runtime[0] != '\0') ? runtime : "/tmp";
    }
    if (folder.back() != '/') folder += '/';
    std::string path = folder + kLockName;
    // For user id 1000 the path becomes /tmp/selvo-1000.lock.
    if (lockFolder.empty() && folder == "/tmp/") {
        // /tmp is shared by every user: one lock per user.
        path = folder + "selvo-" + std::to_string(getuid()) + ".lock";
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Without a lock file nothing can be guarded; the game starts rather than refusing to.
        return true;
    }
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before close, which may change errno.
        const bool heldByOther = errno == EWOULDBLOCK;
        close(fd);
        // Only a lock held elsewhere refuses the start; other flock errors let the game run
        // unguarded.
        return !heldByOther;
    }
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, closeLockInChild) == 0;
    (void)forkHandled;
    g_lockFd = fd;
    return true;
}

void ReleaseSingleInstance() {
    if (g_lockFd >= 0) {
        close(g_lockFd);
        g_lockFd = -1;
    }
}

void ArmExitGuard(void (*stopThreads)()) {
    static const bool registered = on_exit(onProcessExit, nullptr) == 0;
    if (!registered) return;
    g_guardedProcess = getpid();
    g_guardingThread = CurrentThreadId();
    // Stored last, so the handler sees a callback only once the process and thread ids are in
    // place.
    g_stopThreads = stopThreads;
}

void DisarmExitGuard() {
    g_stopThreads = nullptr;
}

void IgnoreFileSizeSignal() {
    // A write beyond the file size limit then fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
}

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

uint32_t CurrentProcessId() {
    return static_cast<uint32_t>(getpid());
}

bool SetWorkingFolder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

std::string MakeTempFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && base[0] != '\0') ? base : "/tmp";
    pattern += "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void UseHeadlessVideo() {
    // Overrides an existing value and must come before SDL's video starts, which is when the
    // variable is read.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace platform
