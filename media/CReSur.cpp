#include "media/CReSur.h"

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
constexpr int kAsciiSheetSlot = 6;
constexpr int kOutlinedSheetSlot = 7;
constexpr int kPreparingThreads = 5;  // a step's ten pictures and its page shared out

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

// The files the list slots of step s name, in slot order ("null0000.png" and empty entries left out).
std::vector<std::u16string> CReSur::StepPaths(int s) const {
    std::vector<std::u16string> paths;
    if (s < 0 || s > kLastPngStep) return paths;
    const int last = std::min(kSlotsPerStep * s + kSlotsPerStep, kListSlots);
    for (int slot = kSlotsPerStep * s; slot < last; ++slot) {
        const char16_t* name = pMapScene->ResourceNameTable[slot];
        if (name[0] == 0 || SameName(name, kNoPicture)) continue;
        paths.push_back(pSystem->runtime.dataRoot + std::u16string(name));
    }
    return paths;
}

// What the preparing threads make ready for one staged step: its pictures and their textures (kept by
// the loader, see CLoadTex::StartDecodeAhead) and its glyph page and its texture, drawn from copies of
// the page's codes and of the font request, so that the threads read nothing the game may change
// meanwhile.
struct PreparedStep {
    int step = -1;  // the step the threads were started for; -1: none
    bool withPage = false;
    GlyphFont font{0, 0, 0};
    char16_t codes[kGlyphCellsPerPage]{};
    std::u16string dataRoot;
    BitmapImage page;
    BitmapImage sheets[2];  // the white and the outlined ASCII sheet, for step 0
    std::vector<uint16_t> pageTexels;

    // On a preparing thread: the texture of the page just drawn.
    void AskForPageImage() {
        constexpr int size = CFontDX::kGlyphPageSize;
        pageTexels.resize(static_cast<size_t>(size) * size);
        if (CDx_Gr::Dib16ToTexels(&page, size, size, pageTexels.data()))
            CLoadTex::MakeImageAhead(pageTexels.data(), size, size);
    }
};

// Never destroyed: the loader's threads may still be drawing into it when the program ends, from
// whatever thread that end comes.
PreparedStep& Prepared() {
    static PreparedStep* const prepared = new PreparedStep;
    return *prepared;
}

// A texture made ahead, taken once its job is finished: it goes into a slot, or back to the renderer.
class ImageMadeAhead {
public:
    explicit ImageMadeAhead(CDx_Gr* renderer) : renderer(renderer), image(CLoadTex::TakeImageMadeAhead()) {}
    ~ImageMadeAhead() { Drop(); }
    ImageMadeAhead(const ImageMadeAhead&) = delete;
    ImageMadeAhead& operator=(const ImageMadeAhead&) = delete;

    bool PutInto(int slot) {
        if (image == nullptr || renderer == nullptr) return false;
        renderer->AdoptTexture(slot, image);
        image = nullptr;
        return true;
    }
    void Drop() {
        if (image != nullptr && renderer != nullptr) renderer->DiscardImage(image);
        image = nullptr;
    }

private:
    CDx_Gr* renderer;
    platform::SlotTexture* image;
};

// The staged step with the game's own loader and glyph drawer. The loader's threads prepare each step
// one title frame ahead (started at the end of the step before: its pictures decoded, its glyph page
// drawn, and where the device can make textures on another thread, the textures of both made); a
// step found unprepared (the first, or one tried again) has its pictures decoded (and in step 0 the
// ASCII sheets drawn) on those threads while this one draws the page. The slots are then loaded in
// order as ever, each finding its picture decoded and its texture made, and only when all have loaded
// do the drawn pictures become the sheets and the page. Which slots a step fills, its failure and its
// retry are those of the plain order.
bool CReSur::OwnStagedStep(int s) {
    PreparedStep& prepared = Prepared();
    const int fontFace = pSystem->runtime.fontFace;
    const GlyphFont font = AtlasFont(fontFace);
    const char16_t* codes = &pMapScene->GlyphList[kGlyphCellsPerPage * s];
    const bool sheets = s == 0 && fontFace == 1;
    if (prepared.step != s) {
        // A preparation for another step may still be running; what it made is not used.
        CLoadTex::FinishDecodeAhead();
        prepared.step = s;
        prepared.withPage = false;
        // Shared by a few threads, as they have only while this one draws the page; the first of
        // them draws the ASCII sheets first. Their textures are made here, when they take over slots
        // 6 and 7: the images of the pictures loaded there are refilled, which costs far less than
        // new ones, and new images are made one at a time however many threads ask.
        std::function<void()> drawSheets;
        if (sheets) {
            prepared.dataRoot = pSystem->runtime.dataRoot;
            drawSheets = [&prepared] {
                CFontDX::DrawAsciiSheetWith(prepared.sheets[0], 1, prepared.dataRoot);
                CFontDX::DrawAsciiSheetWith(prepared.sheets[1], 2, prepared.dataRoot);
            };
        }
        CLoadTex::StartDecodeAhead(StepPaths(s), std::move(drawSheets), kPreparingThreads);
    }
    CFontDX fonts;
    thread_local BitmapImage pagePicture;  // the page when drawn here
    bool pageDrawn = false;
    if (!prepared.withPage)
        pageDrawn = fonts.DrawGlyphPage(pagePicture, s, font.height, font.width, font.face);
    CLoadTex::FinishDecodeAhead();
    prepared.step = -1;
    ImageMadeAhead pageImage(pRenderer);
    const BitmapImage* page = pageDrawn ? &pagePicture : nullptr;
    if (prepared.withPage) {
        const bool same = prepared.font.height == font.height && prepared.font.width == font.width &&
                          prepared.font.face == font.face &&
                          std::equal(codes, codes + kGlyphCellsPerPage, prepared.codes) &&
                          prepared.dataRoot == pSystem->runtime.dataRoot;
        if (same) {
            page = &prepared.page;
        } else {
            pageImage.Drop();
            if (fonts.DrawGlyphPage(pagePicture, s, font.height, font.width, font.face)) page = &pagePicture;
        }
    }
    if (s <= kLastPngStep) {
        const int last = std::min(kSlotsPerStep * s + kSlotsPerStep, kListSlots);
        for (int slot = kSlotsPerStep * s; slot < last; ++slot) {
            if (!LoadSlot(slot)) return false;
        }
    }
    if (sheets) {
        // The two ASCII sheets take slots 6 and 7 over from the pictures just loaded there.
        fonts.MakeTextureFromPicture(kAsciiSheetSlot, prepared.sheets[0]);
        fonts.MakeTextureFromPicture(kOutlinedSheetSlot, prepared.sheets[1]);
    }
    const int slot = kGlyphAtlasFirstSlot + s;
    if (page == &prepared.page && pageImage.PutInto(slot)) {
        // The page's texture was made with it.
    } else if (page != nullptr) {
        fonts.MakeTextureFromPicture(slot, *page);
    } else if (pRenderer != nullptr) {
        pRenderer->ReleaseTexture(slot);
    }
    g_textureLoadStep = s + 1;
    preparesNext = true;
    return true;
}

// The next step, prepared while the title shows this frame: started once everything this call loads
// on this thread is loaded, as the textures made for it keep the device busy a while.
void CReSur::PrepareNextStep() {
    const int next = g_textureLoadStep;
    if (next <= 0 || next >= kStagedSteps) return;
    PreparedStep& prepared = Prepared();
    prepared.step = next;
    prepared.withPage = true;
    prepared.font = AtlasFont(pSystem->runtime.fontFace);
    const char16_t* codes = &pMapScene->GlyphList[kGlyphCellsPerPage * next];
    std::copy(codes, codes + kGlyphCellsPerPage, prepared.codes);
    prepared.dataRoot = pSystem->runtime.dataRoot;
    CLoadTex::StartDecodeAhead(
        StepPaths(next),
        [&prepared] {
            CFontDX::DrawPageOfCodes(prepared.page, prepared.codes, prepared.font.height, prepared.font.width,
                                     prepared.font.face, prepared.dataRoot);
            prepared.AskForPageImage();
        },
        kPreparingThreads);
}

bool CReSur::StagedStep() {
    const int s = g_textureLoadStep < 0 ? 0 : g_textureLoadStep;
    if (!g_sources.loadPng && !g_sources.makeGlyphPage && !g_sources.makeAsciiSheet) return OwnStagedStep(s);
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
    const bool leaderLoaded = ReloadLeaderSheet();
    if (preparesNext) {
        preparesNext = false;
        PrepareNextStep();
    }
    return leaderLoaded;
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
