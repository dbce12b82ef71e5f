#pragma once

// One queued frame drawn again and again, by the batched path and by one draw call per sprite in the
// same iteration, so that the two costs and their ratio come from one run on a shared, noisy machine.
// Each figure is the wall time and the CPU time of the whole process (the rasteriser's threads
// included) from the start of Render until the frame is wholly drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "media/CDx_Gr.h"

namespace framepaths {

inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double WallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

inline Cost DrawOnce(CDx_Gr* renderer, bool batched) {
    renderer->SetBatchedDrawing(batched);
    const double wall = WallMs();
    const double cpu = ProcessCpuMs();
    renderer->Render();
    renderer->WaitForDrawing();
    return {WallMs() - wall, ProcessCpuMs() - cpu};
}

// The frame the renderer holds, drawn by both paths each iteration. The iteration's time is the
// batched path's wall time; the counters give both paths and the ratios batched / one call per sprite.
inline void DrawBothPaths(benchmark::State& state, CDx_Gr* renderer) {
    DrawOnce(renderer, true);
    DrawOnce(renderer, false);
    Cost batched, single;
    for (auto _ : state) {
        const Cost b = DrawOnce(renderer, true);
        const Cost s = DrawOnce(renderer, false);
        state.SetIterationTime(b.wallMs / 1e3);
        batched.wallMs += b.wallMs;
        batched.cpuMs += b.cpuMs;
        single.wallMs += s.wallMs;
        single.cpuMs += s.cpuMs;
    }
    DrawOnce(renderer, true);
    const auto n = static_cast<double>(state.iterations());
    state.counters["batched_wall_ms"] = batched.wallMs / n;
    state.counters["batched_cpu_ms"] = batched.cpuMs / n;
    state.counters["single_wall_ms"] = single.wallMs / n;
    state.counters["single_cpu_ms"] = single.cpuMs / n;
    state.counters["wall_ratio"] = batched.wallMs / single.wallMs;
    state.counters["cpu_ratio"] = batched.cpuMs / single.cpuMs;
    state.counters["sprites"] = renderer->spriteCount;
    state.counters["draw_calls"] = renderer->lastFrameStats.drawCalls;
    state.counters["blend_changes"] = renderer->lastFrameStats.blendChanges;
}

// Five repetitions, reported as their minimum, median and maximum.
inline void FiveRuns(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace framepaths
