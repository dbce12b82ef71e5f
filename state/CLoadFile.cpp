#include "state/CLoadFile.h"

#include "app/Game.h"

CLoadFile::CLoadFile()
    : pSystem(g_pGame ? g_pGame->pSystem : nullptr), pMapScene(g_pGame ? g_pGame->pMapScene : nullptr) {}
CLoadFile::~CLoadFile() = default;

// The data tables are not read yet: every reader succeeds and leaves its table as it is.
bool CLoadFile::LoadCharacterNames(const char16_t*) {
    return true;
}
bool CLoadFile::LoadSystemTexts(const char16_t*) {
    return true;
}
bool CLoadFile::LoadItemNames(const char16_t*) {
    return true;
}
bool CLoadFile::LoadMagicNames(const char16_t*) {
    return true;
}
bool CLoadFile::LoadMonsterNames(const char16_t*) {
    return true;
}
bool CLoadFile::LoadTalkTexts(const char16_t*) {
    return true;
}
bool CLoadFile::LoadItemTexts(const char16_t*) {
    return true;
}
bool CLoadFile::LoadMagicTexts(const char16_t*) {
    return true;
}
bool CLoadFile::LoadGraphicNames(const char16_t*) {
    return true;
}
bool CLoadFile::LoadScenarioNames1(const char16_t*) {
    return true;
}
bool CLoadFile::LoadScenarioNames2(const char16_t*) {
    return true;
}
bool CLoadFile::LoadScenarioFileList(const char16_t*) {
    return true;
}
bool CLoadFile::LoadSoundFileList(const char16_t*) {
    return true;
}
bool CLoadFile::ReadWholeFile(const char16_t*, void*, size_t) {
    return true;
}
