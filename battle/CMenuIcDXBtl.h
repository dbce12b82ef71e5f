#pragma once

#include "battle/BattleLatches.h"
#include "ui/GlyphCell.h"
#include "ui/Menu.h"

class CDx_Gr;
class CXa2;
class System;
class MapSceneEntity;
class BattleSceneEntity;
struct PartyBattler;

// The battle command menu and HUD: command input member by member with its target choice, the spell
// and item lists with the help window over them, the status panel, and the result pages at the end of
// a battle. Keeps no state of its own; its target lists and the confirm latch of the result pages are
// among the battle's latches.
class CMenuIcDXBtl : public Menu {
public:
    CMenuIcDXBtl();
    ~CMenuIcDXBtl() override;

    // The input logic, once per battle frame.
    int Update();
    // The whole HUD and the result window, once per battle frame.
    int Draw();
    // The help window's text: the description of the list entry under the cursor, typed one character
    // a frame. The first argument is not used.
    void DrawHelpText(int unused, int isMagic);
    // One typing step and the drawing of the help page at (x, y): source 0 item texts, 1 spell texts.
    void DrawMessageText(int x, int y, int source);
    // The blinking page marker: place 0 under the talk window, 1 in the help window, 2 and 3 further
    // places of the marker.
    void DrawPageCursor(int place);
    // The same marker under the result pages.
    void DrawCommandPageCursor();
    int GetGlyphCell(GlyphCell* cell);
    // Restarts the help page: nothing typed, not complete.
    void ResetMessageText();

    CDx_Gr* pRenderer = nullptr;
    CXa2* pSound = nullptr;
    System* pSystem = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    PartyBattler& MemberChoosing();
    int CommandChosen() const;
    void ClearTargetMarks();
    void UpdateCommandInput();
    void StepCommandState(bool confirm, bool cancel);
    void ChooseCommand(bool confirm, bool cancel);
    void LeaveTargetChoice();
    void CloseCommandWindow();
    void UpdateTargetChoice();
    void MarkEveryTarget(PartyBattler& member, int mode);
    battle::TargetList& TargetListOf(battle::TargetListKind kind);
    void BuildTargetList(battle::TargetList& list, battle::TargetListKind kind);
    void StepTargetCursor(battle::TargetList& list);
    void AimAtCursor(PartyBattler& member, const battle::TargetList& list, bool enemies);
    void UpdateResultPages();
    void UpdateListWindow();
    void MoveListCursor(bool magic);
    void UpdateHelpWindow();
    bool HelpWindowOpen() const;
    void ChooseListEntry();
    void OpenCommandWindow();
    void MemberDone();
    void NextMember();
    void PreviousMember();
    void EndCommandInput();
    bool ListsDown() const;
    void DrawEnemyNames();
    void DrawPartyNames();
    void DrawCommandWindow();
    void KeepListsSorted();
    void DrawStatusLines();
    void DrawListWindow();
    void TakeEntryUnderCursor(bool magic);
    void DrawResultPages();
    void DrawOutcomePage(bool stands, bool fled);
    void DrawRewards();
    void DrawDropsPage();
    void DrawLevelUpPage(int index);
    void DrawSpellsLearnt(int character);
    void DrawListEntries(bool magic);
    void DrawGlyphs(const char16_t* text, int length, int x, int y, uint32_t colour);
    void DrawSystemText(int entry, int x, int y);
    void DrawAscii(const char* text, int length, int x, int y, uint32_t colour = 0xFFFFFFFF);
    void PlayCursorSound();
};
