#pragma once

#include <cstdint>

// One page of a map object's behaviour; the page in force is MapSceneEntity::objectPage.
struct ObjectPage {
    int32_t sheet;           // sprite sheet 0..191: texture slot 184 + sheet / 2, even = left half
    int32_t flat;            // 1 = drawn 15 px lower and without a shadow
    int32_t pageFacing;      // facing code sent with every motion command
    int32_t motionKind;      // 0 stand, 1 random walk, 2 finish the walk segment, other: face and stand
    int32_t restoresFacing;  // 1 = turns back to pageFacing while the message window is closed
    int32_t eventParam;      // value read by the event scripts
    int32_t turnsToTalker;   // 1 = turns to face the player at a talk
    int32_t animMode;        // 0 walk cycle, 1..4 fixed frames, 5 the global cycle
    int32_t triggerKind;     // 0 solid, 1 stand on it, 2..5 push toward it from below, above, right, left
    int32_t forcedFacing;    // player only: facing imposed on the player
    int32_t forceFacing;     // player only: >= 2 imposes forcedFacing; 2 drops to 1 after one use
};

constexpr int kObjectPageCount = 8;

// A map cell is this many pixels on a side; a step moves an object one cell.
constexpr int kCellPixels = 48;
// The speed profile of a diagonal step runs over the move-speed table up to this entry, where it rests.
constexpr int kRestProfile = 65;

// One of the 255 objects of the current map; object 0 is the player.
struct MapObject {
    int32_t screenX;
    int32_t screenY;
    int32_t worldX;  // pixels; cell column = worldX / 48
    int32_t worldY;  // pixels; cell row = worldY / 48; also the depth-sort key
    int32_t cameraX;
    int32_t cameraY;
    int32_t screenStepX;
    int32_t screenStepY;
    int32_t scrollsX;
    int32_t scrollsY;
    int32_t dirX;
    int32_t dirY;
    int32_t spare12;
    int32_t spare13;  // -1 after a world reset, no other use
    int32_t stepProgress;
    int32_t facing;  // 0 up, 10 down, 20 left, 30 up-left, 40 down-left, 50 right, 60 up-right, 70 down-right
    int32_t walkFrame;
    int32_t speed;
    int32_t baseSpeed;
    int32_t frameDivisor;
    int32_t moveClock;
    int32_t profileIndex;
    int32_t motionMode;  // 0 straight step, 1 diagonal step
    int32_t drawOrderObject;
    int32_t drawOrderKey;
    int32_t fixedMotion;
    ObjectPage pages[kObjectPageCount];
};
static_assert(sizeof(MapObject) == 114 * 4);
