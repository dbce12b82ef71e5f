/*
 * Derives a seed from whole seconds plus the window's ids, and builds a fresh generator from it
 * for a single draw.
 */
#include "app/Random.h"

#include <random>

#include "platform/Clock.h"

uint32_t g_windowProcessId = 0;
uint32_t g_windowThreadId = 0;

namespace {
std::function<uint64_t()> g_timeSource;
uint32_t g_repeatSeed = 0;
std::function<uint64_t()> g_repeatSeconds;
}  // namespace

void SetRandomTimeSource(std::function<uint64_t()> source) {
    g_timeSource = std::move(source);
}

void SetRepeatableSeed(uint32_t seed, std::function<uint64_t()> seconds) {
    g_repeatSeed = seed;
    g_repeatSeconds = std::move(seconds);
}

uint32_t RandomSeed() {
    // The repeatable source wins even when a time source is set, and leaves out the window's ids,
    // which differ between runs.
    if (g_repeatSeconds) return static_cast<uint32_t>(g_repeatSeconds()) + g_repeatSeed;
    const uint64_t seconds = g_timeSource ? g_timeSource() : platform::WallSeconds();
    return static_cast<uint32_t>(seconds) + g_windowThreadId + g_windowProcessId;
}

int RandomU(int a, int b) {
    std::mt19937 engine(RandomSeed());
    std::uniform_int_distribution<int> draw(a, b);
    return draw(engine);
}
