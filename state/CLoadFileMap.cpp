#include "app/Game.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"

// No map is read yet.
bool CLoadFile::LoadMapData(const char16_t*) {
    return false;
}

bool CLoadFile::FreeMapData() {
    delete[] pMapScene->mapHeader.mapCells;
    pMapScene->mapHeader.mapCells = nullptr;
    return true;
}
