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
// Waits for the child's end; its exit code, or 128 + the signal that ended it.
int WaitChild(ChildRun* child);
