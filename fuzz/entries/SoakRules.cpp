/*
 * Checks the game's state against fixed ranges and puts the first value found outside them into
 * words. BrokenRule is the way in: it gathers the texts of four helpers, for the world, the
 * windows, the map's objects and the battle, then tests the sprite count and the music track
 * itself. An empty text means that nothing was broken, so a helper returns one when its checks
 * pass or do not apply to the scene.
 */
#include "fuzz/entries/SoakRules.h"

#include <sstream>
#include <string_view>
#include <utility>

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleCodes.h"
#include "media/CDx_Gr.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"

namespace fuzzentry {

namespace {

// Both ends are valid ids: 900 and 917 pass, 918 is reported. WorldRule lets 0 through separately.
constexpr int kFirstMapId = 900;
constexpr int kLastMapId = 917;
constexpr int kMostRepeat = 56;
constexpr int kMostProgress = 8;
constexpr int kLastTrack = 63;

// Both ends are included, so a limit on an index is passed as the table size minus one, and a
// limit on a count as the size itself.
bool In(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

bool WindowStateValue(int32_t state) {
    // Single values, not a range: 3 and 5 to 7 fail although they lie between accepted states.
    return state == -1 || state == 0 || state == 1 || state == 2 || state == 4 || state == 8 || state == 16;
}

// In battle the command window's state is the command input's: 0, 1, 2, 4 to 11, 15 and 16.
bool BattleMenuState(int32_t state) {
    // -1 passes here as well, by way of WindowStateValue.
    return WindowStateValue(state) || (state >= battle::kMenuCommand && state <= battle::kMenuListClosing) ||
           state == battle::kMenuChosen;
}

// Ends the comma expressions in the return statements: the output to the stream runs first, then
// this hands back the finished text as the result.
std::string Said(std::ostringstream& out) {
    return out.str();
}

// The party, its characters' spells and equipment, the inventory, the gold and the map.
std::string WorldRule(const MapSceneEntity& map) {
    std::ostringstream out;
    const int32_t scene = map.SceneId;
    if (scene != scene::kTitle && scene != scene::kBattle && scene != scene::kMap &&
        scene != scene::kEndPicture)
        return out << "SceneId " << scene, Said(out);
    if (!In(map.partyCount, 0, kPartySlotCount)) return out << "partyCount " << map.partyCount, Said(out);
    // Every slot is checked, not just the leading partyCount ones, so an unused slot must hold a
    // valid character number too.
    for (int k = 0; k < kPartySlotCount; ++k) {
        if (!In(map.roster[k], 0, kCharacterCount - 1))
            return out << "roster[" << k << "] " << map.roster[k], Said(out);
    }
    // Has to come before the loop below, which takes inventoryCount as its bound: an oversized
    // count could lead it past the end of the lists.
    if (!In(map.inventoryCount, 0, kInventoryCapacity))
        return out << "inventoryCount " << map.inventoryCount, Said(out);
    for (int e = 0; e < map.inventoryCount; ++e) {
        if (!In(map.InventoryList[e].itemId, 0, kItemCount - 1))
            return out << "InventoryList[" << e << "] item " << map.InventoryList[e].itemId, Said(out);
        if (map.inventoryQuantity[e] < 0)
            return out << "inventoryQuantity[" << e << "] " << map.inventoryQuantity[e], Said(out);
    }
    // Characters outside the party are checked too. As with the inventory, each spellCount is
    // tested before it bounds a loop.
    for (int c = 0; c < kCharacterCount; ++c) {
        const CharacterRecord& character = map.characters[c];
        if (!In(map.spellCount[c], 0, kSpellListCapacity))
            return out << "spellCount[" << c << "] " << map.spellCount[c], Said(out);
        for (int k = 0; k < map.spellCount[c]; ++k) {
            if (!In(map.SpellList[c][k].spellId, 0, kMagicCount - 1))
                return out << "SpellList[" << c << "][" << k << "] " << map.SpellList[c][k].spellId,
                       Said(out);
        }
        if (!In(character.weaponItem, 0, kItemCount - 1))
            return out << "weapon of " << c << " " << character.weaponItem, Said(out);
        for (const int32_t armour : character.armourItems) {
            if (!In(armour, 0, kItemCount - 1)) return out << "armour of " << c << " " << armour, Said(out);
        }
    }
    if (map.gold < 0) return out << "gold " << map.gold, Said(out);
    if (map.mapId != 0 && !In(map.mapId, kFirstMapId, kLastMapId))
        return out << "mapId " << map.mapId, Said(out);
    return {};
}

// Window states, open progress and key-repeat counters.
std::string WindowRule(const MapSceneEntity& map) {
    std::ostringstream out;
    const WindowState& w = map.windowState;
    // Each state carries its name, both for the report and to pick out the exceptions in the loop
    // below.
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
        // The exceptions go by window as well as by value: 5 is accepted for shopState in every
        // scene, but for messageState in none. The names are compared as string_view so that the
        // letters are compared, not the pointers.
        const bool inBattle = map.SceneId == scene::kBattle;
        const bool battleCommand =
            inBattle && name == std::string_view("menuState") && BattleMenuState(state);
        // In battle the result window counts its pages.
        const bool resultPage =
            inBattle && name == std::string_view("targetState") && In(state, 0, battle::kLeavePage);
        if (!WindowStateValue(state) && !shopHandOver && !battleCommand && !resultPage)
            return out << name << " " << state, Said(out);
    }
    const int32_t progress[] = {w.menuProgress,   w.memberProgress, w.pageProgress,
                                w.targetProgress, w.actionProgress, w.confirmProgress};
    for (const int32_t p : progress) {
        // 8 still passes, while 9 or -1 is reported. The text gives the value but not which window
        // it came from.
        if (!In(p, 0, kMostProgress)) return out << "open progress " << p, Said(out);
    }
    const int32_t repeats[] = {w.menuRepeat,   w.memberRepeat,     w.listRowRepeat,    w.targetRowRepeat,
                               w.shopRepeat,   w.shopAmountRepeat, w.listColumnRepeat, w.targetColumnRepeat,
                               w.actionRepeat, w.confirmRepeat};
    for (const int32_t r : repeats) {
        if (!In(r, 0, kMostRepeat)) return out << "key-repeat counter " << r, Said(out);
    }
    return {};
}

// On the map every object that walks stays on it.
std::string MapObjectRule(const MapSceneEntity& map) {
    std::ostringstream out;
    const MapHeader& header = map.mapHeader;
    // Tested before the early return below, so a negative size is reported in any scene, even when
    // there are no cells.
    if (header.mapWidth < 0 || header.mapHeight < 0)
        return out << "map size " << header.mapWidth << " x " << header.mapHeight, Said(out);
    if (header.mapCells == nullptr || map.SceneId != scene::kMap) return {};
    // Widened to 64 bits before multiplying, so that a large map size cannot overflow and yield a
    // false edge.
    const int64_t right = static_cast<int64_t>(header.mapWidth) * kCellPixels;
    const int64_t bottom = static_cast<int64_t>(header.mapHeight) * kCellPixels;
    for (int n = 0; n < kMapObjectCount; ++n) {
        const MapObject& object = map.mapObjects[n];
        // Object 0, the leader, is checked whatever its fixedMotion; the others are skipped when
        // theirs is set.
        if (n != 0 && object.fixedMotion != 0) continue;
        // The far edge itself is allowed: on a map 20 cells wide, worldX may be 20 * kCellPixels
        // but not one more.
        if (object.worldX < 0 || object.worldX > right || object.worldY < 0 || object.worldY > bottom)
            return out << "map object " << n << " at " << object.worldX << ", " << object.worldY
                       << " outside " << right << " x " << bottom,
                   Said(out);
    }
    return {};
}

// In battle the commands, the member choosing and the hit points stay in their ranges.
std::string BattleRule(const MapSceneEntity& map, BattleSceneEntity& battle) {
    std::ostringstream out;
    if (map.SceneId != scene::kBattle) return {};
    for (int k = 0; k < kPartySlotCount; ++k) {
        if (!In(map.battleCommand[k], battle::kCommandAttack, battle::kCommandNone))
            return out << "battleCommand[" << k << "] " << map.battleCommand[k], Said(out);
        // 0 passes, and no upper limit is tested.
        if (battle.party[k].hp < 0)
            return out << "hp of member " << k << " " << battle.party[k].hp, Said(out);
    }
    // One past the last slot is accepted, so menuMember must not be used as a slot index on the
    // strength of this check alone.
    const int member = battle.GetTurn()->menuMember;
    if (!In(member, 0, kPartySlotCount)) return out << "menuMember " << member, Said(out);
    return {};
}

}  // namespace

std::string BrokenRule(const Game& game) {
    const MapSceneEntity& map = *game.pMapScene;
    // The braced list is built in full before the loop starts, so all four helpers run even if the
    // first has found something. Each must therefore guard its own reads and not rely on an
    // earlier one having passed. Their order decides which text is returned when several rules are
    // broken.
    for (const std::string& broken :
         {WorldRule(map), WindowRule(map), MapObjectRule(map), BattleRule(map, *game.pBattleScene)}) {
        if (!broken.empty()) return broken;
    }
    std::ostringstream out;
    if (game.pRenderer->spriteCount > CDx_Gr::kSpriteLimit)
        return out << "sprites " << game.pRenderer->spriteCount, Said(out);
    // Copied once, so that the value tested is also the value reported: bgmTrack is an atomic that
    // the music thread reads too.
    const int32_t track = game.pSystem->runtime.bgmTrack;
    if (!In(track, 0, kLastTrack)) return out << "bgmTrack " << track, Said(out);
    return {};
}

}  // namespace fuzzentry
