#pragma once

#include <string>
#include <vector>

// Runs a program as a child process in a folder with extra environment variables and collects what it
// writes to standard error.
struct ChildRun {
    int pid = -1;
    int stderrFd = -1;
    std::string stderrText;
};

bool StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                const std::vector<std::string>& env, ChildRun* child);
// Reads standard error until the text appears (true) or the child closes it (false).
bool WaitForStderr(ChildRun* child, const std::string& text);
// Waits until the game has started its window system, which from then on takes SIGTERM and SIGINT as
// the player's quit: true then, false when the child ends first or after a minute.
bool WaitForWindowSystem(ChildRun* child);
// Waits for the child's end; its exit code, or 128 + the signal that ended it.
int WaitChild(ChildRun* child);
// The same with a deadline: a child still running after that many seconds is killed, and the result
// is kStillRunning.
constexpr int kStillRunning = -2;
int WaitChildFor(ChildRun* child, int seconds);

// An X server of its own (Xvfb) for a test; its display number, or -1 when none could be started.
struct XServer {
    int pid = -1;
    int display = -1;
};
bool StartXServer(XServer* server);
void StopXServer(XServer* server);

// Whether the process has a child process (a message box's helper, say).
bool HasChildProcess(int pid);
