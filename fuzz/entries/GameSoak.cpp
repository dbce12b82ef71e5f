#include "fuzz/entries/GameSoak.h"

#include <random>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "platform/Clock.h"
#include "state/MapSceneEntity.h"

namespace fuzzentry {

namespace {

// The keys the game reads: the four directions and the eight buttons. Esc, which closes the window,
// is never pressed.
constexpr int kGameKeys[] = {0x26, 0x28, 0x25, 0x27, 'Z', 'X', 'A', 'S', 'C', 'V', 'D', 'F'};
constexpr int kConfirmKey = 'Z';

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
    const int32_t states[] = {w.messageState,    w.menuState,        w.memberState,  w.pageState,
                              w.targetState,     w.actionState,      w.confirmState, w.shopState,
                              w.shopAmountState, w.shopConfirmState, w.shopListState};
    for (const int32_t state : states) {
        if (!WindowStateValue(state)) return out << "window state " << state, out.str();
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

}  // namespace

SoakResult RunGameSoak(const std::string& gameFolder, uint32_t seed, int frames) {
    SoakResult result;
    SoakClock clock;
    GameHarness harness;
    if (!harness.MakeGameFolder(gameFolder)) {
        result.failure = "no game folder copied from " + gameFolder;
        return result;
    }
    if (!harness.Start(&clock)) {
        result.failure = "the game did not start (exit code " + std::to_string(harness.ExitCode()) + ")";
        return result;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> holdFrames(1, 40);
    int holdLeft = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (holdLeft-- <= 0) {
            // A new hand on the keys: often nothing, often one key, sometimes a few at once.
            std::vector<int> held;
            const int roll = percent(random);
            if (roll >= 30) {
                const int count = roll < 80 ? 1 : 2 + percent(random) % 2;
                for (int i = 0; i < count; ++i)
                    held.push_back(kGameKeys[percent(random) % std::size(kGameKeys)]);
                // Confirm comes more often than any other key, so the menus and talks get through.
                if (percent(random) < 25) held.push_back(kConfirmKey);
            }
            harness.HoldKeys(held);
            holdLeft = holdFrames(random);
            ++result.keyChanges;
        }
        if (!harness.Step(1)) {
            result.failure = "the game ended at frame " + std::to_string(frame) + " (exit code " +
                             std::to_string(harness.ExitCode()) + ")";
            return result;
        }
        ++result.framesRun;
        const int32_t scene = g_pGame->pMapScene->SceneId;
        if (scene >= 0 && scene < 32) result.scenesSeen |= 1u << scene;
        const WindowState& windows = g_pGame->pMapScene->windowState;
        if (scene == 4 && windows.menuState != 0) ++result.menuFrames;
        if (scene == 4 && windows.messageState != 0) ++result.messageFrames;
        const std::string broken = BrokenRule(*g_pGame);
        if (!broken.empty()) {
            result.failure = "frame " + std::to_string(frame) + ": " + broken;
            return result;
        }
    }
    harness.HoldKeys({});
    harness.Quit();
    return result;
}

}  // namespace fuzzentry
