#pragma once

#include <cstdint>

namespace battle {

// The six target lists of command input, one for each kind of target.
enum TargetListKind : int {
    kListAllEnemies = 0,
    kListDeadEnemies = 1,
    kListLivingEnemies = 2,
    kListAllMembers = 3,
    kListKnockedOutMembers = 4,
    kListAbleMembers = 5,
    kTargetListCount = 6,
};

// A target list: the slots it offers in slot order, and its cursor (a slot number), kept from member to
// member within one round of input.
struct TargetList {
    int slots[6];
    int length;
    int cursor;
};

// What the battle keeps from frame to frame outside the battle state: the command menu's target lists, the
// confirm latch of the result pages and the colours of the numbers shown. A battle's set-up starts them all
// over, so that nothing of one battle carries into the next.
struct BattleLatches {
    TargetList targetLists[kTargetListCount]{};
    bool resultConfirmHeld = false;           // the confirm now held has turned a result page
    uint32_t battleNumberColor = 0xFFFFFFFF;  // the numbers and words over the targets
    uint32_t drainNumberColor = 0xFF00FF9F;   // the number over a caster that drained
};

extern BattleLatches g_battleLatches;

void ResetBattleLatches();
// The target lists alone, as command input ends.
void ResetTargetLists();

}  // namespace battle
