#pragma once

#include <functional>

// Runs task(0) .. task(count - 1), each once, on up to `threads` threads, the calling thread among
// them, and returns when all have run. The tasks must not depend on one another or on their order;
// when no further thread can be had, the calling thread runs them all.
void RunParallelTasks(int count, int threads, const std::function<void(int)>& task);

// The threads worth giving to a batch of tasks: the machine's cores, at most the number of tasks.
int ParallelThreadsFor(int count);
