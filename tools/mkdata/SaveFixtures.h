#pragma once

#include <filesystem>

// Saved games that put the party of the sample world right before one scripted event each, for the
// tests and for anyone who wants to try an event at once: the file of slot n + 1 holds fixture n. The
// party stands on the cell below the event's object; pressing up turns it to face the object.
namespace mkdata {

struct SaveFixture {
    const char* name;
    int mapId;
    int column;
    int row;
    int gold;
    int bossOfCaveBeaten;      // scenario variable 19
    int captivesJoined;        // scenario variable 22
    int object;                // the object in front of the party
    int firstMessage;          // the talk the event opens with
    int stage;                 // the party's levels and kits: kStages[stage] of tools/mkdata/SampleStages.h
    bool nearLevelUp = false;  // each member one point of experience short of its next level
};

inline constexpr SaveFixture kSaveFixtures[] = {
    {"chest", 910, 20, 41, 1000, 0, 0, 36, 70, 1},
    {"inn with 14 gold", 902, 12, 11, 14, 0, 0, 32, 1, 0},
    {"inn with 15 gold", 902, 12, 11, 15, 0, 0, 32, 1, 0},
    {"cave's lord", 913, 30, 13, 1000, 0, 1, 1, 76, 6},
    {"demon lord", 916, 19, 13, 1000, 1, 1, 1, 98, 10},
    {"captives", 911, 30, 21, 1000, 0, 0, 1, 92, 2},
    {"item shop", 907, 11, 11, 1000, 0, 0, 32, 5, 0},
    {"ending", 901, 46, 8, 1000, 1, 1, 9, 81, 7},
    // For the soak's battles: a party far above the cave's first floor wins its encounters in a round
    // (and goes up a level with its first win), and a new game's party on the third floor loses them.
    {"cave, strong party", 910, 32, 21, 1000, 1, 1, 37, 71, 7, true},
    {"cave's third floor, new party", 912, 40, 13, 1000, 0, 0, 34, 74, 0},
};

// Writes save0001.dat onward into dir (created when missing); false, after saying why, on failure.
bool WriteSaveFixtures(const std::filesystem::path& dir);

}  // namespace mkdata
