#include "media/CReSur.h"

#include <algorithm>
#include <string>
#include <thread>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CLoadTex.h"
#include "media/GlyphIndex.h"
#include "state/MapSceneEntity.h"

int32_t g_textureLoadStep = 0;

namespace {

constexpr char16_t kNoPicture[] = u"null0000.png";
constexpr int kTilesetFirst = 160;
constexpr int kTilesetLast = 183;
constexpr int kSharedFirst = 184;
constexpr int kLastPngStep = 42;  // the step that loads the last four list slots, 420..423
constexpr int kAsciiSheetWidth = 9;
constexpr int kAsciiSheetHeight = 26;

CReSur::SlotSources g_sources;

struct GlyphFont {
    int height;
    int width;
    int face;
};

// The atlas font by the font choice: 1 the shipped face, 0 the larger other face, else a small one.
GlyphFont AtlasFont(int fontFace) {
    if (fontFace == 0) return {28, 18, 0};
    if (fontFace == 1) return {kAsciiSheetHeight, kAsciiSheetWidth, 1};
    return {20, 10, 0};
}

bool SameName(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

}  // namespace

CReSur::CReSur() {
    if (g_pGame != nullptr) {
        pRenderer = g_pGame->pRenderer;
        pSystem = g_pGame->pSystem;
        pMapScene = g_pGame->pMapScene;
    }
}

CReSur::~CReSur() = default;

void CReSur::SetSlotSources(SlotSources sources) {
    g_sources = std::move(sources);
}

void CReSur::ReleaseSlots(int firstSlot, int lastSlot) {
    if (pRenderer != nullptr) pRenderer->ReleaseTextures(firstSlot, lastSlot);
}

// Loads the picture named by name-table entry `entry` into `slot`: the slot is emptied, the name
// recorded as the one last loaded there, and the file read. "null0000.png" and an empty entry
// leave the slot empty.
bool CReSur::LoadName(int slot, int entry) {
    if (pRenderer != nullptr) pRenderer->ReleaseTexture(slot);
    const char16_t* name = pMapScene->ResourceNameTable[entry];
    std::char_traits<char16_t>::copy(pMapScene->LoadedTextureNames[entry], name, kFileNameUnits);
    bool ok = true;
    if (name[0] != 0 && !SameName(name, kNoPicture)) {
        std::u16string path = pSystem->runtime.dataRoot;
        path += name;
        if (g_sources.loadPng) {
            ok = g_sources.loadPng(slot, path.c_str());
        } else {
            CLoadTex loader;
            ok = loader.LoadPng(slot, path.c_str());
        }
    }
    std::this_thread::yield();
    return ok;
}

bool CReSur::LoadSlot(int slot) {
    return LoadName(slot, slot);
}

bool CReSur::StagedStep() {
    const int s = g_textureLoadStep < 0 ? 0 : g_textureLoadStep;
    if (s <= kLastPngStep) {
        const int last = std::min(kSlotsPerStep * s + kSlotsPerStep, kListSlots);
        for (int slot = kSlotsPerStep * s; slot < last; ++slot) {
            if (!LoadSlot(slot)) return false;
        }
    }
    const int fontFace = pSystem->runtime.fontFace;
    const GlyphFont font = AtlasFont(fontFace);
    CFontDX fonts;
    if (s == 0 && fontFace == 1) {
        // The two ASCII sheets take slots 6 and 7 over from the pictures just loaded there.
        for (int kind = 1; kind <= 2; ++kind) {
            if (g_sources.makeAsciiSheet) {
                g_sources.makeAsciiSheet(kind);
            } else {
                fonts.MakeAsciiSheet(kind);
            }
        }
    }
    const int slot = kGlyphAtlasFirstSlot + s;
    if (g_sources.makeGlyphPage) {
        g_sources.makeGlyphPage(font.height, font.width, font.face, slot);
    } else {
        fonts.MakeGlyphPage(font.height, font.width, font.face, slot);
    }
    g_textureLoadStep = s + 1;
    return true;
}

bool CReSur::Reload(int mode) {
    if (pMapScene == nullptr || pSystem == nullptr) return false;
    if (pMapScene->textureLoadPending == 1 && mode == 0) {
        if (g_textureLoadStep >= kStagedSteps) {
            g_textureLoadStep = kStagedSteps;
            pMapScene->textureLoadPending = 0;
            return true;
        }
        if (!StagedStep()) return false;
    } else if (pMapScene->textureLoadPending == 0 && (mode == 2 || mode == 3)) {
        // Only the slots that come from the lists: a name past entry 423 would otherwise land on a
        // glyph page or on a slot that must stay empty.
        const int first = mode == 2 ? kTilesetFirst : kSharedFirst;
        const int last = mode == 2 ? kTilesetLast : kListSlots - 1;
        for (int i = first; i <= last; ++i) {
            if (SameName(pMapScene->LoadedTextureNames[i], pMapScene->ResourceNameTable[i])) continue;
            if (!LoadSlot(i)) return false;
        }
    }
    return ReloadLeaderSheet();
}

bool CReSur::ReloadLeaderSheet() {
    if (pMapScene == nullptr || pSystem == nullptr) return false;
    const int count = std::min(pMapScene->partyCount, kPartySlotCount);
    for (int p = 0; p < count; ++p) {
        const int c = pMapScene->roster[p];
        if (c < 0 || c >= kCharacterCount || pMapScene->characterAbsent[c] != 0) continue;
        return LoadName(kLeaderSheetSlot, kWalkingSheetEntries + c);
    }
    return true;
}
