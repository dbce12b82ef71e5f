#include "media/CReSur.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CDx_Gr.h"
#include "media/CFontDX.h"
#include "media/CLoadTex.h"
#include "media/GlyphIndex.h"
#include "media/TextureSlots.h"
#include "platform/Memory.h"
#include "state/CLoadFile.h"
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

// Loads the picture named by name-table entry `entry` into `slot`: the name is recorded as the one
// last loaded there and the file read into the slot. "null0000.png" and an empty entry leave the slot
// empty.
bool CReSur::LoadName(int slot, int entry) {
    const char16_t* name = pMapScene->ResourceNameTable[entry];
    std::char_traits<char16_t>::copy(pMapScene->LoadedTextureNames[entry], name, kFileNameUnits);
    bool ok = true;
    if (name[0] == 0 || SameName(name, kNoPicture)) {
        if (pRenderer != nullptr) pRenderer->ReleaseTexture(slot);
    } else {
        std::u16string path = pSystem->runtime.dataRoot;
        path += name;
        if (g_sources.loadPng) {
            if (pRenderer != nullptr) pRenderer->ReleaseTexture(slot);
            ok = g_sources.loadPng(slot, path.c_str());
        } else {
            // The loader replaces the slot's picture, and leaves the slot empty when it fails; a file
            // whose bytes are on screen already is not decoded or made again.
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
    return StepPathsIn(s, pMapScene->ResourceNameTable);
}

// The same from a table of names laid out as the slots.
std::vector<std::u16string> CReSur::StepPathsIn(int s, const FileNameTable& names) const {
    std::vector<std::u16string> paths;
    if (s < 0 || s > kLastPngStep) return paths;
    const int last = std::min(kSlotsPerStep * s + kSlotsPerStep, kListSlots);
    for (int slot = kSlotsPerStep * s; slot < last; ++slot) {
        const char16_t* name = names[slot];
        if (name[0] == 0 || SameName(name, kNoPicture)) continue;
        paths.push_back(pSystem->runtime.dataRoot + std::u16string(name));
    }
    return paths;
}

namespace {

// A page or sheet drawn on a preparing thread, and the texels of its texture, converted there too.
struct DrawnPicture {
    BitmapImage picture;
    std::vector<uint16_t> texels;

    void Convert() {
        constexpr int size = CFontDX::kGlyphPageSize;
        texels.resize(static_cast<size_t>(size) * size);
        if (!CDx_Gr::Dib16ToTexels(&picture, size, size, texels.data())) texels.clear();
    }
    // Its texture into the slot, made from the texels when they are there.
    void MakeTexture(CFontDX& fonts, CDx_Gr* renderer, int slot, std::string_view source) const {
        constexpr int size = CFontDX::kGlyphPageSize;
        if (renderer != nullptr && texels.size() == static_cast<size_t>(size) * size) {
            renderer->CreateTextureFromTexels16(slot, size, size, texels.data(), source);
        } else {
            fonts.MakeTextureFromPicture(slot, picture, source);
        }
    }
};

// What the preparing threads make ready for one staged step: its pictures (kept by the loader, see
// CLoadTex::StartDecodeAhead), its glyph page and, in step 0, the ASCII sheets, drawn from copies of the
// page's codes and of the font request, so that the threads read nothing the game may change meanwhile.
struct PreparedStep {
    int step = -1;  // the step the threads were started for; -1: none
    bool withPage = false;
    bool withSheets = false;
    std::vector<std::u16string> paths;  // the pictures decoded
    std::string pageSource;             // the page drawn, as its texture's source
    GlyphFont font{0, 0, 0};
    char16_t codes[kGlyphCellsPerPage]{};
    std::u16string dataRoot;
    DrawnPicture page;
    DrawnPicture sheets[2];  // the white and the outlined ASCII sheet
};

// Never destroyed: the loader's threads may still be drawing into it when the program ends, from
// whatever thread that end comes.
PreparedStep& Prepared() {
    static PreparedStep* const prepared = new PreparedStep;
    return *prepared;
}

// A page drawn on this thread, when the step was found unprepared.
BitmapImage& PagePicture() {
    static BitmapImage picture;
    return picture;
}

// The staged load is over: the pictures kept for its steps go (what they showed is on screen as
// textures).
void ReleasePreparedPictures() {
    PreparedStep& prepared = Prepared();
    auto pictures = std::make_shared<std::vector<DrawnPicture>>();
    pictures->push_back(std::exchange(prepared.page, {}));
    for (DrawnPicture& sheet : prepared.sheets) pictures->push_back(std::exchange(sheet, {}));
    pictures->push_back({std::exchange(PagePicture(), {}), {}});
    CLoadTex::ReleaseDecodedPictures([pictures] { pictures->clear(); });
}

// Once the staged load is over, the pages of the world record and of the sprite batch that hold
// nothing (the tables the world leaves empty, the sprites no frame has queued yet) go back to the
// system; they read as zeros again. No other thread uses either meanwhile.
void GiveBackEmptyPages(MapSceneEntity* map, CDx_Gr* renderer) {
    platform::GiveBackZeroPages(map, sizeof *map);
    if (renderer != nullptr) platform::GiveBackZeroPages(renderer, sizeof *renderer);
}

}  // namespace

// The texture sources of step s's glyph page, with the font choice as it is now.
std::string CReSur::PageSource(int s) const {
    return PageSourceOf(&pMapScene->GlyphList[kGlyphCellsPerPage * s]);
}

// The same for a page of these codes.
std::string CReSur::PageSourceOf(const char16_t* codes) const {
    const GlyphFont font = AtlasFont(pSystem->runtime.fontFace);
    return CFontDX::PageSource(codes, font.height, font.width, font.face, pSystem->runtime.dataRoot);
}

bool CReSur::ShowsSheets() const {
    const std::u16string_view root = pSystem->runtime.dataRoot;
    return pRenderer != nullptr && pRenderer->HasTextureFrom(CFontDX::SheetSource(1, root)) &&
           pRenderer->HasTextureFrom(CFontDX::SheetSource(2, root));
}

// Step s prepared on the loader's threads while the caller goes on: its pictures decoded, in step 0 with
// the shipped face the ASCII sheets drawn, and with `pageToo` its glyph page drawn; what is on screen
// already (a page of the same codes, the sheets) is not drawn.
void CReSur::PrepareStep(int s, bool pageToo) {
    PrepareStepOf(s, pageToo, StepPaths(s), &pMapScene->GlyphList[kGlyphCellsPerPage * s]);
}

// Step s prepared from these pictures and the page of these codes.
void CReSur::PrepareStepOf(int s, bool pageToo, std::vector<std::u16string> paths, const char16_t* codes) {
    PreparedStep& prepared = Prepared();
    CLoadTex::FinishDecodeAhead();
    prepared.step = s;
    prepared.paths = paths;
    prepared.pageSource = PageSourceOf(codes);
    prepared.withPage = pageToo && (pRenderer == nullptr || !pRenderer->HasTextureFrom(prepared.pageSource));
    prepared.withSheets = s == 0 && pSystem->runtime.fontFace == 1 && !ShowsSheets();
    prepared.font = AtlasFont(pSystem->runtime.fontFace);
    std::copy(codes, codes + kGlyphCellsPerPage, prepared.codes);
    prepared.dataRoot = pSystem->runtime.dataRoot;
    // Each drawing on a thread of its own, before the threads turn to the pictures.
    std::vector<std::function<void()>> draw;
    if (prepared.withSheets) {
        for (int k = 0; k < 2; ++k) {
            draw.push_back([&prepared, k] {
                CFontDX::DrawAsciiSheetWith(prepared.sheets[k].picture, k + 1, prepared.dataRoot);
                prepared.sheets[k].Convert();
            });
        }
    }
    if (prepared.withPage) {
        draw.push_back([&prepared] {
            CFontDX::DrawPageOfCodes(prepared.page.picture, prepared.codes, prepared.font.height,
                                     prepared.font.width, prepared.font.face, prepared.dataRoot);
            prepared.page.Convert();
        });
    }
    CLoadTex::StartDecodeAhead(std::move(paths), std::move(draw), kPreparingThreads);
}

bool CReSur::OpensWithOwnStep() const {
    if (pMapScene == nullptr || pSystem == nullptr) return false;
    if (g_sources.loadPng || g_sources.makeGlyphPage || g_sources.makeAsciiSheet) return false;
    return pMapScene->textureLoadPending == 1 && g_textureLoadStep == 0;
}

void CReSur::PrepareOpeningStep() {
    if (!OpensWithOwnStep()) return;
    // Prepared ahead from the same files and page: nothing to do again.
    const PreparedStep& prepared = Prepared();
    if (prepared.step == 0 && prepared.paths == StepPaths(0) && prepared.pageSource == PageSource(0) &&
        prepared.dataRoot == pSystem->runtime.dataRoot)
        return;
    PrepareStep(0, true);
}

void CReSur::PrepareOpeningStepAhead() {
    if (!OpensWithOwnStep()) return;
    struct Names {
        FileNameTable table{};
    };
    auto names = std::make_unique<Names>();
    const std::u16string list = std::u16string(pSystem->runtime.dataRoot) + kGraphicNameList;
    if (!CLoadFile::PeekGraphicNames(list.c_str(), names->table)) return;
    char16_t codes[kGlyphCellsPerPage];
    for (int i = 0; i < kGlyphCellsPerPage; ++i) codes[i] = GlyphCodeAt(i);
    PrepareStepOf(0, true, StepPathsIn(0, names->table), codes);
}

// The staged step with the game's own loader and glyph drawer. Each step is prepared ahead on the
// loader's threads (step 0 while the start-up reads its other lists, every other step during the title
// frame before); a step found unprepared (one tried again) has its pictures decoded (and in step 0 the
// ASCII sheets drawn) on those threads while this one draws the page. The slots are then loaded in order
// as ever, each finding its picture decoded, and only when all have loaded do the drawn pictures become
// the sheets and the page. A page or sheet whose texture is on screen already (a page of the same codes:
// the empty pages at the end) is shared, not drawn. Which slots a step fills, its failure and its retry
// are those of the plain order.
bool CReSur::OwnStagedStep(int s) {
    PreparedStep& prepared = Prepared();
    const int fontFace = pSystem->runtime.fontFace;
    const GlyphFont font = AtlasFont(fontFace);
    const std::u16string_view root = pSystem->runtime.dataRoot;
    const std::string pageSource = PageSource(s);
    const bool sheets = s == 0 && fontFace == 1;
    const bool pageShown = pRenderer != nullptr && pRenderer->HasTextureFrom(pageSource);
    if (prepared.step != s) PrepareStep(s, false);
    CFontDX fonts;
    BitmapImage& pagePicture = PagePicture();
    const BitmapImage* page = nullptr;
    if (!prepared.withPage && !pageShown &&
        fonts.DrawGlyphPage(pagePicture, s, font.height, font.width, font.face))
        page = &pagePicture;
    CLoadTex::FinishDecodeAhead();
    const bool pageDrawn = prepared.withPage && prepared.pageSource == pageSource;
    const bool sheetsDrawn = prepared.withSheets && prepared.dataRoot == root;
    prepared.step = -1;
    if (s <= kLastPngStep) {
        const int last = std::min(kSlotsPerStep * s + kSlotsPerStep, kListSlots);
        for (int slot = kSlotsPerStep * s; slot < last; ++slot) {
            if (!LoadSlot(slot)) return false;
        }
    }
    if (sheets) {
        // The two ASCII sheets take slots 6 and 7 over from the pictures just loaded there.
        const int sheetSlots[2] = {kAsciiSheetSlot, kOutlinedAsciiSheetSlot};
        for (int k = 0; k < 2; ++k) {
            const std::string source = CFontDX::SheetSource(k + 1, root);
            if (pRenderer->ShareTexture(sheetSlots[k], source)) continue;
            if (!sheetsDrawn) {
                CFontDX::DrawAsciiSheetWith(prepared.sheets[k].picture, k + 1, root);
                prepared.sheets[k].texels.clear();
            }
            prepared.sheets[k].MakeTexture(fonts, pRenderer, sheetSlots[k], source);
        }
    }
    const int slot = kGlyphAtlasFirstSlot + s;
    if (pRenderer != nullptr && !pRenderer->ShareTexture(slot, pageSource)) {
        if (pageDrawn) {
            prepared.page.MakeTexture(fonts, pRenderer, slot, pageSource);
        } else {
            if (page == nullptr && fonts.DrawGlyphPage(pagePicture, s, font.height, font.width, font.face))
                page = &pagePicture;
            if (page != nullptr) {
                fonts.MakeTextureFromPicture(slot, *page, pageSource);
            } else {
                pRenderer->ReleaseTexture(slot);
            }
        }
    }
    g_textureLoadStep = s + 1;
    preparesNext = true;
    return true;
}

// The next step, prepared while the title shows this frame: started once everything this call loads
// on this thread is loaded.
void CReSur::PrepareNextStep() {
    const int next = g_textureLoadStep;
    if (next > 0 && next < kStagedSteps) PrepareStep(next, true);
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
            ReleasePreparedPictures();
            GiveBackEmptyPages(pMapScene, g_pGame != nullptr ? g_pGame->pRenderer : nullptr);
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
