#pragma once

#include <cstdint>
#include <functional>

// The process id and thread id that own the main window, recorded once when the window exists.
// Both are terms of every random-number seed.
extern uint32_t g_windowProcessId;
extern uint32_t g_windowThreadId;

// Where the seed takes its whole seconds from. An empty function restores the clock's calendar
// seconds; tests put a fixed value here to repeat a draw.
void SetRandomTimeSource(std::function<uint64_t()> source);

// Repeatable runs, for the tools and tests that replay a game: from here on a seed is `seed` plus the whole
// seconds `seconds` gives (for example the frames run so far, sixty to a second), in place of the clock's
// seconds and the window's thread and process ids. An empty function gives the game its own seeding back.
// The game itself never calls it.
void SetRepeatableSeed(uint32_t seed, std::function<uint64_t()> seconds);

// The seed of every draw: the whole seconds, the window's thread id and the process id, summed on 32 bits
// with wrap-around. Calls within the same second get the same seed.
uint32_t RandomSeed();

// One draw from a to b inclusive (a <= b) from a Mersenne Twister built and seeded for this call alone,
// so two draws in the same second give the same number.
int RandomU(int a, int b);
