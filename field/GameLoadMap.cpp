/*
 * Loads a map into the live scene from a scenario file list, whose entry 0 names the map, entries
 * 1 to 8 the object pages and entry 9 the battle formations; two image lists supply the texture
 * names. LoadMap writes into the scene as it reads and stops at the first failure, so the parts
 * already read stay replaced. CanLoadMap goes through the listed files beforehand, using a copy of
 * the name table, and loads no textures. Fixed-size records are unpacked by the helpers, which
 * count on buffers padded to full length.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "field/CBGIcDX.h"
#include "media/CReSur.h"
#include "state/CLoadFile.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"

namespace {

using datafile::kRecordBytes;
// Must cover kMapObjectCount records of kRecordBytes, since FillPages indexes the buffer without
// checking its length.
constexpr size_t kPageFileBytes = 262144;
// Likewise must cover kFormationCount records for FillFormations.
constexpr size_t kFormationFileBytes = 65536;
// The two bounds are inclusive and span 128 texture numbers.
constexpr int kFirstEnemyTexture = 296;
constexpr int kLastEnemyTexture = 423;

// The parts are joined as they are, so any separator has to be in dataRoot or in the name.
std::u16string DataPath(const System* system, const char16_t* name) {
    return std::u16string(system->runtime.dataRoot) + name;
}

// The name of one entry of a scenario file list, up to its first zero unit.
std::u16string ScenarioName(const FileNameTable& names, int entry) {
    const char16_t* name = names[entry];
    std::u16string out;
    // The length limit matters for a name that fills its whole entry and has no zero at the end.
    for (int i = 0; i < kFileNameUnits && name[i] != 0; ++i) {
        out += name[i];
    }
    return out;
}

bool ReadZeroed(const std::u16string& path, std::vector<uint8_t>& bytes, size_t size) {
    if (!datafile::ReadBytes(path.c_str(), bytes, size)) {
        datafile::ShowNotFound(path.c_str());
        return false;
    }
    // A file shorter than size reads as zeros past its end, so fixed offsets stay inside the
    // buffer.
    bytes.resize(size, 0);
    return true;
}

void FillPages(MapSceneEntity* map, int page, const std::vector<uint8_t>& file) {
    for (int j = 0; j < kMapObjectCount; ++j) {
        const uint8_t* r = file.data() + static_cast<size_t>(j) * kRecordBytes;
        ObjectPage& p = map->mapObjects[j].pages[page];
        p.sheet = r[0];
        p.flat = r[1];
        // Facings are stored in tenths: a byte of 9 becomes 90.
        p.pageFacing = 10 * r[2];
        p.motionKind = r[3];
        p.restoresFacing = r[4];
        p.eventParam = r[5];
        p.turnsToTalker = r[6];
        p.animMode = r[7];
        p.triggerKind = r[8];
        p.forcedFacing = 0;
        p.forceFacing = 0;
        // Object 0 is the player and keeps its facing. The others are overwritten by each page in
        // turn, so after a load they face as the last page says.
        if (j >= 1) {
            map->mapObjects[j].facing = 10 * r[2];
        }
    }
}

// Monster numbers outside 1..352 make an empty slot; a texture outside the enemy sheets is no sheet.
void FillFormations(MapSceneEntity* map, const std::vector<uint8_t>& file) {
    for (int k = 0; k < kFormationCount; ++k) {
        const uint8_t* r = file.data() + static_cast<size_t>(k) * kRecordBytes;
        for (int s = 0; s < kEnemySlotCount; ++s) {
            // Each field is a run of 16-bit values, one per enemy slot, and the runs start 16
            // bytes apart. There is room for 8 slots before one run reaches the next.
            const int monster = datafile::ReadI16le(r + 2 * s);
            map->formationMonsters[k][s] = monster >= 0 && monster <= kMonsterCount ? monster : 0;
            // The file counts from the first enemy sheet: 5 gives 296 + 5 = 301, 127 gives the
            // last sheet, and 128 or a negative number gives kNoEnemySheet.
            const int texture = kFirstEnemyTexture + datafile::ReadI16le(r + 16 + 2 * s);
            map->formationTexture[k][s] =
                texture >= kFirstEnemyTexture && texture <= kLastEnemyTexture ? texture : kNoEnemySheet;
            map->formationSize[k][s] = datafile::ReadI16le(r + 32 + 2 * s);
            map->formationQuadrant[k][s] = datafile::ReadI16le(r + 48 + 2 * s);
            map->formationSubCell[k][s] = datafile::ReadI16le(r + 64 + 2 * s);
        }
        // The flag is one value per formation, placed right after the five runs.
        map->formationFlag[k] = datafile::ReadI16le(r + 80);
    }
}

}  // namespace

bool Game::CanLoadMap(const char16_t* scenarioList, const char16_t* scenarioImageList,
                      const char16_t* sharedImageList) {
    CLoadFile loader;
    loader.pSystem = pSystem;
    loader.pMapScene = pMapScene;
    // The list is read over a copy of the current one, as the load reads it over the table itself.
    struct NameListCopy {
        // FileNameTable is an array, and wrapping it in a struct lets make_unique hold it as a
        // single object.
        FileNameTable names;
    };
    auto copy = std::make_unique<NameListCopy>();
    std::memcpy(copy->names, pMapScene->ScenarioFileNames, sizeof(FileNameTable));
    const FileNameTable& names = copy->names;
    if (!loader.ReadScenarioFileList(DataPath(pSystem, scenarioList).c_str(), copy->names)) return false;
    if (!loader.CheckMapFile(DataPath(pSystem, ScenarioName(names, 0).c_str()).c_str())) return false;
    auto opens = [](const std::u16string& path) {
        std::vector<uint8_t> nothing;
        // Asking for zero bytes tests only that the file can be opened.
        if (datafile::ReadBytes(path.c_str(), nothing, 0)) return true;
        datafile::ShowNotFound(path.c_str());
        return false;
    };
    for (int page = 0; page < kObjectPageCount; ++page) {
        if (!opens(DataPath(pSystem, ScenarioName(names, 1 + page).c_str()))) return false;
    }
    // The && chain stops at the first file that fails, so a single not-found message appears.
    return opens(DataPath(pSystem, scenarioImageList)) && opens(DataPath(pSystem, sharedImageList)) &&
           opens(DataPath(pSystem, ScenarioName(names, 9).c_str()));
}

bool Game::LoadMap(const char16_t* scenarioList, const char16_t* scenarioImageList,
                   const char16_t* sharedImageList) {
    MapSceneEntity* map = pMapScene;
    CLoadFile loader;
    loader.pSystem = pSystem;
    loader.pMapScene = map;

    // The scenario file list: the map, eight object pages, the formations.
    if (!loader.LoadScenarioFileList(DataPath(pSystem, scenarioList).c_str())) {
        return false;
    }

    // The map's cells.
    if (!loader.LoadMapData(DataPath(pSystem, ScenarioName(map->ScenarioFileNames, 0).c_str()).c_str())) {
        return false;
    }

    // The eight object pages.
    std::vector<uint8_t> file;
    for (int page = 0; page < kObjectPageCount; ++page) {
        if (!ReadZeroed(DataPath(pSystem, ScenarioName(map->ScenarioFileNames, 1 + page).c_str()), file,
                        kPageFileBytes)) {
            return false;
        }
        FillPages(map, page, file);
    }

    // The player where the caller put it, the others on their marked start cells.
    CBGIcDX bg;
    // The world position of object 0 is not written here, so the caller must set it before
    // loading.
    bg.PlaceObjectInView(0);
    const MapHeader& header = map->mapHeader;
    const int width = header.mapWidth;
    const int height = header.mapHeight;
    const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The cells are stored as whole planes of width * height values, and plane 18 holds the start
    // marks. On a 100 by 80 map it begins at value 144000.
    const uint16_t* starts = header.mapCells != nullptr ? header.mapCells + 18 * plane : nullptr;
    for (int j = 1; j < kMapObjectCount; ++j) {
        MapObject& object = map->mapObjects[j];
        // An object with no mark on the map keeps these values: at the origin, with its motion
        // fixed.
        object.fixedMotion = 1;
        object.worldX = 0;
        object.worldY = 0;
        for (size_t i = 0; starts != nullptr && i < plane; ++i) {
            // Object 1 is marked by the value 2, object 2 by 3 and so on; the first match in row
            // order wins. With width 100, index 258 is column 58, row 2, which gives 2784, 96.
            if (starts[i] == j + 1) {
                object.fixedMotion = 0;
                object.worldX = 48 * static_cast<int32_t>(i % static_cast<size_t>(width));
                object.worldY = 48 * static_cast<int32_t>(i / static_cast<size_t>(width));
                break;
            }
        }
        bg.PlaceObjectInView(j);
    }

    // The map's pictures, with the textures whose names changed.
    CReSur textures;
    // Each Reload follows the list it depends on, and the short-circuit keeps it from running when
    // that list could not be read.
    if (!loader.LoadScenarioNames1(DataPath(pSystem, scenarioImageList).c_str()) || !textures.Reload(2) ||
        !loader.LoadScenarioNames2(DataPath(pSystem, sharedImageList).c_str()) || !textures.Reload(3)) {
        return false;
    }

    // The battle formations.
    if (!ReadZeroed(DataPath(pSystem, ScenarioName(map->ScenarioFileNames, 9).c_str()), file,
                    kFormationFileBytes)) {
        return false;
    }
    FillFormations(map, file);
    return true;
}
