#pragma once

#include "field/GlyphCell.h"
#include "field/Menu.h"

class CDx_Gr;
class CXa2;
class System;
class MapSceneEntity;
class BattleSceneEntity;

// The battle command menu and HUD: command input member by member with its target choice, the status
// panel, and the result pages at the end of a battle. Keeps no state of its own beyond a few
// menu-wide latches and target cursors.
class CMenuIcDXBtl : public Menu {
public:
    CMenuIcDXBtl();
    ~CMenuIcDXBtl() override;

    // The input logic, once per battle frame.
    int Update();
    // The whole HUD and the result window, once per battle frame.
    int Draw();
    void DrawCommandPageCursor();
    int GetGlyphCell(GlyphCell* cell);

    CDx_Gr* pRenderer = nullptr;
    CXa2* pSound = nullptr;
    System* pSystem = nullptr;
    BattleSceneEntity* pBattleScene = nullptr;

private:
    void UpdateCommandInput();
    void UpdateTargetChoice();
    void UpdateResultPages();
    void UpdateListWindow();
    void ChooseListEntry();
    void OpenCommandWindow();
    void MemberDone();
    void NextMember();
    void PreviousMember();
    void EndCommandInput();
    void DrawResultPages();
    void DrawGlyphs(const char16_t* text, int length, int x, int y, uint32_t colour);
    void DrawSystemText(int entry, int x, int y);
    void DrawAscii(const char* text, int length, int x, int y);
    void PlayCursorSound();
};

namespace battle {
// The target lists of command input: built once per round of input, each with its cursor.
void ResetTargetLists();
}  // namespace battle
