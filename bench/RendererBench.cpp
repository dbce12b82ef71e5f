// Costs of the sprite renderer: queueing one sprite (plain and rotated) and drawing a full batch of
// 14,969 sprites, batched against one draw call per sprite. Run from anywhere: the benchmark opens a
// hidden window (headless under SDL_VIDEODRIVER=offscreen) and reads the shaders from the game folder
// next to it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "bench/FramePaths.h"
#include "media/CDx_Gr.h"
#include "platform/Window.h"
#include "state/MapSceneEntity.h"

namespace {

struct Stage {
    std::unique_ptr<Game> game;
    CDx_Gr* renderer = nullptr;
    bool deviceReady = false;
};

Stage& stage() {
    static Stage s = [] {
        Stage made;
        made.game = std::make_unique<Game>();
        g_pGame = made.game.get();
        made.renderer = made.game->pRenderer;
        made.renderer->AttachGame();
        MapSceneEntity* scene = made.game->pMapScene;
        for (int k = 0; k < 256; ++k) {
            scene->cosTable[k] = std::cos(k * M_PI / 128.0);
            scene->sinTable[k] = std::sin(k * M_PI / 128.0);
        }
        char exe[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            std::string folder(exe, static_cast<size_t>(n));
            folder = folder.substr(0, folder.rfind('/')) + "/game";
            if (chdir(folder.c_str()) != 0) std::fprintf(stderr, "no game folder at %s\n", folder.c_str());
        }
        if (platform::CreateMainWindow("Selvo", 1280, 720, true) && made.renderer->CreateDevice() == 1) {
            made.deviceReady = true;
            // Sheets of 512 x 512 (tiles, characters, windows) and 128 x 128 message glyphs.
            std::vector<uint16_t> sheet(512 * 512);
            for (int slot = 0; slot < 24; ++slot) {
                for (int i = 0; i < 512 * 512; ++i) {
                    const int x = i % 512, y = i / 512;
                    sheet[i] = ((x ^ y) & 7) == 0 ? 0 : static_cast<uint16_t>(0x8000 | ((x + slot) & 0x7FFF));
                }
                made.renderer->CreateTextureFromTexels16(slot, 512, 512, sheet.data());
            }
            std::vector<uint16_t> glyph(128 * 128, 0xFFFF);
            for (int slot = 528; slot < 560; ++slot)
                made.renderer->CreateTextureFromTexels16(slot, 128, 128, glyph.data());
        } else {
            std::fprintf(stderr, "no graphics device; the drawing benchmarks are skipped\n");
        }
        return made;
    }();
    return s;
}

SpriteRequest tile(int n) {
    SpriteRequest r{};
    r.x = (n * 32) % 1280;
    r.y = ((n * 32) / 1280 * 24) % 720;
    r.w = 32;
    r.h = 32;
    r.srcX = (n % 16) * 32;
    r.srcY = (n / 16 % 16) * 32;
    r.srcW = 32;
    r.srcH = 32;
    r.scaleX = 1.0f;
    r.scaleY = 1.0f;
    r.argb = 0xFFFFFFFF;
    r.texture = n % 4;
    return r;
}

void QueueSpritePlain(benchmark::State& state) {
    CDx_Gr* renderer = stage().renderer;
    renderer->ClearSprites();
    SpriteRequest r = tile(7);
    for (auto _ : state) {
        if (renderer->spriteCount >= CDx_Gr::kSpriteLimit) renderer->spriteCount = 0;
        renderer->QueueSprite(&r);
        r.x = (r.x + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueSpritePlain);

void QueueSpriteRotated(benchmark::State& state) {
    CDx_Gr* renderer = stage().renderer;
    renderer->ClearSprites();
    SpriteRequest r = tile(7);
    r.pivotX = 16.0f;
    r.pivotY = 16.0f;
    r.scaleX = 1.5f;
    r.scaleY = 1.5f;
    for (auto _ : state) {
        if (renderer->spriteCount >= CDx_Gr::kSpriteLimit) renderer->spriteCount = 0;
        r.angleZ = (r.angleZ + 1) & 255;
        r.angleY = (r.angleY + 3) & 255;
        renderer->QueueSprite(&r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueSpriteRotated);

// A full frame: map tiles from four sheets, characters from eight more, every 8th sprite a message
// glyph, every 64th half transparent, every 200th an effect, and a fade quad last.
void queueFullBatch(CDx_Gr* renderer) {
    renderer->ClearSprites();
    for (uint32_t n = 0; n + 1 < CDx_Gr::kSpriteLimit; ++n) {
        SpriteRequest r = tile(static_cast<int>(n));
        if (n % 8 == 0) {
            r.texture = 528 + static_cast<int>(n / 8 % 32);
            r.w = r.h = r.srcW = r.srcH = 25;
            r.srcX = r.srcY = 0;
        } else if (n % 3 == 0) {
            r.texture = 4 + static_cast<int>(n / 3 % 8);
        }
        if (n % 64 == 0) r.argb = 0x80FFFFFF;
        if (n % 200 == 0) {
            r.blendMode = 1;
            r.argb = 0xFF806040;
        }
        renderer->QueueSprite(&r);
    }
    SpriteRequest fade = tile(0);
    fade.x = fade.y = 0;
    fade.w = 1280;
    fade.h = 720;
    fade.argb = 0x40000000;
    renderer->QueueSprite(&fade);
}

// A full frame as a map draws it: two tile layers from one sheet each, in long runs.
void queueTileBatch(CDx_Gr* renderer) {
    renderer->ClearSprites();
    for (uint32_t n = 0; n < CDx_Gr::kSpriteLimit; ++n) {
        SpriteRequest r = tile(static_cast<int>(n));
        r.texture = n < CDx_Gr::kSpriteLimit / 2 ? 0 : 1;
        renderer->QueueSprite(&r);
    }
}

void RenderFullBatch(benchmark::State& state, bool batched, bool mixed) {
    Stage& s = stage();
    if (!s.deviceReady) {
        state.SkipWithError("no graphics device");
        return;
    }
    s.renderer->SetBatchedDrawing(batched);
    if (mixed) {
        queueFullBatch(s.renderer);
    } else {
        queueTileBatch(s.renderer);
    }
    for (auto _ : state) s.renderer->Render();
    state.counters["sprites"] = s.renderer->spriteCount;
    state.counters["draw_calls"] = s.renderer->lastFrameStats.drawCalls;
    state.counters["blend_changes"] = s.renderer->lastFrameStats.blendChanges;
    s.renderer->SetBatchedDrawing(true);
}
// The mixed full batch drawn by both paths in each iteration, for their ratio.
void MixedBatchBothPaths(benchmark::State& state) {
    Stage& s = stage();
    if (!s.deviceReady) {
        state.SkipWithError("no graphics device");
        return;
    }
    queueFullBatch(s.renderer);
    framepaths::DrawBothPaths(state, s.renderer);
}
BENCHMARK(MixedBatchBothPaths)
    ->Apply(framepaths::FiveRuns)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A whole frame of the renderer's own: the batch emptied, n sprites queued (the tiles of a map), drawn,
// presented and waited for. The CPU time is the whole process's, the rasteriser's threads included;
// `game_thread_cpu_ms` is the drawing thread's own share (emptying, queueing, uploading, issuing).
void FrameOfSprites(benchmark::State& state) {
    Stage& s = stage();
    if (!s.deviceReady) {
        state.SkipWithError("no graphics device");
        return;
    }
    const auto count = static_cast<uint32_t>(state.range(0));
    queueFullBatch(s.renderer);  // the frame before was a full one
    s.renderer->Render();
    double threadMs = 0;
    for (auto _ : state) {
        const double start = framepaths::ThreadCpuMs();
        s.renderer->ClearSprites();
        for (uint32_t n = 0; n < count; ++n) {
            SpriteRequest r = tile(static_cast<int>(n));
            s.renderer->QueueSprite(&r);
        }
        s.renderer->Render();
        threadMs += framepaths::ThreadCpuMs() - start;
        s.renderer->WaitForDrawing();
    }
    state.counters["sprites"] = s.renderer->spriteCount;
    state.counters["game_thread_cpu_ms"] = threadMs / static_cast<double>(state.iterations());
}
BENCHMARK(FrameOfSprites)
    ->ArgName("sprites")
    ->Arg(0)
    ->Arg(50)
    ->Arg(CDx_Gr::kSpriteLimit)
    ->Apply(framepaths::FiveRuns)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(RenderFullBatch, mixed_batched, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderFullBatch, mixed_one_call_per_sprite, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderFullBatch, tiles_batched, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderFullBatch, tiles_one_call_per_sprite, false, false)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
