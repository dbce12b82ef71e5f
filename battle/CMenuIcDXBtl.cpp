#include "battle/CMenuIcDXBtl.h"

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleLatches.h"
#include "battle/BattleRules.h"
#include "media/CXa2.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

using enum battle::Command;
using enum battle::CommandMenuState;
using enum battle::TargetMode;
using battle::g_battleLatches;
using battle::TargetList;

namespace {

constexpr int kResultPageFrames = 180;  // a result page turns by itself after three seconds

// The spell and item lists: 18 entries a page in 6 rows of 3, over every spell id and every item id but 0.
constexpr int kListColumns = 3;
constexpr int kListRows = 6;
constexpr int kPageEntries = kListColumns * kListRows;
constexpr int kSpellListEntries = kMagicCount - 1;
constexpr int kItemListEntries = kItemCount - 1;

bool CannotChoose(const PartyBattler& m) {
    return m.ailments[kAilmentParalysis] != 0 || m.ailments[kAilmentSleep] != 0 ||
           m.ailments[kAilmentConfusion] != 0 || m.ailments[kAilmentStone] != 0;
}
bool Gone(const PartyBattler& m) {
    return m.knockedOut != 0 || m.escaped != 0 || m.absent != 0;
}

bool ListUp(const MapSceneEntity* map) {
    return map->commandMenuFlags[battle::kMagicListUp] != 0 ||
           map->commandMenuFlags[battle::kItemListUp] != 0;
}
void PutListsDown(MapSceneEntity* map) {
    map->commandMenuFlags[battle::kMagicListUp] = map->commandMenuFlags[battle::kItemListUp] = 0;
}

// A revival targets the side that has fallen battlers; with both sides short it keeps its mode.
void ReviveMode(const MapSceneEntity* map, int32_t& mode) {
    const bool partyShort = map->aliveParty < map->partyCount;
    const bool enemiesShort = map->aliveEnemies < map->enemySlots;
    if (enemiesShort && !partyShort) mode = kModeOneEnemy;
    if (partyShort && !enemiesShort) mode = kModeOneMember;
}

// The target mode after a step left (-1) or right (+1), by the command and the target kind of its spell or
// item; a mode the action cannot reach is never taken.
int NextTargetMode(const MapSceneEntity* map, int mode, int side, int command, const MagicRecord* spell,
                   const ItemRecord* item) {
    const int spellKind = spell != nullptr ? spell->targetKind : 0;
    const bool magic = command == kCommandMagic;
    const bool useItem = command == kCommandItem && item != nullptr;
    if (command == kCommandAttack || (useItem && item->targetKind == battle::kItemAtOneOfEitherSide) ||
        (magic && battle::ChoosesOneOfEitherSide(spellKind))) {
        return battle::Clamp(mode + side, kModeOneEnemy, kModeOneMember);
    }
    if (magic && battle::ChoosesSide(spellKind)) {
        // All of a side only while that side has more than one able battler.
        if (map->ableParty < 1 || map->ableEnemies < 1) return mode;
        const int low = map->ableEnemies > 1 ? kModeAllEnemies : kModeOneEnemy;
        const int high = map->ableParty > 1 ? kModeAllMembers : kModeOneMember;
        return battle::Clamp(mode + side, low, high);
    }
    if ((magic && battle::HitsAllOfEitherSide(spellKind)) ||
        (useItem && item->targetKind == battle::kItemAtAllOfEitherSide)) {
        return battle::Clamp(mode + 3 * side, kModeAllEnemies, kModeAllMembers);
    }
    if (magic && battle::HitsEveryone(spellKind)) return kModeEveryone;
    if (command == kCommandItem && spell != nullptr && battle::HitsEveryone(spell->targetKind))
        return kModeEveryone;
    return mode;
}

// The list one target is chosen from: a revival looks among the fallen of a side that has any, a full revival
// among all of the side, anything else among the living.
battle::TargetListKind ListKindFor(const MapSceneEntity* map, bool enemies, int command, bool revival,
                                   bool fullRevival) {
    const bool sideShort = enemies ? map->aliveEnemies < map->enemySlots : map->aliveParty < map->partyCount;
    if (command != kCommandAttack && revival && sideShort) {
        return enemies ? battle::kListDeadEnemies : battle::kListKnockedOutMembers;
    }
    if (command != kCommandAttack && fullRevival)
        return enemies ? battle::kListAllEnemies : battle::kListAllMembers;
    return enemies ? battle::kListLivingEnemies : battle::kListAbleMembers;
}

}  // namespace

CMenuIcDXBtl::CMenuIcDXBtl()
    : pRenderer(g_pGame->pRenderer),
      pSound(g_pGame->pSound),
      pSystem(g_pGame->pSystem),
      pBattleScene(g_pGame->pBattleScene) {}

CMenuIcDXBtl::~CMenuIcDXBtl() = default;

int CMenuIcDXBtl::GetGlyphCell(GlyphCell* cell) {
    return LookUpGlyph(cell);
}

void CMenuIcDXBtl::PlayCursorSound() {
    if (pSound != nullptr) pSound->PlaySe(SeCursor);
}

int CMenuIcDXBtl::Update() {
    if (pMapScene->windowState.targetState > 0) {
        UpdateResultPages();
        return 1;
    }
    UpdateCommandInput();
    return 1;
}

PartyBattler& CMenuIcDXBtl::MemberChoosing() {
    return pBattleScene->party[battle::PartyIndex(pBattleScene->GetTurn()->menuMember)];
}

int CMenuIcDXBtl::CommandChosen() const {
    return pMapScene->battleCommand[battle::PartyIndex(pBattleScene->GetTurn()->menuMember)];
}

void CMenuIcDXBtl::ClearTargetMarks() {
    for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
    for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
}

void CMenuIcDXBtl::EndCommandInput() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    w.menuProgress = 0;
    t.menuMember = 0;
    pMapScene->roundActive = 1;
    for (int32_t& v : t.commandWork) v = 0;
    PutListsDown(pMapScene);
    battle::ResetTargetLists();
    for (PartyBattler& m : pBattleScene->party) m.choosingCommand = 0;
}

// Opens the window for the next member who can choose; members who cannot are passed over.
void CMenuIcDXBtl::OpenCommandWindow() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int partyCount = battle::PartyCountOf(pMapScene);
    if (w.menuState == kMenuClosed) PlayCursorSound();
    w.menuState = kMenuOpening;
    w.messageState = -1;
    if (w.menuProgress >= 8) {
        w.menuProgress = 8;
        w.menuState = kMenuOpen;
    } else {
        ++w.menuProgress;
    }
    for (int k = 0; k < partyCount; ++k) {
        if (t.menuMember >= partyCount) break;
        PartyBattler& m = pBattleScene->party[battle::PartyIndex(t.menuMember)];
        if (Gone(m)) {
            pMapScene->battleCommand[battle::PartyIndex(t.menuMember)] = kCommandNone;
        } else if (!CannotChoose(m)) {
            break;
        }
        ++t.menuMember;
    }
    if (t.menuMember >= partyCount) {
        EndCommandInput();
        w.menuState = kMenuOpening;
        return;
    }
    for (PartyBattler& m : pBattleScene->party) m.choosingCommand = 0;
    pBattleScene->party[battle::PartyIndex(t.menuMember)].choosingCommand = 1;
    w.memberCursor = 0;
    PutListsDown(pMapScene);
}

void CMenuIcDXBtl::MemberDone() {
    const int m = battle::PartyIndex(pBattleScene->GetTurn()->menuMember);
    pMapScene->battleMenuDisplayFlag = 0;
    const bool casting = pMapScene->battleCommand[m] == kCommandMagic &&
                         pBattleScene->party[m].spellId[0] < battle::kFirstWeaponTechnique;
    pMapScene->partyPoseAux[m] = casting ? battle::kPoseCastingReady : battle::kPoseWeaponReady;
    ClearTargetMarks();
    pMapScene->windowState.menuState = kMenuClosing;
}

void CMenuIcDXBtl::NextMember() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (t.menuMember + 1 < battle::PartyCountOf(pMapScene)) {
        ++t.menuMember;
    } else {
        EndCommandInput();
    }
    w.messageState = w.menuState = w.menuCursor = 0;
}

void CMenuIcDXBtl::PreviousMember() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    int m = t.menuMember - 1;
    while (m > 0) {
        const PartyBattler& p = pBattleScene->party[m];
        if (!Gone(p) && !CannotChoose(p)) break;
        --m;
    }
    if (m < 0) m = 0;
    t.menuMember = m;
    pMapScene->battleMenuDisplayFlag = 0;
    pMapScene->partyPoseAux[m] = battle::kPoseNone;
    ClearTargetMarks();
    w.messageState = w.menuState = w.menuCursor = 0;
}

// The target choice, every frame of it: left and right change the mode, then the marks and the member's
// target follow the mode, up and down move among the targets of a one-target mode.
void CMenuIcDXBtl::UpdateTargetChoice() {
    WindowState& w = pMapScene->windowState;
    MapSceneEntity* map = pMapScene;
    PartyBattler& member = MemberChoosing();
    const int command = CommandChosen();
    const MagicRecord* spell = battle::MagicOf(map, member.spellId[0]);
    const ItemRecord* item = battle::ItemOf(map, member.itemId[0]);
    const int spellType = command == kCommandMagic && spell != nullptr ? spell->type : -1;
    const int itemType = command == kCommandItem && item != nullptr ? item->type : -1;
    const bool revival = spellType == battle::kSpellRevive || itemType == battle::kItemRevive;
    const bool fullRevival = spellType == battle::kSpellFullRevive || itemType == battle::kItemFullRevive;

    const int side =
        window::StepHorizontalRepeat(w.shopRepeat, *pSystem->GetInput(), false, window::kBattleRepeat);
    // A revival stays on the one side that has fallen battlers.
    const bool oneSideShort = (map->aliveParty < map->partyCount) != (map->aliveEnemies < map->enemySlots);
    if (side != 0 && !(revival && oneSideShort)) {
        w.choiceMode = NextTargetMode(map, w.choiceMode, side, command, spell, item);
    }
    w.choiceMode = battle::Clamp(w.choiceMode, kModeAllEnemies, kModeEveryone);

    ClearTargetMarks();
    const int mode = w.choiceMode;
    if (mode == kModeAllEnemies || mode == kModeAllMembers || mode == kModeEveryone) {
        MarkEveryTarget(member, mode);
        return;
    }
    const bool enemies = mode == kModeOneEnemy;
    TargetList& list = TargetListOf(ListKindFor(map, enemies, command, revival, fullRevival));
    StepTargetCursor(list);
    AimAtCursor(member, list, enemies);
}

// All enemies, all members or everyone: every able battler of the mode is marked.
void CMenuIcDXBtl::MarkEveryTarget(PartyBattler& member, int mode) {
    member.allTargets[0] = 1;
    member.targetOwnSide[0] = mode == kModeAllMembers ? 1 : 0;
    if (mode != kModeAllMembers) {
        for (int e = 0; e < battle::EnemySlotsOf(pMapScene); ++e) {
            if (battle::Able(pBattleScene->enemies[e])) pBattleScene->enemies[e].targetHighlight = 1;
        }
    }
    if (mode != kModeAllEnemies) {
        for (int j = 0; j < battle::PartyCountOf(pMapScene); ++j) {
            if (battle::Able(pBattleScene->party[j])) pBattleScene->party[j].targetHighlight = 1;
        }
    }
}

// A target list is built once per round of input and its cursor starts on its lowest slot; using one kind of
// list makes the other lists of the same side start over when they are used again.
TargetList& CMenuIcDXBtl::TargetListOf(battle::TargetListKind kind) {
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    TargetList& list = g_battleLatches.targetLists[kind];
    int32_t& cursorSet = t.commandWork[2 * kind];
    int32_t& built = t.commandWork[2 * kind + 1];
    const bool enemies = kind <= battle::kListLivingEnemies;
    if (built == 0) {
        BuildTargetList(list, kind);
        built = 1;
        const int first = enemies ? battle::kListAllEnemies : battle::kListAllMembers;
        for (int k = first; k < first + 3; ++k) {
            if (k != kind) t.commandWork[2 * k] = t.commandWork[2 * k + 1] = 0;
        }
    }
    if (cursorSet == 0) {
        list.cursor = list.length > 0 ? list.slots[0] : 0;
        cursorSet = 1;
    }
    return list;
}

// The slots a list offers, in slot order; the removed, the fled and the absent are never among them.
void CMenuIcDXBtl::BuildTargetList(TargetList& list, battle::TargetListKind kind) {
    list.length = 0;
    if (kind <= battle::kListLivingEnemies) {
        for (int e = 0; e < battle::EnemySlotsOf(pMapScene); ++e) {
            const EnemyBattler& foe = pBattleScene->enemies[e];
            if (foe.removed != 0 || foe.absent != 0) continue;
            if ((kind == battle::kListDeadEnemies && foe.dead == 0) ||
                (kind == battle::kListLivingEnemies && foe.dead != 0)) {
                continue;
            }
            list.slots[list.length++] = e;
        }
        return;
    }
    for (int j = 0; j < battle::PartyCountOf(pMapScene); ++j) {
        const PartyBattler& p = pBattleScene->party[j];
        if (p.escaped != 0 || p.absent != 0) continue;
        if ((kind == battle::kListKnockedOutMembers && p.knockedOut == 0) ||
            (kind == battle::kListAbleMembers && p.knockedOut != 0)) {
            continue;
        }
        list.slots[list.length++] = j;
    }
}

// Up and down step through the list with wrap-around.
void CMenuIcDXBtl::StepTargetCursor(TargetList& list) {
    if (list.length <= 0) return;
    WindowState& w = pMapScene->windowState;
    int position = 0;
    for (int i = 0; i < list.length; ++i) {
        if (list.slots[i] == list.cursor) position = i;
    }
    const int step =
        window::StepVerticalRepeat(w.menuRepeat, *pSystem->GetInput(), false, window::kBattleRepeat);
    if (step != 0) position = (position + step + list.length) % list.length;
    list.cursor = list.slots[position];
}

// The battler under the cursor is the member's target, and marked.
void CMenuIcDXBtl::AimAtCursor(PartyBattler& member, const TargetList& list, bool enemies) {
    member.allTargets[0] = 0;
    if (enemies) {
        member.enemyTarget[0] = list.cursor;
        member.targetOwnSide[0] = 0;
        pBattleScene->enemies[battle::EnemyIndex(list.cursor)].targetHighlight = 1;
    } else {
        member.allyTarget[0] = list.cursor;
        member.targetOwnSide[0] = 1;
        PartyBattler& target = pBattleScene->party[battle::PartyIndex(list.cursor)];
        target.targetHighlight = 1;
        target.secondTargetMark = 1;
    }
}

// Command input, one state of the command window a frame; the spell or item list and the help window over it
// follow the state.
void CMenuIcDXBtl::UpdateCommandInput() {
    WindowState& w = pMapScene->windowState;
    const InputState& input = *pSystem->GetInput();
    const bool confirm = (input.buttonBits & kButtonConfirm) != 0;
    const bool cancel = (input.buttonBits & kButtonCancel) != 0;

    // Every repeat counter stands at the ready value while the keys of its axis are up.
    if ((input.dirBits & kDirectionsVertical) == 0) {
        w.memberRepeat = w.menuRepeat = w.listRowRepeat = window::kBattleRepeat.ready;
    }
    if ((input.dirBits & kDirectionsHorizontal) == 0)
        w.shopRepeat = w.listColumnRepeat = window::kBattleRepeat.ready;

    if (pMapScene->roundActive == 0 && (w.menuState == kMenuClosed || w.menuState == kMenuOpening)) {
        OpenCommandWindow();
        return;
    }
    if (pMapScene->roundActive != 0) return;
    UpdateHelpWindow();
    StepCommandState(confirm, cancel);
    if (w.menuState == kMenuListOpened || w.menuState == kMenuList || w.menuState == kMenuListClosing) {
        UpdateListWindow();
    }
}

// One step of the command window's states on the buttons held.
void CMenuIcDXBtl::StepCommandState(bool confirm, bool cancel) {
    WindowState& w = pMapScene->windowState;
    // While the help window is open a confirm picks neither a target nor a list entry.
    const bool helpOpen = HelpWindowOpen();
    switch (w.menuState) {
        case kMenuOpen:
            if (!confirm && !cancel) w.menuState = kMenuCommand;
            break;
        case kMenuCommand:
            ChooseCommand(confirm, cancel);
            break;
        case kMenuBeforeTarget:
            if (CommandChosen() != kCommandAttack) pMapScene->battleMenuDisplayFlag = 1;
            UpdateTargetChoice();
            if (!confirm) w.menuState = kMenuTarget;
            break;
        case kMenuTarget:
            UpdateTargetChoice();
            if (confirm && !helpOpen) {
                MemberDone();
            } else if (cancel) {
                LeaveTargetChoice();
            }
            break;
        case kMenuBack:
            PreviousMember();
            break;
        case kMenuListOpened:
            // Opened by confirm, or come back from a target by cancel: either waits for its release.
            if (!confirm && !cancel) {
                pMapScene->commandMenuFlags[CommandChosen() == kCommandItem ? battle::kItemListUp
                                                                            : battle::kMagicListUp] = 1;
                w.menuState = kMenuList;
            }
            break;
        case kMenuList:
            if (confirm && !helpOpen && w.pageState == window::kActive) {
                ChooseListEntry();
            } else if (cancel && !helpOpen && w.pageState == window::kActive) {
                PutListsDown(pMapScene);
                w.menuState = kMenuListClosing;
            }
            break;
        case kMenuListClosing:
            // On to the command choice once the list is shut and the cancel that closed it is up, so the
            // command choice never reads that cancel again.
            if (!confirm && !cancel && w.pageState == window::kClosed) w.menuState = kMenuCommand;
            break;
        case kMenuChosen:
            if (!confirm) w.menuState = kMenuBeforeTarget;
            break;
        case kMenuClosing:
            CloseCommandWindow();
            break;
        case kMenuClosedWaiting:
            if (!confirm) NextMember();
            break;
        default:
            break;
    }
}

// The command cursor moves while the member window is not in the way; confirm takes the command under it.
void CMenuIcDXBtl::ChooseCommand(bool confirm, bool cancel) {
    WindowState& w = pMapScene->windowState;
    // The command cursor holds still while the member window is opening, open or closing.
    if (w.memberState < window::kOpening || w.memberState > window::kClosedWaiting) {
        const int step =
            window::StepVerticalRepeat(w.memberRepeat, *pSystem->GetInput(), false, window::kBattleRepeat);
        if (step != 0)
            w.memberCursor = (w.memberCursor + step + battle::kCommandChoices) % battle::kCommandChoices;
    }
    if (!confirm) {
        if (cancel) w.menuState = kMenuBack;
        return;
    }
    PartyBattler& member = MemberChoosing();
    const int command = w.memberCursor;
    if (command == kCommandMagic &&
        (member.ailments[kAilmentSilence] != 0 || (member.mp <= 0 && member.en <= 0))) {
        return;  // refused silently; the cursor stays on magic
    }
    pMapScene->battleCommand[battle::PartyIndex(pBattleScene->GetTurn()->menuMember)] = command;
    if (command == kCommandMagic || command == kCommandItem) {
        pMapScene->battleMenuDisplayFlag = 0;
        w.choiceMode = kModeOneEnemy;
        w.menuState = kMenuListOpened;
        return;
    }
    member.spellId[0] = member.itemId[0] = 0;
    if (command == kCommandGuard || command == kCommandRow || command == kCommandEscape) {
        MemberDone();
    } else {
        pMapScene->battleMenuDisplayFlag = 1;
        w.choiceMode = kModeOneEnemy;
        w.menuState = kMenuBeforeTarget;
    }
}

// Cancel in the target choice goes back to the list the entry came from, to the opened command window after
// an attack.
void CMenuIcDXBtl::LeaveTargetChoice() {
    WindowState& w = pMapScene->windowState;
    const int command = CommandChosen();
    const bool listUp =
        (command == kCommandMagic && pMapScene->commandMenuFlags[battle::kMagicListUp] != 0) ||
        (command == kCommandItem && pMapScene->commandMenuFlags[battle::kItemListUp] != 0);
    pMapScene->battleMenuDisplayFlag = 0;
    ClearTargetMarks();
    if (listUp) {
        w.menuState = kMenuListOpened;
    } else if (command == kCommandAttack) {
        w.menuState = kMenuOpen;
    } else {
        w.menuState = kMenuCommand;
    }
}

// A list that is up closes along with the command window.
void CMenuIcDXBtl::CloseCommandWindow() {
    WindowState& w = pMapScene->windowState;
    if (w.pageState != window::kClosed) {
        window::CloseStep(w.pageState, w.pageProgress);
        if (w.pageState == window::kClosedWaiting) {
            w.pageState = window::kClosed;
            w.listRow = w.listColumn = 0;
        }
        PutListsDown(pMapScene);
    }
    window::CloseStep(w.menuState, w.menuProgress);
}

void CMenuIcDXBtl::UpdateListWindow() {
    WindowState& w = pMapScene->windowState;
    const InputState& input = *pSystem->GetInput();
    const bool confirm = (input.buttonBits & kButtonConfirm) != 0;
    const bool cancel = (input.buttonBits & kButtonCancel) != 0;
    // The list is wanted while it is being opened or chosen from, and closes only when asked to: a closed
    // list comes back whatever was held while it closed, and a cancel held since the target choice
    // does not close it.
    const bool wanted = w.menuState == kMenuListOpened || w.menuState == kMenuList;
    const bool closing = w.menuState == kMenuListClosing;
    const window::WindowInputs inputs{wanted, confirm,
                                      closing && cancel && !ListUp(pMapScene) && !HelpWindowOpen(), cancel};
    const int32_t before = w.pageState;
    const int result = window::UpdateWindow(w.pageState, w.pageProgress, inputs);
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) PlayCursorSound();
    if (before == window::kClosedWaiting && w.pageState == window::kClosed) w.listRow = w.listColumn = 0;
    const int command = CommandChosen();
    if (w.pageState == window::kActive && (command == kCommandMagic || command == kCommandItem)) {
        MoveListCursor(command == kCommandMagic);
    }
}

// The list cursor: rows scroll the page by a row at its edges and wrap at the list's ends; columns wrap
// within the row, or with the fourth button held jump a page.
void CMenuIcDXBtl::MoveListCursor(bool magic) {
    WindowState& w = pMapScene->windowState;
    const InputState& input = *pSystem->GetInput();
    const int c = battle::CharacterOf(pMapScene, battle::PartyIndex(pBattleScene->GetTurn()->menuMember));
    int32_t& scroll = magic ? pMapScene->battleMagicListScroll[c] : pMapScene->battleItemListScroll;
    const int entries = magic ? kSpellListEntries : kItemListEntries;
    const int lastPage = entries - kPageEntries;
    const int row = window::StepVerticalRepeat(w.listRowRepeat, input, false, window::kBattleRepeat);
    if (row < 0) {
        if (w.listRow > 0) {
            --w.listRow;
        } else if (scroll > 0) {
            scroll -= kListColumns;
        } else {
            scroll = lastPage;
            w.listRow = kListRows - 1;
        }
    } else if (row > 0) {
        if (w.listRow < kListRows - 1) {
            ++w.listRow;
        } else if (scroll + kListColumns + kPageEntries <= entries) {
            scroll += kListColumns;
        } else {
            scroll = 0;
            w.listRow = 0;
        }
    }
    const bool pageJump = (input.buttonBits & kButtonFourth) != 0;
    const int column = window::StepHorizontalRepeat(w.listColumnRepeat, input, false, window::kBattleRepeat);
    if (column != 0) {
        if (pageJump) {
            scroll = battle::Clamp(scroll + kPageEntries * column, 0, lastPage);
        } else {
            w.listColumn = (w.listColumn + column + kListColumns) % kListColumns;
        }
    }
}

bool CMenuIcDXBtl::HelpWindowOpen() const {
    return pMapScene->windowState.confirmState != window::kClosed;
}

// The help window over the list: opened with the menu button, closed with menu or cancel.
void CMenuIcDXBtl::UpdateHelpWindow() {
    WindowState& w = pMapScene->windowState;
    const int32_t buttons = pSystem->GetInput()->buttonBits;
    const bool menu = (buttons & kButtonMenu) != 0;
    const bool cancel = (buttons & kButtonCancel) != 0;
    // It opens and closes only while a list is up and no target is being chosen. A list that is
    // closing is never up, so the help cannot be left open behind it with nothing to close it.
    const bool listUp = ListUp(pMapScene);
    // Nor once the member is done: the list then closes with the command window and would take the
    // help's way of closing with it.
    const bool awayFromList =
        w.menuState == kMenuTarget || w.menuState == kMenuBeforeTarget || w.menuState == kMenuClosing;
    const bool listShown = w.pageState == window::kActive || w.pageState == window::kClosing;
    const window::WindowInputs inputs{menu && listUp && listShown && !awayFromList, menu,
                                      (menu || cancel) && listUp && !awayFromList, menu || cancel};
    const int result = window::UpdateWindow(w.confirmState, w.confirmProgress, inputs);
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) PlayCursorSound();
    // Opened again, the description starts over from its first character.
    if ((result & window::kCloseAccepted) != 0) ResetMessageText();
}

// The entry under the list cursor is taken when the member can pay for it and it does something in battle;
// the target mode starts from its target kind.
void CMenuIcDXBtl::ChooseListEntry() {
    WindowState& w = pMapScene->windowState;
    PartyBattler& member = MemberChoosing();
    if (CommandChosen() == kCommandMagic) {
        const MagicRecord* spell = battle::MagicOf(pMapScene, member.spellId[0]);
        if (spell == nullptr || member.spellId[0] == 0) return;
        w.choiceMode = battle::StartingMode(spell->targetKind);
        if (member.mp < spell->mpCost || member.en < spell->enCost) return;
        if (spell->type == battle::kSpellNone || battle::FieldOnlySpell(spell->type)) return;
        if (spell->type == battle::kSpellRevive) {
            if (battle::NobodyToRevive(pMapScene)) return;
            ReviveMode(pMapScene, w.choiceMode);
        }
        w.menuState = kMenuChosen;
        return;
    }
    const ItemRecord* item = battle::ItemOf(pMapScene, member.itemId[0]);
    if (item == nullptr || member.itemId[0] == 0) return;
    if (item->targetKind == battle::kItemAtOneOfEitherSide) w.choiceMode = kModeOneMember;
    if (item->targetKind == battle::kItemAtAllOfEitherSide) w.choiceMode = kModeAllMembers;
    if (battle::UnusableInBattle(item->type)) return;
    if (item->type == battle::kItemRevive) {
        if (battle::NobodyToRevive(pMapScene)) return;
        ReviveMode(pMapScene, w.choiceMode);
    }
    w.menuState = kMenuChosen;
}

// A page turns on a confirm press or after three seconds; the outcome page of a defeat or an escape, the last
// page and the page of the last member's level-up lead out of the battle.
void CMenuIcDXBtl::UpdateResultPages() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const bool confirm = (pSystem->GetInput()->buttonBits & kButtonConfirm) != 0;
    bool& confirmHeld = g_battleLatches.resultConfirmHeld;
    ++t.messageWaitFrames;
    if ((confirm && !confirmHeld) || t.messageWaitFrames >= kResultPageFrames) {
        bool levelUp = false;
        for (int32_t f : pMapScene->levelUpFlag) levelUp = levelUp || f == 1;
        bool drop = false;
        for (int32_t f : pMapScene->dropFlags) drop = drop || f == 1;
        const int lastPage = drop ? battle::kDropsPage : battle::kOutcomePage;
        if (w.targetState == battle::kOutcomePage && (t.defeated != 0 || pMapScene->battleResultFlag == 1)) {
            w.targetState = battle::kLeavePage;
        } else if (!levelUp && w.targetState >= lastPage) {
            w.targetState = battle::kLeavePage;
        } else if (pMapScene->resultPageState == battle::kLastReportShown) {
            w.targetState = battle::kLeavePage;
        } else if (w.targetState < battle::kLeavePage) {
            ++w.targetState;
        }
        confirmHeld = true;
        t.messageWaitFrames = 0;
    }
    if (!confirm && confirmHeld) confirmHeld = false;
}
