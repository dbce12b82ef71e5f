#include <benchmark/benchmark.h>

#include "app/Random.h"

// Every draw builds and seeds its own Mersenne Twister; this is what one draw costs.
static void BM_RandomU(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RandomU(0, 99));
}
BENCHMARK(BM_RandomU);
