#include <string>

#include "app/Game.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

// The text readers: the five short-line tables, the three six-line record files and the five name lists,
// each reader run on the same file.

namespace fuzzentry {

namespace {

// Every length of a short-line table counts characters that fit its slot before the CR LF.
template <int N, int W>
void CheckShortTable(const ShortTextTable<N, W>& table, const char* rule) {
    for (int e = 0; e < N; ++e) {
        Check(table.length[e] >= 0 && table.length[e] <= W - 2, rule);
    }
}

}  // namespace

int ShortLines(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("short.txt", data, size);
    MapSceneEntity* map = world.game->pMapScene;
    CLoadFile loader;
    loader.LoadCharacterNames(path.c_str());
    loader.LoadSystemTexts(path.c_str());
    loader.LoadItemNames(path.c_str());
    loader.LoadMagicNames(path.c_str());
    loader.LoadMonsterNames(path.c_str());
    CheckShortTable(map->CharacterNames, "character name lengths fit their slots");
    CheckShortTable(map->SystemTexts, "system text lengths fit their slots");
    CheckShortTable(map->ItemNames, "item name lengths fit their slots");
    CheckShortTable(map->MagicNames, "spell name lengths fit their slots");
    CheckShortTable(map->MonsterNames, "monster name lengths fit their slots");
    return 0;
}

int SixLines(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("records.txt", data, size);
    CLoadFile loader;
    loader.LoadTalkTexts(path.c_str());
    loader.LoadItemTexts(path.c_str());
    loader.LoadMagicTexts(path.c_str());
    return 0;
}

int NameLists(const uint8_t* data, size_t size) {
    FuzzWorld& world = FuzzWorld::Get();
    const std::u16string path = world.WriteInput("names.txt", data, size);
    CLoadFile loader;
    loader.LoadGraphicNames(path.c_str());
    loader.LoadScenarioNames1(path.c_str());
    loader.LoadScenarioNames2(path.c_str());
    loader.LoadScenarioFileList(path.c_str());
    loader.LoadSoundFileList(path.c_str());
    return 0;
}

}  // namespace fuzzentry
