#include <cstdint>
#include <cstdio>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotCache.h"
#include "state/SaveSlotImage.h"

namespace {

using namespace menurules;

constexpr int kFirstSlotLabel = 76;  // SystemTexts lines 76..91
constexpr uint32_t kFramesPerHour = 216000;
constexpr uint32_t kFramesPerMinute = 3600;
constexpr uint32_t kFramesPerSecond = 60;
constexpr uint32_t kMostHours = 9999;
constexpr int32_t kSavePageActive = 4;

// A slot whose file could not be read has said so once; it stays quiet until the file reads again
// or is gone.
bool g_slotReadReported[kSaveSlots] = {};

int slotX(int slot) {
    return 314 + 440 * (slot % 2);
}
int slotY(int slot) {
    return 90 * (slot / 2);
}

}  // namespace

void CMenuIcDX::DrawSaveSlotList() {
    for (int s = 0; s < kSaveSlots; ++s) {
        DrawSystemText(kFirstSlotLabel + s, slotX(s), 4 + slotY(s), 25, 25);
    }
    const char16_t* exeDir = pSystem->GetRuntimeState()->exeDir;
    for (int s = 0; s < kSaveSlots; ++s) {
        const std::u16string path = SaveSlotPath(exeDir, s);
        // The list matches the disk: a taken file is read again whenever it changed.
        const SaveSlotListRead read =
            ReadSaveSlotForList(s, path.c_str(), pMapScene->saveSlots[s], !g_slotReadReported[s]);
        if (read == SaveSlotListRead::Missing) {
            g_slotReadReported[s] = false;
            continue;
        }
        if (read == SaveSlotListRead::Failed) {
            g_slotReadReported[s] = true;
            return;
        }
        g_slotReadReported[s] = false;
        const SaveSlotImage& image = pMapScene->saveSlots[s];
        if (image.usable == 0) continue;  // a damaged file shows its label only
        const int x = s % 2 == 0 ? 496 : 936;
        for (int k = 0; k < pMapScene->partyCount && k < kSaveRosterSlots; ++k) {
            const int c = image.roster[k];
            if (image.characterAbsent[c] != 0) continue;
            QueueQuad(x + 48 * k, 4 + slotY(s), 32, 80, (c % 8) * 32, (c / 8) * 80, 32, 80, kWhite,
                      kPortraitSheetSlot);
        }
    }
}

void CMenuIcDX::DrawSaveSlotTimes() {
    const char16_t* exeDir = pSystem->GetRuntimeState()->exeDir;
    for (int s = 0; s < kSaveSlots; ++s) {
        const SaveSlotImage& image = pMapScene->saveSlots[s];
        if (image.usable == 0 || !SaveSlotTakenForList(s, SaveSlotPath(exeDir, s).c_str())) continue;
        // Frames at 60 a second; anything from 10,000 hours on shows the largest time.
        const uint32_t low = image.playFramesLow;
        uint32_t hours = kMostHours;
        uint32_t minutes = 59;
        uint32_t seconds = 59;
        if (image.playFramesHigh == 0 && low / kFramesPerHour <= kMostHours) {
            hours = low / kFramesPerHour;
            minutes = low % kFramesPerHour / kFramesPerMinute;
            seconds = low % kFramesPerMinute / kFramesPerSecond;
        }
        char text[32] = {};
        std::snprintf(text, sizeof text, "%4u:%2u:%2u", hours, minutes, seconds);
        for (int i = 0; i < 10 && text[i] != '\0'; ++i) {
            const int c = static_cast<unsigned char>(text[i]);
            QueueQuad(slotX(s) + 10 * i, 60 + slotY(s), 16, 32, (c % 16) * 16, (c / 16) * 32, 16, 32, kWhite,
                      kAsciiSheetSlot);
        }
    }
}

int CMenuIcDX::SaveToSlotUnderCursor() {
    InputState* input = pSystem->GetInput();
    // A press is acted on once; releasing confirm makes the next press count again.
    if ((input->buttonBits & kButtonConfirm) == 0) {
        input->consumedBits &= ~kConfirmActedOn;
        return 1;
    }
    if (pMapScene->windowState.pageState != kSavePageActive || !ConfirmPressReady(*input)) return 1;
    return SaveToSlot();
}
