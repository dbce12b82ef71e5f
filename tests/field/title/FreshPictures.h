#pragma once

#include "field/CTitleIcDX.h"
#include "media/CReSur.h"
#include "ui/Menu.h"
#include "ui/WindowStateMachine.h"

namespace titletest {

// Pictures and repeats that run on from earlier games of this process start over, and a new device needs
// every start-up texture again.
inline void RestartProcessPictures() {
    CTitleIcDX::RestartAnimation();
    window::ResetWindowLatches();
    g_textureLoadStep = 0;
}

}  // namespace titletest
