// The staged texture load of the title: one step decodes and uploads up to ten PNG pictures and
// draws one glyph page (step 0 also both ASCII sheets), once a frame, so the slowest step must stay
// well inside a 16 ms frame. Reads the sample data of the game folder next to this program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CLoadTex.h"
#include "media/CReSur.h"
#include "media/GlyphIndex.h"
#include "platform/Window.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

namespace {

// One title frame.
constexpr std::chrono::microseconds kFrame{16667};

// The game folder next to this program (build/game), or the one SELVO_GAME_DIR names.
std::string GameDir() {
    if (const char* dir = std::getenv("SELVO_GAME_DIR")) return dir;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "game").string();
}

// The game root with a hidden window, the device and the sample data's name lists, ready for the
// staged texture load.
class StagedLoad {
public:
    bool Open() {
        if (game) return ready;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const std::string dir = GameDir();
        game = std::make_unique<Game>();
        if (chdir(dir.c_str()) != 0) return false;
        // The window may be open already for the other benchmarks; it is shared.
        if (!platform::CreateMainWindow("Selvo", 1280, 720, true)) return false;
        g_pGame = game.get();
        game->pRenderer->AttachGame();
        if (game->pRenderer->CreateDevice() != 1) return false;
        // As at the start of the game, where the rest of the start-up takes longer than the making of
        // the first image storage, the storage is ready by the first step.
        game->pRenderer->WaitForDrawing();
        for (char c : dir + "/data/") root += static_cast<char16_t>(c);
        std::copy(root.begin(), root.end(), game->pSystem->runtime.dataRoot);
        game->pSystem->runtime.fontFace = 1;
        for (int i = 0; i < kGlyphCodeCount; ++i) game->pMapScene->GlyphList[i] = GlyphCodeAt(i);
        ready = CLoadFile().LoadGraphicNames((root + u"grp\\grp_0003.txt").c_str()) && ReadScenarioLists();
        return ready;
    }
    // The lists the start-up reads after the graphics list, before the opening step.
    bool ReadScenarioLists() {
        CLoadFile loader;
        return loader.LoadScenarioNames1((root + u"scn\\scn000_1.txt").c_str()) &&
               loader.LoadScenarioNames2((root + u"scn\\scn000_2.txt").c_str()) &&
               loader.LoadItemNames((root + u"sys\\item0000.txt").c_str()) &&
               loader.LoadMagicNames((root + u"sys\\magi0000.txt").c_str()) &&
               loader.LoadMonsterNames((root + u"sys\\mons0000.txt").c_str()) &&
               loader.LoadSystemTexts((root + u"sys\\sys_0000.txt").c_str()) &&
               loader.LoadCharacterNames((root + u"sys\\name0003.txt").c_str());
    }
    // The start-up up to the opening step, as the game runs it: with the settings read, the step is
    // prepared while the window, the devices and the data are made, which takes longer than the
    // preparation; the graphics list read, the step is found prepared, and the other lists are read.
    void StartUp() {
        g_textureLoadStep = 0;
        game->pMapScene->textureLoadPending = 1;
        CReSur().PrepareOpeningStepAhead();
        CLoadTex::WaitForDecodeAhead();
        CReSur().PrepareOpeningStep();
        ReadScenarioLists();
    }
    // Nothing loaded before is remembered or in a slot, as at the start of the game.
    void Forget() {
        CLoadTex::ForgetDecodedPictures();
        game->pRenderer->ReleaseTextures(0, CDx_Gr::kTextureSlots - 1);
    }
    bool Step(int step) {
        g_textureLoadStep = step;
        game->pMapScene->textureLoadPending = 1;
        return CReSur().Reload(0);
    }

    std::unique_ptr<Game> game;
    std::u16string root;
    bool ready = false;
};

// One stage for the whole run: the device stays until the process ends.
StagedLoad& Stage() {
    static StagedLoad stage;
    return stage;
}

// One title frame's share of the load, the leader's walking sheet included, one frame after the step
// before, with the pictures remembered and on screen as that step leaves them (a picture loaded again
// with the same bytes is neither decoded nor made again): step 0 has ten pictures, both ASCII sheets and a
// page of symbols; step 1 ten pictures and a page of kana; step 16 ten different tilesets and a page of
// kanji; step 30 ten enemy sheets and a page of kanji; step 50 a page of kanji alone.
void BM_StagedStep(benchmark::State& state) {
    StagedLoad& load = Stage();
    if (!load.Open()) {
        state.SkipWithError("no device or no sample data");
        return;
    }
    g_pGame = load.game.get();
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        load.Forget();
        if (step == 0) load.StartUp();
        const bool before = step == 0 || load.Step(step - 1);
        // The rest of the title frame that ran the step before.
        std::this_thread::sleep_for(kFrame);
        state.ResumeTiming();
        if (!before || !load.Step(step)) {
            state.SkipWithError("a texture step failed");
            break;
        }
    }
}
BENCHMARK(BM_StagedStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(12)
    ->Arg(16)
    ->Arg(17)
    ->Arg(18)
    ->Arg(30)
    ->Arg(50)
    ->Iterations(60)  // each waits out a title frame, so a time-based count would take minutes
    ->Unit(benchmark::kMillisecond);

// One glyph page drawn and made a texture alone, at the shipped face's atlas size: page 0 symbols and
// kana, page 1 the first kanji, page 50 kanji, page 60 an empty page.
void BM_GlyphPage(benchmark::State& state) {
    StagedLoad& load = Stage();
    if (!load.Open()) {
        state.SkipWithError("no device or no sample data");
        return;
    }
    g_pGame = load.game.get();
    const int slot = kGlyphAtlasFirstSlot + static_cast<int>(state.range(0));
    // Every page is drawn: no other slot shows it.
    load.game->pRenderer->ReleaseTextures(kGlyphAtlasFirstSlot, kGlyphAtlasFirstSlot + kGlyphPageCount - 1);
    for (auto _ : state) {
        load.game->pRenderer->ReleaseTexture(slot);
        if (!CFontDX().MakeGlyphPage(26, 9, 1, slot)) {
            state.SkipWithError("the page was not made");
            break;
        }
    }
}
BENCHMARK(BM_GlyphPage)->Arg(0)->Arg(1)->Arg(50)->Arg(60)->Unit(benchmark::kMillisecond);

// The two ASCII sheets of step 0.
void BM_AsciiSheets(benchmark::State& state) {
    StagedLoad& load = Stage();
    if (!load.Open()) {
        state.SkipWithError("no device or no sample data");
        return;
    }
    g_pGame = load.game.get();
    for (auto _ : state) {
        load.game->pRenderer->ReleaseTextures(6, 7);
        CFontDX fonts;
        if (!fonts.MakeAsciiSheet(1) || !fonts.MakeAsciiSheet(2)) {
            state.SkipWithError("a sheet was not made");
            break;
        }
    }
}
BENCHMARK(BM_AsciiSheets)->Unit(benchmark::kMillisecond);

// One palette picture of 512 x 512 loaded into a slot: decoded from its file each time, and taken
// again from the pictures remembered.
void BM_PngLoad(benchmark::State& state) {
    StagedLoad& load = Stage();
    if (!load.Open()) {
        state.SkipWithError("no device or no sample data");
        return;
    }
    g_pGame = load.game.get();
    const bool decodeEachTime = state.range(0) != 0;
    std::u16string path = load.game->pSystem->runtime.dataRoot;
    path += u"til\\field_00.png";
    // No other slot shows the picture (it would be shared, not decoded).
    load.game->pRenderer->ReleaseTextures(0, CDx_Gr::kTextureSlots - 1);
    for (auto _ : state) {
        if (decodeEachTime) {
            state.PauseTiming();
            load.Forget();
            state.ResumeTiming();
        }
        load.game->pRenderer->ReleaseTexture(160);
        if (!CLoadTex().LoadPng(160, path.c_str())) {
            state.SkipWithError("the picture did not load");
            break;
        }
    }
}
BENCHMARK(BM_PngLoad)->ArgName("decode")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole staged load, one call a title frame, with the slowest of its 97 calls over five whole loads
// as a counter (every step must stay well inside a 16 ms frame, under 8 ms).
void BM_SlowestStagedStep(benchmark::State& state) {
    StagedLoad& load = Stage();
    if (!load.Open()) {
        state.SkipWithError("no device or no sample data");
        return;
    }
    g_pGame = load.game.get();
    // Each call's worst run over the loads; call 96 only ends the load.
    std::vector<double> worst(CReSur::kStagedSteps + 1, 0.0);
    for (auto _ : state) {
        // A first load, as at the start of the game: nothing is remembered or on screen yet.
        load.Forget();
        load.StartUp();
        for (int call = 0; call <= CReSur::kStagedSteps; ++call) {
            const int step = g_textureLoadStep;
            const auto start = std::chrono::steady_clock::now();
            CReSur().Reload(0);
            const auto end = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            double& w = worst[static_cast<size_t>(std::clamp(step, 0, CReSur::kStagedSteps))];
            w = std::max(w, ms);
            // One call a title frame.
            state.PauseTiming();
            std::this_thread::sleep_until(start + kFrame);
            state.ResumeTiming();
        }
    }
    const auto slowest = std::max_element(worst.begin(), worst.end());
    const auto slowestInTitle =
        std::max_element(worst.begin() + 1, worst.end());  // step 0 runs before the title
    state.counters["slowest_ms"] = *slowest;
    state.counters["slowest_step"] = static_cast<double>(slowest - worst.begin());
    state.counters["slowest_title_ms"] = *slowestInTitle;
    state.counters["slowest_title_step"] = static_cast<double>(slowestInTitle - worst.begin());
    state.counters["opening_step_ms"] = worst[0];
    // What the pictures take on the device once loaded.
    const platform::ImageMemory images = platform::DeviceImageMemory(load.game->pRenderer->device);
    state.counters["image_layers_used"] = images.layersUsed;
    state.counters["image_layers_made"] = images.layersMade;
    state.counters["image_mb"] = images.megabytesMade;
    state.counters["steps_over_8ms"] =
        static_cast<double>(std::count_if(worst.begin(), worst.end(), [](double ms) { return ms >= 8.0; }));
}
BENCHMARK(BM_SlowestStagedStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
