#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "platform/Message.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"

namespace {

using namespace menurules;

constexpr int kSlotsPerRow = 2;
}  // namespace

// Writes the game into the slot under the cursor; 0 when the file cannot be written.
int CMenuIcDX::SaveToSlot() {
    WindowState& ws = pMapScene->windowState;
    InputState& input = *pSystem->GetInput();
    const int slot = ws.listRow * kSlotsPerRow + ws.listColumn;
    if (slot < 0 || slot >= kSaveSlots) return 1;
    pSound->PlaySe(SeCursor);
    const std::u16string path = SaveSlotPath(pSystem->GetRuntimeState()->exeDir, slot);
    CLoadFile writer;
    writer.pMapScene = pMapScene;
    writer.pSystem = pSystem;
    // A press saves once, and a save that fails says so once: a new press tries again.
    MarkConfirmPress(input);
    if (!writer.WriteSaveFile(path.c_str(), slot)) {
        platform::ShowMessage(u"Error", u"書き込みに失敗しました。");
        return 0;
    }
    return 1;
}
