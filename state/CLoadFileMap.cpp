#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/Game.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"

namespace {

constexpr size_t kMapHeaderBytes = 20;
constexpr int64_t kMapPlanes = 19;
// Larger sides than this are a damaged file: 1024 x 1024 cells already take 38 MiB.
constexpr int64_t kMaxMapSide = 1024;

struct MapSides {
    int64_t width = 0;
    int64_t height = 0;
};

// The sides of a map file from its header; false, with the message shown, when the file is missing
// or its sides are out of range.
bool ReadMapSides(const char16_t* path, MapSides& sides) {
    std::vector<uint8_t> head;
    if (!datafile::ReadBytes(path, head, kMapHeaderBytes)) {
        datafile::ShowNotFound(path);
        return false;
    }
    head.resize(kMapHeaderBytes, 0);
    sides.width = datafile::ReadI32le(head.data() + 8);
    sides.height = datafile::ReadI32le(head.data() + 12);
    if (sides.width < 0 || sides.height < 0 || sides.width > kMaxMapSide || sides.height > kMaxMapSide) {
        const std::u16string text = datafile::ShownPath(path) + u" " + u"マップの大きさが正しくありません";
        platform::ShowMessage(u"Message", text.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool CLoadFile::CheckMapFile(const char16_t* path) {
    MapSides sides;
    return ReadMapSides(path, sides);
}

// Reads the map file: width and height, then 19 planes of width x height cells. The old buffer
// goes first; a file shorter than its size says leaves the missing cells zero.
bool CLoadFile::LoadMapData(const char16_t* path) {
    MapHeader& header = pMapScene->mapHeader;
    FreeMapData();
    MapSides sides;
    if (!ReadMapSides(path, sides)) {
        header.mapWidth = 0;
        header.mapHeight = 0;
        return false;
    }
    const int64_t width = sides.width;
    const int64_t height = sides.height;
    const size_t cellCount = static_cast<size_t>(width * height * kMapPlanes);
    std::vector<uint8_t> file;
    if (!datafile::ReadBytes(path, file, kMapHeaderBytes + cellCount * 2)) {
        datafile::ShowNotFound(path);
        return false;
    }
    header.mapWidth = static_cast<int32_t>(width);
    header.mapHeight = static_cast<int32_t>(height);
    header.mapCells = new uint16_t[cellCount]();
    const size_t available = file.size() > kMapHeaderBytes ? (file.size() - kMapHeaderBytes) / 2 : 0;
    for (size_t i = 0; i < available && i < cellCount; ++i) {
        const uint8_t* p = file.data() + kMapHeaderBytes + 2 * i;
        header.mapCells[i] = static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    return true;
}

bool CLoadFile::FreeMapData() {
    delete[] pMapScene->mapHeader.mapCells;
    pMapScene->mapHeader.mapCells = nullptr;
    return true;
}
