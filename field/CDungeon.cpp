/*
 * Applies a map's encounter, backdrop and music settings from a table of map number ranges, then
 * restarts the music only if needed and sets the flags that fade the map in and return control to
 * the player.
 */
#include "field/CDungeon.h"

#include "app/Game.h"
#include "app/System.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"

namespace {

struct MapSettings {
    int firstMap;
    int lastMap;
    int encountersOn;
    int backdropGroup;
    int track;
};

// Maps 908 and 909 have no settings of their own: they keep the previous map's.
constexpr MapSettings kMapSettings[] = {
    {900, 900, 1, 1, 5},  {901, 905, 0, 0, 6},  {906, 906, 1, 1, 5}, {907, 907, 0, 0, 6},
    {910, 913, 1, 2, 11}, {914, 916, 1, 3, 11}, {917, 917, 1, 1, 5},
};

}  // namespace

CDungeon::CDungeon() : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pSound(g_pGame->pSound) {}

CDungeon::~CDungeon() = default;

int CDungeon::ApplyMapSettings(int m) {
    for (const MapSettings& s : kMapSettings) {
        // Both ends of a range belong to it, and the first match ends the search.
        if (m < s.firstMap || m > s.lastMap) continue;
        pMapScene->encountersOn = s.encountersOn;
        pMapScene->backdropGroup = s.backdropGroup;
        RuntimeState& runtime = pSystem->runtime;
        // The old track must be saved before it is overwritten, since RestartBgm compares the two:
        // going from 901 to 902 keeps track 6 playing, while 900 to 901 rewinds track 6.
        runtime.bgmPrevTrack = runtime.bgmTrack;
        runtime.bgmTrack = s.track;
        RestartBgm(s.track);
        pMapScene->mapChanged = 0;
        return 1;
    }
    return 1;
}

int CDungeon::RestartBgm(int t) {
    RuntimeState& runtime = pSystem->runtime;
    if ((runtime.bgmTrack != runtime.bgmPrevTrack || runtime.bgmRestartPending == 1) && pSound != nullptr) {
        pSound->RewindTrack(t);
    }
    // The request is used up and the fade flags are set even when no track was rewound.
    runtime.bgmRestartPending = 0;
    pMapScene->mapHeader.fadeOutOn = 0;
    pMapScene->mapHeader.fadeInOn = 1;
    pMapScene->playerControl = 1;
    return 1;
}
