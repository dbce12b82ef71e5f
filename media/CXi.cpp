#include "media/CXi.h"

#include "app/Game.h"

CXi::CXi() = default;
CXi::~CXi() = default;

void CXi::AttachSystem() {
    pSystem = g_pGame->pSystem;
}
void CXi::Update() {}
void CXi::PollPads() {}
