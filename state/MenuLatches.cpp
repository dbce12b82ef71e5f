#include "state/MenuLatches.h"

int32_t g_memberCursorSet = 0;
int32_t g_targetCursorSet = 0;
int32_t g_itemTargetsAll = 0;
int32_t g_returnSpellPending = 0;
int32_t g_quitToTitle = 0;
ReturnSpellCast g_returnSpellCast{};

void ClearMenuLatches() {
    g_memberCursorSet = 0;
    g_targetCursorSet = 0;
    g_itemTargetsAll = 0;
    g_returnSpellPending = 0;
    g_quitToTitle = 0;
    g_returnSpellCast = {};
}
