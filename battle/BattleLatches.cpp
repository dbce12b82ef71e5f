/*
 * Owns the shared battle latches and resets them whole or lists alone.
 */
#include "battle/BattleLatches.h"

namespace battle {

BattleLatches g_battleLatches;

void ResetBattleLatches() {
    g_battleLatches = BattleLatches{};
}

void ResetTargetLists() {
    for (TargetList& l : g_battleLatches.targetLists) l = {};
}

}  // namespace battle
