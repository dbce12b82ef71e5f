#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;

// One motion command for a map object, filled by the map scene for every object at rest.
struct MotionCommand {
    int32_t object;
    int32_t facing;            // the page's facing code
    int32_t kind;              // the page's motion kind
    int32_t restProgress;      // stepProgress of an object left at rest: 48
    int32_t restProfileIndex;  // profileIndex of an object left at rest: kRestProfile
};

// What the map objects carry from one frame to the next. No reset of the game clears it: the cycle runs
// on as the process runs, and a walk segment ends by itself within 11 steps; ResetMapObjectLatches starts
// it over for a picture that must not depend on the frames before it.
struct MapObjectLatches {
    int32_t animFrame;       // the animation cycle of objects with animation mode 5, +1 a map frame, 0..47
    int32_t walkTimer[255];  // the running walk segment of every object: steps left
    int32_t walkDir[255];    // and its direction 0..8
};
extern MapObjectLatches g_mapObjectLatches;

void ResetMapObjectLatches();

// The map objects and the screen overlays every scene ends its frame with. A per-frame object that
// copies the pointers it needs from the game root and keeps no state of its own.
class CObjectIcDX {
public:
    CObjectIcDX();
    virtual ~CObjectIcDX();

    // The player's held directions and cancel (running) to the next step, while the player is at rest.
    void ReadPlayerMoveInput();
    // Starts, turns or continues one object by the kind of its command.
    void SetMapObjectMotion(const MotionCommand* command);
    // Cancels a step into an occupied or walled cell; finds triggers and the player's talk target.
    void CheckMapObjectBlocked(int object);
    // One move of the current step; an object at rest stays where it is.
    void MoveMapObject(int object);
    // Advances the walk cycle of a moving object.
    void AnimateMapObject(int object);
    // Shifts an object on the screen against the camera's scroll during the player's move.
    void ScrollMapObject(int object);
    // Draws the object at one position of the depth order, with its shadow.
    void DrawMapObject(int position);

    // The whole screen covered at the fade level's opacity: 0 leaves the picture, 255 hides it.
    void DrawFade();
    // Opaque bands around the play area: outside battle they leave a 16-px bar at each side.
    void DrawBorders();
    // A line of four numbers above the visible screen.
    void DrawDebugValues();
    // The overlays every scene ends its frame with: the fade, the borders, then the debug values.
    void DrawOverlays();

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;
    CDx_Gr* pRenderer = nullptr;
};

// True when the object has finished its step (a diagonal step also its speed profile).
bool IsMapObjectAtRest(const MapSceneEntity* map, int object);
// The collision value (plane 17) of a cell; 1 blocks everyone, 2 all but the player; cells outside the
// map block everyone.
int CollisionAt(const MapSceneEntity* map, int column, int row);
// The player and the talk target face each other; the target only when its page turns it to talkers.
void FaceTalkPartnerOnMap(MapSceneEntity* map);
