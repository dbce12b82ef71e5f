/*
 * Shares a batch of tasks among threads that draw their numbers from one atomic counter until it
 * reaches the count.
 */
#include "media/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kMostThreads = 16;

}  // namespace

void RunParallelTasks(int count, int threads, const std::function<void(int)>& task) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    // The helpers use next and task by reference, so they must end before this returns.
    for (std::thread& helper : helpers) helper.join();
}

int ParallelThreadsFor(int count) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The core count is reported as 0 when unknown and then taken as 1.
    return std::max(1, std::min({count, cores > 0 ? cores : 1, kMostThreads}));
}
