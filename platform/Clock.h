#pragma once

#include <cstdint>

namespace platform {

// The clocks and sleeps of the main loop. The game reads time only through the current Clock, so a test
// can put a clock of its own in place and drive the frame pacing without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a 32-bit counter that wraps; only differences modulo 2^32 mean anything.
    virtual uint32_t Milliseconds() = 0;
    // The high-resolution counter and its ticks per second.
    virtual uint64_t Counter() = 0;
    virtual uint64_t CounterFrequency() = 0;
    // Sleep(0) gives the rest of the time slice away; Sleep(n) waits at least n milliseconds.
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Calendar time in whole seconds (the random-number seed).
    virtual uint64_t WallSeconds() = 0;
};

// The machine's own clock.
Clock& SystemClock();

// The clock every function below reads; nullptr puts the machine's clock back.
void SetClock(Clock* clock);
Clock& CurrentClock();

inline uint32_t MilliClock() {
    return CurrentClock().Milliseconds();
}
inline uint64_t PerformanceCounter() {
    return CurrentClock().Counter();
}
inline uint64_t PerformanceFrequency() {
    return CurrentClock().CounterFrequency();
}
inline void SleepMs(uint32_t milliseconds) {
    CurrentClock().Sleep(milliseconds);
}
inline uint64_t WallSeconds() {
    return CurrentClock().WallSeconds();
}

}  // namespace platform
