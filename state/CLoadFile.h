#pragma once

#include <cstddef>

#include "state/TextTables.h"

class System;
class MapSceneEntity;

// The graphics list under the data folder: the pictures of texture slots 0..159.
inline constexpr char16_t kGraphicNameList[] = u"grp\\grp_0003.txt";

// Readers and writers of every data, save and settings file. Every path is a full path
// (a folder followed by a name); data names keep their backslashes.
class CLoadFile {
public:
    CLoadFile();
    virtual ~CLoadFile();

    // Short-line tables.
    bool LoadCharacterNames(const char16_t* path);
    bool LoadSystemTexts(const char16_t* path);
    bool LoadItemNames(const char16_t* path);
    bool LoadMagicNames(const char16_t* path);
    bool LoadMonsterNames(const char16_t* path);
    // Six-line records.
    bool LoadTalkTexts(const char16_t* path);
    bool LoadItemTexts(const char16_t* path);
    bool LoadMagicTexts(const char16_t* path);
    // Name lists of fixed lines.
    bool LoadGraphicNames(const char16_t* path);
    // The same list into another table, on any thread; a file that cannot be read shows nothing.
    static bool PeekGraphicNames(const char16_t* path, FileNameTable& table);
    bool LoadScenarioNames1(const char16_t* path);
    bool LoadScenarioNames2(const char16_t* path);
    bool LoadScenarioFileList(const char16_t* path);
    // The same list into another table (entries past the end of the file keep what they held).
    bool ReadScenarioFileList(const char16_t* path, FileNameTable& table);
    bool LoadSoundFileList(const char16_t* path);
    // The same list into another table, on any thread; a file that cannot be read shows nothing.
    static bool PeekSoundFileList(const char16_t* path, FileNameTable& table);
    bool ReadWholeFile(const char16_t* path, void* buffer, size_t byteCount);

    // The current map.
    bool LoadMapData(const char16_t* path);
    // Whether the map file opens and its sides fit, reported as LoadMapData reports them; changes
    // nothing.
    bool CheckMapFile(const char16_t* path);
    bool FreeMapData();

    // Save files.
    bool ReadSaveFile(const char16_t* path, int slot);
    bool WriteSaveFile(const char16_t* path, int slot);
    void ApplySaveSlot(int slot);
    bool FileExists(const char16_t* path);

    // Settings files next to the executable.
    bool ReadGameIni(const char16_t* path);
    bool WriteGameIni(const char16_t* path);
    bool ReadDirTxt(const char16_t* path);
    bool WriteDirTxt(const char16_t* path);

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
};
