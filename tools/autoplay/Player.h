#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/play/PlayRun.h"

class GameHarness;
class MapSceneEntity;
struct BattleSceneEntity;
struct WindowState;

// A player of the sample world who holds keys frame by frame as a person would, reading the screen's
// state to decide, and writes down every key it held: the script it played. Nothing here changes the
// game's state; everything goes through the keys.
namespace autoplay {

struct Cell {
    int c = 0;
    int r = 0;
    bool operator==(const Cell& o) const { return c == o.c && r == o.r; }
};

// What a member does in one round of a battle.
struct Order {
    enum Kind { kAttack, kSpell, kItem, kGuard } kind = kAttack;
    int spell = 0;           // spell id (kSpell)
    int item = 0;            // item id (kItem)
    int enemy = 0;           // target enemy slot (attacks, spells and items aimed at an enemy)
    int member = -1;         // target party slot, or -1 for an enemy target
    bool wholeSide = false;  // every battler of the target side
};

// Decides each member's order for the round; the battle's state is read through g_pGame.
using BattlePlan = std::function<Order(int slot)>;

class Player {
public:
    Player(GameHarness& harness, uint32_t seed, std::filesystem::path shotFolder);
    ~Player();

    // ---- Frames and keys: every frame run here is written into the script.
    bool Frame(const std::vector<int>& keys);
    bool Idle(int frames);
    // Holds the key for two frames, then lets go for two.
    bool Tap(int key);
    // Runs frames with the keys held until the condition holds; false when it never does.
    bool Until(const std::function<bool()>& done, int maxFrames, const std::vector<int>& keys = {});
    // The next frame is drawn and kept as a screenshot under this name.
    bool Shot(const std::string& name);
    int FrameNumber() const { return driver_.Frame(); }
    // The script of everything played so far, with a header of comment lines.
    std::string Script(const std::vector<std::string>& header) const;
    const std::string& Failure() const { return failure_; }
    bool Fail(const std::string& why);

    // ---- The title.
    bool StartNewGame();

    // ---- Walking. A random battle met on the way is fought with the battle plan, and the walk goes on.
    void SetBattlePlan(BattlePlan plan) { plan_ = std::move(plan); }
    // Runs after every battle met while walking, once the map is back; false stops the walk.
    void SetAfterBattle(std::function<bool()> after) { afterBattle_ = std::move(after); }
    Cell Here() const;
    bool AtRest() const;
    // Walks (running) until the player's cell is the goal.
    bool WalkTo(Cell goal);
    // Walks onto a warp trigger or through a door and waits until the next map is shown.
    bool WarpAt(Cell trigger, int nextMap);
    bool DoorAt(Cell door, int nextMap);

    // ---- Talks, chests, shops and the inn. The object stands on the map; the player walks below it.
    bool TalkTo(int object, int answer = 0);
    bool OpenChest(int object) { return TalkTo(object); }
    // Buys the items (id, count) in the shop of this object, one at a time.
    bool Shop(int object, const std::vector<std::pair<int, int>>& purchases);
    bool StayAtInn(int object);

    // ---- The field menu.
    bool Equip(int slot, int item);
    bool ToggleRow(int slot);
    // Casts a spell of the member in party slot caster on the member in party slot target (-1: the
    // spell's whole side or no target, as the return spell).
    bool CastInField(int caster, int spell, int target);
    bool UseItemInField(int item, int target);

    // ---- Battles.
    bool InBattle() const;
    bool Fight();

    // ---- Reading the world.
    static MapSceneEntity* Map();
    static BattleSceneEntity* Battle();
    static WindowState& Windows();
    static int Quantity(int item);
    static int SlotOf(int character);

    // Reads the open talk to its end, answering its question (0 no, 1 yes).
    bool ReadTalk(int answer);
    // Waits until the map shows with the player free to walk.
    bool WaitForMapAtRest();

private:
    bool Blocked(int column, int row, const std::vector<Cell>& extra) const;
    std::vector<int> PathTo(Cell goal, const std::vector<Cell>& avoid) const;
    bool OpenFieldMenu(int command);
    bool CloseFieldMenu();
    bool MoveCursor(const std::function<int()>& value, int goal, int down, int up, int limit);
    bool MoveListCursor(int entry, bool items, int scrollLimit);
    bool ChooseCommand(int slot, const Order& order);
    bool ChooseListEntry(int entry, bool spells);
    bool ChooseTarget(int slot, const Order& order);

    GameHarness& harness_;
    uint32_t seed_;
    PlayDriver driver_;
    std::filesystem::path shotFolder_;
    BattlePlan plan_;
    std::function<bool()> afterBattle_;
    std::vector<int> held_;
    std::vector<std::pair<int, std::vector<int>>> changes_;
    std::vector<std::pair<int, std::string>> shots_;
    std::string pendingShot_;
    std::string failure_;
};

}  // namespace autoplay
