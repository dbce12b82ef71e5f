/*
 * Runs a program with its standard error tied to a pipe and gathers that text in a ChildRun.
 * StartChild fills in the process id and the pipe's read end; WaitForStderr can then pause until a
 * text shows up. WaitChild comes last, since it takes the remaining output, closes the pipe and
 * reaps the process.
 */
#include "tests/shell/Subprocess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

bool StartChild(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                const std::vector<std::string>& env, ChildRun* child) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Code 126 for a bad folder and 127 for a failed execv reach the parent through WaitChild
        // like ordinary exit codes.
        if (chdir(folder.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this write end, read would never report end of file, even after the
    // child's exit.
    close(pipeFds[1]);
    child->pid = pid;
    child->stderrFd = pipeFds[0];
    return true;
}

bool WaitForStderr(ChildRun* child, const std::string& text) {
    char buffer[512];
    // The search covers all text gathered so far, so a match split between two reads is still
    // found.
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
    // Emptying the pipe comes before waitpid, because a child blocked on a full pipe would never
    // end.
    while ((n = read(child->stderrFd, buffer, sizeof buffer)) > 0)
        child->stderrText.append(buffer, static_cast<size_t>(n));
    close(child->stderrFd);
    int status = 0;
    if (waitpid(child->pid, &status, 0) != child->pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}
