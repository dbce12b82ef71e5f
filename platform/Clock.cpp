/*
 * Hands out the time source behind the header's inline helpers: a caller's own Clock while one is
 * set, otherwise the machine's, built on std::chrono.
 */
#include "platform/Clock.h"

#include <sched.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

class MachineClock final : public Clock {
public:
    uint32_t Milliseconds() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // The cast keeps the low 32 bits: a count of 4294967301 ms comes out as 5.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    uint64_t Counter() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }
    uint64_t CounterFrequency() override { return 1000000000u; }
    void Sleep(uint32_t milliseconds) override {
        // A sleep_for of zero need not give up the processor, so zero yields explicitly.
        if (milliseconds == 0) {
            sched_yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }
    uint64_t WallSeconds() override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    }
};

// Not owned: the Clock set here has to outlive its use as the current one.
Clock* g_clock = nullptr;

}  // namespace

Clock& SystemClock() {
    static MachineClock clock;
    return clock;
}

void SetClock(Clock* clock) {
    g_clock = clock;
}

Clock& CurrentClock() {
    return g_clock != nullptr ? *g_clock : SystemClock();
}

}  // namespace platform
