/*
 * Carries the map objects through a step from one cell to the next and draws them. Player input or
 * a motion command sets direction, facing and motion mode and puts stepProgress back to 0;
 * CheckMapObjectBlocked then sets the screen step or cancels the move, so it has to run before
 * MoveMapObject, which adds the speed until the object is at rest. Straight steps move by the
 * speed itself, diagonal ones by entries of a speed table read from profileIndex. Random walks
 * live in g_mapObjectLatches between frames, and the player's move also shifts the other objects
 * on the screen.
 */
#include <cstdint>
#include <random>

#include "app/Game.h"
#include "app/InputBits.h"
#include "app/Random.h"
#include "app/System.h"
#include "field/CObjectIcDX.h"
#include "media/CSetVerTex.h"
#include "media/TextureSlots.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"
#include "ui/WindowStateMachine.h"

// Starts as zeros, so an object's first command of kind 1 finds its timer at 0 and draws a new
// walk segment.
MapObjectLatches g_mapObjectLatches{};

void ResetMapObjectLatches() {
    g_mapObjectLatches = MapObjectLatches{};
}

namespace {

// Step directions 0..8: up, down, left, up-left, down-left, right, up-right, down-right, wait.
constexpr int kDirX[9] = {0, 0, -1, -1, -1, 1, 1, 1, 0};
// Ten times the index is the facing code of the same direction, so the order here, the rows of
// kBlockTable and the facing values must change together.
constexpr int kDirY[9] = {-1, 1, 0, -1, 1, 0, -1, 1, 0};

// The direction of a step (dirX, dirY), or -1 for none.
int DirectionOf(int dx, int dy) {
    // Index 8 is left out, so (0, 0) gives -1 and not the wait direction.
    for (int d = 0; d < 8; ++d) {
        if (kDirX[d] == dx && kDirY[d] == dy) return d;
    }
    return -1;
}

// Accepts 0, 10, ... 70 only, so that facing / 10 is a valid row of kBlockTable.
bool IsFacingCode(int facing) {
    return facing >= 0 && facing <= 70 && facing % 10 == 0;
}

// One page number serves all objects, and a number out of range falls back to page 0. The result
// is a reference into the map, so a change to it lasts; the object index must be valid already.
ObjectPage& CurrentPage(MapSceneEntity* map, int object) {
    const int page = map->objectPage >= 0 && map->objectPage < kObjectPageCount ? map->objectPage : 0;
    return map->mapObjects[object].pages[page];
}

// The speed table entry at index; a diagonal step never reads past the table's end.
int SpeedEntry(const MapSceneEntity* map, int index) {
    return index >= 0 && index < kMoveSpeedTableLength ? map->MoveSpeedTable[index] : 0;
}

// The distance of one diagonal move: the speed says how many entries are added, not how many
// pixels. Speed 4 at profile index 8 adds entries 8 to 11.
int SpeedSum(const MapSceneEntity* map, int from, int count) {
    int sum = 0;
    for (int k = 0; k < count; ++k) sum += SpeedEntry(map, from + k);
    return sum;
}

// The blocked-step table: for each step direction the cells, relative to the mover's cell, where
// another solid object refuses the step. Cells are given in whole cells of the other's position.
enum Need : uint8_t {
    // The values are bits, so kBetweenBoth (1 | 2) demands both tests. An object between columns
    // has a world x that is no multiple of the cell size and so reaches into one more column on
    // its right; between rows it reaches into the row below.
    kAlways = 0,
    kBetweenColumns = 1,
    kBetweenRows = 2,
    kBetweenBoth = 3,
};

constexpr uint16_t kAnyMotion = 0;
// One bit for each direction, so that a case can accept several with |: kLeft | kUpLeft is 4 | 8 =
// 12.
constexpr uint16_t M(int d) {
    return static_cast<uint16_t>(1u << d);
}
constexpr uint16_t kUp = M(0), kDown = M(1), kLeft = M(2), kUpLeft = M(3), kDownLeft = M(4), kRight = M(5),
                   kUpRight = M(6), kDownRight = M(7);

// Row and columns are the other object's cell minus the mover's, and the column range includes
// both ends. A case applies only when offset, need and motion all fit.
struct BlockCase {
    int8_t row;
    int8_t firstColumn;
    int8_t lastColumn;
    Need need;
    uint16_t motions;  // 0: whatever the other does; else one of these steps
    bool found;        // the other becomes the found object
};

// Unused entries stay all zero; no case of the table lies at row 0, column 0 alone.
struct BlockRow {
    BlockCase cases[16];
};

// Indexed by step direction 0..7. Objects are two cells wide, which explains the ranges: for a
// step up, another object one row above overlaps at columns -1..1, and at -2 only if it stands
// between columns. Cases with a motion refuse a cell the other is about to enter, such as an
// object two rows above that is coming down.
constexpr BlockRow kBlockTable[8] = {
    // up
    {{{-1, -1, 1, kAlways, kAnyMotion, true},
      {-1, -2, -2, kBetweenColumns, kAnyMotion, true},
      {-2, -1, 1, kBetweenRows, kAnyMotion, true},
      {-2, -2, -2, kBetweenBoth, kAnyMotion, true},
      {-2, -1, 1, kAlways, kDown, false},
      {-2, -2, -1, kAlways, kDownRight, false},
      {-2, 1, 2, kAlways, kDownLeft, false},
      {-1, -2, -2, kAlways, kRight, false},
      {-1, 2, 2, kAlways, kLeft, false},
      {0, -2, -2, kAlways, kUpRight, false},
      {0, 2, 2, kAlways, kUpLeft, false}}},
    // down
    {{{1, -1, 1, kAlways, kAnyMotion, true},
      {1, -2, -2, kBetweenColumns, kAnyMotion, true},
      {2, -1, 1, kAlways, kUp, false},
      {2, -2, -1, kAlways, kUpRight, false},
      {2, 1, 2, kAlways, kUpLeft, false},
      {1, -2, -2, kAlways, kRight, false},
      {1, 2, 2, kAlways, kLeft, false},
      {0, -2, -2, kAlways, kDownRight, false},
      {0, 2, 2, kAlways, kDownLeft, false}}},
    // left
    {{{0, -2, -2, kAlways, kAnyMotion, true},
      {0, -3, -3, kBetweenColumns, kAnyMotion, true},
      {1, -2, -2, kBetweenRows, kAnyMotion, true},
      {1, -3, -3, kBetweenBoth, kAnyMotion, true},
      {-1, -2, 3, kAlways, kDownLeft | kDownRight, false},
      {-1, -2, -2, kAlways, kDown, false},
      {1, -2, 3, kAlways, kUpLeft | kUpRight, false},
      {0, -3, -3, kAlways, kRight, false}}},
    // up-left
    {{{-1, -2, 1, kAlways, kAnyMotion, true},
      {-1, -3, -3, kBetweenColumns, kAnyMotion, true},
      {0, -2, -2, kAlways, kAnyMotion, true},
      {0, -3, -3, kBetweenColumns, kAnyMotion, true},
      {-2, -2, 1, kBetweenRows, kAnyMotion, true},
      {-2, -3, -3, kBetweenBoth, kAnyMotion, true},
      {-2, -2, 1, kAlways, kDown, false},
      {-2, -3, 0, kAlways, kDownRight | kUpRight, false},
      {-2, -1, 2, kAlways, kDownLeft | kUpLeft, false},
      {-1, -3, -3, kAlways, kRight | kDownRight, false},
      {-1, 2, 2, kAlways, kLeft | kDownLeft, false},
      {0, -3, -3, kAlways, kRight | kUpRight, false},
      {0, 2, 2, kAlways, kLeft | kUpLeft, false}}},
    // down-left
    {{{1, -2, 1, kAlways, kAnyMotion, true},
      {1, -3, -3, kBetweenColumns, kAnyMotion, true},
      {0, -2, -2, kAlways, kAnyMotion, true},
      {0, -3, -3, kBetweenColumns, kAnyMotion, true},
      {2, -2, 1, kBetweenRows, kAnyMotion, true},
      {2, -3, -3, kBetweenBoth, kAnyMotion, true},
      {2, -2, 1, kAlways, kUp, false},
      {2, -3, 0, kAlways, kDownRight | kUpRight, false},
      {2, -1, 2, kAlways, kDownLeft | kUpLeft, false},
      {1, -3, -3, kAlways, kRight | kUpRight, false},
      {1, 2, 2, kAlways, kLeft | kUpLeft, false},
      {0, -3, -3, kAlways, kRight | kDownRight, false},
      {0, 2, 2, kAlways, kLeft | kDownLeft, false}}},
    // right
    {{{0, 2, 2, kAlways, kAnyMotion, true},
      {1, 2, 2, kBetweenRows, kAnyMotion, true},
      {-1, -2, 3, kAlways, kDownLeft | kDownRight, false},
      {-1, 2, 2, kAlways, kDown, false},
      {1, -2, 3, kAlways, kUpLeft | kUpRight, false},
      {0, 3, 3, kAlways, kLeft, false}}},
    // up-right
    {{{-1, -1, 2, kAlways, kAnyMotion, true},
      {-1, -2, -2, kBetweenColumns, kAnyMotion, true},
      {0, 2, 2, kAlways, kAnyMotion, true},
      {-2, -1, 2, kBetweenRows, kAnyMotion, true},
      {-2, -2, -2, kBetweenBoth, kAnyMotion, true},
      {-2, -1, 2, kAlways, kDown, false},
      {-2, -2, 1, kAlways, kDownRight | kUpRight, false},
      {-2, 0, 3, kAlways, kDownLeft | kUpLeft, false},
      {-1, -2, -2, kAlways, kRight | kDownRight, false},
      {-1, 3, 3, kAlways, kLeft | kDownLeft, false},
      {0, -2, -2, kAlways, kRight | kUpRight, false},
      {0, 3, 3, kAlways, kLeft | kUpLeft, false}}},
    // down-right
    {{{1, -1, 2, kAlways, kAnyMotion, true},
      {1, -2, -2, kBetweenColumns, kAnyMotion, true},
      {0, 2, 2, kAlways, kAnyMotion, true},
      {2, -1, 2, kBetweenRows, kAnyMotion, true},
      {2, -2, -2, kBetweenBoth, kAnyMotion, true},
      {2, -1, 2, kAlways, kUp, false},
      {2, -2, 1, kAlways, kDownRight | kUpRight, false},
      {2, 0, 3, kAlways, kDownLeft | kUpLeft, false},
      {1, -2, -2, kAlways, kRight | kUpRight, false},
      {1, 3, 3, kAlways, kLeft | kUpLeft, false},
      {0, -2, -2, kAlways, kRight | kDownRight, false},
      {0, 3, 3, kAlways, kLeft | kDownLeft, false}}},
};

// The walk-cycle rule of one move: straight and diagonal steps by speed.
bool AdvancesWalkFrame(int speed, bool diagonal, int progress) {
    // Progress has to meet a multiple for the frame to advance. A straight step at speed 4 passes
    // 0, 4, 8, 12 and so on, and advances at 0, 12, 24 and 36, on every third move.
    switch (speed) {
        case 1:
            return progress % 6 == 0;
        case 2:
            return progress % (diagonal ? 4 : 6) == 0;
        case 3:
            return progress % (diagonal ? 3 : 9) == 0;
        case 4:
            return progress % (diagonal ? 2 : 3) == 0;
        case 6:
        case 8:
        case 12:
        case 24:
            return true;
        // A speed without a case, such as 5, moves the object with its walk frame standing still.
        default:
            return false;
    }
}

// The cell a step starts from: its column and row.
struct StepCell {
    // The left one of the two cells the object covers; column + 1 is the other.
    int column;
    int row;
};

// Whether another solid object refuses the step in `direction`; an object met in the way becomes the
// found one.
bool ObjectsRefuseStep(MapSceneEntity* map, int object, StepCell cell, int direction, int* found) {
    // No step and no valid facing leave no row of the table to look in.
    if (direction < 0) return false;
    bool refused = false;
    const BlockRow& table = kBlockTable[direction];
    for (int j = 0; j < kMapObjectCount; ++j) {
        // Objects with a trigger kind are not solid here; kinds from 1 up are left to FindTrigger.
        if (j == object || CurrentPage(map, j).triggerKind != 0) continue;
        const MapObject& o = map->mapObjects[j];
        const int rowOffset = o.worldY / kCellPixels - cell.row;
        const int columnOffset = o.worldX / kCellPixels - cell.column;
        const bool betweenColumns = o.worldX % kCellPixels != 0;
        const bool betweenRows = o.worldY % kCellPixels != 0;
        const int motion = DirectionOf(o.dirX, o.dirY);
        for (const BlockCase& bc : table.cases) {
            // Without this an unused entry would match a solid object in the mover's own cell and
            // refuse the step, so two objects sharing a cell could not part.
            if (bc.row == 0 && bc.firstColumn == 0 && bc.lastColumn == 0) continue;
            if (bc.row != rowOffset || columnOffset < bc.firstColumn || columnOffset > bc.lastColumn)
                continue;
            if ((bc.need & kBetweenColumns) != 0 && !betweenColumns) continue;
            if ((bc.need & kBetweenRows) != 0 && !betweenRows) continue;
            // An object without a direction has motion -1, which must be ruled out before M shifts
            // by it.
            if (bc.motions != kAnyMotion && (motion < 0 || (bc.motions & M(motion)) == 0)) continue;
            refused = true;
            // The search goes on after a match, so with several objects in the way the one with
            // the highest index is kept.
            if (bc.found) *found = j;
        }
    }
    return refused;
}

// Whether a trigger is stood on (kind 1) or pushed into (kinds 2..5, with its direction held or during
// an event), while no menu or message window stands open; the last one hit becomes the found object.
bool FindTrigger(MapSceneEntity* map, int object, StepCell cell, int dirBits, int* found) {
    const WindowState& w = map->windowState;
    const bool windowsIdle = window::IsClosed(w.menuState) && window::IsClosed(w.messageState);
    // During an event the direction counts as held for all four pushed kinds.
    const bool pushing = map->eventLock >= 1;
    const int c = cell.column;
    const int r = cell.row;
    bool triggerFound = false;
    for (int j = 0; j < kMapObjectCount; ++j) {
        if (j == object) continue;
        const int kind = CurrentPage(map, j).triggerKind;
        if (kind < 1 || !windowsIdle) continue;
        const MapObject& o = map->mapObjects[j];
        const int oc = o.worldX / kCellPixels;
        const int orow = o.worldY / kCellPixels;
        bool hit = false;
        // The kind says on which side of the mover the trigger lies. From cell (5, 7) a kind 4
        // trigger is hit at (4, 7) while left is held, and a kind 3 one at (5, 8) while down is
        // held. Kinds above 5 are never hit.
        switch (kind) {
            case 1:
                hit = oc == c && orow == r;
                break;
            case 2:
                hit = oc == c && orow == r - 1 && ((dirBits & kDirectionUp) != 0 || pushing);
                break;
            case 3:
                hit = oc == c && orow == r + 1 && ((dirBits & kDirectionDown) != 0 || pushing);
                break;
            case 4:
                hit = oc == c - 1 && orow == r && ((dirBits & kDirectionLeft) != 0 || pushing);
                break;
            case 5:
                hit = oc == c + 1 && orow == r && ((dirBits & kDirectionRight) != 0 || pushing);
                break;
            default:
                break;
        }
        if (hit) {
            triggerFound = true;
            *found = j;
        }
    }
    return triggerFound;
}

// Whether the map's collision layer refuses the step: value 1 blocks everyone, value 2 all but the
// player. A diagonal step checks the three cells of the row ahead and the one beside.
bool MapRefusesStep(const MapSceneEntity* map, const MapObject& m, StepCell cell, bool player) {
    // Works as a flag only: 1 lets the player pass cells of value 2.
    const int blockValue = player ? 1 : 0;
    auto blocks = [&](int column, int row) {
        const int v = CollisionAt(map, column, row);
        return v == 1 || (v == 2 && blockValue == 0);
    };
    const int c = cell.column;
    const int r = cell.row;
    // The three cells ahead are the mover's two columns and the one it shifts into. Down-right
    // from (5, 7) tests (5..7, 8) and then (7, 7), so a step cannot cut a corner.
    if (m.dirX != 0 && m.dirY != 0) {
        bool refused = false;
        const int rowAhead = r + m.dirY;
        const int first = m.dirX < 0 ? c - 1 : c;
        for (int k = 0; k < 3; ++k) refused = refused || blocks(first + k, rowAhead);
        return refused || blocks(m.dirX < 0 ? c - 1 : c + 2, r);
    }
    // Both cells of the width are tested at the new place. With no direction these are the cells
    // the object stands on, so one standing on a blocking cell is refused too.
    const int c2 = c + m.dirX;
    const int r2 = r + m.dirY;
    return blocks(c2, r2) || blocks(c2 + 1, r2);
}

void PutSprite(int x, int y, int w, int h, int srcX, int srcY, int srcW, int srcH, float pivotX, float pivotY,
               uint32_t argb, int texture) {
    SpriteRequest r = SpriteQuadRequest(x, y, w, h, srcX, srcY, srcW, srcH, argb, texture);
    r.pivotX = pivotX;
    r.pivotY = pivotY;
    CSetVerTex sprites;
    sprites.Set(&r);
}

}  // namespace

// The cells are stored plane after plane, row by row. On a map of 20 x 15 a plane has 300 cells,
// so column 3, row 2 of plane 17 is at 5100 + 43 = 5143.
int CollisionAt(const MapSceneEntity* map, int column, int row) {
    const MapHeader& h = map->mapHeader;
    // Without loaded cells everything blocks, as beyond the edge.
    if (h.mapCells == nullptr || column < 0 || row < 0 || column >= h.mapWidth || row >= h.mapHeight)
        return 1;
    const size_t plane = static_cast<size_t>(h.mapWidth) * static_cast<size_t>(h.mapHeight);
    return h.mapCells[17 * plane + static_cast<size_t>(row) * static_cast<size_t>(h.mapWidth) + column];
}

bool IsMapObjectAtRest(const MapSceneEntity* map, int object) {
    const MapObject& o = map->mapObjects[object];
    if (o.motionMode == 0) return o.stepProgress >= kCellPixels;
    // A diagonal step can cover its distance before its profile ends, so both have to be complete.
    if (o.motionMode == 1) return o.stepProgress >= kCellPixels && o.profileIndex >= kRestProfile;
    // Other modes are never at rest, and MoveMapObject moves them by the profile.
    return false;
}

void FaceTalkPartnerOnMap(MapSceneEntity* map) {
    const int target = map->messageTextState.talkTarget;
    // Target 0 means nobody, since object 0 is the player.
    if (target < 1 || target >= kMapObjectCount) return;
    MapObject& player = map->mapObjects[0];
    MapObject& other = map->mapObjects[target];
    // Only the signs count: a target to the right in the same row gives (1, 0), so the player
    // faces 50 and the target 20. If both coordinates differ at all, the facing is diagonal.
    const int dx = (other.worldX > player.worldX) - (other.worldX < player.worldX);
    const int dy = (other.worldY > player.worldY) - (other.worldY < player.worldY);
    // In the same spot DirectionOf would give -1 and the facing would become -10.
    if (dx == 0 && dy == 0) return;
    player.facing = 10 * DirectionOf(dx, dy);
    if (CurrentPage(map, target).turnsToTalker == 1) other.facing = 10 * DirectionOf(-dx, -dy);
}

void CObjectIcDX::ReadPlayerMoveInput() {
    MapObject& p = pMapScene->mapObjects[0];
    const InputState& input = pSystem->input;
    const WindowState& w = pMapScene->windowState;
    // Cleared before the tests below, so without input or control no old direction is left.
    p.dirX = 0;
    p.dirY = 0;
    p.speed = (input.buttonBits & kButtonCancel) != 0 ? 2 * p.baseSpeed : p.baseSpeed;
    if ((!window::IsClosed(w.messageState) && !window::IsClosed(w.menuState) &&
         !window::IsClosed(w.shopState)) ||
        pMapScene->playerControl != 1) {
        return;
    }

    const int bits = input.dirBits;
    const bool up = (bits & kDirectionUp) != 0;
    const bool down = (bits & kDirectionDown) != 0;
    const bool left = (bits & kDirectionLeft) != 0;
    const bool right = (bits & kDirectionRight) != 0;
    int d = -1;
    // Pairs come first, because a single test would also accept them. Of opposite directions held
    // together, up wins over down and left over right.
    if (up && left) {
        d = 3;
    } else if (up && right) {
        d = 6;
    } else if (down && left) {
        d = 4;
    } else if (down && right) {
        d = 7;
    } else if (up) {
        d = 0;
    } else if (down) {
        d = 1;
    } else if (left) {
        d = 2;
    } else if (right) {
        d = 5;
    }
    if (d >= 0) {
        p.dirX = kDirX[d];
        p.dirY = kDirY[d];
        p.facing = 10 * d;
        p.motionMode = p.dirX != 0 && p.dirY != 0 ? 1 : 0;
        if (p.motionMode == 1) p.profileIndex = 0;
        // Zero progress takes the player out of rest and starts the step; with no direction held
        // it is left alone.
        p.stepProgress = 0;
    }

    ObjectPage& page = CurrentPage(pMapScene, 0);
    // A forced facing replaces the one just set but not the step, so the player can walk one way
    // and look another. Value 2 works once and drops to 1; higher values stay in force.
    if (page.forceFacing >= 2 && IsFacingCode(page.forcedFacing)) {
        p.facing = page.forcedFacing;
        if (page.forceFacing == 2) page.forceFacing = 1;
    }
}

void CObjectIcDX::SetMapObjectMotion(const MotionCommand* command) {
    const int i = command->object;
    if (i < 0 || i >= kMapObjectCount) return;
    MapObject& o = pMapScene->mapObjects[i];
    const ObjectPage& page = CurrentPage(pMapScene, i);
    const int kind = command->kind;
    // Standing: full progress marks the step as finished, and the page's facing comes back only
    // while no message is shown.
    if (kind == 0) {
        o.dirX = 0;
        o.dirY = 0;
        if (page.restoresFacing == 1 && !window::IsShown(pMapScene->windowState.messageState)) {
            o.facing = command->facing;
        }
        o.stepProgress = kCellPixels;
        return;
    }
    // These kinds only turn the object; its direction is not touched.
    if (kind >= 3 || kind < 0) {
        o.facing = command->facing;
        o.stepProgress = kCellPixels;
        return;
    }
    // A new segment is drawn only when the last one is used up; kind 2 goes on with what is
    // stored.
    if (kind == 1 && g_mapObjectLatches.walkTimer[i] == 0) {
        // One generator draws both, the direction first.
        std::mt19937 generator(RandomSeed());
        g_mapObjectLatches.walkDir[i] = std::uniform_int_distribution<int>(0, 8)(generator);
        // Both ends are included. A draw of 0 takes no step and only turns the object, unless the
        // direction is the wait, and the next kind 1 command draws again.
        g_mapObjectLatches.walkTimer[i] = std::uniform_int_distribution<int>(0, 11)(generator);
    }
    const int d = g_mapObjectLatches.walkDir[i] >= 0 && g_mapObjectLatches.walkDir[i] <= 8
                      ? g_mapObjectLatches.walkDir[i]
                      : 0;
    const bool moving = g_mapObjectLatches.walkTimer[i] > 0;
    if (d == 8) {
        // Waiting spends one step's time in place.
        o.dirX = 0;
        o.dirY = 0;
        // With progress at 0 and no direction, MoveMapObject counts the speed up to a full cell
        // without changing the position.
        o.stepProgress = 0;
        o.motionMode = 0;
    } else {
        o.dirX = moving ? kDirX[d] : 0;
        o.dirY = moving ? kDirY[d] : 0;
        o.stepProgress = moving ? 0 : command->restProgress;
        o.facing = 10 * d;
        // Tests the table and not dirX and dirY, which are 0 once the segment has run out; a
        // diagonal object at rest still needs its rest profile.
        if (kDirX[d] != 0 && kDirY[d] != 0) {
            o.motionMode = 1;
            o.profileIndex = moving ? 0 : command->restProfileIndex;
        } else {
            o.motionMode = 0;
        }
    }
    // Counted down after use: a draw of 3 gives three steps, at 3, 2 and 1.
    if (g_mapObjectLatches.walkTimer[i] > 0) --g_mapObjectLatches.walkTimer[i];
}

void CObjectIcDX::CheckMapObjectBlocked(int object) {
    if (object < 0 || object >= kMapObjectCount) return;
    MapSceneEntity* map = pMapScene;
    MapObject& m = map->mapObjects[object];
    // Set anew on each check, since a refused step leaves them at 0.
    m.screenStepX = m.speed;
    m.screenStepY = m.speed;
    const StepCell cell{m.worldX / kCellPixels, m.worldY / kCellPixels};
    int direction = DirectionOf(m.dirX, m.dirY);
    // A standing object looks the way it faces, so the player can find someone to talk to without
    // stepping.
    if (direction < 0 && IsFacingCode(m.facing)) direction = m.facing / 10;

    int found = 0;
    const bool objectRefused = ObjectsRefuseStep(map, object, cell, direction, &found);
    // Runs after the solid objects and writes the same variable, so a trigger takes precedence as
    // the found object.
    const bool triggerFound = FindTrigger(map, object, cell, pSystem->input.dirBits, &found);
    const bool mapRefused = MapRefusesStep(map, m, cell, object == 0);

    // A trigger lets the step into it go on; the player talking stands still unless something is met.
    const bool anything = objectRefused || triggerFound || mapRefused || found != 0;
    bool refused = mapRefused || (objectRefused && !triggerFound);
    if (object == 0 && map->messageTextState.talkActive == 1 && !anything) refused = true;
    if (refused) {
        m.dirX = 0;
        m.dirY = 0;
        m.screenStepX = 0;
        m.screenStepY = 0;
        // Full progress puts a straight step at rest at once. A diagonal one also waits for its
        // profile index, held in place by the zero direction.
        m.stepProgress = kCellPixels;
        if (object == 0) m.walkFrame = 0;
    }
    if (object == 0) {
        map->talkTargetFound = objectRefused || mapRefused || triggerFound ? 1 : 0;
        // While the player talks the target is kept, so that FaceTalkPartnerOnMap turns to the
        // same partner; otherwise it follows each check, and 0 clears it.
        if (map->messageTextState.talkActive != 1) map->messageTextState.talkTarget = found;
    }
    if (m.dirX == 0 && m.dirY == 0) m.walkFrame = 0;
}

void CObjectIcDX::MoveMapObject(int object) {
    if (object < 0 || object >= kMapObjectCount) return;
    // At rest nothing moves, so a direction left over from the last step cannot drift the object.
    if (IsMapObjectAtRest(pMapScene, object)) return;
    MapObject& o = pMapScene->mapObjects[object];
    if (o.motionMode == 0) {
        o.screenX += o.screenStepX * o.dirX;
        o.screenY += o.screenStepY * o.dirY;
        o.worldX += o.speed * o.dirX;
        o.worldY += o.speed * o.dirY;
        // The last move is not shortened, so the speed must divide the cell size for the object to
        // stop exactly on a cell.
        o.stepProgress += o.speed;
    } else {
        o.screenX += o.dirX * SpeedSum(pMapScene, o.profileIndex, o.screenStepX);
        o.screenY += o.dirY * SpeedSum(pMapScene, o.profileIndex, o.screenStepY);
        // Both axes move by this length, but progress takes it once. The profile index is only
        // read here.
        const int length = SpeedSum(pMapScene, o.profileIndex, o.speed);
        o.worldX += o.dirX * length;
        o.worldY += o.dirY * length;
        o.stepProgress += length;
    }
}

void CObjectIcDX::AnimateMapObject(int object) {
    if (object < 0 || object >= kMapObjectCount) return;
    MapObject& o = pMapScene->mapObjects[object];
    if ((o.dirX != 0 || o.dirY != 0) && AdvancesWalkFrame(o.speed, o.motionMode == 1, o.stepProgress)) {
        ++o.walkFrame;
    }
    // Keeps the frame within 0..47, the range DrawMapObject looks up.
    if (o.walkFrame >= 48) o.walkFrame = 0;
}

void CObjectIcDX::ScrollMapObject(int object) {
    if (object < 1 || object >= kMapObjectCount) return;
    const MapObject& p = pMapScene->mapObjects[0];
    MapObject& o = pMapScene->mapObjects[object];
    // The same length as the player's world move, so the player's speed and profile index must
    // still be those of that move. Rest is not tested; the direction and the scroll flags decide
    // alone.
    const int length = p.motionMode == 1 ? SpeedSum(pMapScene, p.profileIndex, p.speed) : p.speed;
    if (p.scrollsX == 1) o.screenX -= p.dirX * length;
    if (p.scrollsY == 1) o.screenY -= p.dirY * length;
}

void CObjectIcDX::DrawMapObject(int position) {
    if (position < 0 || position >= kMapObjectCount) return;
    // The entry at this position only names the object to draw, which is usually another one, so
    // the order must be filled in beforehand.
    const int i = pMapScene->mapObjects[position].drawOrderObject;
    if (i < 0 || i >= kMapObjectCount) return;
    const MapObject& o = pMapScene->mapObjects[i];
    const ObjectPage& page = CurrentPage(pMapScene, i);

    int frameIndex = o.walkFrame;
    switch (page.animMode) {
        case 1:
            frameIndex = 18;
            break;
        case 2:
            frameIndex = 15;
            break;
        case 3:
            frameIndex = 3;
            break;
        case 4:
            frameIndex = 6;
            break;
        case 5:
            // All objects of this mode share one counter and so move in step.
            frameIndex = g_mapObjectLatches.animFrame;
            break;
        default:
            break;
    }
    // The second remainder brings negative frames into range: -1 becomes 47.
    frameIndex = ((frameIndex % 48) + 48) % 48;
    // The sheet has 16 cells a row: facing 50 with a table value of 2 is cell 52, at column 4, row
    // 3.
    const int v = o.facing + pMapScene->ObjectSheetTable[frameIndex];
    const int column = v % 16;
    const int row = v / 16;

    const int areaWidth = pSystem->display.areaWidth;
    const int areaHeight = pSystem->display.areaHeight;
    // An odd number of cell rows moves both sprites down by 24 px.
    const int odd = (areaHeight / kCellPixels) % 2;
    // The shadow is queued before the object, at about half opacity; flat objects have none.
    if (page.flat == 0 && o.screenX >= -48 && o.screenX <= areaWidth + 48 && o.screenY >= -24 &&
        o.screenY <= areaHeight + 24) {
        PutSprite(o.screenX - 32, o.screenY - 45 + 24 * odd, 96, 48, 0, 0, 32, 16, 16.0f, 28.0f, 0x7FFFFFFF,
                  kSystemAtlasSlot);
    }
    // The sprite is 240 px high and drawn mostly above screenY, so the vertical margin is far
    // wider than the shadow's; an object below the area can still show its top.
    if (o.screenX >= -48 && o.screenX <= areaWidth + 48 && o.screenY >= -288 &&
        o.screenY <= areaHeight + 288) {
        // Two sheets lie side by side in one texture: sheet 5 is the right half of the third slot,
        // where column 4 starts at (16 + 4) * 16 = 320.
        PutSprite(o.screenX - 32, o.screenY - 255 + 24 * odd + 15 * page.flat, 96, 240,
                  (16 * (page.sheet % 2) + column) * 16, row * 80, 32, 80, 48.0f, 52.0f, 0xFFFFFFFF,
                  kFirstObjectSheetSlot + page.sheet / 2);
    }
}
