#include "state/CLoadFile.h"

// Settings files are not read or written yet.
bool CLoadFile::ReadGameIni(const char16_t*) {
    return true;
}
bool CLoadFile::WriteGameIni(const char16_t*) {
    return true;
}
bool CLoadFile::ReadDirTxt(const char16_t*) {
    return true;
}
bool CLoadFile::WriteDirTxt(const char16_t*) {
    return true;
}
