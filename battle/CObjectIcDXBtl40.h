#pragma once

#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;

// Status, results and rewards: the numbers and words over the battlers, the round end, the end of the
// battle with its rewards, the way out of the battle, and the party's HUD lines and ailment icons.
class CObjectIcDXBtl40 {
public:
    CObjectIcDXBtl40();
    virtual ~CObjectIcDXBtl40();

    int UpdateStatus();
    int DrawAilmentIcons();

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    struct ShownAction;
    void DrawActionResults();
    void TakeNumberColours();
    void DrawBlowOverEnemy(int e, int actSucceeded);
    void DrawBlowOverMember(int j, int actSucceeded);
    void DrawMemberBlowResult();
    void DrawEnemyBlowOrWord();
    bool DescribeSpellAction(ShownAction& a) const;
    bool DrawSpellResults();
    void DrawResultOver(const ShownAction& a, int target, int hitTaken, const int32_t* ailments, int number);
    void DrawOneTargetResult(const ShownAction& a);
    void DrawAllTargetResults(const ShownAction& a);
    void WriteBackIntoCharacters();
    void UpdateRoundEnd();
    void RemoveUsedUpItems();
    void TakePoisonEffect();
    void DrawPoisonNumbers();
    void UpdateBattleEnd();
    void GiveResults();
    void CollectRewards(int& exp, int64_t& gold);
    void GainExperience(int slot, int exp);
    void UpdateExit();
    void ReturnToMap(bool lost);
    void WriteStatusLines();
    void DrawText9(const char16_t* text, int x, int y, uint32_t colour);
    void DrawNumberOverMember(int slot, int number, uint32_t colour);
    void DrawNumberOverEnemy(int slot, int number, uint32_t colour);
    void DrawWordOverMember(int slot, const char16_t* word, uint32_t colour);
    void DrawWordOverEnemy(int slot, const char16_t* word, uint32_t colour);
    void MovePopupRise(int step);
};

namespace battle {
// Sorts the inventory by item id (the position int follows each entry), gaps 1, 4, 13, ... from the
// smallest at least a third of the count down to 1; an entry moves only past a strictly larger id.
void SortInventory(MapSceneEntity* map);
// One more of an item: the entry holding it gains 1, else a new entry of 1 at the end.
void AddItem(MapSceneEntity* map, int itemId);
}  // namespace battle
