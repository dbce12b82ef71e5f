/*
 * Checks how the random seed is formed and that draws depend on it, with the clock and the
 * window's ids replaced by fixed values. SeedIds sets the ids for one scope, and each test then
 * installs its own time source.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Random.h"

namespace {
struct SeedIds {
    SeedIds(uint32_t thread, uint32_t process) {
        g_windowThreadId = thread;
        g_windowProcessId = process;
    }
    // Puts the globals back for later tests. The time source goes too, because the tests' lambdas
    // refer to their own locals.
    ~SeedIds() {
        g_windowThreadId = 0;
        g_windowProcessId = 0;
        SetRandomTimeSource(nullptr);
    }
};
}  // namespace

TEST(Random, TheSeedSumsSecondsThreadAndProcessOnThirtyTwoBits) {
    struct Case {
        uint64_t seconds;
        uint32_t thread, process;
        uint32_t seed;
    };
    // In the second case 0xFFFFFFFF + 2 is 0x100000001, of which the low 32 bits are 1.
    const Case cases[] = {
        {1700000000, 1234, 1233, 1700002467u},
        {0xFFFFFFFFu, 2, 0, 1},         // wraps
        {0x1'0000'0005ull, 0, 10, 15},  // only the low 32 bits of the seconds count
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        SeedIds ids(c.thread, c.process);
        SetRandomTimeSource([&] { return c.seconds; });
        EXPECT_EQ(RandomSeed(), c.seed);
    }
}

TEST(Random, DrawsOfOneSecondRepeatAndStayInTheirRange) {
    SeedIds ids(4321, 99);
    uint64_t seconds = 1700000000;
    SetRandomTimeSource([&] { return seconds; });
    const int first = RandomU(0, 99);
    EXPECT_EQ(RandomU(0, 99), first) << "the same second gives the same draw";
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // Draws within one second repeat, so the time must move on for the draws to vary.
        seconds = 1700000000 + static_cast<uint64_t>(i);
        const int value = RandomU(3, 8);
        EXPECT_GE(value, 3);
        EXPECT_LE(value, 8);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u) << "both ends of the range are drawn";
    EXPECT_EQ(RandomU(5, 5), 5);
}
