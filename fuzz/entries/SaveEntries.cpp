#include <algorithm>
#include <iterator>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "media/CDx_Gr.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

// A save file as the title continues from it: read into its slot image, applied to the world and the
// characters recomputed; then one frame of the save-slot list, which reads the file again from the
// game's folder and draws the slot's party and play time.

namespace fuzzentry {

namespace {

constexpr int kSlot = 6;

void CheckWorld(const MapSceneEntity* map) {
    for (int k = 0; k < kPartySlotCount; ++k) {
        Check(map->roster[k] >= 0 && map->roster[k] < kCharacterCount, "the roster holds character ids");
    }
    Check(map->inventoryCount >= 0 && map->inventoryCount <= kInventoryCapacity,
          "the item count stays inside the inventory");
    for (int e = 0; e < kInventoryCapacity; ++e) {
        Check(map->InventoryList[e].itemId >= 0 && map->InventoryList[e].itemId < kItemCount,
              "the inventory holds item ids");
    }
    for (int c = 0; c < kCharacterCount; ++c) {
        const CharacterRecord& character = map->characters[c];
        Check(character.weaponItem >= 0 && character.weaponItem < kItemCount, "a weapon is an item id");
        for (const int32_t armour : character.armourItems) {
            Check(armour >= 0 && armour < kItemCount, "armour is an item id");
        }
        Check(map->spellCount[c] >= 0 && map->spellCount[c] <= kSpellListCapacity,
              "a spell count stays inside the spell list");
        for (int k = 0; k < kSpellListCapacity; ++k) {
            const int32_t spell = map->SpellList[c][k].spellId;
            Check(spell >= 0 && spell < kMagicCount, "the spell list holds spell ids");
        }
    }
}

}  // namespace

int SaveFile(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("exe/save0007.dat", data, size);
    const std::u16string exeDir = world.PathOf("exe/");
    RuntimeState& runtime = world.game->pSystem->runtime;
    exeDir.copy(runtime.exeDir, std::size(runtime.exeDir) - 1);
    runtime.exeDir[std::min(exeDir.size(), std::size(runtime.exeDir) - 1)] = 0;
    MapSceneEntity* map = world.game->pMapScene;
    // Every run starts from the title's world.
    map->ResetWorld();
    CLoadFile loader;
    if (!loader.ReadSaveFile(path.c_str(), kSlot)) return 0;
    loader.ApplySaveSlot(kSlot);
    world.game->RecalcCharacters();
    CheckWorld(map);

    CMenuIcDX menu;
    menu.DrawSaveSlotList();
    menu.DrawSaveSlotTimes();
    world.game->pRenderer->ClearSprites();
    return 0;
}

}  // namespace fuzzentry
