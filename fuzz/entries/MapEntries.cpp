#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Game.h"
#include "fuzz/entries/FuzzEntries.h"
#include "fuzz/entries/FuzzWorld.h"
#include "media/CDx_Gr.h"
#include "state/MapSceneEntity.h"

// The map loader as a map change calls it, on map 900 of the sample data with one of its files
// replaced by the bytes: the map file, the eight object pages (all the same bytes) or the formation
// file. After a load the map scene runs one frame over what was loaded.

namespace fuzzentry {

namespace {

namespace fs = std::filesystem;

constexpr int kMapNumber = 900;
constexpr char kMapFolder[] = "mapdata";
constexpr int kPixelsPerCell = 48;
constexpr int kFirstEnemyTexture = 296;
constexpr int kLastEnemyTexture = 423;
constexpr int kMapScene = 4;
// Where the story first brings the party onto map 900.
constexpr int kArrivalX = 1056;
constexpr int kArrivalY = 96;

constexpr char kSampleFolder[] = "mapsample";

void CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    Check(!error, "the sample map files are there (build the game folder first)");
}

// A file of map 900 back as the sample data has it.
void CopySample(const FuzzWorld& world, const std::string& name) {
    CopyFile(fs::path(world.folder) / kSampleFolder / name, fs::path(world.folder) / kMapFolder / name);
}

std::string PageName(int page) {
    return "map/map900_" + std::to_string(page) + ".dat";
}

// The files of map 900, taken once from the game folder's data, so that a rebuilt game folder does
// not disturb a running fuzzer.
void CopySampleMap(const FuzzWorld& world) {
    static bool copied = false;
    if (copied) return;
    copied = true;
    std::vector<std::string> names = {"scn/scn900_0.txt", "scn/scn900_1.txt", "scn/scn000_2.txt",
                                      "map/map900_m.dat", "map/formtn00.dat"};
    for (int page = 0; page < 8; ++page) names.push_back(PageName(page));
    for (const std::string& name : names) {
        CopyFile(fs::path(SELVO_GAME_DIR) / "data" / name, fs::path(world.folder) / kSampleFolder / name);
        CopySample(world, name);
    }
}

void CheckLoadedMap(const MapSceneEntity* map) {
    const MapHeader& header = map->mapHeader;
    Check(header.mapWidth >= 0 && header.mapHeight >= 0, "the map size is not negative");
    const int64_t right = static_cast<int64_t>(header.mapWidth) * kPixelsPerCell;
    const int64_t bottom = static_cast<int64_t>(header.mapHeight) * kPixelsPerCell;
    for (int j = 1; j < kMapObjectCount; ++j) {
        const MapObject& object = map->mapObjects[j];
        if (object.fixedMotion != 0) continue;
        Check(object.worldX >= 0 && object.worldX < right && object.worldY >= 0 && object.worldY < bottom,
              "an object on the map starts on one of its cells");
    }
    for (int k = 0; k < kFormationCount; ++k) {
        for (int s = 0; s < kEnemySlotCount; ++s) {
            Check(map->formationMonsters[k][s] >= 0 && map->formationMonsters[k][s] <= kMonsterCount,
                  "a formation names a monster number or an empty slot");
            const int texture = map->formationTexture[k][s];
            Check(texture == kNoEnemySheet || (texture >= kFirstEnemyTexture && texture <= kLastEnemyTexture),
                  "a formation's sprite is on an enemy sheet or on none");
        }
    }
}

int LoadReplaced(const uint8_t* data, size_t size, const std::vector<std::string>& replaced) {
    FuzzWorld& world = FuzzWorld::Get();
    CopySampleMap(world);
    for (const std::string& name : replaced)
        world.WriteInput(std::string(kMapFolder) + "/" + name, data, size);
    world.SetDataRoot(kMapFolder);
    Game* game = world.game;
    MapSceneEntity* map = game->pMapScene;
    // As a map change does it: the old cells go, the player stands where the change puts him.
    map->ResetWorld();
    map->mapObjects[0].worldX = kArrivalX;
    map->mapObjects[0].worldY = kArrivalY;
    map->mapId = kMapNumber;
    // A load that fails keeps whatever it had not reached yet; only a whole load is checked.
    const bool loaded = LoadScenarioSet(kMapNumber);
    if (loaded) {
        CheckLoadedMap(map);
        map->SceneId = kMapScene;
        map->mapChanged = 1;
        game->RunMapScene();
        game->pRenderer->ClearSprites();
    }
    // Every change frees the cells of the map it leaves.
    delete[] map->mapHeader.mapCells;
    map->mapHeader.mapCells = nullptr;
    // The sample files stand again for the next run.
    for (const std::string& name : replaced) CopySample(world, name);
    return 0;
}

}  // namespace

int MapFile(const uint8_t* data, size_t size) {
    return LoadReplaced(data, size, {"map/map900_m.dat"});
}

int ObjectPages(const uint8_t* data, size_t size) {
    std::vector<std::string> pages;
    for (int page = 0; page < 8; ++page) pages.push_back(PageName(page));
    return LoadReplaced(data, size, pages);
}

int Formations(const uint8_t* data, size_t size) {
    return LoadReplaced(data, size, {"map/formtn00.dat"});
}

}  // namespace fuzzentry
