#include "media/CDx_Gr.h"

#include "app/Game.h"

// The device is not drawn yet: every operation succeeds and draws nothing.
CDx_Gr::CDx_Gr() = default;
CDx_Gr::~CDx_Gr() = default;

void CDx_Gr::AttachGame() {
    pSystem = g_pGame->pSystem;
    pMapScene = g_pGame->pMapScene;
}

int CDx_Gr::CreateDevice() {
    return 1;
}
bool CDx_Gr::ReleaseDevice() {
    return true;
}
int CDx_Gr::CheckDeviceLost() {
    return 0;
}
int CDx_Gr::Render() {
    return 0;
}
void CDx_Gr::LeaveFullscreen() {}

bool CDx_Gr::ReadBackPixels(std::vector<uint8_t>& rgba) {
    rgba.assign(1280 * 720 * 4, 0);
    return true;
}
