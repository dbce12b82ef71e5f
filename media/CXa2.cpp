#include "media/CXa2.h"

#include "app/Game.h"

// No sound output yet: the engine reports itself created and plays nothing.
CXa2::CXa2() = default;
CXa2::~CXa2() = default;

void CXa2::AttachSystem() {
    pSystem = g_pGame->pSystem;
}
bool CXa2::CreateEngine() {
    return true;
}
void CXa2::Release() {}
void CXa2::PlaySe(int) {}
void CXa2::StopSe(int) {}
void CXa2::RestartSeVoice0() {}
void CXa2::RearmSeVoices() {}
void CXa2::ApplyBgmVolume() {}
void CXa2::ApplySeVolume() {}
void CXa2::SetBgmVolume(const int*) {}
void CXa2::JoinStreamThread() {}
