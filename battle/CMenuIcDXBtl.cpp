#include "battle/CMenuIcDXBtl.h"

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleRules.h"
#include "field/WindowStateMachine.h"
#include "media/CXa2.h"
#include "media/SoundEffectId.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using enum battle::Command;

namespace {

// Command-input states.
constexpr int kStateOpen = 2;
constexpr int kStateTarget = 4;
constexpr int kStateCommand = 5;
constexpr int kStateBeforeTarget = 6;
constexpr int kStateBack = 7;
constexpr int kStateClosing = 8;
constexpr int kStateClosed = 16;
constexpr int kStateListOpened = 9;
constexpr int kStateList = 10;
constexpr int kStateListClosing = 11;
constexpr int kStateChosen = 15;

// Target modes.
constexpr int kModeOneEnemy = 1;
constexpr int kModeOneMember = 2;

// The six target lists: all enemies, dead enemies, living enemies, all members, knocked-out members,
// able members. Each keeps its cursor (a slot number) from member to member within one round of input.
constexpr int kListLivingEnemies = 2;
constexpr int kListAbleMembers = 5;
constexpr int kListCount = 6;

struct TargetList {
    int slots[6];
    int length;
    int cursor;
};
TargetList g_targetLists[kListCount]{};
bool g_resultConfirmLatch = false;

constexpr int kResultPageFrames = 180;
constexpr int kLeavePage = 8;

bool CannotChoose(const PartyBattler& m) {
    return m.ailments[kAilmentParalysis] != 0 || m.ailments[kAilmentSleep] != 0 ||
           m.ailments[kAilmentConfusion] != 0 || m.ailments[kAilmentStone] != 0;
}
bool Gone(const PartyBattler& m) {
    return m.knockedOut != 0 || m.escaped != 0 || m.absent != 0;
}

}  // namespace

void battle::ResetTargetLists() {
    for (TargetList& l : g_targetLists) l = {};
}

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

void CMenuIcDXBtl::EndCommandInput() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    w.menuProgress = 0;
    t.menuMember = 0;
    pMapScene->roundActive = 1;
    for (int32_t& v : t.commandWork) v = 0;
    pMapScene->commandMenuFlags[0] = pMapScene->commandMenuFlags[1] = 0;
    battle::ResetTargetLists();
    for (PartyBattler& m : pBattleScene->party) m.choosingCommand = 0;
}

// Opens the window for the next member who can choose; members who cannot are passed over.
void CMenuIcDXBtl::OpenCommandWindow() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int partyCount = battle::PartyCountOf(pMapScene);
    if (w.menuState == 0) PlayCursorSound();
    w.menuState = 1;
    w.messageState = -1;
    if (w.menuProgress >= 8) {
        w.menuProgress = 8;
        w.menuState = kStateOpen;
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
        w.menuState = 1;
        return;
    }
    for (PartyBattler& m : pBattleScene->party) m.choosingCommand = 0;
    pBattleScene->party[battle::PartyIndex(t.menuMember)].choosingCommand = 1;
    w.memberCursor = 0;
    pMapScene->commandMenuFlags[0] = pMapScene->commandMenuFlags[1] = 0;
}

void CMenuIcDXBtl::MemberDone() {
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int m = battle::PartyIndex(t.menuMember);
    pMapScene->battleMenuDisplayFlag = 0;
    const int command = pMapScene->battleCommand[m];
    const bool casting = command == kCommandMagic && pBattleScene->party[m].spellId[0] <= 86;
    pMapScene->partyPoseAux[m] = casting ? 2 : 1;
    for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
    for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
    pMapScene->windowState.menuState = kStateClosing;
}

void CMenuIcDXBtl::NextMember() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int partyCount = battle::PartyCountOf(pMapScene);
    if (t.menuMember + 1 < partyCount) {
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
    pMapScene->partyPoseAux[m] = 0;
    for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
    for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
    w.messageState = w.menuState = w.menuCursor = 0;
}

void CMenuIcDXBtl::UpdateTargetChoice() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    InputState& input = *pSystem->GetInput();
    MapSceneEntity* map = pMapScene;
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const int m = battle::PartyIndex(t.menuMember);
    PartyBattler& member = pBattleScene->party[m];
    const int command = map->battleCommand[m];
    const MagicRecord* spell = battle::MagicOf(map, member.spellId[0]);
    const ItemRecord* item = battle::ItemOf(map, member.itemId[0]);
    const int spellType = command == kCommandMagic && spell != nullptr ? spell->type : -1;
    const int itemType = command == kCommandItem && item != nullptr ? item->type : -1;
    const int spellKind = spell != nullptr ? spell->targetKind : 0;
    const bool revival = spellType == 11 || itemType == 12;
    const bool fullRevival = spellType == 12 || itemType == 13;

    // 6. Left and right change the mode by the command and the target kind.
    const int side = window::StepHorizontalRepeat(w.shopRepeat, input, false, window::kBattleRepeat);
    const bool oneSideShort = (map->aliveParty < map->partyCount) != (map->aliveEnemies < map->enemySlots);
    if (side != 0 && !(revival && oneSideShort)) {
        if (command == kCommandAttack ||
            (command == kCommandItem && item != nullptr && item->targetKind == 1) ||
            (command == kCommandMagic && (spellKind == 2 || spellKind == 6 || spellKind == 7))) {
            w.choiceMode = battle::Clamp(w.choiceMode + side, kModeOneEnemy, kModeOneMember);
        } else if (command == kCommandMagic &&
                   (spellKind == 4 || spellKind == 5 || (spellKind >= 10 && spellKind <= 13))) {
            if (map->ableParty >= 1 && map->ableEnemies >= 1) {
                const int low = map->ableEnemies > 1 ? 0 : 1;
                const int high = map->ableParty > 1 ? 3 : 2;
                w.choiceMode = battle::Clamp(w.choiceMode + side, low, high);
            }
        } else if ((command == kCommandMagic && (spellKind == 3 || spellKind == 8 || spellKind == 9)) ||
                   (command == kCommandItem && item != nullptr && item->targetKind == 2)) {
            w.choiceMode = battle::Clamp(w.choiceMode + 3 * side, 0, 3);
        } else if (command == kCommandMagic && spellKind == 14) {
            w.choiceMode = 4;
        } else if (command == kCommandItem && spell != nullptr && spell->targetKind == 14) {
            w.choiceMode = 4;
        }
    }
    w.choiceMode = battle::Clamp(w.choiceMode, 0, 4);

    for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
    for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
    const int mode = w.choiceMode;
    if (mode == 0 || mode == 3 || mode == 4) {
        member.allTargets[0] = 1;
        member.targetOwnSide[0] = mode == 3 ? 1 : 0;
        if (mode != 3) {
            for (int e = 0; e < enemySlots; ++e) {
                if (battle::Able(pBattleScene->enemies[e])) pBattleScene->enemies[e].targetHighlight = 1;
            }
        }
        if (mode != 0) {
            for (int j = 0; j < partyCount; ++j) {
                if (battle::Able(pBattleScene->party[j])) pBattleScene->party[j].targetHighlight = 1;
            }
        }
        return;
    }

    // 1., 2. One battler: the list of the side by the action, built once per round of input.
    const bool enemies = mode == kModeOneEnemy;
    int kind = enemies ? 2 : 5;
    if (command != kCommandAttack && revival &&
        (enemies ? map->aliveEnemies < map->enemySlots : map->aliveParty < map->partyCount)) {
        kind = enemies ? 1 : 4;
    } else if (command != kCommandAttack && fullRevival) {
        kind = enemies ? 0 : 3;
    }
    TargetList& list = g_targetLists[kind];
    int32_t& cursorSet = t.commandWork[2 * kind];
    int32_t& built = t.commandWork[2 * kind + 1];
    if (built == 0) {
        list.length = 0;
        if (enemies) {
            for (int e = 0; e < enemySlots; ++e) {
                const EnemyBattler& foe = pBattleScene->enemies[e];
                if (foe.removed != 0 || foe.absent != 0) continue;
                if ((kind == 1 && foe.dead == 0) || (kind == 2 && foe.dead != 0)) continue;
                list.slots[list.length++] = e;
            }
        } else {
            for (int j = 0; j < partyCount; ++j) {
                const PartyBattler& p = pBattleScene->party[j];
                if (p.escaped != 0 || p.absent != 0) continue;
                if ((kind == 4 && p.knockedOut == 0) || (kind == 5 && p.knockedOut != 0)) continue;
                list.slots[list.length++] = j;
            }
        }
        built = 1;
        const int first = enemies ? 0 : 3;
        for (int k = first; k < first + 3; ++k) {
            if (k != kind) t.commandWork[2 * k] = t.commandWork[2 * k + 1] = 0;
        }
    }
    if (cursorSet == 0) {
        list.cursor = list.length > 0 ? list.slots[0] : 0;
        cursorSet = 1;
    }
    // 3. Up and down step through the list with wrap-around.
    if (list.length > 0) {
        int position = 0;
        for (int i = 0; i < list.length; ++i) {
            if (list.slots[i] == list.cursor) position = i;
        }
        const int step = window::StepVerticalRepeat(w.menuRepeat, input, false, window::kBattleRepeat);
        if (step != 0) position = (position + step + list.length) % list.length;
        list.cursor = list.slots[position];
    }
    // 4., 5. The cursor and the marks.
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

void CMenuIcDXBtl::UpdateCommandInput() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    InputState& input = *pSystem->GetInput();
    const bool confirm = (input.buttonBits & kButtonConfirm) != 0;
    const bool cancel = (input.buttonBits & kButtonCancel) != 0;

    // Every repeat counter stands at the ready value while the keys of its axis are up.
    if ((input.dirBits & kDirectionsVertical) == 0)
        w.memberRepeat = w.menuRepeat = w.listRowRepeat = window::kBattleRepeat.ready;
    if ((input.dirBits & kDirectionsHorizontal) == 0)
        w.shopRepeat = w.listColumnRepeat = window::kBattleRepeat.ready;

    if (pMapScene->roundActive == 0 && (w.menuState == 0 || w.menuState == 1)) {
        OpenCommandWindow();
        return;
    }
    if (pMapScene->roundActive != 0) return;
    const int m = battle::PartyIndex(t.menuMember);
    PartyBattler& member = pBattleScene->party[m];
    UpdateHelpWindow();
    // While the help window is open a confirm picks neither a target nor a list entry.
    const bool helpOpen = HelpWindowOpen();

    switch (w.menuState) {
        case kStateOpen:
            if (!confirm && !cancel) w.menuState = kStateCommand;
            break;
        case kStateCommand: {
            if (w.memberState < 1 || w.memberState > 16) {
                const int step =
                    window::StepVerticalRepeat(w.memberRepeat, input, false, window::kBattleRepeat);
                if (step != 0) w.memberCursor = (w.memberCursor + step + 6) % 6;
            }
            if (confirm) {
                const int command = w.memberCursor;
                if (command == kCommandMagic &&
                    (member.ailments[kAilmentSilence] != 0 || (member.mp <= 0 && member.en <= 0))) {
                    break;  // refused silently; the cursor stays on magic
                }
                pMapScene->battleCommand[m] = command;
                if (command == kCommandMagic || command == kCommandItem) {
                    pMapScene->battleMenuDisplayFlag = 0;
                    w.choiceMode = kModeOneEnemy;
                    w.menuState = kStateListOpened;
                    break;
                }
                if (command == kCommandGuard || command == kCommandRow || command == kCommandEscape) {
                    member.spellId[0] = member.itemId[0] = 0;
                    MemberDone();
                } else {
                    member.spellId[0] = member.itemId[0] = 0;
                    pMapScene->battleMenuDisplayFlag = 1;
                    w.choiceMode = kModeOneEnemy;
                    w.menuState = kStateBeforeTarget;
                }
            } else if (cancel) {
                w.menuState = kStateBack;
            }
            break;
        }
        case kStateBeforeTarget:
            if (pMapScene->battleCommand[m] != kCommandAttack) pMapScene->battleMenuDisplayFlag = 1;
            UpdateTargetChoice();
            if (!confirm) w.menuState = kStateTarget;
            break;
        case kStateTarget: {
            UpdateTargetChoice();
            const int command = pMapScene->battleCommand[m];
            const bool listUp = (command == kCommandMagic && pMapScene->commandMenuFlags[0] != 0) ||
                                (command == kCommandItem && pMapScene->commandMenuFlags[1] != 0);
            if (confirm && !helpOpen) {
                MemberDone();
            } else if (cancel) {
                pMapScene->battleMenuDisplayFlag = 0;
                for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
                for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
                // Back to the list the entry came from, to the command window after an attack.
                if (listUp) {
                    w.menuState = kStateListOpened;
                } else if (command == kCommandAttack) {
                    w.menuState = kStateOpen;
                } else {
                    w.menuState = kStateCommand;
                }
            }
            break;
        }
        case kStateBack:
            PreviousMember();
            break;
        case kStateListOpened:
            // Opened by confirm, or come back from a target by cancel: either waits for its release.
            if (!confirm && !cancel) {
                pMapScene->commandMenuFlags[pMapScene->battleCommand[m] == kCommandItem ? 1 : 0] = 1;
                w.menuState = kStateList;
            }
            break;
        case kStateList:
            if (confirm && !helpOpen && w.pageState == window::kActive) {
                ChooseListEntry();
            } else if (cancel && !helpOpen && w.pageState == window::kActive) {
                pMapScene->commandMenuFlags[0] = pMapScene->commandMenuFlags[1] = 0;
                w.menuState = kStateListClosing;
            }
            break;
        case kStateListClosing:
            // On to the command choice once the list is shut and the cancel that closed it is up, so the
            // command choice never reads that cancel again.
            if (!confirm && !cancel && w.pageState == window::kClosed) w.menuState = kStateCommand;
            break;
        case kStateChosen:
            if (!confirm) w.menuState = kStateBeforeTarget;
            break;
        case kStateClosing:
            // A list that is up closes along with the command window.
            if (w.pageState != window::kClosed) {
                window::CloseStep(w.pageState, w.pageProgress);
                if (w.pageState == window::kClosedWaiting) {
                    w.pageState = window::kClosed;
                    w.listRow = w.listColumn = 0;
                }
                pMapScene->commandMenuFlags[0] = pMapScene->commandMenuFlags[1] = 0;
            }
            window::CloseStep(w.menuState, w.menuProgress);
            break;
        case kStateClosed:
            if (!confirm) NextMember();
            break;
        default:
            break;
    }
    if (w.menuState == kStateListOpened || w.menuState == kStateList || w.menuState == kStateListClosing) {
        UpdateListWindow();
    }
}

void CMenuIcDXBtl::UpdateListWindow() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    InputState& input = *pSystem->GetInput();
    const bool confirm = (input.buttonBits & kButtonConfirm) != 0;
    const bool cancel = (input.buttonBits & kButtonCancel) != 0;
    const bool flagsDown = pMapScene->commandMenuFlags[0] == 0 && pMapScene->commandMenuFlags[1] == 0;
    // The list is wanted while it is being opened or chosen from, and closes only when asked to: a closed
    // list comes back whatever was held while it closed, and a cancel held since the target choice
    // does not close it.
    const bool wanted = w.menuState == kStateListOpened || w.menuState == kStateList;
    const bool closing = w.menuState == kStateListClosing;
    const window::WindowInputs inputs{wanted, confirm, closing && cancel && flagsDown && !HelpWindowOpen(),
                                      cancel};
    const int32_t before = w.pageState;
    const int result = window::UpdateWindow(w.pageState, w.pageProgress, inputs);
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) PlayCursorSound();
    if (before == window::kClosedWaiting && w.pageState == window::kClosed) w.listRow = w.listColumn = 0;

    // The list cursor: 18 entries a page in 6 rows of 3.
    const int m = battle::PartyIndex(t.menuMember);
    const int command = pMapScene->battleCommand[m];
    if (w.pageState != window::kActive || (command != kCommandMagic && command != kCommandItem)) return;
    const bool magic = command == kCommandMagic;
    const int c = battle::CharacterOf(pMapScene, m);
    int32_t& scroll = magic ? pMapScene->battleMagicListScroll[c] : pMapScene->battleItemListScroll;
    const int lastPage = magic ? 102 : 285;
    const int entries = magic ? 120 : 303;
    const int row = window::StepVerticalRepeat(w.listRowRepeat, input, false, window::kBattleRepeat);
    if (row < 0) {
        if (w.listRow > 0) {
            --w.listRow;
        } else if (scroll > 0) {
            scroll -= 3;
        } else {
            scroll = lastPage;
            w.listRow = 5;
        }
    } else if (row > 0) {
        if (w.listRow < 5) {
            ++w.listRow;
        } else if (scroll + 3 + 18 <= entries) {
            scroll += 3;
        } else {
            scroll = 0;
            w.listRow = 0;
        }
    }
    const bool pageJump = (input.buttonBits & kButtonFourth) != 0;
    const int column = window::StepHorizontalRepeat(w.listColumnRepeat, input, false, window::kBattleRepeat);
    if (column != 0) {
        if (pageJump) {
            scroll = battle::Clamp(scroll + 18 * column, 0, lastPage);
        } else {
            w.listColumn = (w.listColumn + column + 3) % 3;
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
    const bool listUp = pMapScene->commandMenuFlags[0] != 0 || pMapScene->commandMenuFlags[1] != 0;
    // Nor once the member is done: the list then closes with the command window and would take the
    // help's way of closing with it.
    const bool awayFromList =
        w.menuState == kStateTarget || w.menuState == kStateBeforeTarget || w.menuState == kStateClosing;
    const bool listShown = w.pageState == window::kActive || w.pageState == window::kClosing;
    const window::WindowInputs inputs{menu && listUp && listShown && !awayFromList, menu,
                                      (menu || cancel) && listUp && !awayFromList, menu || cancel};
    const int result = window::UpdateWindow(w.confirmState, w.confirmProgress, inputs);
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) PlayCursorSound();
    // Opened again, the description starts over from its first character.
    if ((result & window::kCloseAccepted) != 0) ResetMessageText();
}

namespace {
bool NobodyToRevive(const MapSceneEntity* map) {
    return map->aliveParty == map->partyCount && map->aliveEnemies == map->enemySlots;
}
// A revival targets the side that has fallen battlers; with both sides short it keeps its mode.
void ReviveMode(const MapSceneEntity* map, int32_t& mode) {
    const bool partyShort = map->aliveParty < map->partyCount;
    const bool enemiesShort = map->aliveEnemies < map->enemySlots;
    if (enemiesShort && !partyShort) mode = kModeOneEnemy;
    if (partyShort && !enemiesShort) mode = kModeOneMember;
}
}  // namespace

void CMenuIcDXBtl::ChooseListEntry() {
    WindowState& w = pMapScene->windowState;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int m = battle::PartyIndex(t.menuMember);
    PartyBattler& member = pBattleScene->party[m];
    if (pMapScene->battleCommand[m] == kCommandMagic) {
        const MagicRecord* spell = battle::MagicOf(pMapScene, member.spellId[0]);
        if (spell == nullptr || member.spellId[0] == 0) return;
        switch (spell->targetKind) {
            case 2:
            case 4:
            case 6:
            case 10:
                w.choiceMode = 2;
                break;
            case 3:
            case 5:
            case 8:
            case 11:
                w.choiceMode = 3;
                break;
            case 9:
            case 13:
                w.choiceMode = 0;
                break;
            case 14:
                w.choiceMode = 4;
                break;
            default:
                w.choiceMode = 1;
                break;
        }
        if (member.mp < spell->mpCost || member.en < spell->enCost) return;
        if (spell->type == 0 || spell->type == 26 || spell->type == 27) return;
        if (spell->type == 11) {
            if (NobodyToRevive(pMapScene)) return;
            ReviveMode(pMapScene, w.choiceMode);
        }
        w.menuState = kStateChosen;
        return;
    }
    const ItemRecord* item = battle::ItemOf(pMapScene, member.itemId[0]);
    if (item == nullptr || member.itemId[0] == 0) return;
    if (item->targetKind == 1) w.choiceMode = 2;
    if (item->targetKind == 2) w.choiceMode = 3;
    if (item->type == 0 || item->type == 1 || (item->type >= 14 && item->type <= 18)) return;
    if (item->type == 12) {
        if (NobodyToRevive(pMapScene)) return;
        ReviveMode(pMapScene, w.choiceMode);
    }
    w.menuState = kStateChosen;
}

void CMenuIcDXBtl::UpdateResultPages() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const bool confirm = (pSystem->GetInput()->buttonBits & kButtonConfirm) != 0;
    ++t.messageWaitFrames;
    if ((confirm && !g_resultConfirmLatch) || t.messageWaitFrames >= kResultPageFrames) {
        bool levelUp = false;
        for (int32_t f : pMapScene->levelUpFlag) levelUp = levelUp || f == 1;
        bool drop = false;
        for (int32_t f : pMapScene->dropFlags) drop = drop || f == 1;
        const int lastPage = drop ? 2 : 1;
        if (w.targetState == 1 && (t.defeated != 0 || pMapScene->battleResultFlag == 1)) {
            w.targetState = kLeavePage;
        } else if (!levelUp && w.targetState >= lastPage) {
            w.targetState = kLeavePage;
        } else if (pMapScene->resultPageState == 2) {
            w.targetState = kLeavePage;
        } else if (w.targetState < kLeavePage) {
            ++w.targetState;
        }
        g_resultConfirmLatch = true;
        t.messageWaitFrames = 0;
    }
    if (!confirm && g_resultConfirmLatch) g_resultConfirmLatch = false;
}
