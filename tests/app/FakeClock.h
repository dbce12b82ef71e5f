#pragma once

#include <cstdint>

#include "platform/Clock.h"

// A clock that moves only when the game sleeps or reads the high-resolution counter, so frame lengths
// come out exact: Sleep(0) takes 0.1 ms, Sleep(n) ends on the n-th millisecond tick after the call (a timer
// of 1-ms resolution), each counter read takes 10 microseconds.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(uint32_t startMs = 0) : startMs_(startMs) {}

    uint32_t Milliseconds() override { return startMs_ + static_cast<uint32_t>(micros_ / 1000); }
    uint64_t Counter() override {
        micros_ += 10;
        return micros_ * (kFrequency / 1000000);
    }
    uint64_t CounterFrequency() override { return kFrequency; }
    void Sleep(uint32_t milliseconds) override {
        micros_ = milliseconds == 0 ? micros_ + 100 : (micros_ / 1000 + milliseconds) * 1000;
    }
    uint64_t WallSeconds() override { return 1700000000u + micros_ / 1000000; }

    void AdvanceMs(uint32_t milliseconds) { micros_ += milliseconds * 1000ull; }

    static constexpr uint64_t kFrequency = 6000000;

private:
    uint32_t startMs_;
    uint64_t micros_ = 0;
};
