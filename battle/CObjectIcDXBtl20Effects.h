#pragma once

#include <cstdint>

class CObjectIcDXBtl20;
struct BattleTurnBlock;
struct MagicRecord;
struct ItemRecord;

namespace battle {

// What one spell does to one target: changes the records at once and leaves its raw number in the
// number slot (negative heals). 1 for a type handled here, 0 for one that is not.
template <typename C, typename T>
int ApplyMagic(CObjectIcDXBtl20& self, BattleTurnBlock& turn, const MagicRecord& spell, C& caster, T& target,
               int32_t& slot, bool allTargets);

// What one item does to one target; always 1.
template <typename U, typename T>
int ApplyItem(const ItemRecord& item, U& user, T& target, int32_t& slot);

}  // namespace battle

namespace battle {
// The sixteen spell and item blocks of the action, on the frame it resolves; the three target
// registers are the working values of the action.
void RunSpellAndItemBlocks(CObjectIcDXBtl20& self, int& enemyTarget, int& allyTarget, int& partyTarget);
}  // namespace battle
