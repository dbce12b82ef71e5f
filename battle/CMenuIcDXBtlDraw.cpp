#include <cstdio>

#include "app/System.h"
#include "battle/BattleRules.h"
#include "battle/CMenuIcDXBtl.h"
#include "battle/CObjectIcDXBtl40.h"
#include "field/CMenuIcDX.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/AtlasIcons.h"
#include "ui/WindowStateMachine.h"

namespace {

constexpr int kTextFirstCommand = 29;
constexpr int kTextVictory = 35;
constexpr int kTextExp = 36;
constexpr int kTextGold = 37;
constexpr int kTextLearnt = 39;
constexpr int kTextEscaped = 40;
constexpr int kTextLevelUp = 41;
constexpr int kTextLevelUpLast = 28;
constexpr int kTextObtained = 42;
constexpr int kTextDefeat = 43;

template <int N, int W>
int TextLength(const ShortTextTable<N, W>& table, int entry) {
    return table.length[entry] < W ? table.length[entry] : W;
}

// Sorted by spell id; of two neighbours with the same id the later one is removed.
void SortSpellList(MapSceneEntity* map, int c) {
    SpellListEntry* list = map->SpellList[c];
    int& count = map->spellCount[c];
    count = battle::Clamp(count, 0, kSpellListCapacity);
    for (int k = 0; k < count; ++k) list[k].position = k;
    int gap = 1;
    while (gap < count / 3) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < count; ++i) {
            const SpellListEntry e = list[i];
            int j = i;
            while (j >= gap && list[j - gap].spellId > e.spellId) {
                list[j] = list[j - gap];
                j -= gap;
            }
            list[j] = e;
        }
    }
    for (int i = 1; i < count;) {
        if (list[i].spellId == list[i - 1].spellId) {
            for (int k = i; k + 1 < count; ++k) list[k] = list[k + 1];
            --count;
            list[count] = {};
        } else {
            ++i;
        }
    }
}

// The icon column c of a spell (drawn from x 16 + 16c); 255, past the atlas, for a spell with no icon.
int SpellIconColumn(const MagicRecord& spell) {
    const int group = SpellIconGroup(spell);
    return group < 0 ? 255 : group;
}

}  // namespace

void CMenuIcDXBtl::DrawGlyphs(const char16_t* text, int length, int x, int y, uint32_t colour) {
    QueueGlyphText(text, length, x, y, colour);
}

void CMenuIcDXBtl::DrawSystemText(int entry, int x, int y) {
    const auto& texts = pMapScene->SystemTexts;
    if (entry < 0 || entry >= texts.kEntries) return;
    DrawGlyphs(texts.text[entry], TextLength(texts, entry), x, y, kWhite);
}

void CMenuIcDXBtl::DrawAscii(const char* text, int length, int x, int y, uint32_t colour) {
    QueueAsciiText(text, length, x, y, colour);
}

void CMenuIcDXBtl::ResetMessageText() {
    CMenuIcDX messages;
    messages.ResetMessageText();
}

// The help page types as the field menu's descriptions do: one glyph texture a frame from character 6
// of the record, white, five lines a page.
void CMenuIcDXBtl::DrawMessageText(int x, int y, int source) {
    CMenuIcDX messages;
    messages.DrawMessageText(1, x, y, source);
}

// The marker keeps the message window's clock, blink and bob; only its places are the battle's own.
void CMenuIcDXBtl::DrawPageCursor(int place) {
    CMenuIcDX messages;
    switch (place) {
        case 1:
            messages.DrawPageMarkerAt(862, 546);
            break;
        case 2:
            messages.DrawPageMarkerAt(751, 586);
            break;
        case 3:
            messages.DrawPageMarkerAt(862, 290);
            break;
        default:
            messages.DrawPageCursor(place);
            break;
    }
}

void CMenuIcDXBtl::DrawCommandPageCursor() {
    CMenuIcDX messages;
    messages.DrawPageMarkerAt(pSystem->display.areaWidth / 2 + 240, pSystem->display.areaHeight - 14);
}

void CMenuIcDXBtl::DrawHelpText(int /*unused*/, int isMagic) {
    MapSceneEntity* map = pMapScene;
    const WindowState& w = map->windowState;
    MessageTextState& m = map->messageTextState;

    // A new subject restarts the page; it was set on the frame before, so the restart comes one frame after
    // the cursor reached the entry.
    if (m.helpText != m.helpTextShown) {
        ResetMessageText();
        m.helpTextShown = m.helpText;
    }

    // The subject under the list cursor: its own index + 1.
    const int member = battle::PartyIndex(pBattleScene->GetTurn()->menuMember);
    const int c = battle::CharacterOf(map, member);
    if (isMagic == 1) {
        const int e = w.listRow * 3 + map->battleMagicListScroll[c] + w.listColumn;
        if (e >= 0 && e < kSpellListCapacity) {
            const int spellId = map->SpellList[c][e].spellId;
            if (spellId >= 0 && spellId < kMagicCount) m.helpText = map->magic[spellId].index + 1;
        }
    } else {
        const int e = w.listRow * 3 + map->battleItemListScroll + w.listColumn;
        if (e >= 0 && e < kInventoryCapacity) {
            const int itemId = map->InventoryList[e].itemId;
            if (itemId >= 0 && itemId < kItemCount) m.helpText = map->items[itemId].index + 1;
        }
    }

    // A page asked to be shown anew (new glyph textures after a device reset) starts over once and then
    // types again.
    if (m.instantPage == 1) {
        ResetMessageText();
        m.instantPage = 0;
    }

    // One more character, and the marker once the page is complete.
    DrawMessageText(420, 480, isMagic);
    if (m.pageComplete == 1) DrawPageCursor(1);
}

// The HUD from the back: the status panel with the names, the command window, the status lines, the list
// window with the help window over it, and the result window.
int CMenuIcDXBtl::Draw() {
    const int H = pSystem->display.areaHeight;
    window::AdvanceCursorPulse(pMapScene->mapHeader.cursorPulse);
    DrawWindow(0, H - 144, 448, 144);
    DrawWindow(448, H - 144, 832, 144);
    DrawEnemyNames();
    const bool listsDown = ListsDown();
    if (listsDown) DrawPartyNames();
    DrawCommandWindow();
    KeepListsSorted();
    if (listsDown) DrawStatusLines();
    DrawListWindow();
    if (pMapScene->windowState.targetState > 0) DrawResultPages();
    return 1;
}

// The party's names and status lines give way to the spell and item lists and to the results.
bool CMenuIcDXBtl::ListsDown() const {
    const WindowState& w = pMapScene->windowState;
    return w.menuState != battle::kMenuListOpened && w.menuState != battle::kMenuList &&
           pMapScene->commandMenuFlags[battle::kMagicListUp] == 0 &&
           pMapScene->commandMenuFlags[battle::kItemListUp] == 0 &&
           pBattleScene->GetTurn()->resultFrames == 0;
}

// The names of the enemies still standing, without gaps.
void CMenuIcDXBtl::DrawEnemyNames() {
    MapSceneEntity* map = pMapScene;
    if (pBattleScene->GetTurn()->resultFrames != 0) return;
    const int H = pSystem->display.areaHeight;
    const int formation = battle::FormationOf(map);
    int row = 0;
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        const EnemyBattler& foe = pBattleScene->enemies[e];
        if (foe.dead != 0 || foe.removed != 0 || foe.absent != 0) continue;
        const int n = battle::Clamp(map->formationMonsters[formation][e], 0, kMonsterCount);
        DrawGlyphs(map->MonsterNames.text[n], TextLength(map->MonsterNames, n), 10, H - 136 + 20 * row,
                   kWhite);
        ++row;
    }
}

void CMenuIcDXBtl::DrawPartyNames() {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    for (int s = 0; s < battle::PartyCountOf(map); ++s) {
        const int c = battle::CharacterOf(map, s);
        if (map->characterAbsent[c] != 0) continue;
        DrawGlyphs(map->CharacterNames.text[c], TextLength(map->CharacterNames, c), 472, H - 136 + 25 * s,
                   kWhite);
    }
}

// The command window with its cursor, and the command names once it is open.
void CMenuIcDXBtl::DrawCommandWindow() {
    const WindowState& w = pMapScene->windowState;
    const int H = pSystem->display.areaHeight;
    if (w.menuProgress > 0) {
        DrawWindowGrow(304, H - 144, 144, 144, w.menuProgress);
        DrawCursor(312, H - 134 + 20 * w.memberCursor, 128, 20, w.menuProgress);
    }
    if (w.menuProgress <= 7) return;
    for (int k = 0; k < battle::kCommandChoices; ++k)
        DrawSystemText(kTextFirstCommand + k, 328, H - 136 + 20 * k);
}

// The inventory and the spell lists are kept sorted; quantities stop at 99.
void CMenuIcDXBtl::KeepListsSorted() {
    MapSceneEntity* map = pMapScene;
    battle::SortInventory(map);
    for (int c = 0; c < kCharacterCount; ++c) SortSpellList(map, c);
    for (int i = 0; i < kItemCount; ++i) {
        if (map->inventoryQuantity[i] > 98) map->inventoryQuantity[i] = 99;
    }
}

// The HP, EN and MP lines of every member, as the status display wrote them.
void CMenuIcDXBtl::DrawStatusLines() {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    for (int s = 0; s < battle::PartyCountOf(map); ++s) {
        for (int k = 0; k < 3; ++k) {
            const char16_t* line = map->StatusLineTexts[3 * s + 1 + k];
            char text[15];
            for (int i = 0; i < 14; ++i) text[i] = line[i] < 128 ? static_cast<char>(line[i]) : ' ';
            text[14] = 0;
            DrawAscii(text, 14, 642 + 154 * k, H - 136 + 25 * s);
        }
    }
}

// The list window of the member choosing, the help window over it and the list cursor; then the entries of
// the page, items under the help text and spells over it. The entry under the cursor is the member's choice.
void CMenuIcDXBtl::DrawListWindow() {
    MapSceneEntity* map = pMapScene;
    const WindowState& w = map->windowState;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int H = pSystem->display.areaHeight;
    const int menuMember = battle::PartyIndex(t.menuMember);
    const bool listShown = w.pageProgress > 0 && t.resultFrames == 0 &&
                           pBattleScene->party[menuMember].ailments[kAilmentConfusion] == 0;
    if (listShown) {
        DrawWindowGrow(448, H - 144, 832, 144, w.pageProgress);
        if (w.confirmState >= window::kOpening && w.confirmState <= window::kClosedWaiting)
            DrawWindowGrow(448, H - 240, 832, 96, w.confirmProgress);
        DrawCursor(456 + 272 * w.listColumn, H - 134 + 20 * w.listRow, 272, 20, w.pageProgress);
    }
    const bool magicList = w.memberCursor == battle::kCommandMagic;
    const bool itemList = w.memberCursor == battle::kCommandItem;
    const bool entriesShown = listShown && w.pageProgress > 7;
    if (entriesShown && itemList) DrawListEntries(false);
    if (w.confirmProgress > 7 && (itemList || magicList) &&
        (w.confirmState == window::kActive || w.confirmState == window::kClosing)) {
        MessageTextState& m = map->messageTextState;
        if (m.pageComplete == 1) m.instantPage = 0;
        DrawHelpText(0, magicList ? 1 : 0);
    }
    if (entriesShown && magicList) DrawListEntries(true);
    if (entriesShown && (itemList || magicList)) TakeEntryUnderCursor(magicList);
}

void CMenuIcDXBtl::TakeEntryUnderCursor(bool magic) {
    MapSceneEntity* map = pMapScene;
    const WindowState& w = map->windowState;
    const int menuMember = battle::PartyIndex(pBattleScene->GetTurn()->menuMember);
    PartyBattler& member = pBattleScene->party[menuMember];
    const int c = battle::CharacterOf(map, menuMember);
    const int scroll = magic ? map->battleMagicListScroll[c] : map->battleItemListScroll;
    const int e = battle::Clamp(w.listRow * 3 + w.listColumn + scroll, 0, kInventoryCapacity - 1);
    if (magic) {
        member.spellId[0] = map->SpellList[c][e].spellId;
    } else {
        member.itemId[0] = map->InventoryList[e].itemId;
        member.itemInventoryPos = e;
    }
}

// The entries of the shown page of the spell or item list: number, icon and name of each.
void CMenuIcDXBtl::DrawListEntries(bool magic) {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    const int member = battle::PartyIndex(pBattleScene->GetTurn()->menuMember);
    const int c = battle::CharacterOf(map, member);
    const int scroll = magic ? map->battleMagicListScroll[c] : map->battleItemListScroll;
    const bool nobodyToRevive = battle::NobodyToRevive(map);
    const int total = magic ? map->spellCount[c] : map->inventoryCount;
    const int shown = total - scroll < 18 ? total - scroll : 18;
    for (int k = 0; k < shown; ++k) {
        const int x = 466 + 272 * (k % 3);
        const int y = H - 136 + 20 * (k / 3);
        const int e = scroll + k;
        if (e < 0 || e >= kInventoryCapacity) continue;
        char number[8] = "  ";
        if (magic) {
            const int id = battle::Clamp(map->SpellList[c][e].spellId, 0, kMagicCount - 1);
            const MagicRecord& spell = map->magic[id];
            const CharacterRecord& ch = map->characters[c];
            const bool grey = ch.mp < spell.mpCost || ch.en < spell.enCost ||
                              (spell.type == battle::kSpellRevive && nobodyToRevive) ||
                              battle::FieldOnlySpell(spell.type);
            const uint32_t colour = grey ? kGrey : kWhite;
            if (spell.mpCost != 0) std::snprintf(number, sizeof number, "%2d", spell.mpCost);
            DrawAscii(number, 2, x + 236, y, colour);
            QueueQuad(x, y + 4, 16, 16, 16 + 16 * SpellIconColumn(spell), 64, 16, 16, colour,
                      kSystemAtlasSlot);
            DrawGlyphs(map->MagicNames.text[id], TextLength(map->MagicNames, id), x + 20, y, colour);
        } else {
            const int id = battle::Clamp(map->InventoryList[e].itemId, 0, kItemCount - 1);
            const ItemRecord& item = map->items[id];
            if (id <= 299) std::snprintf(number, sizeof number, "%2d", map->inventoryQuantity[e]);
            DrawAscii(number, 2, x + 236, y);
            QueueQuad(x, y + 3, 16, 16, ItemIconColumn(item), 16, 16, 16,
                      map->inventoryQuantity[e] == 0 ? 0x00FFFFFF : kWhite, kSystemAtlasSlot);
            const uint32_t colour = item.type == battle::kItemRevive && nobodyToRevive ? kGrey : kWhite;
            DrawGlyphs(map->ItemNames.text[id], TextLength(map->ItemNames, id), x + 20, y, colour);
        }
    }
}

namespace {

// How the party left the battle: the members who are with it, a member who is away is neither down nor fled.
struct PartyOutcome {
    int present = 0;
    int down = 0;
    int escaped = 0;
    bool Stands() const { return down < present && escaped < present; }
};

PartyOutcome OutcomeOf(const BattleSceneEntity* b, int partyCount) {
    PartyOutcome o;
    for (int j = 0; j < partyCount; ++j) {
        const PartyBattler& m = b->party[j];
        if (m.absent != 0) continue;
        ++o.present;
        o.down += m.knockedOut != 0 || m.ailments[kAilmentStone] != 0;
        o.escaped += m.escaped != 0;
    }
    return o;
}

bool AnyOf(const int32_t* flags, int n) {
    for (int i = 0; i < n; ++i) {
        if (flags[i] == 1) return true;
    }
    return false;
}

}  // namespace

// The result window's page: the outcome, then the items left behind, then one page for each member who rose
// a level.
void CMenuIcDXBtl::DrawResultPages() {
    MapSceneEntity* map = pMapScene;
    const WindowState& w = map->windowState;
    const PartyOutcome outcome = OutcomeOf(pBattleScene, battle::PartyCountOf(map));
    const bool drop = AnyOf(map->dropFlags, kEnemySlotCount);
    const bool levelUp = AnyOf(map->levelUpFlag, kPartySlotCount);
    if (w.targetState == battle::kOutcomePage) {
        DrawOutcomePage(outcome.Stands(),
                        outcome.escaped > 0 && outcome.escaped + outcome.down >= outcome.present);
    } else if (w.targetState == battle::kDropsPage && drop && outcome.Stands()) {
        DrawDropsPage();
    } else if (levelUp && outcome.Stands() && w.targetState >= (drop ? 3 : 2)) {
        DrawLevelUpPage(w.targetState - (drop ? 3 : 2));
    }
}

// Victory with the experience and gold of the beaten enemies, the escape, or the defeat.
void CMenuIcDXBtl::DrawOutcomePage(bool stands, bool fled) {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const int H = pSystem->display.areaHeight;
    bool enemiesGone = true;
    for (const EnemyBattler& e : b->enemies) {
        enemiesGone =
            enemiesGone && (e.dead != 0 || e.ailments[kAilmentStone] != 0 || e.removed != 0 || e.absent != 0);
    }
    bool partyGone = true;
    for (const PartyBattler& m : b->party) {
        partyGone = partyGone && (m.knockedOut != 0 || m.ailments[kAilmentStone] != 0 || m.absent != 0);
    }
    if (stands && enemiesGone) {
        DrawSystemText(kTextVictory, 566, H - 136);
        DrawSystemText(kTextExp, 746, H - 136);
        DrawSystemText(kTextGold, 566, H - 116);
        DrawSystemText(kTextExp, 626, H - 116);
        DrawCommandPageCursor();
        DrawRewards();
    } else if (fled) {
        DrawSystemText(kTextEscaped, 466, H - 136);
        DrawCommandPageCursor();
        map->battleResultFlag = 1;
    } else if (partyGone) {
        DrawSystemText(kTextDefeat, 466, H - 136);
        DrawCommandPageCursor();
        b->GetTurn()->defeated = 1;
    }
}

// The experience and gold of the enemies beaten or stoned; those that fled or were never there give nothing.
void CMenuIcDXBtl::DrawRewards() {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    const int formation = battle::FormationOf(map);
    int exp = 0;
    int gold = 0;
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        const EnemyBattler& foe = pBattleScene->enemies[e];
        const int n = map->formationMonsters[formation][e];
        if ((foe.dead != 0 || foe.ailments[kAilmentStone] != 0) && foe.absent == 0 && foe.removed == 0 &&
            n >= 1 && n <= kMonsterCount) {
            exp += map->monsterStats[n - 1].expReward;
            gold += map->monsterStats[n - 1].goldReward;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%9d", exp);
    DrawAscii(text, 9, 466, H - 136);
    std::snprintf(text, sizeof text, "%9d", gold);
    DrawAscii(text, 9, 466, H - 116);
}

// The items the enemies left behind, one a row.
void CMenuIcDXBtl::DrawDropsPage() {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    const int formation = battle::FormationOf(map);
    int row = 0;
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        const EnemyBattler& foe = pBattleScene->enemies[e];
        if (foe.absent != 0 || foe.removed != 0 || map->dropFlags[e] != 1) continue;
        const int n = map->formationMonsters[formation][e];
        if (n < 1 || n > kMonsterCount) continue;
        const int item = battle::Clamp(map->monsterStats[n - 1].dropItem, 0, kItemCount - 1);
        QueueQuad(466, H - 133 + 20 * row, 16, 16, ItemIconColumn(map->items[item]), 16, 16, 16, kWhite,
                  kSystemAtlasSlot);
        DrawGlyphs(map->ItemNames.text[item], TextLength(map->ItemNames, item), 486, H - 136 + 20 * row,
                   kWhite);
        DrawSystemText(kTextObtained, 686, H - 136 + 20 * row);
        ++row;
    }
    DrawCommandPageCursor();
}

// The level-up page of the member at the report index, with the spells it learnt in this battle; the members
// who rose a level are listed first, the last of them filling the rest of the list.
void CMenuIcDXBtl::DrawLevelUpPage(int index) {
    MapSceneEntity* map = pMapScene;
    int count = 0;
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        if (map->levelUpFlag[j] == 1 && battle::Able(pBattleScene->party[j])) {
            map->reportMembers[count++] = map->roster[j];
        }
    }
    for (int k = count; k > 0 && k < kPartySlotCount; ++k)
        map->reportMembers[k] = map->reportMembers[count - 1];
    map->reportMemberCount = count;
    if (index >= count) return;
    const int c = battle::Clamp(map->reportMembers[index], 0, kCharacterCount - 1);
    map->learnReportMember = c;
    if (index == count - 1) map->resultPageState = battle::kLastReportShown;
    const int H = pSystem->display.areaHeight;
    DrawGlyphs(map->CharacterNames.text[c], TextLength(map->CharacterNames, c), 466, H - 136, kWhite);
    DrawSystemText(c == kCharacterCount - 1 ? kTextLevelUpLast : kTextLevelUp, 626, H - 136);
    DrawSpellsLearnt(c);
    DrawCommandPageCursor();
    map->learnReportMember = 0;
}

// Only the spells learnt in this battle: a full spell list can leave due entries unlearnt.
void CMenuIcDXBtl::DrawSpellsLearnt(int c) {
    MapSceneEntity* map = pMapScene;
    const int H = pSystem->display.areaHeight;
    const CharacterRecord& ch = map->characters[c];
    const int learnt = battle::Clamp(map->learnedSpellCount[c], 0, kMagicCount);
    int row = 0;
    for (int i = battle::Clamp(map->learnListStart[c], 0, kLearnListLength);
         i < kLearnListLength && row < 5 && row < learnt; ++i) {
        if (ch.level < ch.learnLevel[i] || ch.learnSpell[i] == 0) break;
        const int spell = battle::Clamp(map->learnedSpells[c][row], 0, kMagicCount - 1);
        QueueQuad(466, H - 112 + 20 * row, 16, 16, 16 + 16 * SpellIconColumn(map->magic[spell]), 64, 16, 16,
                  kWhite, kSystemAtlasSlot);
        DrawGlyphs(map->MagicNames.text[spell], TextLength(map->MagicNames, spell), 486, H - 116 + 20 * row,
                   kWhite);
        DrawSystemText(kTextLearnt, 686, H - 116 + 20 * row);
        ++row;
    }
}
