/*
 * Decides whether a game still reacts to its keys. On each frame Stuck boils the windows, the
 * field and the battle down to one hash and compares it with the hash of the frame before. Any
 * difference restarts both the count of still frames and the record of keys tried; the game counts
 * as stuck when the count is high enough and every watched key has been tried since. StuckScene
 * then words the state for a report.
 */
#include "fuzz/entries/SoakWatch.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "app/Game.h"
#include "fuzz/entries/SoakHands.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace fuzzentry {

namespace {

using namespace soakkey;

constexpr int kWatchedKeys[] = {kConfirm, kCancel, kMenu, kUp, kDown, kLeft, kRight};
// One bit for each key, in array order: seven keys give (1 << 7) - 1 = 127. A key added to the
// array widens the mask by itself.
constexpr uint32_t kEveryWatchedKey = (1u << std::size(kWatchedKeys)) - 1;

// A running hash (FNV-1a) of the values that keys move.
class Progress {
public:
    void Add(int32_t value) {
        for (int b = 0; b < 4; ++b) {
            // Takes the bytes from the lowest up, so 258 goes in as 2, 1, 0, 0. The unsigned cast
            // keeps the shift well defined for negative values.
            hash_ ^= static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b));
            hash_ *= 1099511628211ull;
        }
    }
    template <size_t N>
    void Add(const int32_t (&values)[N]) {
        for (const int32_t v : values) Add(v);
    }
    uint64_t Hash() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// The hash depends on order, so the values must go in the same way on every frame. A window value
// missing from this list can change without counting as progress.
void AddWindows(Progress& p, const WindowState& w) {
    for (const int32_t v :
         {w.messageState,     w.menuState,      w.memberState,     w.pageState,      w.targetState,
          w.actionState,      w.confirmState,   w.menuProgress,    w.memberProgress, w.pageProgress,
          w.targetProgress,   w.actionProgress, w.confirmProgress, w.menuCursor,     w.memberCursor,
          w.listRow,          w.targetRow,      w.choiceMode,      w.choiceCursor,   w.listColumn,
          w.targetColumn,     w.actionCursor,   w.confirmCursor,   w.shopState,      w.shopAmountState,
          w.shopConfirmState, w.shopListState}) {
        p.Add(v);
    }
}

void AddField(Progress& p, const MapSceneEntity& map) {
    const MapObject& leader = map.mapObjects[0];
    // The braced list needs a single element type, hence the cast on fadeLevel.
    for (const int32_t v : {map.SceneId, map.mapId, leader.worldX, leader.worldY, leader.facing,
                            map.playerControl, map.eventLock, map.eventWaitFrames, map.innWaitFrames,
                            static_cast<int32_t>(map.mapHeader.fadeLevel), map.shopActive, map.gold,
                            map.inventoryCount, map.battleItemListScroll}) {
        p.Add(v);
    }
    const MessageTextState& t = map.messageTextState;
    for (const int32_t v : {t.pageComplete, t.glyphCount, t.talkMessage, t.pagesLeft, t.helpTextShown})
        p.Add(v);
    p.Add(map.battleMagicListScroll);
    p.Add(map.magicListScroll);
    p.Add(map.itemListScroll);
}

void AddBattle(Progress& p, const MapSceneEntity& map, BattleSceneEntity& battle) {
    const BattleTurnBlock& t = *battle.GetTurn();
    // Added in every scene, not only in battle; values that stand still there leave the comparison
    // unaffected.
    for (const int32_t v : {map.roundActive, map.battleSetUpDone, t.phase, t.phaseFrame, t.rowChangeSteps,
                            t.escapeSteps, t.roundEndStep, t.roundEndFrame, t.resultFrames, t.actorOrderPos,
                            t.orderPos, t.menuMember, t.messageWaitFrames}) {
        p.Add(v);
    }
    p.Add(map.battleCommand);
    for (const PartyBattler& m : battle.party) {
        for (const int32_t v : {m.hp, m.mp, m.en, m.enemyTarget[0], m.allyTarget[0], m.allTargets[0],
                                m.targetOwnSide[0], m.spellId[0], m.itemId[0]}) {
            p.Add(v);
        }
    }
    for (const EnemyBattler& e : battle.enemies) {
        p.Add(e.hp);
        p.Add(e.colour);
    }
}

uint64_t ProgressOf(const Game& game) {
    Progress p;
    AddWindows(p, game.pMapScene->windowState);
    AddField(p, *game.pMapScene);
    AddBattle(p, *game.pMapScene, *game.pBattleScene);
    return p.Hash();
}

}  // namespace

// Must be called once for each frame, in order, since it compares both the keys and the state with
// those of the previous call.
bool StuckWatch::Stuck(const std::vector<int>& keys, const Game& game) {
    // A press on its own: the only key held, and not held the frame before.
    if (keys.size() == 1 && std::find(lastKeys_.begin(), lastKeys_.end(), keys[0]) == lastKeys_.end()) {
        const auto* at = std::find(std::begin(kWatchedKeys), std::end(kWatchedKeys), keys[0]);
        // The bit is the key's place in the array: kUp, at index 3, sets 8. Only the first frame
        // of a press gets here, and a key that is not watched sets nothing.
        if (at != std::end(kWatchedKeys)) pressedAlone_ |= 1u << (at - std::begin(kWatchedKeys));
    }
    // Replaced only after the test above, which needs the keys of the frame before.
    lastKeys_ = keys;
    const uint64_t now = ProgressOf(game);
    // A change also wipes a press recorded on this very frame, so a key that moved something has
    // to be tried again.
    if (now != last_) {
        last_ = now;
        still_ = 0;
        pressedAlone_ = 0;
        return false;
    }
    ++still_;
    // With frames_ at 100 and the last change on frame 10, this can first be true on frame 110, or
    // later if a key is still untried. It then stays true until something changes.
    return still_ >= frames_ && pressedAlone_ == kEveryWatchedKey;
}

// The turn's menuMember and phase are printed in every scene, so outside battle they show whatever
// the turn block holds.
std::string StuckScene(const Game& game) {
    const MapSceneEntity& map = *game.pMapScene;
    const WindowState& w = map.windowState;
    std::ostringstream out;
    out << "SceneId " << map.SceneId << ", map " << map.mapId << ", messageState " << w.messageState
        << ", menuState " << w.menuState << ", memberState " << w.memberState << ", pageState " << w.pageState
        << ", targetState " << w.targetState << ", confirmState " << w.confirmState << ", shopState "
        << w.shopState << ", roundActive " << map.roundActive << ", menuMember "
        << game.pBattleScene->GetTurn()->menuMember << ", phase " << game.pBattleScene->GetTurn()->phase;
    return out.str();
}

}  // namespace fuzzentry
