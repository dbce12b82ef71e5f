/*
 * Plays the game unattended with generated keys and stops at the first frame that breaks a rule or
 * leaves the game stuck. RunGameSoakFromEveryStart shares the frames out; for each start a SoakRun
 * copies the game folder and saves into a harness, starts the game and then loops: choose keys,
 * hold them, step one frame, check. ReachWatch notes what the frames reached, and SoakReach merges
 * and prints those notes. The runs write into one SoakResult, whose failure text ends the loops
 * once it is no longer empty.
 */
#include "fuzz/entries/GameSoak.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/Random.h"
#include "battle/BattleCodes.h"
#include "field/CEvent001Tables.h"
#include "fuzz/entries/SoakHands.h"
#include "fuzz/entries/SoakRules.h"
#include "fuzz/entries/SoakWatch.h"
#include "platform/Clock.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"
#include "state/SceneId.h"
#include "ui/WindowStateMachine.h"

namespace fuzzentry {

namespace {

using namespace soakkey;

// Lies below the real slots, which count from 0, so one int can carry either kind of start.
constexpr int kNewGame = -1;
constexpr int kTitleEntryContinue = 1;
constexpr int kTitleSlotColumns = 2;
// Counted from the first frame of the run; it covers the way through the title and the wait for
// the map to fade in.
constexpr int kMostFramesToContinue = 1500;
constexpr int kFramesPerSecond = 60;

// The kinds of target a round's action took, as SoakReach::targets counts them.
constexpr int kTargetAllBit = 1;
constexpr int kTargetOwnSideBit = 2;
// The two bits above combine to the numbers 0 to 3. All targets on the own side, for example, is 1
// | 2 = 3 and sets bit 3 of the targets mask.
constexpr int kTargetKinds = 4;

// Frames run as fast as they can: the clock moves only when the game sleeps or reads the counter.
class SoakClock final : public platform::Clock {
public:
    uint32_t Milliseconds() override { return static_cast<uint32_t>(micros_ / 1000); }
    uint64_t Counter() override {
        // Each reading moves the time on by 10 microseconds, so a loop that polls the counter
        // without sleeping still sees time pass.
        micros_ += 10;
        return micros_;
    }
    uint64_t CounterFrequency() override { return 1000000; }
    void Sleep(uint32_t milliseconds) override {
        // A sleep ends on a whole millisecond: from 16700 microseconds, Sleep(5) gives (16 + 5) *
        // 1000 = 21000. Sleep(0) still adds 100, so that a loop of zero sleeps moves on.
        micros_ = milliseconds == 0 ? micros_ + 100 : (micros_ / 1000 + milliseconds) * 1000;
    }
    // Counts from a fixed base, so the wall time the game reads depends on the simulated clock and
    // not on the day of the run.
    uint64_t WallSeconds() override { return 1700000000u + micros_ / 1000000; }

private:
    uint64_t micros_ = 0;
};

// The title's keys that continue the game of a slot: the entry cursor to Continue, confirm, the slot
// cursor to the slot, confirm; taps, two frames held and two released.
std::vector<int> TitleKeysToSlot(const WindowState& w, int slot, int frame) {
    if ((frame / 2) % 2 == 1) return {};
    if (w.pageState == window::kActive) {
        // Slots fill the rows from left to right: slot 5 is row 5 / 2 = 2, column 5 % 2 = 1. The
        // row is set right first, then the column, with one key at a time.
        const int row = slot / kTitleSlotColumns;
        const int column = slot % kTitleSlotColumns;
        if (w.listRow != row) return {w.listRow < row ? kDown : kUp};
        if (w.listColumn != column) return {w.listColumn < column ? kRight : kLeft};
        return {kConfirm};
    }
    // A page that is neither closed nor active gets no keys; the entry cursor is moved only while
    // the page is closed.
    if (w.pageState != window::kClosed) return {};
    return {w.memberCursor != kTitleEntryContinue ? kDown : kConfirm};
}

bool Holds(const std::vector<int>& keys, int key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Watches the frames of one run for what they reach.
class ReachWatch {
public:
    explicit ReachWatch(SoakReach& reach) : reach_(reach) {}

    // Before a frame: the keys about to be held, in the command window's state.
    void BeforeFrame(const MapSceneEntity& map, const std::vector<int>& keys) {
        const WindowState& w = map.windowState;
        // Noted before the step, because the frame itself may change the menu state in which the
        // keys were pressed. The range test keeps the shift inside the 32-bit mask.
        if (InCommandInput(map) && Holds(keys, kConfirm) && Holds(keys, kCancel) && w.menuState >= 0 &&
            w.menuState < 32)
            reach_.pressedTogether |= 1u << w.menuState;
    }

    // After a frame.
    void AfterFrame(const MapSceneEntity& map, BattleSceneEntity& battle) {
        const int32_t scene = map.SceneId;
        if (scene >= 0 && scene < 32) reach_.scenes |= 1u << scene;
        if (scene == scene::kMap) Field(map);
        if (scene == scene::kBattle) Battle(map, battle);
        if (scene == scene::kEndPicture) reach_.endPicture = true;
        // Counts entries into the battle scene, not its frames, by comparing with the scene of the
        // frame before.
        if (scene == scene::kBattle && lastScene_ != scene::kBattle) ++reach_.battles;
        // These must be stored after the calls above, which compare against the previous frame.
        // Outside battle they are zero, so the first active round of the next battle counts as
        // begun and its leave page as newly reached.
        lastRoundActive_ = scene == scene::kBattle ? map.roundActive : 0;
        lastPage_ = scene == scene::kBattle ? map.windowState.targetState : 0;
        lastScene_ = scene;
    }

private:
    static bool InCommandInput(const MapSceneEntity& map) {
        return map.SceneId == scene::kBattle && map.roundActive == 0 && map.windowState.targetState == 0;
    }

    void Field(const MapSceneEntity& map) {
        const WindowState& w = map.windowState;
        if (w.menuState == window::kActive) {
            reach_.fieldMenu = true;
            // A page counts only while its window or the member window is active; a cursor that
            // merely passes over a command sets no bit.
            const bool pageUp = w.pageState == window::kActive || w.memberState == window::kActive;
            if (pageUp && w.menuCursor >= 0 && w.menuCursor < 32) reach_.fieldMenuPages |= 1u << w.menuCursor;
        }
        if (map.shopActive == 1 && w.shopState == window::kActive) reach_.shop = true;
        if (map.mapId == eventtables::kInnMap && w.messageState >= 1 &&
            map.messageTextState.talkMessage == eventtables::kInnQuestion)
            reach_.inn = true;
    }

    void Battle(const MapSceneEntity& map, BattleSceneEntity& battle) {
        const WindowState& w = map.windowState;
        if (InCommandInput(map) && w.menuState >= 0 && w.menuState < 32)
            reach_.menuStates |= 1u << w.menuState;
        if (InCommandInput(map) && w.confirmState == window::kActive) reach_.helpWindow = true;
        // Looks for the change from 0 to 1, so that the commands of a round are counted once and
        // not on every frame of the fight.
        if (map.roundActive == 1 && lastRoundActive_ == 0) RoundBegun(map, battle);
        ResultPage(map, battle);
    }

    // The commands and targets the round is fought with.
    void RoundBegun(const MapSceneEntity& map, const BattleSceneEntity& battle) {
        // The cap keeps k inside the party slots even if the party count is larger.
        const int members = std::min(map.partyCount, kPartySlotCount);
        for (int k = 0; k < members; ++k) {
            const int32_t command = map.battleCommand[k];
            if (command < 0 || command >= battle::kCommandChoices) continue;
            reach_.battleCommands |= 1u << command;
            // The target kind is recorded for these three commands only; for the others the target
            // flags are left unread.
            if (command != battle::kCommandAttack && command != battle::kCommandMagic &&
                command != battle::kCommandItem)
                continue;
            const PartyBattler& m = battle.party[k];
            reach_.targets |= 1u << ((m.allTargets[0] != 0 ? kTargetAllBit : 0) |
                                     (m.targetOwnSide[0] != 0 ? kTargetOwnSideBit : 0));
        }
    }

    void ResultPage(const MapSceneEntity& map, BattleSceneEntity& battle) {
        const int32_t page = map.windowState.targetState;
        bool drop = false;
        bool levelUp = false;
        for (const int32_t f : map.dropFlags) drop = drop || f == 1;
        for (const int32_t f : map.levelUpFlag) levelUp = levelUp || f == 1;
        if (page == battle::kDropsPage && drop) reach_.dropsPage = true;
        // With a drop, the level-up pages begin one page after the drops page; without one they
        // begin at the drops page's own number. The lower limit moves by one accordingly, so the
        // drops page is not taken for a level-up page.
        if (levelUp && page >= (drop ? battle::kDropsPage + 1 : battle::kDropsPage) &&
            page < battle::kLeavePage)
            reach_.levelUpPage = true;
        // The outcome, as the battle leaves its pages.
        if (page != battle::kLeavePage || lastPage_ == battle::kLeavePage) return;
        // Runs on the frame where the page turns to the leave page, not on those that stay there.
        // Defeat is tested first, and a battle with neither a defeat nor the result flag counts as
        // a victory.
        if (battle.GetTurn()->defeated != 0) {
            ++reach_.defeats;
        } else if (map.battleResultFlag == 1) {
            ++reach_.escapes;
        } else {
            ++reach_.victories;
        }
    }

    SoakReach& reach_;
    int32_t lastScene_ = 0;
    int32_t lastRoundActive_ = 0;
    int32_t lastPage_ = 0;
};

// The save files of a folder, by slot (0 for "save0001.dat").
std::vector<int> SaveSlotsIn(const std::string& folder) {
    std::vector<int> slots;
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "save%04d.dat", slot + 1);
        std::error_code error;
        // With an error code passed in, a path that cannot be examined counts as no save instead
        // of throwing.
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error))
            slots.push_back(slot);
    }
    return slots;
}

bool CopySaves(const std::string& from, const GameHarness& harness) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        // Goes by prefix and extension alone, so it also takes save files whose names match no
        // slot number.
        if (name.rfind("save", 0) != 0 || entry.path().extension() != ".dat") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // The first failed write gives up, and Run then fails before starting the game.
        if (!harness.WriteFile(name, bytes)) return false;
    }
    return true;
}

// One run of the soak: from the title's new game (slot kNewGame) or continued from a slot's save.
class SoakRun {
public:
    // The seed names the soak in reports; the hands draw from a seed of their own for each start.
    SoakRun(uint32_t seed, uint32_t handsSeed, int slot, const SoakOptions& options, SoakResult& result)
        : seed_(seed),
          handsSeed_(handsSeed),
          slot_(slot),
          options_(options),
          result_(result),
          hands_(handsSeed),
          watch_(options.stuckFrames),
          reachWatch_(start_.reach),
          continuing_(slot != kNewGame) {
        start_.name = slot == kNewGame ? "new game" : "slot " + std::to_string(slot + 1);
    }

    // The game's own draws come from the hands' seed and the frames run, so that a seed replays a run.
    ~SoakRun() { SetRepeatableSeed(0, nullptr); }

    void Run(const std::string& gameFolder, int frames) {
        // The draws change with each 60 frames run: frames 0 to 59 give 0, frames 60 to 119 give
        // 1. The function captures this object, so the destructor has to replace it before the
        // object is gone.
        SetRepeatableSeed(handsSeed_, [this] { return static_cast<uint64_t>(frame_) / kFramesPerSecond; });
        if (!harness_.MakeGameFolder(gameFolder) || !CopySaves(gameFolder, harness_))
            return Fail("no game folder copied from " + gameFolder);
        if (!harness_.Start(&clock_))
            return Fail("the game did not start (exit code " + std::to_string(harness_.ExitCode()) + ")");
        // Comes after the two early returns, so a start whose game never ran is neither counted
        // here nor listed in perStart.
        ++result_.starts;
        // After a failed frame the break leaves frame_ at that frame's number.
        for (frame_ = 0; frame_ < frames && result_.failure.empty(); ++frame_) {
            if (!Frame()) break;
        }
        // Also reached after a failed frame, so the result keeps what the run had reached by then.
        result_.reach.Add(start_.reach);
        result_.perStart.push_back(start_);
        if (options_.startDone) options_.startDone(start_);
        // A game that has already ended by itself needs no request to quit.
        if (!harness_.Running()) return;
        harness_.HoldKeys({});
        harness_.Quit();
    }

private:
    void Fail(const std::string& why) {
        std::ostringstream out;
        out << "seed " << seed_ << ", " << start_.name << ", frame " << frame_ << ": " << why;
        // Setting this text is what marks the whole soak as failed: Run's loop and the loop over
        // the starts both go on only while it is empty.
        result_.failure = out.str();
    }

    // The keys of the frame: the title's way to the slot, a wait for the map, or the hands.
    std::vector<int> Keys(const MapSceneEntity& map) {
        // Any scene other than the title ends the continuing phase and begins the arriving one. If
        // the fade level is already 0, the next test ends that phase too, within the same call.
        if (continuing_ && map.SceneId != scene::kTitle) {
            continuing_ = false;
            arriving_ = true;
        }
        // The party stands before an event once the map has faded in: it faces up and confirms.
        if (arriving_ && map.mapHeader.fadeLevel == 0) {
            arriving_ = false;
            hands_.FaceUpAndConfirm();
        }
        if (continuing_) return TitleKeysToSlot(map.windowState, slot_, frame_);
        if (arriving_) return {};
        // A new game has both phase flags false from its first frame, so the hands play the title
        // as well. Hands() is read before and after Next, and only the difference is added to the
        // total over all starts.
        const int before = hands_.Hands();
        std::vector<int> keys = hands_.Next(map, *g_pGame->pBattleScene);
        result_.keyChanges += hands_.Hands() - before;
        return keys;
    }

    bool Frame() {
        const MapSceneEntity& map = *g_pGame->pMapScene;
        // Both waiting phases share this limit. Frame numbers begin at 0, so a run of 1500 frames
        // or fewer ends before it can fail here.
        if ((continuing_ || arriving_) && frame_ >= kMostFramesToContinue) {
            Fail("the title never continued the saved game");
            return false;
        }
        // The order matters: the keys and the reach notes need the state before the step, and the
        // keys must be held before the step that reads them.
        const std::vector<int> keys = Keys(map);
        reachWatch_.BeforeFrame(map, keys);
        harness_.HoldKeys(keys);
        if (!harness_.Step(1)) {
            Fail("the game ended (exit code " + std::to_string(harness_.ExitCode()) + ")");
            return false;
        }
        ++result_.framesRun;
        ++start_.frames;
        // Called ahead of the checks, so the observer also sees the frame that breaks a rule.
        if (options_.afterFrame) options_.afterFrame(*g_pGame);
        return Check(keys);
    }

    bool Check(const std::vector<int>& keys) {
        const MapSceneEntity& now = *g_pGame->pMapScene;
        const int32_t scene = now.SceneId;
        if (scene == scene::kMap && now.windowState.menuState != 0) ++result_.menuFrames;
        if (scene == scene::kMap && now.windowState.messageState != 0) ++result_.messageFrames;
        if (scene == scene::kBattle) ++result_.battleFrames;
        if (scene == scene::kBattle && now.roundActive == 0 && now.windowState.targetState == 0)
            ++result_.commandFrames;
        // Reach is noted before the rules are tested, so that a failing frame still adds what it
        // reached.
        reachWatch_.AfterFrame(now, *g_pGame->pBattleScene);
        const std::string broken = BrokenRule(*g_pGame);
        if (!broken.empty()) {
            Fail(broken);
            return false;
        }
        // The stuck watch is left out while no hands play, since those phases send few keys or
        // none; the limit in Frame ends them instead.
        if (continuing_ || arriving_) return true;
        // Half-way to a stuck game every key is tried on its own.
        if (watch_.StillFrames() == options_.stuckFrames / 2) hands_.TryEveryKey();
        if (watch_.Stuck(keys, *g_pGame)) {
            std::ostringstream out;
            // The still frames include the current one: at frame 999 with 300 still frames, the
            // first of them is 999 + 1 - 300 = 700.
            out << "stuck since frame " << frame_ + 1 - watch_.StillFrames()
                << ": no key changed anything for " << watch_.StillFrames() << " frames ("
                << StuckScene(*g_pGame) << ")";
            Fail(out.str());
            return false;
        }
        return true;
    }

    uint32_t seed_;
    uint32_t handsSeed_;
    int slot_;
    // The options and the result are held by reference and must outlive the run; the callers below
    // keep both alive over the whole statement.
    const SoakOptions& options_;
    SoakResult& result_;
    // Must stay declared before reachWatch_, which is constructed with a reference to its reach.
    SoakStart start_;
    // Declared before harness_, which receives its address in Start. Members are destroyed in
    // reverse order, so the clock outlives the harness.
    SoakClock clock_;
    GameHarness harness_;
    KeyHands hands_;
    StuckWatch watch_;
    ReachWatch reachWatch_;
    bool continuing_;
    bool arriving_ = false;
    int frame_ = 0;
};

// Lists the set bits inside one pair of brackets: bits 0 and 2 give "name[0 2]", and an empty mask
// writes nothing. A write position above 0 means that an item came before, so a space is needed.
void AddBits(std::ostringstream& out, uint32_t bits, const char* name) {
    if (bits == 0) return;
    out << (out.tellp() > 0 ? " " : "") << name << "[";
    bool first = true;
    for (int n = 0; n < 32; ++n) {
        if ((bits & (1u << n)) == 0) continue;
        out << (first ? "" : " ") << n;
        first = false;
    }
    out << "]";
}

void AddWord(std::ostringstream& out, bool reached, const char* name) {
    if (reached) out << (out.tellp() > 0 ? " " : "") << name;
}

void AddCount(std::ostringstream& out, int count, const char* name) {
    if (count > 0) out << (out.tellp() > 0 ? " " : "") << name << "(" << count << ")";
}

// Each of the first `count` bits that is not set, as "name[n]".
void AddMissingBits(std::ostringstream& out, uint32_t bits, int count, const char* name) {
    // Unlike AddBits, this writes one item for each bit: with bits 0 and 2 set and a count of 4,
    // it gives "name[1] name[3]".
    for (int n = 0; n < count; ++n) {
        if ((bits & (1u << n)) == 0) out << (out.tellp() > 0 ? " " : "") << name << "[" << n << "]";
    }
}

}  // namespace

// Masks and flags are joined and counters are summed, so the order in which the starts are merged
// does not change the total.
void SoakReach::Add(const SoakReach& more) {
    scenes |= more.scenes;
    fieldMenuPages |= more.fieldMenuPages;
    fieldMenu = fieldMenu || more.fieldMenu;
    shop = shop || more.shop;
    inn = inn || more.inn;
    battles += more.battles;
    battleCommands |= more.battleCommands;
    targets |= more.targets;
    menuStates |= more.menuStates;
    pressedTogether |= more.pressedTogether;
    helpWindow = helpWindow || more.helpWindow;
    victories += more.victories;
    escapes += more.escapes;
    defeats += more.defeats;
    dropsPage = dropsPage || more.dropsPage;
    levelUpPage = levelUpPage || more.levelUpPage;
    endPicture = endPicture || more.endPicture;
}

std::string SoakReach::Describe() const {
    std::ostringstream out;
    // Only the title and the map are named from the scenes mask; battles and the end picture show
    // through their own fields below.
    AddWord(out, (scenes & (1u << scene::kTitle)) != 0, "title");
    AddWord(out, (scenes & (1u << scene::kMap)) != 0, "map");
    AddWord(out, fieldMenu, "field-menu");
    AddBits(out, fieldMenuPages, "pages");
    AddWord(out, shop, "shop");
    AddWord(out, inn, "inn");
    AddCount(out, battles, "battles");
    AddBits(out, battleCommands, "commands");
    AddBits(out, targets, "targets");
    AddBits(out, menuStates, "menu-states");
    AddBits(out, pressedTogether, "confirm+cancel-in");
    AddWord(out, helpWindow, "help-window");
    AddCount(out, victories, "victories");
    AddCount(out, escapes, "escapes");
    AddCount(out, defeats, "defeats");
    AddWord(out, dropsPage, "drops-page");
    AddWord(out, levelUpPage, "level-up-page");
    AddWord(out, endPicture, "end-picture");
    return out.str();
}

std::string SoakReach::Missing() const {
    // Stays empty when nothing is missing. The menu states and the keys pressed together are not
    // listed here, though Describe shows them.
    std::ostringstream out;
    AddWord(out, (scenes & (1u << scene::kTitle)) == 0, "title");
    AddWord(out, (scenes & (1u << scene::kMap)) == 0, "map");
    AddWord(out, !fieldMenu, "field-menu");
    AddMissingBits(out, fieldMenuPages, kFieldMenuCommands, "pages");
    AddWord(out, !shop, "shop");
    AddWord(out, !inn, "inn");
    AddWord(out, battles == 0, "battles");
    AddMissingBits(out, battleCommands, battle::kCommandChoices, "commands");
    AddMissingBits(out, targets, kTargetKinds, "targets");
    AddWord(out, !helpWindow, "help-window");
    AddWord(out, victories == 0, "victories");
    AddWord(out, escapes == 0, "escapes");
    AddWord(out, defeats == 0, "defeats");
    AddWord(out, !dropsPage, "drops-page");
    AddWord(out, !levelUpPage, "level-up-page");
    AddWord(out, !endPicture, "end-picture");
    return out.str();
}

// Uses the seed unchanged for the hands, as the first start of RunGameSoakFromEveryStart does.
SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames, const SoakOptions& options) {
    SoakResult result;
    SoakRun(seed, seed, kNewGame, options, result).Run(gameFolder, frames);
    return result;
}

SoakResult RunGameSoakFromEveryStart(const std::string& gameFolder, uint32_t seed, int frames,
                                     const SoakOptions& options) {
    SoakResult result;
    std::vector<int> starts;
    if (options.newGame) starts.push_back(kNewGame);
    for (int slot : SaveSlotsIn(gameFolder)) starts.push_back(slot);
    // Guards the division below against zero starts. The caller then gets a result with no failure
    // and no frames run.
    if (starts.empty()) return result;
    const int share = frames / static_cast<int>(starts.size());
    for (size_t i = 0; i < starts.size() && result.failure.empty(); ++i) {
        // The first start takes the remainder: 10000 frames over 3 starts give a share of 3333,
        // and the first runs 10000 - 3333 * 2 = 3334.
        const int runFrames = i == 0 ? frames - share * static_cast<int>(starts.size() - 1) : share;
        // Each start its own keys, all from the one seed.
        const uint32_t handsSeed = seed + static_cast<uint32_t>(i) * 7919u;
        // The temporary run is destroyed at the end of this statement, so its harness and its seed
        // function are gone before the next start begins.
        SoakRun(seed, handsSeed, starts[i], options, result).Run(gameFolder, runFrames);
    }
    return result;
}

}  // namespace fuzzentry
