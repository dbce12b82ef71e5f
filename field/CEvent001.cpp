#include "field/CEvent001.h"

#include "app/Game.h"
#include "field/CMenuIcDX.h"

CEvent001::CEvent001()
    : pSound(g_pGame->pSound),
      pSystem(g_pGame->pSystem),
      pMapScene(g_pGame->pMapScene),
      pBattleScene(g_pGame->pBattleScene) {}

CEvent001::~CEvent001() = default;

void CEvent001::StartTalk(int message, int pages, int withChoice, int handOver) {
    CMenuIcDX menu;
    menu.UpdateEventTalk(message, pages, withChoice, handOver);
}
