#include <string>

#include "app/Game.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "state/MapSceneEntity.h"

// The binary tables: "sys\item0003.dat" and "sys\magi0001.dat" through the start-up loading, which reads
// them first (the data folder holds nothing after them, so the loading stops right behind the table),
// and "sys\stat0002.dat" through the new game's statistics loading.

namespace fuzzentry {

namespace {

// The spell lists and learning reports that the learning step fills stay inside their tables.
void CheckLearning(const MapSceneEntity* map) {
    for (int c = 0; c < kCharacterCount; ++c) {
        Check(map->spellCount[c] >= 0 && map->spellCount[c] <= kSpellListCapacity,
              "a spell count stays inside the spell list");
        Check(map->learnedSpellCount[c] >= 0 && map->learnedSpellCount[c] <= kMagicCount,
              "a learning report stays inside its table");
        for (int k = 0; k < kSpellListCapacity; ++k) {
            const int32_t spell = map->SpellList[c][k].spellId;
            Check(spell >= 0 && spell < kMagicCount, "a learnt spell is a spell id");
        }
    }
}

}  // namespace

int ItemTable(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    world.WriteInput("items/sys/item0003.dat", data, size);
    world.SetDataRoot("items");
    world.game->LoadAllData();
    const MapSceneEntity* map = world.game->pMapScene;
    for (int i = 0; i < kItemCount; ++i) {
        Check(map->items[i].index == i, "item record i holds its own index");
    }
    return 0;
}

int MagicTable(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    world.WriteInput("magic/sys/item0003.dat", nullptr, 0);
    world.WriteInput("magic/sys/magi0001.dat", data, size);
    world.SetDataRoot("magic");
    world.game->LoadAllData();
    const MapSceneEntity* map = world.game->pMapScene;
    for (int i = 0; i < kMagicCount; ++i) {
        Check(map->magic[i].index == i, "spell record i holds its own index");
    }
    return 0;
}

int StatTable(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    world.WriteInput("stats/sys/stat0002.dat", data, size);
    world.SetDataRoot("stats");
    MapSceneEntity* map = world.game->pMapScene;
    // As the title starts a new game.
    map->ResetForNewGame();
    world.game->LoadCharacterBaseStats();
    CheckLearning(map);
    return 0;
}

}  // namespace fuzzentry
