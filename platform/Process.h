#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The folder of the running executable, with a trailing '/'; empty when it cannot be found.
std::string ExecutableFolder();

// The one-instance guard: an exclusive lock on a file in the given folder (empty: $XDG_RUNTIME_DIR, else
// /tmp), held by this process until it ends or releases it. False when another living process holds it;
// the lock of a process that has died is gone with it and never blocks.
bool AcquireSingleInstance(const std::string& lockFolder);
void ReleaseSingleInstance();

// Guards the ends of the process that the game does not choose. While armed, an exit() called from
// anywhere (the window system's library calls it when its display goes away) runs `stopThreads` when
// it is called on the thread that armed the guard, and then ends the process at once, so that no
// static object is destroyed under a thread that may still use it; on any other thread nothing is
// waited for. A copy of the process made by fork (a message box's helper) ends at once whenever it
// calls exit(). Disarmed, the game's own end runs as usual.
void ArmExitGuard(void (*stopThreads)());
void DisarmExitGuard();

// A write past the file-size limit fails with an error, which the writer reports, instead of ending
// the process.
void IgnoreFileSizeSignal();

// Ids of the calling thread and of this process.
uint32_t CurrentThreadId();
uint32_t CurrentProcessId();

// The working folder, from which the shader files are opened by bare name.
bool SetWorkingFolder(const std::string& folder);

// A new empty folder under $TMPDIR (else /tmp) whose name starts with the prefix; empty on failure.
std::string MakeTempFolder(const std::string& prefix);

// Use the window system that needs no display (tests and the headless runner).
void UseHeadlessVideo();

}  // namespace platform
