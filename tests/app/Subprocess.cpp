/*
 * Starts a program with its standard error on a pipe, gathers what it writes there and waits for
 * its end; it also runs a private Xvfb server. StartChild fills in the pid and the read end that
 * the waiting functions work on, so it comes first. WaitForStderr and WaitChild block on the pipe,
 * while WaitForWindowSystem and WaitChildFor look at the process between short sleeps and empty
 * the pipe as they go. They all append to the same stderrText, and a run ends with either
 * WaitChild or WaitChildFor, which reap the process.
 */
#include "tests/app/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

bool StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                const std::vector<std::string>& env, ChildRun* child) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    // The child never leaves this block: it becomes the program or ends through _exit, which skips
    // the exit handlers and stream buffers copied from the parent.
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // The folder changes before execv, so a relative program path counts from the new folder.
        // The parent has no part in these failures: StartChild still returns true, and 126 or 127
        // turns up later as the exit code.
        if (chdir(folder.c_str()) != 0) _exit(126);
        // putenv keeps the pointer instead of copying the text, which works here because env stays
        // alive until execv replaces the process.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end open, its reads would never see the end of the stream.
    close(pipeFds[1]);
    child->pid = pid;
    child->stderrFd = pipeFds[0];
    return true;
}

bool WaitForStderr(ChildRun* child, const std::string& text) {
    char buffer[512];
    // The search covers all the text so far, so a match split between two reads is found, and one
    // that was read earlier returns without blocking.
    while (child->stderrText.find(text) == std::string::npos) {
        const ssize_t n = read(child->stderrFd, buffer, sizeof buffer);
        if (n <= 0) return false;
        child->stderrText.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

int WaitChild(ChildRun* child) {
    char buffer[512];
    ssize_t n;
    // Reading to the end comes before waitpid, because a child blocked on a full pipe would never
    // exit.
    while ((n = read(child->stderrFd, buffer, sizeof buffer)) > 0)
        child->stderrText.append(buffer, static_cast<size_t>(n));
    close(child->stderrFd);
    int status = 0;
    if (waitpid(child->pid, &status, 0) != child->pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {

int StatusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// What the child wrote to standard error so far, without waiting for more.
void DrainStderr(ChildRun* child) {
    char buffer[512];
    pollfd ready{child->stderrFd, POLLIN, 0};
    // A zero timeout makes poll return at once. When the writers are gone and nothing is left,
    // POLLIN is not set and the loop ends.
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t n = read(child->stderrFd, buffer, sizeof buffer);
        if (n <= 0) break;
        child->stderrText.append(buffer, static_cast<size_t>(n));
    }
}

// Whether a running process catches both quit signals, from the "SigCgt" line of its status; nothing
// once it has ended. A child that has not yet started its program still has the handlers of this one.
std::optional<bool> CatchesQuitSignals(int pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    // The same executable as ours means execv has not happened yet. For an ended process the link
    // cannot be read, the paths differ, and the status below decides.
    if (std::filesystem::read_symlink(proc + "/exe", error) ==
        std::filesystem::read_symlink("/proc/self/exe"))
        return false;
    std::ifstream status(proc + "/status");
    // Signal n is bit n - 1 of the mask: SIGTERM 15 gives 0x4000 and SIGINT 2 gives 0x2, so both
    // together are 0x4002.
    const unsigned long long quitSignals = 1ull << (SIGTERM - 1) | 1ull << (SIGINT - 1);
    bool running = false;
    unsigned long long caught = 0;
    for (std::string line; std::getline(status, line);) {
        // An ended child stays a zombie, state Z, until it is waited for. Without a status file,
        // running stays false too.
        if (line.rfind("State:", 0) == 0) running = line.find('Z') == std::string::npos;
        if (line.rfind("SigCgt:", 0) == 0) caught = std::strtoull(line.c_str() + 7, nullptr, 16);
    }
    if (!running) return std::nullopt;
    return (caught & quitSignals) == quitSignals;
}

}  // namespace

bool WaitForWindowSystem(ChildRun* child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::optional<bool> catches = CatchesQuitSignals(child->pid);
        if (!catches.has_value()) return false;
        if (*catches) return true;
        // Emptying the pipe on each round keeps a talkative child from blocking on it before it
        // gets to its handlers.
        DrainStderr(child);
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int WaitChildFor(ChildRun* child, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        DrainStderr(child);
        const pid_t done = waitpid(child->pid, &status, WNOHANG);
        if (done == child->pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking waitpid that follows does come back, and
            // it leaves no zombie.
            kill(child->pid, SIGKILL);
            waitpid(child->pid, &status, 0);
            DrainStderr(child);
            close(child->stderrFd);
            return kStillRunning;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Helpers the child left may still hold its standard error open: only what is there is read.
    DrainStderr(child);
    close(child->stderrFd);
    return StatusCode(status);
}

bool StartXServer(XServer* server) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The server writes its display number to descriptor 3.
        dup2(pipeFds[1], 3);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x800x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    server->pid = pid;
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    // If Xvfb cannot be run, the child exits, the pipe closes and no digit arrives. StopXServer
    // then reaps that child.
    if (number.empty()) {
        StopXServer(server);
        return false;
    }
    server->display = std::atoi(number.c_str());
    return true;
}

void StopXServer(XServer* server) {
    if (server->pid <= 0) return;
    kill(server->pid, SIGTERM);
    int status = 0;
    waitpid(server->pid, &status, 0);
    // With the pid reset, a second call returns at the top instead of passing -1 to kill, which
    // would signal every process it may reach.
    server->pid = -1;
}

bool HasChildProcess(int pid) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Linux lists children per thread, so each task of the process is looked at. If the process is
    // gone, the error overload gives an empty range and the answer is false.
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        std::string first;
        if (children >> first) return true;
    }
    return false;
}
