#pragma once

#include <span>

// The scenario's fixed tables: warps, the town's doors, talks, chests, shops, the question events and
// the object pages that follow the scenario's progress. Object numbers are map objects of the map.
namespace eventtables {

// A map change by walking onto (or pushing into) one of the objects first..last.
struct WarpRow {
    int map;
    int firstObject;
    int lastObject;
    int toMap;
    int x;
    int y;
    int previousMapId;  // -1: left as it is
    int facing;         // -1: left as it is
};

// A door of the town: the door opens, then the party steps through into the house.
struct DoorRow {
    int door;
    int toMap;
    int x;
    int y;
};

// A condition on one scenario variable; variable -1 always holds.
struct Condition {
    int variable;
    int value;
};

struct TalkRow {
    int map;
    int object;
    Condition condition;
    int message;
    int pages;
};

struct ChestRow {
    int map;
    int object;
    int flag;  // scenario variable, 1 once opened
    int message;
    int item;  // 0: the chest holds gold
    int gold;
};

constexpr int kShopListLength = 15;

struct ShopRow {
    int map;
    int object;
    Condition condition;
    int greeting;
    int itemCount;
    int items[kShopListLength];
};

// A question before a battle: yes fights the formation, a win gives the item and sets the variable.
struct QuestionRow {
    int map;
    int object;
    int variable;  // the event runs while it is 0; a win sets it to 1
    int question;
    int battleKind;
    int formation;
    int lostMessage;
    int wonMessage;
    int rewardItem;
};

// One object page value set while a variable has a value; -1 leaves a field as it is.
struct PageRow {
    int map;
    Condition condition;
    int object;
    int sheet;
    int eventParam;
    int triggerKind;
    int flat;
    int motionKind;
    int pageFacing;
};

// The rows of each table, in table order.
std::span<const WarpRow> Warps();
std::span<const DoorRow> TownDoors();
std::span<const TalkRow> Talks();
std::span<const ChestRow> Chests();
std::span<const ShopRow> Shops();
std::span<const QuestionRow> Questions();
std::span<const PageRow> Pages();

// The town, where the doors and the ending are.
constexpr int kTownMap = 901;
// The inn: its keeper, the price of a night and its talks.
constexpr int kInnMap = 902;
constexpr int kInnKeeper = 32;
constexpr int kInnPrice = 15;
constexpr int kInnQuestion = 1;
constexpr int kInnPaid = 7;
constexpr int kInnDeclined = 8;
constexpr int kInnTooLittleGold = 9;
// The captives who join the party.
constexpr int kJoinMap = 911;
constexpr int kJoinObject = 1;
constexpr int kJoinedVariable = 22;
constexpr int kJoinQuestion = 92;
constexpr int kJoinQuestionPages = 2;
constexpr int kJoinAccepted = 94;
constexpr int kJoinDeclined = 95;
// The king's talk that ends the game, once the cave's lord is beaten.
constexpr int kEndingObject = 9;
constexpr int kEndingVariable = 19;
constexpr int kEndingMessage = 81;
// The shops' farewell.
constexpr int kShopFarewell = 4;

}  // namespace eventtables
