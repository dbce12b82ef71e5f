/*
 * Queues the layers laid over a scene as sprite quads, in this order: a fade over the whole
 * screen, four opaque bands, then a row of numbers. The constructor copies its pointers from the
 * game root, which must already hold them, and each draw reads the current state through them.
 */
#include "field/CObjectIcDX.h"

#include <cstdint>
#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "ui/SpriteQuad.h"

namespace {

// The fade and the bands take the uniform 16 x 16 cell at (32, 0) of the system atlas.
constexpr int kCoverCellX = 32;
constexpr int kCoverCellY = 0;

void queueCover(int x, int y, int w, int h, uint32_t argb) {
    QueueSpriteQuad(x, y, w, h, kCoverCellX, kCoverCellY, 16, 16, argb, kSystemAtlasSlot);
}

}  // namespace

CObjectIcDX::CObjectIcDX()
    : pSystem(g_pGame->pSystem),
      pMapScene(g_pGame->pMapScene),
      pBattleScene(g_pGame->pBattleScene),
      pRenderer(g_pGame->pRenderer) {}

CObjectIcDX::~CObjectIcDX() = default;

void CObjectIcDX::DrawOverlays() {
    DrawFade();
    DrawBorders();
    DrawDebugValues();
}

void CObjectIcDX::DrawFade() {
    const DisplaySettings* display = pSystem->GetDisplay();
    const uint32_t alpha = pMapScene->mapHeader.fadeLevel;
    // The shift keeps only the low 8 bits, so the level has to stay within 0..255: 128 gives
    // 0x80FFFFFF, while 256 would give alpha 0.
    queueCover(0, 0, display->screenWidth, display->screenHeight, (alpha << 24) | 0x00FFFFFF);
}

void CObjectIcDX::DrawBorders() {
    const DisplaySettings* display = pSystem->GetDisplay();
    const int w = display->areaWidth;
    const int h = display->areaHeight;
    const bool battle = pMapScene->SceneId == scene::kBattle;
    constexpr uint32_t kOpaque = 0xFFFFFFFF;
    queueCover(-256, -256, w + 512, 256, kOpaque);
    queueCover(-256, h, w + 512, 256, kOpaque);
    queueCover(battle ? -256 : -240, -256, 256, h + 512, kOpaque);
    queueCover(battle ? w + 32 : w + 16, -256, 256, h + 512, kOpaque);
}

void CObjectIcDX::DrawDebugValues() {
    char line[64] = {};
    std::snprintf(line, sizeof line, " %8d %8d %8d %8d", static_cast<int>(pMapScene->mapHeader.fadeLevel),
                  pMapScene->learnReportMember, pMapScene->levelUpFlag[0],
                  pBattleScene->GetTurn()->messageWaitFrames);
    // Four fields of a space and eight places make 36 characters; longer numbers are cut off here.
    for (int i = 0; i < 36 && line[i] != '\0'; ++i) {
        const int c = static_cast<unsigned char>(line[i]);
        // The sheet holds 16 glyphs a row: 'A', 0x41, takes column 1 and row 4, the cell at (16,
        // 128).
        QueueSpriteQuad(10 * i, -100, 16, 32, (c & 0x0F) * 16, (c >> 4) * 32, 16, 32, 0xFFFFFFFF,
                        kAsciiSheetSlot);
    }
}
