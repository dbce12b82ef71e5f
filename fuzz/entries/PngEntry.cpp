#include <string>

#include "app/Game.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "media/CDx_Gr.h"
#include "media/CLoadTex.h"

// A PNG image loaded into a texture slot of the renderer, as the slot manager loads every graphic.

namespace fuzzentry {

namespace {
constexpr int kSlot = 12;
}

int Png(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    Check(world.EnsureRenderer(), "the renderer's device exists");
    const std::u16string path = world.WriteInput("image.png", data, size);
    CDx_Gr* renderer = world.game->pRenderer;
    // The slot manager empties a slot before it loads into it.
    renderer->ReleaseTexture(kSlot);
    CLoadTex loader;
    if (!loader.LoadPng(kSlot, path.c_str())) {
        Check(!renderer->HasTexture(kSlot), "a failed load leaves the slot empty");
    }
    renderer->ReleaseTexture(kSlot);
    return 0;
}

}  // namespace fuzzentry
