#include "fuzz/entries/GameSoak.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "field/CEvent001Tables.h"
#include "media/CDx_Gr.h"
#include "platform/Clock.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"

namespace fuzzentry {

namespace {

// The keys the game reads: the four directions and the eight buttons. Esc, which closes the window,
// is never pressed.
constexpr int kUp = 0x26;
constexpr int kDown = 0x28;
constexpr int kLeft = 0x25;
constexpr int kRight = 0x27;
constexpr int kConfirmKey = 'Z';
constexpr int kCancelKey = 'X';
constexpr int kMenuKey = 'A';
constexpr int kGameKeys[] = {kUp,      kDown, kLeft, kRight, kConfirmKey, kCancelKey,
                             kMenuKey, 'S',   'C',   'V',    'D',         'F'};
constexpr int kDirections[] = {kUp, kDown, kLeft, kRight};
constexpr int kTogether[] = {kConfirmKey, kCancelKey, kMenuKey, 'S', kUp, kDown, kLeft, kRight};

constexpr int kFirstMapId = 900;
constexpr int kLastMapId = 917;
constexpr int kPixelsPerCell = 48;
constexpr int kMostRepeat = 56;
constexpr int kMostProgress = 8;
constexpr int kLastTrack = 63;

// Frames run as fast as they can: the clock moves only when the game sleeps or reads the counter.
class SoakClock final : public platform::Clock {
public:
    uint32_t Milliseconds() override { return static_cast<uint32_t>(micros_ / 1000); }
    uint64_t Counter() override {
        micros_ += 10;
        return micros_;
    }
    uint64_t CounterFrequency() override { return 1000000; }
    void Sleep(uint32_t milliseconds) override {
        micros_ = milliseconds == 0 ? micros_ + 100 : (micros_ / 1000 + milliseconds) * 1000;
    }
    uint64_t WallSeconds() override { return 1700000000u + micros_ / 1000000; }

private:
    uint64_t micros_ = 0;
};

bool In(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

bool WindowStateValue(int32_t state) {
    return state == -1 || state == 0 || state == 1 || state == 2 || state == 4 || state == 8 || state == 16;
}

// In battle the command window's state is the command input's: 0, 1, 2, 4 to 11, 15 and 16.
bool BattleMenuState(int32_t state) {
    return WindowStateValue(state) || (state >= 5 && state <= 11) || state == 15;
}

// The first broken rule of the world after a frame, or an empty text.
std::string BrokenRule(const Game& game) {
    const MapSceneEntity& map = *game.pMapScene;
    const System& system = *game.pSystem;
    std::ostringstream out;
    const int32_t scene = map.SceneId;
    if (scene != 1 && scene != 3 && scene != 4 && scene != 5) return out << "SceneId " << scene, out.str();
    if (!In(map.partyCount, 0, kPartySlotCount)) return out << "partyCount " << map.partyCount, out.str();
    for (int k = 0; k < kPartySlotCount; ++k) {
        if (!In(map.roster[k], 0, kCharacterCount - 1))
            return out << "roster[" << k << "] " << map.roster[k], out.str();
    }
    if (!In(map.inventoryCount, 0, kInventoryCapacity))
        return out << "inventoryCount " << map.inventoryCount, out.str();
    for (int e = 0; e < map.inventoryCount; ++e) {
        if (!In(map.InventoryList[e].itemId, 0, kItemCount - 1))
            return out << "InventoryList[" << e << "] item " << map.InventoryList[e].itemId, out.str();
        if (map.inventoryQuantity[e] < 0)
            return out << "inventoryQuantity[" << e << "] " << map.inventoryQuantity[e], out.str();
    }
    for (int c = 0; c < kCharacterCount; ++c) {
        const CharacterRecord& character = map.characters[c];
        if (!In(map.spellCount[c], 0, kSpellListCapacity))
            return out << "spellCount[" << c << "] " << map.spellCount[c], out.str();
        for (int k = 0; k < map.spellCount[c]; ++k) {
            if (!In(map.SpellList[c][k].spellId, 0, kMagicCount - 1))
                return out << "SpellList[" << c << "][" << k << "] " << map.SpellList[c][k].spellId,
                       out.str();
        }
        if (!In(character.weaponItem, 0, kItemCount - 1))
            return out << "weapon of " << c << " " << character.weaponItem, out.str();
        for (const int32_t armour : character.armourItems) {
            if (!In(armour, 0, kItemCount - 1)) return out << "armour of " << c << " " << armour, out.str();
        }
    }
    if (map.gold < 0) return out << "gold " << map.gold, out.str();
    if (map.mapId != 0 && !In(map.mapId, kFirstMapId, kLastMapId))
        return out << "mapId " << map.mapId, out.str();

    const WindowState& w = map.windowState;
    const std::pair<const char*, int32_t> states[] = {
        {"messageState", w.messageState},       {"menuState", w.menuState},
        {"memberState", w.memberState},         {"pageState", w.pageState},
        {"targetState", w.targetState},         {"actionState", w.actionState},
        {"confirmState", w.confirmState},       {"shopState", w.shopState},
        {"shopAmountState", w.shopAmountState}, {"shopConfirmState", w.shopConfirmState},
        {"shopListState", w.shopListState}};
    for (const auto& [name, state] : states) {
        // The shop's main window also waits in state 5 after handing the keys to a sub-window.
        const bool shopHandOver = state == 5 && name == std::string_view("shopState");
        const bool battleCommand =
            scene == 3 && name == std::string_view("menuState") && BattleMenuState(state);
        if (!WindowStateValue(state) && !shopHandOver && !battleCommand)
            return out << name << " " << state, out.str();
    }
    const int32_t progress[] = {w.menuProgress,   w.memberProgress, w.pageProgress,
                                w.targetProgress, w.actionProgress, w.confirmProgress};
    for (const int32_t p : progress) {
        if (!In(p, 0, kMostProgress)) return out << "open progress " << p, out.str();
    }
    const int32_t repeats[] = {w.menuRepeat,   w.memberRepeat,     w.listRowRepeat,    w.targetRowRepeat,
                               w.shopRepeat,   w.shopAmountRepeat, w.listColumnRepeat, w.targetColumnRepeat,
                               w.actionRepeat, w.confirmRepeat};
    for (const int32_t r : repeats) {
        if (!In(r, 0, kMostRepeat)) return out << "key-repeat counter " << r, out.str();
    }

    const MapHeader& header = map.mapHeader;
    if (header.mapWidth < 0 || header.mapHeight < 0)
        return out << "map size " << header.mapWidth << " x " << header.mapHeight, out.str();
    if (header.mapCells != nullptr && scene == 4) {
        const int64_t right = static_cast<int64_t>(header.mapWidth) * kPixelsPerCell;
        const int64_t bottom = static_cast<int64_t>(header.mapHeight) * kPixelsPerCell;
        for (int n = 0; n < kMapObjectCount; ++n) {
            const MapObject& object = map.mapObjects[n];
            if (n != 0 && object.fixedMotion != 0) continue;
            if (object.worldX < 0 || object.worldX > right || object.worldY < 0 || object.worldY > bottom)
                return out << "map object " << n << " at " << object.worldX << ", " << object.worldY
                           << " outside " << right << " x " << bottom,
                       out.str();
        }
    }
    if (game.pRenderer->spriteCount > CDx_Gr::kSpriteLimit)
        return out << "sprites " << game.pRenderer->spriteCount, out.str();
    if (!In(system.runtime.bgmTrack, 0, kLastTrack))
        return out << "bgmTrack " << system.runtime.bgmTrack, out.str();
    return {};
}

constexpr int kNewGame = -1;
constexpr int kWindowActive = 4;
constexpr int kTitleEntryContinue = 1;
constexpr int kTitleSlotColumns = 2;
constexpr int kMostFramesToContinue = 1500;
constexpr int kBattleCommands = 6;

// The hands on the keys, one after another from a seed: each hand is a few steps, each holding or
// tapping keys for a while. A tap is two frames held and two released, so that every press is a new
// one.
class KeyHands {
public:
    explicit KeyHands(uint32_t seed) : random_(seed) {}

    // A run that stands before an event starts by facing it (up) and confirming its talk, answering
    // its questions either way.
    void FaceUpAndConfirm() {
        steps_.clear();
        Hold({}, 30);  // the map settles after its fade
        Tap({kUp}, 8);
        AnswerTalk(10);
    }

    // The keys of the next frame; a new hand fits the scene it starts in.
    std::vector<int> Next(int32_t scene) {
        while (steps_.empty() || steps_.front().frames <= 0) {
            if (!steps_.empty()) steps_.pop_front();
            if (steps_.empty()) scene == 3 ? NewBattleHand() : NewHand();
        }
        Step& step = steps_.front();
        --step.frames;
        if (!step.tap) return step.keys;
        return (step.phase++ / 2) % 2 == 0 ? step.keys : std::vector<int>{};
    }
    int Hands() const { return hands_; }

private:
    struct Step {
        std::vector<int> keys;
        int frames;
        bool tap;
        int phase = 0;
    };

    int Roll(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <size_t N>
    int Pick(const int (&keys)[N]) {
        return keys[Roll(0, static_cast<int>(N) - 1)];
    }
    void Tap(std::vector<int> keys, int frames) { steps_.push_back({std::move(keys), frames, true}); }
    void Hold(std::vector<int> keys, int frames) { steps_.push_back({std::move(keys), frames, false}); }
    // Confirm taps with a move down between them, so that a question's cursor lands on either answer.
    void AnswerTalk(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Tap({kConfirmKey}, 12);
            Tap({kDown}, 4);
        }
    }
    // The field menu opened, its cursor moved down to a command, the command confirmed and its page
    // worked a little, and everything closed again.
    void FieldMenuTour() {
        Tap({kMenuKey}, 4);
        Hold({}, 12);
        Tap({kDown}, 4 * Roll(0, 8));
        Tap({kConfirmKey}, Roll(8, 40));
        Tap({Pick(kDirections)}, Roll(0, 12));
        Tap({kConfirmKey}, Roll(0, 12));
        Tap({kCancelKey}, 24);
    }
    // In battle mostly confirm, with moves down between (other commands, other targets) and now and
    // then cancel or keys together, so that every command and the result pages come.
    void NewBattleHand() {
        ++hands_;
        const int roll = Roll(0, 99);
        if (roll < 45) return Tap({kConfirmKey}, Roll(20, 80));
        if (roll < 65) return AnswerTalk(Roll(1, 6));
        if (roll < 75) return Tap({Pick(kDirections)}, Roll(4, 16));
        if (roll < 85) return Hold({kConfirmKey, Pick(kTogether)}, Roll(2, 30));
        if (roll < 95) return Tap({kCancelKey}, Roll(4, 12));
        return Hold({}, Roll(5, 20));
    }
    void NewHand() {
        ++hands_;
        const int roll = Roll(0, 99);
        if (roll < 20) return Tap({kConfirmKey}, Roll(20, 120));  // talks, menus and battles get through
        if (roll < 35) return AnswerTalk(Roll(2, 8));
        if (roll < 45) return Tap({Pick(kDirections)}, Roll(6, 30));
        if (roll < 50) return Tap({kCancelKey}, Roll(6, 20));
        if (roll < 65) {
            // Keys held together, often confirm with another button.
            std::vector<int> keys;
            if (Roll(0, 99) < 60) keys.push_back(kConfirmKey);
            const int more = Roll(1, 2);
            for (int i = 0; i < more; ++i) keys.push_back(Pick(kTogether));
            return Hold(std::move(keys), Roll(2, 40));
        }
        if (roll < 72) return FieldMenuTour();
        if (roll < 92) return Hold({Pick(kGameKeys)}, Roll(1, 60));  // walks, and any button
        return Hold({}, Roll(5, 30));
    }

    std::mt19937 random_;
    std::deque<Step> steps_;
    int hands_ = 0;
};

// The title's keys that continue the game of a slot: the entry cursor to Continue, confirm, the slot
// cursor to the slot, confirm; taps, two frames held and two released.
std::vector<int> TitleKeysToSlot(const WindowState& w, int slot, int frame) {
    if ((frame / 2) % 2 == 1) return {};
    if (w.pageState == kWindowActive) {
        const int row = slot / kTitleSlotColumns;
        const int column = slot % kTitleSlotColumns;
        if (w.listRow != row) return {w.listRow < row ? kDown : kUp};
        if (w.listColumn != column) return {w.listColumn < column ? kRight : kLeft};
        return {kConfirmKey};
    }
    if (w.pageState != 0) return {};
    return {w.memberCursor != kTitleEntryContinue ? kDown : kConfirmKey};
}

// What the frame just run shows of the scenes.
void Observe(const MapSceneEntity& map, SoakReach& reach, int32_t* lastRoundActive) {
    const int32_t scene = map.SceneId;
    if (scene >= 0 && scene < 32) reach.scenes |= 1u << scene;
    const WindowState& w = map.windowState;
    if (scene == 4) {
        if (w.menuState == kWindowActive) {
            reach.fieldMenu = true;
            const bool pageUp = w.pageState == kWindowActive || w.memberState == kWindowActive;
            if (pageUp && w.menuCursor >= 0 && w.menuCursor < 32) reach.fieldMenuPages |= 1u << w.menuCursor;
        }
        if (map.shopActive == 1 && w.shopState == kWindowActive) reach.shop = true;
        if (map.mapId == eventtables::kInnMap && w.messageState >= 1 &&
            map.messageTextState.talkMessage == eventtables::kInnQuestion)
            reach.inn = true;
    }
    if (scene == 3) {
        if (map.roundActive == 1 && *lastRoundActive == 0) {
            const int members = std::min(map.partyCount, kPartySlotCount);
            for (int k = 0; k < members; ++k) {
                const int32_t command = map.battleCommand[k];
                if (command >= 0 && command < kBattleCommands) reach.battleCommands |= 1u << command;
            }
        }
        if (w.targetState != 0) reach.resultPages = true;
    }
    *lastRoundActive = scene == 3 ? map.roundActive : 0;
    if (scene == 5) reach.endPicture = true;
}

// The save files of a folder, by slot (0 for "save0001.dat").
std::vector<int> SaveSlotsIn(const std::string& folder) {
    std::vector<int> slots;
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        char name[32];
        std::snprintf(name, sizeof name, "save%04d.dat", slot + 1);
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / name, error))
            slots.push_back(slot);
    }
    return slots;
}

bool CopySaves(const std::string& from, const GameHarness& harness) {
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("save", 0) != 0 || entry.path().extension() != ".dat") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (!harness.WriteFile(name, bytes)) return false;
    }
    return true;
}

// One run: from the title's new game (slot kNewGame) or continued from a slot's save.
void RunSoak(const std::string& gameFolder, uint32_t seed, int frames, int slot, SoakResult& result) {
    SoakClock clock;
    GameHarness harness;
    if (!harness.MakeGameFolder(gameFolder) || !CopySaves(gameFolder, harness)) {
        result.failure = "no game folder copied from " + gameFolder;
        return;
    }
    if (!harness.Start(&clock)) {
        result.failure = "the game did not start (exit code " + std::to_string(harness.ExitCode()) + ")";
        return;
    }
    ++result.starts;
    KeyHands hands(seed);
    bool continuing = slot != kNewGame;
    bool arriving = false;
    int32_t lastRoundActive = 0;
    const std::string start = slot == kNewGame ? "new game" : "slot " + std::to_string(slot + 1);
    for (int frame = 0; frame < frames; ++frame) {
        MapSceneEntity& map = *g_pGame->pMapScene;
        if (continuing && map.SceneId != 1) {
            continuing = false;
            arriving = true;
        }
        // The party stands before an event once the map has faded in: it faces up and confirms.
        if (arriving && map.mapHeader.fadeLevel == 0) {
            arriving = false;
            hands.FaceUpAndConfirm();
        }
        if (continuing || arriving) {
            if (frame >= kMostFramesToContinue) {
                result.failure = start + ": the title never continued the saved game";
                return;
            }
            harness.HoldKeys(continuing ? TitleKeysToSlot(map.windowState, slot, frame) : std::vector<int>{});
        } else {
            const int before = hands.Hands();
            harness.HoldKeys(hands.Next(map.SceneId));
            result.keyChanges += hands.Hands() - before;
        }
        if (!harness.Step(1)) {
            result.failure = start + ": the game ended at frame " + std::to_string(frame) + " (exit code " +
                             std::to_string(harness.ExitCode()) + ")";
            return;
        }
        ++result.framesRun;
        const MapSceneEntity& now = *g_pGame->pMapScene;
        const int32_t scene = now.SceneId;
        if (scene >= 0 && scene < 32) result.scenesSeen |= 1u << scene;
        if (scene == 4 && now.windowState.menuState != 0) ++result.menuFrames;
        if (scene == 4 && now.windowState.messageState != 0) ++result.messageFrames;
        Observe(now, result.reach, &lastRoundActive);
        const std::string broken = BrokenRule(*g_pGame);
        if (!broken.empty()) {
            result.failure = start + ", frame " + std::to_string(frame) + ": " + broken;
            return;
        }
    }
    harness.HoldKeys({});
    harness.Quit();
}

}  // namespace

std::string SoakReach::Describe() const {
    std::ostringstream out;
    auto word = [&out](bool reached, const char* name) {
        if (reached) out << (out.tellp() > 0 ? " " : "") << name;
    };
    auto numbers = [&out](uint32_t bits, const char* name) {
        if (bits == 0) return;
        out << (out.tellp() > 0 ? " " : "") << name << "[";
        bool first = true;
        for (int n = 0; n < 32; ++n) {
            if ((bits & (1u << n)) == 0) continue;
            out << (first ? "" : " ") << n;
            first = false;
        }
        out << "]";
    };
    word((scenes & (1u << 1)) != 0, "title");
    word((scenes & (1u << 4)) != 0, "map");
    word(fieldMenu, "field-menu");
    numbers(fieldMenuPages, "pages");
    word(shop, "shop");
    word(inn, "inn");
    word((scenes & (1u << 3)) != 0, "battle");
    numbers(battleCommands, "commands");
    word(resultPages, "result-pages");
    word(endPicture, "end-picture");
    return out.str();
}

SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames) {
    SoakResult result;
    RunSoak(gameFolder, seed, frames, kNewGame, result);
    return result;
}

SoakResult RunGameSoakFromEveryStart(const std::string& gameFolder, uint32_t seed, int frames) {
    SoakResult result;
    std::vector<int> starts = {kNewGame};
    for (int slot : SaveSlotsIn(gameFolder)) starts.push_back(slot);
    const int share = frames / static_cast<int>(starts.size());
    for (size_t i = 0; i < starts.size() && result.failure.empty(); ++i) {
        const int runFrames = i == 0 ? frames - share * static_cast<int>(starts.size() - 1) : share;
        // Each start its own keys, all from the one seed.
        RunSoak(gameFolder, seed + static_cast<uint32_t>(i) * 7919u, runFrames, starts[i], result);
    }
    return result;
}

}  // namespace fuzzentry
