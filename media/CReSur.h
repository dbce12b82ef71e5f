#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/TextTables.h"

class System;
class MapSceneEntity;
class CDx_Gr;

// The next step of the staged texture load: 0 at start, 96 when every step has run. Reset to 0
// only when a lost device has been made again.
extern int32_t g_textureLoadStep;

// Texture slots: the staged load at start-up, the reloads after a map change and the leader's
// walking sheet in slot 184. The slot map:
//     0..159     the graphics list ("grp\grp_0003.txt"); 6 and 7 become the ASCII sheets
//     160..183   the scenario's tileset list (the "_1.txt" list)
//     184..423   the shared list "scn\scn000_2.txt"; 184 then holds the leader's walking sheet
//     424..519   the glyph atlas pages 0..95
//     528..1327  message glyphs
// Every slot below 528 is 512 x 512.
class CReSur {
public:
    static constexpr int kStagedSteps = 96;
    static constexpr int kSlotsPerStep = 10;
    static constexpr int kListSlots = 424;  // slots 0..423 come from the name lists
    static constexpr int kLeaderSheetSlot = 184;
    static constexpr int kWalkingSheetEntries = 24;  // entry 24 + character id names its walking sheet

    CReSur();
    virtual ~CReSur();

    // Mode 0: the next staged step while the load is pending; mode 2: the tileset slots whose
    // names changed; mode 3: the shared slots whose names changed. Every call that gets past those
    // also reloads the leader's sheet. False when a picture could not be loaded (its loader has
    // said why); a failed staged step keeps its number and is tried again by the next call.
    bool Reload(int mode);
    // Slot 184 from the walking sheet of the first present party member.
    bool ReloadLeaderSheet();
    // The opening staged step prepared on the loader's threads (its pictures decoded, its page and the
    // ASCII sheets drawn) while the start-up goes on reading the other lists; nothing is shown or filled
    // until the step itself runs, in its place. The graphics list and the glyph list must be in place.
    void PrepareOpeningStep();
    // The same, as soon as the settings are read (the data folder and the font choice), while the
    // window and the devices are made: its pictures named by a read of the graphics list that shows
    // nothing, its page drawn from the glyph index. The opening step prepared later finds it prepared
    // when the graphics list names the same files.
    void PrepareOpeningStepAhead();
    // Empties the slots firstSlot..lastSlot, both included.
    void ReleaseSlots(int firstSlot, int lastSlot);

    // Where the slots' pictures come from. Tests put recorders here; an empty member uses the
    // game's own (the PNG loader and the glyph drawer).
    struct SlotSources {
        std::function<bool(int slot, const char16_t* path)> loadPng;
        std::function<bool(int fontHeight, int fontWidth, int face, int slot)> makeGlyphPage;
        std::function<bool(int kind)> makeAsciiSheet;
    };
    static void SetSlotSources(SlotSources sources);

    CDx_Gr* pRenderer = nullptr;
    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;

private:
    bool StagedStep();
    bool OwnStagedStep(int s);
    void PrepareNextStep();
    void PrepareStep(int s, bool pageToo);
    void PrepareStepOf(int s, bool pageToo, std::vector<std::u16string> paths, const char16_t* codes);
    std::vector<std::u16string> StepPaths(int s) const;
    std::vector<std::u16string> StepPathsIn(int s, const FileNameTable& names) const;
    std::string PageSource(int s) const;
    std::string PageSourceOf(const char16_t* codes) const;
    bool ShowsSheets() const;
    bool OpensWithOwnStep() const;
    bool LoadSlot(int slot);
    bool LoadName(int slot, int entry);

    bool preparesNext = false;  // the step just loaded was the loader's own, and the next is to be prepared
};
