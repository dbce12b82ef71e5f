#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "app/GameHarness.h"
#include "field/CMenuIcDXRules.h"

class MapSceneEntity;
struct WindowState;
class BattleSceneEntity;

namespace fuzzentry {

// The keys the game reads, by virtual-key code: the four directions and the eight buttons. Esc, which
// closes the window, is never pressed.
namespace soakkey {
using namespace gamekey;
constexpr int kPageKey = kFourth;  // with left or right, a page of the battle's lists at a time
}  // namespace soakkey

// The field menu's commands, items to save, each with its page or member list.
inline constexpr int kFieldMenuCommands = menurules::kCommandSave + 1;

// The hands on the keys, one after another from a seed (the same seed, the same keys for the same
// game): each hand is a few steps, each holding or tapping keys for a while. A tap is two frames
// held and two released, so that every press is a new one. In the field the hands are of a few
// kinds: runs of confirm taps, field-menu tours, walks, keys held together, single keys held and
// nothing. In battle they read the command window: each member gets a command (by the battle's
// temper: mostly attack, every command alike for a few rounds, or nearly always escape), an entry of
// its list and a target, and now and then cancel, the help window, page jumps, long holds and confirm
// and cancel together; the result pages are turned by taps, by a held confirm or by waiting.
class KeyHands {
public:
    explicit KeyHands(uint32_t seed);

    // A run that stands before an event starts by facing it (up) and confirming its talk, answering
    // its questions either way.
    void FaceUpAndConfirm();

    // Each of confirm, cancel, the menu button and the four directions tapped on its own, one after
    // another: for a game that nothing seems to move any more.
    void TryEveryKey();

    // The keys of the next frame; a new hand fits the scene and the windows it starts in.
    std::vector<int> Next(const MapSceneEntity& map, BattleSceneEntity& battle);
    int Hands() const { return hands_; }

private:
    struct Step {
        std::vector<int> keys;
        int frames;
        bool tap;
        int phase = 0;
    };
    enum Temper { kFight, kEveryCommand, kFlee };

    int Roll(int low, int high);
    template <size_t N>
    int Pick(const int (&keys)[N]) {
        return keys[Roll(0, static_cast<int>(N) - 1)];
    }
    void Tap(std::vector<int> keys, int frames);
    void TapTimes(int key, int times);
    void Hold(std::vector<int> keys, int frames);
    void AnswerTalk(int rounds);
    void Answer(int cursor, int answer);

    void NewFieldHand(const MapSceneEntity& map);
    void FieldMenuTour(const WindowState& w);
    void Walk();
    void KeysTogether();

    void NewBattleHand(const MapSceneEntity& map, BattleSceneEntity& battle);
    void ResultPagesHand();
    void RoundHand();
    void WaitingHand();
    void CommandHand(int cursor);
    void ListHand(const MapSceneEntity& map, BattleSceneEntity& battle);
    void TargetHand();
    bool Messy(int percent);
    int CommandByTemper();

    std::mt19937 random_;
    std::deque<Step> steps_;
    int hands_ = 0;
    int32_t lastScene_ = 0;
    Temper temper_ = kFight;
    int rounds_ = 0;  // rounds begun in the battle
    int32_t lastRoundActive_ = 0;
    int refusals_ = 0;      // list hands in a row that found the list still open after their confirm
    int eventPresses_ = 0;  // presses left for the talk of the event the run stands before
    int tourCommand_ = -1;  // the field menu command of the tour under way, -1 for none
    int nextTourCommand_ = 0;
    int tourSteps_ = 0;  // hands the tour under way has taken
};

}  // namespace fuzzentry
