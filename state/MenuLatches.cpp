/*
 * Owns the single latch record and resets it by assigning a zeroed one.
 */
#include "state/MenuLatches.h"

MenuLatches g_menuLatches{};

void ClearMenuLatches() {
    g_menuLatches = MenuLatches{};
}
