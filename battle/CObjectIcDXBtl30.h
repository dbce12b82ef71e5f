#pragma once

class System;
class MapSceneEntity;
class BattleSceneEntity;
struct SpriteRequest;

// Battler display: keeps the battlers' values in range, knocks out, lets the fallen fade, and draws the
// battlefield (shadows, members with their weapons, enemies, target marks) and the critical-hit flash.
class CObjectIcDXBtl30 {
public:
    CObjectIcDXBtl30();
    virtual ~CObjectIcDXBtl30();

    void UpdateAndDraw();
    void DrawActingMember();
    void DrawActingEnemy();
    void DrawFlashOverlay();
    void DrawWhiteFlash();
    void DrawClearFlash();

    System* pSystem = nullptr;
    MapSceneEntity* pMapScene = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    int ActionSlot() const;
    bool ActionUnderWay() const;
    bool TargetMarksShown() const;
    void FadeOutEscapingEnemy(int phase);
    void KnockOutFallenMembers(int phase);
    void FadeOutFallenEnemies(int phase);
    void KeepValuesInRange(int phase);
    void DrawPartyShadows();
    void TakeMemberWeaponCells();
    void DrawParty();
    void DrawChoosingMarker();
    void DrawEnemyShadows();
    void TakeEnemyWeaponCells();
    void DrawSpecialFoes();
    void DrawEnemies();
    void DrawEnemy(int slot);
    void Queue(const SpriteRequest& request);
    void DrawMember(int slot);
    void DrawMemberMarker(int slot);
    void AdvanceHitEffect();
    void DrawActingMemberWithWeapon();
    void DrawActingEnemyWithWeapon();
    void QueueWithBearer(const SpriteRequest& weapon, bool weaponOnTop, bool foe);
    void DrawSpecialFoe(int slot);
    void DrawSpecialFoeMarker(int slot);
    void DrawHitEffect();
    void UpdateAndDrawTrails();  // the spell and item effect trails, the last step of a frame
};
