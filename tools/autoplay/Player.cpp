/*
 * Plays the game by itself, pressing keys and reading the live game state to decide the next
 * press, and writes down what it pressed as a script. Keys and frames all go through Frame, which
 * notes each change of keys; Tap, Idle and Until are built on it, and the walks, talks, shops,
 * menus and battles on those. The global game state is shared by the whole class and moves on with
 * each frame, so conditions are looked up again after stepping. A battle can break into a walk or
 * a wait: WaitForMapAtRest hands it to Fight and then goes on waiting. The first failure is kept
 * and stops further frames, so a false result runs back up through the callers. StartNewGame
 * expects the title scene, while walks and menus need a map.
 */
#include "tools/autoplay/Player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "battle/BattleCodes.h"
#include "field/CObjectIcDX.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "tools/play/PlayScript.h"
#include "ui/WindowStateMachine.h"

namespace autoplay {

namespace {

using namespace gamekey;
using window::kActive;
using window::kClosed;

// The four ways a player steps: up, down, left, right.
// A walk that finds no way waits 20 frames at a time, up to this many times (about a minute).
constexpr int kMostWaitsInAWalk = 180;
// Column and row offsets, indexed by the same direction number as kStepKeys. PathTo stores these
// numbers and WalkTo turns them into keys, so both tables must keep the same order.
constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int kStepKeys[4] = {kUp, kDown, kLeft, kRight};

// The current page number is forced into the valid range before it is used as an index; the object
// number is used as given.
const ObjectPage& PageOf(const MapSceneEntity* map, int object) {
    return map->mapObjects[object].pages[std::clamp(map->objectPage, 0, kObjectPageCount - 1)];
}

}  // namespace

// The seed goes to the driver and is also kept, because Script has to write the same one for the
// recorded keys to belong to the same run.
Player::Player(GameHarness& harness, uint32_t seed, std::filesystem::path shotFolder)
    : harness_(harness),
      seed_(seed),
      driver_(harness, {true, true, seed}),
      shotFolder_(std::move(shotFolder)) {}

Player::~Player() = default;

MapSceneEntity* Player::Map() {
    return g_pGame->pMapScene;
}
BattleSceneEntity* Player::Battle() {
    return g_pGame->pBattleScene;
}
// This is the live state, not a copy: a reference taken before a Frame shows the new values after
// it.
WindowState& Player::Windows() {
    return g_pGame->pMapScene->windowState;
}

// Takes the count of the first slot that holds the item, and 0 when no slot does.
int Player::Quantity(int item) {
    const MapSceneEntity* map = Map();
    for (int k = 0; k < map->inventoryCount; ++k) {
        if (map->InventoryList[k].itemId == item) return map->inventoryQuantity[k];
    }
    return 0;
}

// Turns a character number into a place in the party, or -1 when the character is not in it. The
// menu methods take such places, while character records and spell lists are indexed by the
// character number.
int Player::SlotOf(int character) {
    for (int s = 0; s < Map()->partyCount; ++s) {
        if (Map()->roster[s] == character) return s;
    }
    return -1;
}

// Only the first reason is kept, with the place and frame where it happened, so callers further up
// may add their own Fail without hiding the cause. It always returns false, which lets callers
// write it straight into a return.
bool Player::Fail(const std::string& why) {
    if (failure_.empty()) {
        const MapSceneEntity* map = Map();
        std::ostringstream at;
        at << why << " (frame " << FrameNumber() << ", gold " << map->gold << ", scene " << map->SceneId
           << ", map " << map->mapId << ", cell " << Here().c << "," << Here().r << ")";
        failure_ = at.str();
    }
    return false;
}

// ---- Frames and keys

bool Player::Frame(const std::vector<int>& keys) {
    // After a failure no more frames are run, so each loop built on Frame ends soon and the
    // recording stops where things went wrong.
    if (!failure_.empty()) return false;
    // Only changes are recorded. The number is one more than the driver's count because the keys
    // take effect in the frame about to be stepped. The order of keys counts too: the same two
    // keys in another order are a new change.
    if (keys != held_) {
        changes_.emplace_back(driver_.Frame() + 1, keys);
        held_ = keys;
        harness_.HoldKeys(keys);
    }
    // A picture is drawn only for a frame that has a shot waiting; the other frames are stepped
    // without drawing.
    const bool draw = !pendingShot_.empty();
    if (!driver_.Step(draw)) return Fail("the game ended");
    if (draw) {
        std::vector<uint8_t> pixels;
        if (harness_.ReadPixels(pixels)) WriteFramePng((shotFolder_ / pendingShot_).string(), pixels);
        // The count is read after the step, so it names the frame just drawn, on the same scale as
        // the key changes entered before the step.
        shots_.emplace_back(driver_.Frame(), pendingShot_);
        pendingShot_.clear();
    }
    return true;
}

bool Player::Idle(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (!Frame({})) return false;
    }
    return true;
}

// Two frames down and two up. The release matters: without it a second tap of the same key would
// be one long press, with no change between them. From frame 100 with no keys held, the changes
// are recorded at 101 and 103.
bool Player::Tap(int key) {
    return Frame({key}) && Frame({key}) && Frame({}) && Frame({});
}

// The test comes before each frame, so a condition that already holds costs no frames, and once
// more after the last. Running out of time returns false without setting a failure; the caller
// decides whether that is an error.
bool Player::Until(const std::function<bool()>& done, int maxFrames, const std::vector<int>& keys) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (!Frame(keys)) return false;
    }
    return done();
}

// Steps one frame with the keys already held, so taking a picture adds no key change to the
// script.
bool Player::Shot(const std::string& name) {
    pendingShot_ = name;
    return Frame(held_);
}

// Merges two lists that are each already in frame order. A line with a frame number and no keys
// means that all keys are released there.
std::string Player::Script(const std::vector<std::string>& header) const {
    std::ostringstream out;
    for (const std::string& line : header) out << "# " << line << "\n";
    out << "seed " << seed_ << "\nfast\n";
    size_t shot = 0;
    for (const auto& [frame, keys] : changes_) {
        // Strictly earlier shots go first, so a shot on the same frame as a key change is written
        // after it: a change at 10 and a shot at 10 give the key line, then the shot line.
        while (shot < shots_.size() && shots_[shot].first < frame) {
            out << "shot " << shots_[shot].first << " " << shots_[shot].second << "\n";
            ++shot;
        }
        out << frame;
        for (int key : keys) out << " " << KeyNameOf(key);
        out << "\n";
    }
    for (; shot < shots_.size(); ++shot)
        out << "shot " << shots_[shot].first << " " << shots_[shot].second << "\n";
    out << "end " << driver_.Frame() << "\n";
    return out.str();
}

// ---- The title

bool Player::StartNewGame() {
    // No key is pressed until the pictures are loaded, and the title then gets 20 more frames.
    if (!Until([] { return Map()->textureLoadPending == 0; }, 600)) return Fail("the pictures never loaded");
    if (!Idle(20)) return false;
    // Pressing stops as soon as the title starts to fade or is left, so that no further confirm
    // runs on into the new game. Each press takes 12 frames with its pause.
    for (int press = 0; press < 20 && Map()->SceneId == scene::kTitle && Map()->mapHeader.fadeOutOn == 0;
         ++press) {
        if (!Tap(kConfirm) || !Idle(8)) return false;
    }
    if (!Until([] { return Map()->SceneId == scene::kMap; }, 600)) return Fail("no new game");
    return WaitForMapAtRest();
}

// ---- Walking

Cell Player::Here() const {
    // Object 0 is the player. The division drops the part of a cell already walked, so in the
    // middle of a step this is only the cell of the top left corner; pair it with AtRest where the
    // exact place matters.
    const MapObject& p = Map()->mapObjects[0];
    return {p.worldX / kCellPixels, p.worldY / kCellPixels};
}

bool Player::AtRest() const {
    return IsMapObjectAtRest(Map(), 0);
}

// At rest means on the map scene, with no fade, control given back, no map change under way, the
// player not in mid step and no message open. Waiting only for the map number would hand back
// control too early after a warp.
bool Player::WaitForMapAtRest() {
    for (int i = 0; i < 1200; ++i) {
        const MapSceneEntity* map = Map();
        if (InBattle()) {
            if (!Fight()) return false;
            // The time limit starts afresh after a battle, which may have taken far longer than
            // the 1200 frames allowed here.
            i = 0;
            continue;
        }
        if (map->SceneId == scene::kMap && map->mapHeader.fadeLevel == 0 && map->playerControl == 1 &&
            map->mapChanged == 0 && AtRest() && map->windowState.messageState == kClosed)
            return true;
        if (!Frame({})) return false;
    }
    return Fail("the map never came to rest");
}

// The player stands on two cells side by side, its own and the one to the right.
bool Player::Blocked(int column, int row, const std::vector<Cell>& extra) const {
    // The column given is the left one of the two the player covers, so the ground under both must
    // be open.
    const MapSceneEntity* map = Map();
    if (CollisionAt(map, column, row) == 1 || CollisionAt(map, column + 1, row) == 1) return true;
    for (const Cell& e : extra) {
        // Both are two cells wide, so they overlap when their columns differ by one or less. With
        // the player at column 5, covering 5 and 6, a cell at 6 is in the way and one at 7 is not.
        if (e.r == row && std::abs(e.c - column) <= 1) return true;
    }
    // Counting starts at 1 because object 0 is the player, who would otherwise block its own cell.
    for (int j = 1; j < kMapObjectCount; ++j) {
        const MapObject& o = map->mapObjects[j];
        if (o.worldX == 0 && o.worldY == 0) continue;  // not on this map
        const ObjectPage& page = PageOf(map, j);
        const int oc = o.worldX / kCellPixels;
        const int orow = o.worldY / kCellPixels;
        // Kind 0 blocks with its whole body. Kind 1 blocks only when the player's left cell is
        // exactly on it, which keeps paths from crossing a warp by accident. Other kinds are
        // walked through.
        if (page.triggerKind == 0) {
            // A solid object stands on its cell and the one to its right, and may be between two.
            const int rows[2] = {orow, (o.worldY + kCellPixels - 1) / kCellPixels};
            // An object between two rows counts in both: half a cell below row 7 gives rows 7 and
            // 8. When it stands exactly on a row, both entries are the same.
            for (int k = 0; k < 2; ++k) {
                if (rows[k] == row && std::abs(oc - column) <= 1) return true;
                // Between two columns it reaches one cell further right, so the test is made again
                // from the next column.
                if (o.worldX % kCellPixels != 0 && rows[k] == row && std::abs(oc + 1 - column) <= 1)
                    return true;
            }
        } else if (page.triggerKind == 1 && oc == column && orow == row) {
            return true;  // a trigger stood on: a warp or an event
        }
    }
    return false;
}

// A breadth-first search over cells, which gives a way with the fewest steps as direction numbers.
// The result is empty both when there is no way and when the player already stands on the goal, so
// WalkTo checks for arrival first. The goal has to lie inside the map, as it is used as an index
// directly.
std::vector<int> Player::PathTo(Cell goal, const std::vector<Cell>& avoid) const {
    const MapSceneEntity* map = Map();
    const int w = map->mapHeader.mapWidth;
    const int h = map->mapHeader.mapHeight;
    if (w <= 0 || h <= 0) return {};
    const Cell start = Here();
    std::vector<int> from(static_cast<size_t>(w) * h, -1);
    auto index = [w](int c, int r) { return static_cast<size_t>(r) * w + c; };
    std::deque<Cell> open = {start};
    // Each entry holds the direction by which its cell was entered, with -1 for not reached. The
    // start gets 4, which is neither, so that it is not entered again.
    from[index(start.c, start.r)] = 4;
    while (!open.empty()) {
        const Cell at = open.front();
        open.pop_front();
        if (at == goal) break;
        for (int d = 0; d < 4; ++d) {
            const Cell next = {at.c + kSteps[d][0], at.r + kSteps[d][1]};
            // This must come before the lookup below, which would otherwise read outside the
            // table.
            if (next.c < 0 || next.r < 0 || next.c >= w || next.r >= h) continue;
            if (from[index(next.c, next.r)] != -1) continue;
            if (!(next == goal) && Blocked(next.c, next.r, avoid)) continue;
            // The goal is tested against the ground only, not against objects or the cells to
            // avoid. Otherwise nobody could walk onto a warp, since Blocked counts a trigger as an
            // obstacle.
            if (next == goal &&
                (CollisionAt(map, next.c, next.r) == 1 || CollisionAt(map, next.c + 1, next.r) == 1))
                continue;
            from[index(next.c, next.r)] = d;
            open.push_back(next);
        }
    }
    if (from[index(goal.c, goal.r)] == -1) return {};
    std::vector<int> steps;
    // Goes back from the goal by undoing each step, which gives the steps last first. On open
    // ground from 2,3 to 3,4 the goal was entered by 3 (right) and 2,4 by 1 (down); turned round,
    // that is down, then right.
    for (Cell at = goal; !(at == start);) {
        const int d = from[index(at.c, at.r)];
        steps.push_back(d);
        at = {at.c - kSteps[d][0], at.r - kSteps[d][1]};
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// Plans the whole way anew each time the player is at rest and uses only its first step, because
// people on the map move about meanwhile. It also returns true when the map changes on the way, so
// a caller who needs to know which happened must look at the map number.
bool Player::WalkTo(Cell goal) {
    std::vector<Cell> avoid;
    int stuck = 0;
    int waits = 0;
    Cell last = Here();
    const int startMap = Map()->mapId;
    for (int guard = 0; guard < 40000; ++guard) {
        MapSceneEntity* map = Map();
        // A goal on a warp leads to the next map before the player is free again.
        if (map->mapId != startMap) return Frame({});
        if (AtRest() && Here() == goal && !InBattle()) return Frame({});
        if (InBattle()) {
            if (!WaitForMapAtRest()) return false;
            if (afterBattle_) {
                // The hook walks no steps of its own: it may only use the menus.
                std::function<bool()> after = std::move(afterBattle_);
                const bool ok = after();
                // Put back before the result is looked at, so the hook stays in place after a
                // failure as well. A new hook set during the call would be overwritten here.
                afterBattle_ = std::move(after);
                if (!ok) return false;
            }
            // People may stand elsewhere after a battle, so the cells marked earlier no longer
            // tell anything.
            avoid.clear();
            continue;
        }
        if (map->SceneId != scene::kMap) return Fail("left the map while walking");
        const bool free = map->playerControl == 1 && map->mapHeader.fadeLevel == 0 &&
                          map->windowState.messageState == kClosed && map->windowState.menuState == kClosed;
        if (!AtRest() || !free) {
            // In mid step the held keys stay down, so the walk is not broken and no change is
            // recorded. At rest but without control they are released, so that they do not act on
            // a message or a menu.
            if (!Frame(AtRest() ? std::vector<int>{} : held_)) return false;
            continue;
        }
        const Cell here = Here();
        if (here == goal) return Frame({});
        // Counts the looks, taken at rest, that find the player still in the same cell although a
        // step was asked for.
        if (here == last) {
            ++stuck;
        } else {
            stuck = 0;
            last = here;
            if (avoid.size() > 0 && guard % 64 == 0) avoid.clear();
        }
        std::vector<int> path = PathTo(goal, avoid);
        if (path.empty()) {
            // Somebody walking about may stand in a narrow way, a doorway too, for half a minute and
            // more: wait for them to move on.
            avoid.clear();
            // The count runs over the whole walk and is not reset by progress: 180 waits of 20
            // frames are 3600 frames in all.
            if (++waits > kMostWaitsInAWalk)
                return Fail("no way to " + std::to_string(goal.c) + "," + std::to_string(goal.r));
            if (!Idle(20)) return false;
            continue;
        }
        if (stuck > 6) {
            // Somebody stands in the way: go round them, or wait for them to move on.
            const int d = path.front();
            // The cell that could not be entered is marked, and the next PathTo goes round it,
            // along with the columns beside it. If that cell is the goal itself the mark has no
            // effect on it, and this amounts to waiting ten frames and trying again.
            avoid.push_back({here.c + kSteps[d][0], here.r + kSteps[d][1]});
            stuck = 0;
            if (!Idle(10)) return false;
            continue;
        }
        if (!Frame({kStepKeys[path.front()], kCancel})) return false;
    }
    return Fail("the walk never ended");
}

bool Player::WarpAt(Cell trigger, int nextMap) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!WalkTo(trigger)) return false;
        // Standing on the trigger is not enough, as the map number may change some frames later.
        // WalkTo may also have returned because the map had already changed, and then this loop
        // does nothing.
        for (int i = 0; i < 600 && Map()->mapId != nextMap; ++i) {
            if (InBattle()) {
                // A battle met on the trigger's cell: the warp is taken by stepping off and on again.
                if (!WaitForMapAtRest()) return false;
                break;
            }
            if (!Frame({})) return false;
        }
        if (Map()->mapId == nextMap) return WaitForMapAtRest();
        const Cell here = Here();
        // Steps off to the first open neighbour, so that the next attempt really enters the
        // trigger again. Without it WalkTo would find itself at the goal and press nothing.
        for (int d = 0; d < 4; ++d) {
            const Cell next = {here.c + kSteps[d][0], here.r + kSteps[d][1]};
            if (!Blocked(next.c, next.r, {})) {
                if (!WalkTo(next)) return false;
                break;
            }
        }
    }
    return Fail("the warp did not lead on");
}

bool Player::DoorAt(Cell door, int nextMap) {
    // A door is entered from below: the player stops one row under it, then holds up until the map
    // changes.
    if (!WalkTo({door.c, door.r + 1})) return false;
    if (!Until([nextMap] { return Map()->mapId == nextMap; }, 600, {kUp}))
        return Fail("the door did not open");
    // Releases the up key at once, so that the player does not walk on in the new map.
    if (!Frame({})) return false;
    return WaitForMapAtRest();
}

// ---- Talks

bool Player::TalkTo(int object, int answer) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The place is read anew for each attempt, since the object may have moved while the
        // player walked or fought.
        const MapObject& o = Map()->mapObjects[object];
        const Cell at = {o.worldX / kCellPixels, o.worldY / kCellPixels};
        Cell below = {at.c, at.r + 1};
        // Straight below is tried first, then one column to each side; as both are two cells wide,
        // the player still touches the object from there. If all three are taken the cell straight
        // below stays the goal, and WalkTo waits for it to clear.
        for (const int dc : {0, -1, 1}) {
            if (!Blocked(at.c + dc, at.r + 1, {})) {
                below = {at.c + dc, at.r + 1};
                break;
            }
        }
        if (!WalkTo(below)) return false;
        // Turn to it (a step into a solid object only turns), then speak.
        if (!Frame({kUp}) || !Frame({kUp}) || !Frame({})) return false;
        if (!Tap(kConfirm)) return false;
        // A random battle that was due comes first; the talk is begun again after it.
        if (!Until(
                [] {
                    return Windows().messageState != kClosed || Map()->shopActive != 0 ||
                           Map()->encounterPending != 0 || Map()->SceneId == scene::kBattle;
                },
                60))
            continue;
        if (Windows().messageState == kClosed && Map()->shopActive == 0) {
            if (!WaitForMapAtRest()) return false;
            continue;
        }
        return ReadTalk(answer);
    }
    return Fail("the talk with object " + std::to_string(object) + " never began");
}

bool Player::ReadTalk(int answer) {
    bool answered = false;
    for (int i = 0; i < 6000; ++i) {
        const MapSceneEntity* map = Map();
        const WindowState& ws = map->windowState;
        if (map->SceneId != scene::kMap) return true;
        // The states 16 and -1 end the talk here just as a closed window does.
        if (ws.messageState == kClosed || ws.messageState == 16 || ws.messageState == -1) return Idle(2);
        const bool pageShown = map->messageTextState.pageComplete == 1 && ws.messageState == kActive;
        if (pageShown && ws.memberState == kActive && !answered) {
            // The cursor is moved towards the answer and then read again. If it has not arrived
            // yet, the loop comes back here rather than confirm the wrong choice.
            if (ws.memberCursor != answer && !Tap(answer == 1 ? kDown : kUp)) return false;
            if (Windows().memberCursor != answer) continue;
            // Set before the confirm, so that one call answers one question; a window still
            // showing afterwards is not answered twice.
            answered = true;
            if (!Frame({kConfirm}) || !Frame({kConfirm}) || !Frame({kConfirm}) || !Idle(3)) return false;
            continue;
        }
        // While eventTalkActive is set, the last page is left alone and the loop only waits for
        // the state to change. Earlier pages, with more than one left, are turned in either case.
        if (pageShown && (map->eventTalkActive == 0 || map->messageTextState.pagesLeft > 1)) {
            if (!Frame({kConfirm}) || !Frame({kConfirm}) || !Frame({kConfirm}) || !Idle(3)) return false;
            continue;
        }
        if (!Frame({})) return false;
    }
    return Fail("the talk never ended");
}

// ---- Shops and the inn

bool Player::Shop(int object, const std::vector<std::pair<int, int>>& purchases) {
    if (!TalkTo(object)) return false;
    if (!Until([] { return Windows().shopState == kActive && Map()->shopMode == 0; }, 300))
        return Fail("the shop did not open");
    auto settle = [this](const std::function<bool()>& done) { return Until(done, 120); };
    // Units are bought one at a time. The first goes through shop modes 0, 1, 3, 2 and back to 3,
    // so the next unit starts at the item list and skips both windows before it.
    for (const auto& [item, count] : purchases) {
        int index = -1;
        for (int k = 0; k < Map()->shopItemCount; ++k) {
            if (Map()->shopItems[k] == item) index = k;
        }
        // An item this counter does not sell is passed over without an error, so one shopping list
        // can serve several counters.
        if (index < 0) continue;  // not of this counter
        for (int n = 0; n < count; ++n) {
            // When the money runs out the rest of this item is dropped, again without an error;
            // callers who need the full count must check Quantity afterwards.
            if (Map()->gold < Map()->items[item].price) break;
            if (Map()->shopMode == 0) {
                if (!Tap(kConfirm) ||
                    !settle([] { return Map()->shopMode == 1 && Windows().shopAmountState == kActive; }))
                    return Fail("no amount window");
            }
            if (Map()->shopMode == 1) {
                if (!Tap(kConfirm) ||
                    !settle([] { return Map()->shopMode == 3 && Windows().shopListState == kActive; }))
                    return Fail("no item list");
            }
            for (int tries = 0; tries < 40 && Windows().targetRow != index; ++tries) {
                if (!Tap(Windows().targetRow < index ? kDown : kUp)) return false;
            }
            if (Windows().targetRow != index) return Fail("the shop's cursor never reached the item");
            const int held = Quantity(item);
            if (!Tap(kConfirm) ||
                !settle([] { return Map()->shopMode == 2 && Windows().shopConfirmState == kActive; }))
                return Fail("no confirmation");
            // The choice that buys is in column 1, so the cursor is brought there before the
            // confirm.
            for (int tries = 0; tries < 4 && Windows().listColumn != 1; ++tries) {
                if (!Tap(kRight)) return false;
            }
            if (!Tap(kConfirm) ||
                !settle([] { return Map()->shopMode == 3 && Windows().shopConfirmState == kClosed; }))
                return Fail("the confirmation did not close");
            // Compares with the count taken just before, so a purchase that the windows seemed to
            // accept but that did not reach the inventory is caught at once.
            if (Quantity(item) != held + 1) return Fail("item " + std::to_string(item) + " was not bought");
        }
    }
    if (!Until([] { return Map()->shopActive == 0; }, 400, {}) && false) return false;
    // Cancel backs out through the open windows one by one. Closing the shop brings up a last
    // message, which has to be read before the player can move.
    for (int tries = 0; tries < 30 && Map()->shopActive != 0; ++tries) {
        if (!Tap(kCancel) || !Idle(6)) return false;
    }
    if (Map()->shopActive != 0) return Fail("the shop never closed");
    if (!Until([] { return Windows().messageState != kClosed; }, 60)) return Fail("no farewell");
    return ReadTalk(0) && WaitForMapAtRest();
}

// True does not prove that the party slept: with less than the price in hand it returns at once
// and nothing happens.
bool Player::StayAtInn(int object) {
    constexpr int kInnPrice = 15;
    const int gold = Map()->gold;
    if (gold < kInnPrice) return true;  // no money, no bed
    if (!TalkTo(object, 1)) return false;
    // The question's talk, then the answer's, then the night.
    for (int i = 0; i < 3000; ++i) {
        const MapSceneEntity* map = Map();
        const int state = map->windowState.messageState;
        // States 1 to 8 are taken as a talk in progress. ReadTalk returns when a window closes, so
        // the question and the reply after it are read by separate calls.
        if (state >= 1 && state <= 8) {
            if (!ReadTalk(1)) return false;
            continue;
        }
        // The night counts as over only when the gold has gone down and control is back. Without
        // the gold test, the short gap between two messages could be taken for the end.
        if (map->gold < gold && map->playerControl == 1 && map->mapHeader.fadeLevel == 0 && state == kClosed)
            return Idle(2);
        if (!Frame({})) return false;
    }
    return Fail("the night at the inn never ended");
}

// ---- The field menu

bool Player::MoveCursor(const std::function<int()>& value, int goal, int down, int up, int limit) {
    // The cursor is read before every tap and the direction chosen from it, so a tap that is lost
    // or goes too far is made good. From 1 to 4 takes three taps; the limit stops a cursor that
    // does not respond.
    for (int tries = 0; tries < limit && value() != goal; ++tries) {
        if (!Tap(value() < goal ? down : up)) return false;
    }
    return value() == goal || Fail("a cursor never reached " + std::to_string(goal));
}

bool Player::OpenFieldMenu(int command) {
    if (!WaitForMapAtRest()) return false;
    // The menu key is held until the menu begins to open and released while it settles. The method
    // ends with the command confirmed, and callers must wait for the window that follows.
    if (!Until([] { return Windows().menuState == 2 || Windows().menuState == kActive; }, 60, {kMenu}))
        return Fail("the field menu did not open");
    if (!Until([] { return Windows().menuState == kActive; }, 30))
        return Fail("the field menu did not settle");
    if (!MoveCursor([] { return Windows().menuCursor; }, command, kDown, kUp, 12)) return false;
    return Tap(kConfirm);
}

bool Player::CloseFieldMenu() {
    // The number of windows open does not matter: cancel is tapped until the menu itself is
    // closed.
    for (int tries = 0; tries < 30 && Windows().menuState != kClosed; ++tries) {
        if (!Tap(kCancel) || !Idle(4)) return false;
    }
    if (Windows().menuState != kClosed) return Fail("the field menu never closed");
    return Idle(4);
}

// The slot is a place in the party; the character number behind it is needed to check the result
// at the end.
bool Player::Equip(int slot, int item) {
    const int c = Map()->roster[slot];
    const int type = Map()->items[item].type;
    if (type < 14 || type > 18) return Fail("item " + std::to_string(item) + " is not equipment");
    if (!OpenFieldMenu(2)) return false;
    if (!Until([] { return Windows().memberState == kActive; }, 60)) return Fail("no member list");
    if (!MoveCursor([] { return Windows().memberCursor; }, slot, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm) || !Until([] { return Windows().pageState == kActive; }, 60))
        return Fail("no equipment page");
    // Types 14 to 18 are rows 0 to 4 of the page. Type 16, for example, is row 2, and below it is
    // checked in armourItems at index 1, since the weapon has a field of its own.
    if (!MoveCursor([] { return Windows().listRow; }, type - 14, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm) || !Until([] { return Windows().targetState == kActive; }, 60))
        return Fail("no item list");
    int entry = -1;
    for (int k = 0; k < Map()->inventoryCount; ++k) {
        if (Map()->InventoryList[k].itemId == item && Map()->inventoryQuantity[k] > 0) entry = k;
    }
    if (entry < 0 || entry >= 57) return Fail("item " + std::to_string(item) + " is not at hand");
    // The list has three columns, so entry 20 is in row 6, column 2.
    if (!MoveCursor([] { return Windows().targetRow; }, entry / 3, kDown, kUp, 30)) return false;
    if (!MoveCursor([] { return Windows().targetColumn; }, entry % 3, kRight, kLeft, 6)) return false;
    if (!Tap(kConfirm)) return false;
    const CharacterRecord& who = Map()->characters[c];
    const int worn = type == 14 ? who.weaponItem : who.armourItems[type - 15];
    if (worn != item) return Fail("item " + std::to_string(item) + " was not put on");
    return CloseFieldMenu();
}

bool Player::ToggleRow(int slot) {
    const int c = Map()->roster[slot];
    // The old row is kept because the command only switches between rows; comparing afterwards
    // shows whether the press was taken.
    const int row = Map()->characters[c].backRow;
    if (!OpenFieldMenu(5)) return false;
    if (!Until([] { return Windows().memberState == kActive; }, 60)) return Fail("no member list");
    if (!MoveCursor([] { return Windows().memberCursor; }, slot, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm)) return false;
    if (Map()->characters[c].backRow == row) return Fail("the row did not change");
    return CloseFieldMenu();
}

bool Player::CastInField(int caster, int spell, int target) {
    const int c = Map()->roster[caster];
    int entry = -1;
    // Spell lists belong to the character number, not to the place in the party, so the roster has
    // to be read first.
    for (int k = 0; k < kSpellListCapacity; ++k) {
        if (Map()->SpellList[c][k].spellId == spell) entry = k;
    }
    if (entry < 0 || entry >= 87) return Fail("spell " + std::to_string(spell) + " is not known");
    const int mapBefore = Map()->mapId;
    if (!OpenFieldMenu(1)) return false;
    if (!Until([] { return Windows().memberState == kActive; }, 60)) return Fail("no member list");
    if (!MoveCursor([] { return Windows().memberCursor; }, caster, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm) || !Until([] { return Windows().pageState == kActive; }, 60))
        return Fail("no spell page");
    if (!MoveCursor([] { return Windows().listRow; }, entry / 3, kDown, kUp, 40)) return false;
    if (!MoveCursor([] { return Windows().listColumn; }, entry % 3, kRight, kLeft, 6)) return false;
    if (!Tap(kConfirm) || !Until([] { return Windows().targetState == kActive; }, 60))
        return Fail("no target list");
    // A negative target leaves the cursor where the game put it.
    if (target >= 0 && !MoveCursor([] { return Windows().targetRow; }, target, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm)) return false;
    // A spell of type 27 takes the party to another map, so there is no menu to close by hand; the
    // change of map is awaited instead.
    if (Map()->magic[spell].type == 27) {
        if (!Until([mapBefore] { return Map()->mapId != mapBefore; }, 600))
            return Fail("the return spell failed");
        return WaitForMapAtRest();
    }
    return CloseFieldMenu();
}

bool Player::UseItemInField(int item, int target) {
    int entry = -1;
    for (int k = 0; k < Map()->inventoryCount; ++k) {
        if (Map()->InventoryList[k].itemId == item && Map()->inventoryQuantity[k] > 0) entry = k;
    }
    if (entry < 0 || entry >= 87) return Fail("item " + std::to_string(item) + " is not at hand");
    if (!OpenFieldMenu(0)) return false;
    if (!Until([] { return Windows().pageState == kActive; }, 60)) return Fail("no item page");
    if (!MoveCursor([] { return Windows().listRow; }, entry / 3, kDown, kUp, 40)) return false;
    if (!MoveCursor([] { return Windows().listColumn; }, entry % 3, kRight, kLeft, 6)) return false;
    // Items have one window more than spells: the action is confirmed first, and only then does
    // the target list open.
    if (!Tap(kConfirm) || !Until([] { return Windows().actionState == kActive; }, 60))
        return Fail("no item action");
    if (!Tap(kConfirm) || !Until([] { return Windows().targetState == kActive; }, 60))
        return Fail("no target list");
    if (!MoveCursor([] { return Windows().targetRow; }, target, kDown, kUp, 10)) return false;
    if (!Tap(kConfirm)) return false;
    // True means that the menus were gone through and closed. Whether the item had an effect is
    // not checked here.
    return CloseFieldMenu();
}

// ---- Battles

bool Player::InBattle() const {
    return Map()->SceneId == scene::kBattle;
}

// Looks at the battle's state once per pass and does the one thing it calls for: turn a result
// page, give an order, or let a frame go by. It returns true when the battle scene is left,
// however the battle ended.
bool Player::Fight() {
    int rounds = 0;
    bool counted = false;
    int hpBefore = -1;
    for (int guard = 0; guard < 60000; ++guard) {
        const MapSceneEntity* map = Map();
        if (map->SceneId != scene::kBattle) {
            if (std::getenv("SELVO_AUTOPLAY_LOG") != nullptr) {
                int hp = 0;
                int maxHp = 0;
                int fallen = 0;
                for (int s = 0; s < map->partyCount; ++s) {
                    const int c = map->roster[s];
                    if (map->characterAbsent[c] != 0) continue;
                    hp += std::max(0, map->characters[c].hp);
                    maxHp += map->characters[c].maxHp;
                    fallen += map->characters[c].hp <= 0;
                }
                std::fprintf(stderr,
                             "  battle on map %d, formation %d: %d rounds, HP %d -> %d of %d, %d fallen\n",
                             map->mapId, map->formationId, rounds, hpBefore, hp, maxHp, fallen);
            }
            return true;
        }
        // The party's HP are added up once, after the battle is set up; -1 marks that this is
        // still to be done.
        if (hpBefore < 0 && map->battleSetUpDone != 0) {
            hpBefore = 0;
            for (int s = 0; s < kPartySlotCount; ++s) {
                if (Battle()->party[s].absent == 0) hpBefore += Battle()->party[s].hp;
            }
        }
        // A round lasts many frames, so it is counted only when roundActive goes from 0 to set;
        // the flag is cleared again between rounds.
        if (map->roundActive == 0) {
            counted = false;
        } else if (!counted) {
            counted = true;
            ++rounds;
            if (std::getenv("SELVO_AUTOPLAY_LOG") != nullptr && map->formationId >= 80) {
                const BattleSceneEntity* b = Battle();
                std::fprintf(stderr, "    round %d: foe %d;", rounds, b->enemies[0].hp);
                for (int s = 0; s < kPartySlotCount; ++s) {
                    std::fprintf(stderr, " %d/%d mp %d cmd %d spell %d item %d;", b->party[s].hp,
                                 b->party[s].maxHp, b->party[s].mp, map->battleCommand[s],
                                 b->party[s].spellId[0], b->party[s].itemId[0]);
                }
                std::fprintf(stderr, "\n");
            }
        }
        const WindowState& ws = map->windowState;
        const BattleTurnBlock& t = *Battle()->GetTurn();
        if (ws.targetState != kClosed) {
            // The result window: each press turns a page.
            if (!Tap(kConfirm) || !Idle(6)) return false;
            continue;
        }
        if (map->roundActive == 0 && ws.menuState == battle::kMenuCommand && ws.menuProgress == 8) {
            const int slot = std::clamp(t.menuMember, 0, kPartySlotCount - 1);
            // The plan is asked anew for each member in each round. Without a plan the default
            // Order is used.
            const Order order = plan_ ? plan_(slot) : Order{};
            if (!ChooseCommand(slot, order)) return false;
            continue;
        }
        if (!Frame({})) return false;
    }
    return Fail("the battle never ended");
}

bool Player::ChooseCommand(int slot, const Order& order) {
    // Turns the kind of order into its row in the command window: attack 0, spell 1, guard 2, item
    // 3.
    const int command = order.kind == Order::kAttack  ? 0
                        : order.kind == Order::kSpell ? 1
                        : order.kind == Order::kGuard ? 2
                                                      : 3;
    if (!MoveCursor([] { return Windows().memberCursor; }, command, kDown, kUp, 8)) return false;
    // Read before the confirm, since the menu moves on to another member once the order is
    // complete, and that change is the sign it was taken.
    const int member = Battle()->GetTurn()->menuMember;
    if (!Tap(kConfirm)) return false;
    if (order.kind == Order::kGuard) {
        // Guard needs no target. The last member to choose has no successor, so the start of the
        // round counts as success too.
        return Until(
                   [member] { return Battle()->GetTurn()->menuMember != member || Map()->roundActive != 0; },
                   120) ||
               Fail("the guard was not taken");
    }
    if (order.kind == Order::kSpell || order.kind == Order::kItem) {
        if (!Until([] { return Windows().menuState == battle::kMenuList && Windows().pageState == kActive; },
                   120))
            return Fail("the list did not open");
        int entry = -1;
        const MapSceneEntity* map = Map();
        if (order.kind == Order::kSpell) {
            const int c = map->roster[slot];
            for (int k = 0; k < kSpellListCapacity; ++k) {
                if (map->SpellList[c][k].spellId == order.spell) entry = k;
            }
        } else {
            for (int k = 0; k < map->inventoryCount; ++k) {
                if (map->InventoryList[k].itemId == order.item && map->inventoryQuantity[k] > 0) entry = k;
            }
        }
        if (entry < 0) return Fail("the order names nothing at hand");
        if (!ChooseListEntry(entry, order.kind == Order::kSpell)) return false;
    }
    // Attack comes here directly, spells and items by way of the list; from here on all three need
    // a target.
    if (!Until([] { return Windows().menuState == battle::kMenuTarget; }, 120))
        return Fail("no target choice");
    return ChooseTarget(slot, order);
}

// The window shows only part of the list, so the entry under the cursor is worked out from the
// scroll as well as from row and column. With scroll 6, row 1, column 2 that is 11. For entry 13
// the key is down, as row 4 lies below row 3; at 14 the rows agree and left leads to 13.
bool Player::ChooseListEntry(int entry, bool spells) {
    for (int tries = 0; tries < 300; ++tries) {
        const MapSceneEntity* map = Map();
        const WindowState& ws = map->windowState;
        const int c = map->roster[std::clamp(Battle()->GetTurn()->menuMember, 0, kPartySlotCount - 1)];
        const int scroll = spells ? map->battleMagicListScroll[c] : map->battleItemListScroll;
        const int at = scroll + 3 * ws.listRow + ws.listColumn;
        if (at == entry) return Tap(kConfirm);
        int key = kDown;
        if (entry / 3 < at / 3) key = kUp;
        if (entry / 3 == at / 3) key = entry % 3 > ws.listColumn ? kRight : kLeft;
        if (!Tap(key)) return false;
    }
    return Fail("the list cursor never reached entry " + std::to_string(entry));
}

bool Player::ChooseTarget(int slot, const Order& order) {
    // A reference, so the tests below see the choice change with each tap.
    const PartyBattler& m = Battle()->party[slot];
    if (order.member >= 0) {
        // A member of 0 or more means the own side. The side is chosen first, then either the
        // whole side or the single member.
        for (int tries = 0; tries < 4 && m.targetOwnSide[0] != 1; ++tries) {
            if (!Tap(kRight)) return false;
        }
        if (order.wholeSide) {
            for (int tries = 0; tries < 4 && m.allTargets[0] != 1; ++tries) {
                if (!Tap(kRight)) return false;
            }
        } else if (!MoveCursor([&m] { return m.allyTarget[0]; }, order.member, kDown, kUp, 12)) {
            return false;
        }
    } else if (order.wholeSide) {
        for (int tries = 0; tries < 4 && !(m.allTargets[0] == 1 && m.targetOwnSide[0] == 0); ++tries) {
            if (!Tap(kLeft)) return false;
        }
    } else {
        for (int tries = 0; tries < 4 && !(m.targetOwnSide[0] == 0 && m.allTargets[0] == 0); ++tries) {
            // One foe lies between the two other choices: from the own side it is reached with
            // left, from all foes with right.
            if (!Tap(m.targetOwnSide[0] == 1 ? kLeft : kRight)) return false;
        }
        if (!MoveCursor([&m] { return m.enemyTarget[0]; }, order.enemy, kDown, kUp, 12)) return false;
    }
    const int member = Battle()->GetTurn()->menuMember;
    if (!Tap(kConfirm)) return false;
    // Any of three signs will do: the menu is with another member, the round has begun, or the
    // target window has given way to another.
    return Until(
               [member] {
                   return Battle()->GetTurn()->menuMember != member || Map()->roundActive != 0 ||
                          Windows().menuState != battle::kMenuTarget;
               },
               120) ||
           Fail("the target was not taken");
}

}  // namespace autoplay
