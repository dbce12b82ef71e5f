/*
 * Measures the two costs of the save slots: drawing the list of them, and converting one save
 * between its struct and its bytes. The list benchmark writes real save files to a temporary
 * folder, points the game's exeDir there and draws into the sprite queue without rendering. The
 * conversion benchmark works in memory alone and needs neither folder nor game.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "media/CDx_Gr.h"
#include "platform/Text.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"

namespace {

// A folder with all 16 slots taken by the same game.
struct SixteenSaves {
    std::filesystem::path folder;
    SixteenSaves() {
        std::string pattern = (std::filesystem::temp_directory_path() / "selvo-bench-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string.
        folder = mkdtemp(pattern.data());
        SaveSlotImage image{};
        image.mapId = 901;
        image.roster[0] = 40;
        image.roster[1] = 41;
        image.roster[2] = 42;
        std::vector<uint8_t> bytes(kSaveFileSize);
        PackSaveSlot(image, bytes.data());
        for (int s = 0; s < kSaveSlots; ++s) {
            std::ofstream out(folder / platform::ToUtf8(SaveSlotPath(u"", s)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // Closed before the time is set, since a later flush of buffered bytes would make the
            // file look new again.
            out.close();
            // Saves of earlier sessions: their files last changed an hour ago.
            std::filesystem::last_write_time(
                folder / platform::ToUtf8(SaveSlotPath(u"", s)),
                std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        }
    }
    ~SixteenSaves() { std::filesystem::remove_all(folder); }
};

}  // namespace

// One frame of the slot list with all 16 slots taken by saves that do not change meanwhile.
static void BM_SaveSlotListFrame(benchmark::State& state) {
    SixteenSaves saves;
    auto game = std::make_unique<Game>();
    g_pGame = game.get();
    game->pRenderer->AttachGame();
    game->pMapScene->partyCount = 5;
    const std::u16string exeDir = platform::FromUtf8(saves.folder.string()) + u"/";
    // copy writes no terminator, so where the path ends depends on what exeDir held beforehand.
    exeDir.copy(game->pSystem->GetRuntimeState()->exeDir, exeDir.size());
    for (auto _ : state) {
        // Emptied each iteration, or the queue would grow from frame to frame; the emptying is
        // part of the measured time.
        game->pRenderer->ClearSprites();
        CMenuIcDX menu;
        menu.DrawSaveSlotList();
        menu.DrawSaveSlotTimes();
    }
    // Release runs while g_pGame still points to the game; the object itself is destroyed at the
    // end of the function, and the folder after it.
    game->Release();
    g_pGame = nullptr;
}
BENCHMARK(BM_SaveSlotListFrame);

// Packing and unpacking one 65,536-byte save.
static void BM_PackAndUnpackSave(benchmark::State& state) {
    auto image = std::make_unique<SaveSlotImage>();
    std::vector<uint8_t> bytes(kSaveFileSize);
    for (auto _ : state) {
        // Packing comes first so that unpacking reads a complete save; each round then packs what
        // the last one unpacked.
        PackSaveSlot(*image, bytes.data());
        UnpackSaveSlot(bytes.data(), *image);
        benchmark::DoNotOptimize(image->usable);
    }
}
BENCHMARK(BM_PackAndUnpackSave);
