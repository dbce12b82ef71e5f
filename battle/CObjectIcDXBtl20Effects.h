#pragma once

class CObjectIcDXBtl20;

namespace battle {
// The sixteen spell and item blocks of the action, on the frame it resolves; the three target
// registers are the working values of the action.
void RunSpellAndItemBlocks(CObjectIcDXBtl20& self, int& enemyTarget, int& allyTarget, int& partyTarget);
}  // namespace battle
