#include "fuzz/entries/SoakHands.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "battle/BattleCodes.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "ui/WindowStateMachine.h"

namespace fuzzentry {

namespace {

using namespace soakkey;

constexpr int kGameKeys[] = {kUp,   kDown,    kLeft, kRight, kConfirm, kCancel,
                             kMenu, kPageKey, 'C',   'V',    'D',      'F'};
constexpr int kDirections[] = {kUp, kDown, kLeft, kRight};
constexpr int kTogether[] = {kConfirm, kCancel, kMenu, kPageKey, kUp, kDown, kLeft, kRight};

constexpr int kTapFrames = 4;  // two held, two released
// The battle's lists: 3 entries a row, 120 spells and 303 items.
constexpr int kListColumns = 3;
constexpr int kSpellListEntries = kMagicCount - 1;
constexpr int kItemListEntries = kItemCount - 1;
constexpr int kListTriesBeforeCancel = 3;
constexpr int kEventPresses = 12;  // confirm presses that read the talk of the event a run stands before
constexpr int kMostTourSteps = 8;  // hands a tour may take to get the menu up before it gives up
constexpr int kRoundsOfEveryCommand = 3;

// The chance of each command (attack, magic, guard, item, row, escape) by the battle's temper.
constexpr int kCommandWeights[3][battle::kCommandChoices] = {
    {70, 12, 4, 6, 4, 4},      // fight: mostly attack, so that battles are won
    {17, 17, 16, 17, 16, 17},  // every command alike
    {1, 1, 1, 1, 1, 95},       // flee: nearly all run, so that a battle is fled before it is won
};

}  // namespace

KeyHands::KeyHands(uint32_t seed) : random_(seed) {
    nextTourCommand_ = Roll(0, kFieldMenuCommands - 1);
}

int KeyHands::Roll(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

void KeyHands::Tap(std::vector<int> keys, int frames) {
    steps_.push_back({std::move(keys), frames, true});
}
void KeyHands::TapTimes(int key, int times) {
    if (times > 0) Tap({key}, kTapFrames * times);
}
void KeyHands::Hold(std::vector<int> keys, int frames) {
    steps_.push_back({std::move(keys), frames, false});
}

// Confirm taps with a move down between them: talks get read, and a question's cursor lands on either
// answer.
void KeyHands::AnswerTalk(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        Tap({kConfirm}, 12);
        Tap({kDown}, 4);
    }
}

// The question's cursor put on the answer (0 no, 1 yes) and confirmed.
void KeyHands::Answer(int cursor, int answer) {
    if (cursor != answer) {
        Tap({answer > cursor ? kDown : kUp}, kTapFrames);
        Hold({}, kTapFrames);
    }
    Tap({kConfirm}, kTapFrames);
}

void KeyHands::FaceUpAndConfirm() {
    steps_.clear();
    Hold({}, 30);  // the map settles after its fade
    Tap({kUp}, 8);
    eventPresses_ = kEventPresses;
}

void KeyHands::TryEveryKey() {
    steps_.clear();
    for (const int key : {kConfirm, kCancel, kMenu, kUp, kDown, kLeft, kRight}) {
        Tap({key}, kTapFrames);
        Hold({}, 8);
    }
}

std::vector<int> KeyHands::Next(const MapSceneEntity& map, BattleSceneEntity& battle) {
    // Into a battle and out of it again the hands start over; each battle has a temper of its own.
    if (map.SceneId != lastScene_) {
        lastScene_ = map.SceneId;
        if (map.SceneId == scene::kBattle) {
            steps_.clear();
            const int roll = Roll(0, 99);
            temper_ = roll < 50 ? kFight : roll < 80 ? kEveryCommand : kFlee;
            rounds_ = 0;
        }
    }
    // A battle of every command alike turns to a fight after a few rounds, so that it ends in time for
    // the result pages.
    if (map.SceneId == scene::kBattle && map.roundActive != 0 && lastRoundActive_ == 0 &&
        ++rounds_ >= kRoundsOfEveryCommand && temper_ == kEveryCommand)
        temper_ = kFight;
    lastRoundActive_ = map.SceneId == scene::kBattle ? map.roundActive : 0;
    while (steps_.empty() || steps_.front().frames <= 0) {
        if (!steps_.empty()) steps_.pop_front();
        if (steps_.empty()) {
            ++hands_;
            if (map.SceneId == scene::kBattle) {
                NewBattleHand(map, battle);
            } else {
                NewFieldHand(map);
            }
        }
    }
    Step& step = steps_.front();
    --step.frames;
    if (!step.tap) return step.keys;
    return (step.phase++ / 2) % 2 == 0 ? step.keys : std::vector<int>{};
}

// ---- The field

void KeyHands::NewFieldHand(const MapSceneEntity& map) {
    const WindowState& w = map.windowState;
    // A question of a talk: the event the run stands before is answered yes (its battle, its stay, its
    // join), any other question mostly yes.
    if (w.messageState > 0 && w.memberState == window::kActive && map.messageTextState.pageComplete == 1) {
        const bool yes = eventPresses_ > 0 || Roll(0, 99) < 70;
        eventPresses_ = 0;
        return Answer(w.memberCursor, yes ? 1 : 0);
    }
    // The event's talk read page by page.
    if (eventPresses_ > 0) {
        --eventPresses_;
        Tap({kConfirm}, kTapFrames);
        return Hold({}, Roll(8, 16));
    }
    // A tour of the field menu under way goes on with what the menu shows now.
    if (tourCommand_ >= 0) return FieldMenuTour(w);
    // A menu left open keeps the party from walking: now and then it is closed.
    if (map.SceneId == scene::kMap && w.menuState != 0 && Roll(0, 99) < 30)
        return Tap({kCancel}, Roll(8, 24));
    // Where monsters roam, walks come more often, so that battles come.
    if (map.encountersOn == 1 && Roll(0, 99) < 40) return Walk();
    const int roll = Roll(0, 99);
    if (roll < 16) return Tap({kConfirm}, Roll(20, 120));  // talks, menus and battles get through
    if (roll < 28) return AnswerTalk(Roll(2, 8));
    if (roll < 36) return Tap({Pick(kDirections)}, Roll(6, 30));
    if (roll < 40) return Tap({kCancel}, Roll(6, 20));
    if (roll < 50) return KeysTogether();
    if (roll < 62) {
        tourCommand_ = nextTourCommand_;
        nextTourCommand_ = (nextTourCommand_ + 1) % kFieldMenuCommands;
        tourSteps_ = 0;
        return FieldMenuTour(w);
    }
    if (roll < 80) return Walk();
    if (roll < 92) return Hold({Pick(kGameKeys)}, Roll(1, 60));  // any button, and short walks
    return Hold({}, Roll(5, 30));
}

// A tour of the field menu, one hand at a time as the windows allow: the menu opened (whatever it
// showed closed first), its cursor moved to the tour's command, the command confirmed and its page
// worked a little, and everything closed again. The tours take the commands in turn, so that a run
// in the field sees every page.
void KeyHands::FieldMenuTour(const WindowState& w) {
    const bool menuReady =
        w.menuState == window::kActive && w.pageState == window::kClosed && w.memberState == window::kClosed;
    if (++tourSteps_ > kMostTourSteps) {
        tourCommand_ = -1;  // a talk or an event keeps the menu shut
        return Tap({kCancel}, kTapFrames);
    }
    if (w.menuState == window::kClosed) {
        Tap({kMenu}, kTapFrames);
        return Hold({}, 12);
    }
    if (!menuReady) {
        Tap({kCancel}, kTapFrames);
        return Hold({}, 8);
    }
    const int down = (tourCommand_ - w.menuCursor + kFieldMenuCommands) % kFieldMenuCommands;
    tourCommand_ = -1;
    TapTimes(kDown, down);
    Tap({kConfirm}, Roll(8, 40));
    Tap({Pick(kDirections)}, Roll(0, 12));
    Tap({kConfirm}, Roll(0, 12));
    Tap({kCancel}, 24);
}

// A walk of a few legs, often running (cancel held), far enough to meet the maps' encounters.
void KeyHands::Walk() {
    const int legs = Roll(3, 8);
    for (int i = 0; i < legs; ++i) {
        std::vector<int> keys = {Pick(kDirections)};
        if (Roll(0, 99) < 60) keys.push_back(kCancel);
        Hold(std::move(keys), Roll(16, 96));
    }
}

// Keys held together, often confirm with another button.
void KeyHands::KeysTogether() {
    std::vector<int> keys;
    if (Roll(0, 99) < 60) keys.push_back(kConfirm);
    const int more = Roll(1, 2);
    for (int i = 0; i < more; ++i) keys.push_back(Pick(kTogether));
    Hold(std::move(keys), Roll(2, 40));
}

// ---- The battle

void KeyHands::NewBattleHand(const MapSceneEntity& map, BattleSceneEntity& battle) {
    const WindowState& w = map.windowState;
    const bool listChoice = map.roundActive == 0 && w.targetState == 0 && w.menuState == battle::kMenuList &&
                            w.pageState == window::kActive;
    if (!listChoice) refusals_ = 0;
    if (w.targetState != 0) return ResultPagesHand();
    if (map.roundActive != 0) return RoundHand();
    if (w.menuState == battle::kMenuCommand && w.menuProgress == 8) return CommandHand(w.memberCursor);
    if (listChoice) return ListHand(map, battle);
    if (w.menuState == battle::kMenuTarget) return TargetHand();
    return WaitingHand();
}

bool KeyHands::Messy(int percent) {
    return Roll(0, 99) < percent;
}

int KeyHands::CommandByTemper() {
    int roll = Roll(0, 99);
    for (int command = 0; command < battle::kCommandChoices; ++command) {
        roll -= kCommandWeights[temper_][command];
        if (roll < 0) return command;
    }
    return battle::kCommandAttack;
}

// A page turns on a press, once for a held confirm, and by itself after a while.
void KeyHands::ResultPagesHand() {
    const int roll = Roll(0, 99);
    if (roll < 60) return Tap({kConfirm}, Roll(1, 3) * kTapFrames);
    if (roll < 75) return Hold({kConfirm}, Roll(20, 200));
    if (roll < 90) return Hold({}, Roll(60, 200));
    return Hold({kConfirm, kCancel}, Roll(10, 40));
}

// While the round is fought the keys should change nothing.
void KeyHands::RoundHand() {
    if (Roll(0, 99) < 65) return Hold({}, Roll(10, 40));
    return Hold({Pick(kGameKeys), Pick(kTogether)}, Roll(2, 30));
}

// The states between the choices wait for keys to be released: mostly nothing, sometimes keys held
// together or a single tap.
void KeyHands::WaitingHand() {
    const int roll = Roll(0, 99);
    if (roll < 65) return Hold({}, Roll(2, 6));
    if (roll < 85) return KeysTogether();
    return Tap({Pick(kGameKeys)}, kTapFrames);
}

// The command cursor moved to the command the temper draws, and confirmed; or else a press that is
// not a choice: confirm and cancel together, back to the previous member, a held cursor key or a
// long confirm.
void KeyHands::CommandHand(int cursor) {
    if (Messy(20)) {
        switch (Roll(0, 4)) {
            case 0:
                return Hold({kConfirm, kCancel}, Roll(2, 30));
            case 1:
                return Tap({kCancel}, kTapFrames);
            case 2:
                return Hold({Roll(0, 1) == 0 ? kDown : kUp}, Roll(60, 130));
            case 3:
                return Hold({kConfirm}, Roll(20, 90));
            default:
                return KeysTogether();
        }
    }
    const int command = CommandByTemper();
    const int down = (command - cursor + battle::kCommandChoices) % battle::kCommandChoices;
    if (down <= battle::kCommandChoices / 2) {
        TapTimes(kDown, down);
    } else {
        TapTimes(kUp, battle::kCommandChoices - down);
    }
    Tap({kConfirm}, kTapFrames);
}

// An entry of the member's spells or of the inventory, mostly one the member can use, reached row by
// row and confirmed; after a few refused entries the list is cancelled. Or the help window, a page
// jump, cancel, a held key or confirm and cancel together.
void KeyHands::ListHand(const MapSceneEntity& map, BattleSceneEntity& battle) {
    const int member = std::clamp(battle.GetTurn()->menuMember, 0, kPartySlotCount - 1);
    const bool magic = map.battleCommand[member] == battle::kCommandMagic;
    if (Messy(25)) {
        switch (Roll(0, 4)) {
            case 0:
                return Tap({kCancel}, kTapFrames);
            case 1:
                Tap({kMenu}, kTapFrames);  // the help window, closed again by menu or cancel
                Hold({}, Roll(10, 60));
                return Tap({Roll(0, 1) == 0 ? kMenu : kCancel}, kTapFrames);
            case 2:
                return Tap({kPageKey, Roll(0, 1) == 0 ? kLeft : kRight}, kTapFrames * Roll(1, 3));
            case 3:
                return Hold({Pick(kDirections)}, Roll(60, 120));
            default:
                return Hold({kConfirm, kCancel}, Roll(2, 30));
        }
    }
    if (++refusals_ > kListTriesBeforeCancel) {
        refusals_ = 0;
        return Tap({kCancel}, kTapFrames);
    }
    const int c = std::clamp(map.roster[member], 0, kCharacterCount - 1);
    const PartyBattler& m = battle.party[member];
    std::vector<int> any;
    std::vector<int> usable;
    const int entries = magic ? kSpellListEntries : std::min(map.inventoryCount, kItemListEntries);
    for (int e = 0; e < entries; ++e) {
        const int id = magic ? map.SpellList[c][e].spellId : map.InventoryList[e].itemId;
        if (id <= 0 || (magic ? id >= kMagicCount : id >= kItemCount)) continue;
        any.push_back(e);
        if (magic) {
            const MagicRecord& spell = map.magic[id];
            if (spell.type != battle::kSpellNone && !battle::FieldOnlySpell(spell.type) &&
                m.mp >= spell.mpCost && m.en >= spell.enCost)
                usable.push_back(e);
        } else if (map.inventoryQuantity[e] > 0 && !battle::UnusableInBattle(map.items[id].type)) {
            usable.push_back(e);
        }
    }
    const std::vector<int>& from = !usable.empty() && Roll(0, 99) < 85 ? usable : any;
    if (from.empty()) return Tap({kCancel}, kTapFrames);
    const int entry = from[Roll(0, static_cast<int>(from.size()) - 1)];
    const WindowState& w = map.windowState;
    const int scroll = magic ? map.battleMagicListScroll[c] : map.battleItemListScroll;
    const int at = scroll + kListColumns * w.listRow + w.listColumn;
    const int rows = entry / kListColumns - at / kListColumns;
    TapTimes(rows > 0 ? kDown : kUp, std::abs(rows));
    const int columns = entry % kListColumns - w.listColumn;
    TapTimes(columns > 0 ? kRight : kLeft, std::abs(columns));
    Tap({kConfirm}, kTapFrames);
}

// A target: the mode changed now and then (left, right), the cursor moved up or down, confirmed. Or
// cancel, a held key, or confirm and cancel together.
void KeyHands::TargetHand() {
    if (Messy(20)) {
        switch (Roll(0, 3)) {
            case 0:
                return Tap({kCancel}, kTapFrames);
            case 1:
                return Hold({Pick(kDirections)}, Roll(60, 120));
            case 2:
                return Tap({kMenu}, kTapFrames);
            default:
                return Hold({kConfirm, kCancel}, Roll(2, 30));
        }
    }
    // A fight keeps its blows on the enemies mostly.
    if (Roll(0, 99) < (temper_ == kFight ? 15 : 50)) TapTimes(Roll(0, 1) == 0 ? kLeft : kRight, Roll(1, 3));
    TapTimes(Roll(0, 1) == 0 ? kDown : kUp, Roll(0, 3));
    Tap({kConfirm}, kTapFrames);
}

}  // namespace fuzzentry
