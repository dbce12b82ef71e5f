#include "state/CLoadFile.h"

// Save files are not read or written yet.
bool CLoadFile::ReadSaveFile(const char16_t*, int) {
    return true;
}
bool CLoadFile::WriteSaveFile(const char16_t*, int) {
    return false;
}
void CLoadFile::ApplySaveSlot(int) {}
bool CLoadFile::FileExists(const char16_t*) {
    return false;
}
