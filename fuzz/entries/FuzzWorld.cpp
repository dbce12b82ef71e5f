/*
 * Builds the one game root that the fuzz entries of a process share, and gives them files to read.
 * An entry writes its bytes under the temporary folder, points the loaders at a sub-folder where
 * needed and then runs the game's reader. The renderer and the sound engine are opened on demand;
 * each is tried once and the outcome is remembered. The game object lives on from one input to the
 * next.
 */
#include "fuzz/entries/FuzzWorld.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CXa2.h"
#include "platform/Message.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace fuzzentry {

namespace {

std::string g_folderToRemove;

void RemoveFolder() {
    if (g_folderToRemove.empty()) return;
    std::error_code error;
    fs::remove_all(g_folderToRemove, error);
}

}  // namespace

FuzzWorld& FuzzWorld::Get() {
    // Never deleted, so the folder is removed by the exit handler and not by a destructor.
    static FuzzWorld* world = new FuzzWorld();
    return *world;
}

FuzzWorld::FuzzWorld() {
    // No display and no speakers: a real OpenGL context off screen and an audio device that plays into
    // nothing.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The last argument 0 keeps a value that the environment already sets.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    game = new Game();
    g_pGame = game;
    game->pRenderer->AttachGame();
    platform::SetMessageSink([this](const char16_t*, const char16_t*) { ++messages; });
    folder = platform::MakeTempFolder("selvo-fuzz-");
    if (folder.empty()) {
        std::fputs("fuzz: no temporary folder\n", stderr);
        std::abort();
    }
    // Added only after the empty test, which a lone slash would pass.
    folder += '/';
    g_folderToRemove = folder;
    std::atexit(RemoveFolder);
}

std::u16string FuzzWorld::WriteInput(const std::string& name, const uint8_t* data, size_t size) const {
    const fs::path path = fs::path(folder) / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Closing flushes the stream, so testing it afterwards also catches a write that fails late,
    // or a folder that could not be made.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return platform::FromUtf8(path.string());
}

std::u16string FuzzWorld::WriteInput(const std::string& name, const std::string& text) const {
    return WriteInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void FuzzWorld::RemoveFile(const std::string& name) const {
    std::error_code error;
    fs::remove(fs::path(folder) / name, error);
}

std::u16string FuzzWorld::PathOf(const std::string& name) const {
    return platform::FromUtf8(folder + name);
}

void FuzzWorld::SetDataRoot(const std::string& subFolder) const {
    const std::u16string root = PathOf(subFolder + "/");
    RuntimeState& runtime = game->pSystem->runtime;
    // A root that does not fit gives length 0, so the loaders get an empty root and not a cut-off
    // path.
    const size_t length = root.size() < std::size(runtime.dataRoot) - 1 ? root.size() : 0;
    root.copy(runtime.dataRoot, length);
    runtime.dataRoot[length] = 0;
}

bool FuzzWorld::EnsureRenderer() {
    // A failed attempt is final: later calls return false without trying again.
    if (rendererTried_) return rendererReady_;
    rendererTried_ = true;
    platform::UseHeadlessVideo();
    if (!platform::CreateMainWindow("Selvo", 1280, 720, true)) return false;
    // The device reads its two shader files by bare name from the working folder.
    std::error_code error;
    const fs::path previous = fs::current_path(error);
    fs::current_path(fs::path(SELVO_SOURCE_DIR) / "media" / "shaders", error);
    rendererReady_ = !error && game->pRenderer->CreateDevice() == 1;
    // Restored after a failure too, since the working folder belongs to the whole process.
    fs::current_path(previous, error);
    return rendererReady_;
}

bool FuzzWorld::EnsureSound(int soundMode) {
    RuntimeState& runtime = game->pSystem->runtime;
    // Stored before the early return, so a later call can change the mode although the engine is
    // opened only once.
    runtime.soundMode = soundMode;
    if (soundTried_) return soundReady_;
    soundTried_ = true;
    runtime.soundFailed = 0;
    game->pSound->AttachSystem();
    soundReady_ = game->pSound->CreateEngine() && runtime.soundFailed == 0;
    return soundReady_;
}

void Check(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: a reader broke the rule: %s\n", rule);
    std::abort();
}

}  // namespace fuzzentry
