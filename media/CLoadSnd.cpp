#include "media/CLoadSnd.h"

CLoadSnd::CLoadSnd() = default;
CLoadSnd::~CLoadSnd() = default;

// No sounds are loaded yet.
bool CLoadSnd::LoadAllSounds() {
    return true;
}
void CLoadSnd::MarkStreamsClosed() {}
void CLoadSnd::CloseAllStreams() {}
