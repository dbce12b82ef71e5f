#include "battle/CMenuIcDXBtl.h"

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleRules.h"
#include "field/WindowStateMachine.h"
#include "media/CXa2.h"
#include "media/GlyphIndex.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

namespace {

constexpr int32_t kConfirm = 0x01;
constexpr int32_t kCancel = 0x02;
constexpr int kSeCursor = 0;

constexpr int kCommandAttack = 0;
constexpr int kCommandMagic = 1;
constexpr int kCommandGuard = 2;
constexpr int kCommandItem = 3;
constexpr int kCommandRow = 4;
constexpr int kCommandEscape = 5;
constexpr int kCommandNone = 6;

// Command-input states.
constexpr int kStateOpen = 2;
constexpr int kStateTarget = 4;
constexpr int kStateCommand = 5;
constexpr int kStateBeforeTarget = 6;
constexpr int kStateBack = 7;
constexpr int kStateClosing = 8;
constexpr int kStateClosed = 16;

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

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kWhiteAsciiSheet = 6;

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
    const GlyphPlace place = GlyphPlaceOf(static_cast<char16_t>(cell->code));
    cell->srcX = place.x;
    cell->srcY = place.y;
    cell->slot = place.slot;
    return 1;
}

void CMenuIcDXBtl::PlayCursorSound() {
    if (pSound != nullptr) pSound->PlaySe(kSeCursor);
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
    const int partyCount = battle::Clamp(pMapScene->partyCount, 0, battle::kPartySlots);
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
    const int partyCount = battle::Clamp(pMapScene->partyCount, 0, battle::kPartySlots);
    if (t.menuMember + 1 < partyCount) {
        ++t.menuMember;
        w.messageState = w.menuState = w.menuCursor = 0;
    } else {
        EndCommandInput();
        w.messageState = w.menuState = w.menuCursor = 0;
    }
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
    const int partyCount = battle::Clamp(pMapScene->partyCount, 0, battle::kPartySlots);
    const int enemySlots = battle::Clamp(pMapScene->enemySlots, 0, battle::kEnemySlots);
    PartyBattler& member = pBattleScene->party[battle::PartyIndex(t.menuMember)];

    // Left and right turn an attack between one enemy and one member.
    const int side = window::StepHorizontalRepeat(w.shopRepeat, input, false, window::kBattleRepeat);
    if (side != 0) w.choiceMode = battle::Clamp(w.choiceMode + side, kModeOneEnemy, kModeOneMember);
    if (w.choiceMode != kModeOneMember) w.choiceMode = kModeOneEnemy;

    const bool enemies = w.choiceMode == kModeOneEnemy;
    const int kind = enemies ? kListLivingEnemies : kListAbleMembers;
    TargetList& list = g_targetLists[kind];
    int32_t& cursorSet = t.commandWork[2 * kind];
    int32_t& built = t.commandWork[2 * kind + 1];
    if (built == 0) {
        list.length = 0;
        if (enemies) {
            for (int e = 0; e < enemySlots; ++e) {
                const EnemyBattler& foe = pBattleScene->enemies[e];
                if (foe.dead == 0 && foe.removed == 0 && foe.absent == 0) list.slots[list.length++] = e;
            }
        } else {
            for (int j = 0; j < partyCount; ++j) {
                if (!Gone(pBattleScene->party[j])) list.slots[list.length++] = j;
            }
        }
        built = 1;
        // The other lists of the same side are rebuilt when used again.
        const int first = enemies ? 0 : 3;
        for (int k = first; k < first + 3; ++k) {
            if (k == kind) continue;
            t.commandWork[2 * k] = t.commandWork[2 * k + 1] = 0;
        }
    }
    if (cursorSet == 0) {
        list.cursor = list.length > 0 ? list.slots[0] : 0;
        cursorSet = 1;
    }
    if (list.length > 0) {
        int position = 0;
        for (int i = 0; i < list.length; ++i) {
            if (list.slots[i] == list.cursor) position = i;
        }
        const int step = window::StepVerticalRepeat(w.menuRepeat, input, false, window::kBattleRepeat);
        if (step != 0) position = (position + step + list.length) % list.length;
        list.cursor = list.slots[position];
    }

    for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
    for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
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
    const bool confirm = (input.buttonBits & kConfirm) != 0;
    const bool cancel = (input.buttonBits & kCancel) != 0;

    // Every repeat counter stands at the ready value while the keys of its axis are up.
    if ((input.dirBits & 0x3) == 0)
        w.memberRepeat = w.menuRepeat = w.listRowRepeat = window::kBattleRepeat.ready;
    if ((input.dirBits & 0xC) == 0) w.shopRepeat = w.listColumnRepeat = window::kBattleRepeat.ready;

    if (pMapScene->roundActive == 0 && (w.menuState == 0 || w.menuState == 1)) {
        OpenCommandWindow();
        return;
    }
    if (pMapScene->roundActive != 0) return;
    const int m = battle::PartyIndex(t.menuMember);
    PartyBattler& member = pBattleScene->party[m];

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
                if (command == kCommandMagic || command == kCommandItem) {
                    // No spell or item list can be opened yet: the choice is refused silently.
                    break;
                }
                pMapScene->battleCommand[m] = command;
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
            UpdateTargetChoice();
            if (!confirm) w.menuState = kStateTarget;
            break;
        case kStateTarget:
            UpdateTargetChoice();
            if (confirm) {
                MemberDone();
            } else if (cancel) {
                pMapScene->battleMenuDisplayFlag = 0;
                for (PartyBattler& p : pBattleScene->party) p.targetHighlight = p.secondTargetMark = 0;
                for (EnemyBattler& e : pBattleScene->enemies) e.targetHighlight = 0;
                w.menuState = kStateOpen;
            }
            break;
        case kStateBack:
            PreviousMember();
            break;
        case kStateClosing:
            window::CloseStep(w.menuState, w.menuProgress);
            break;
        case kStateClosed:
            if (!confirm) NextMember();
            break;
        default:
            break;
    }
}

void CMenuIcDXBtl::UpdateResultPages() {
    WindowState& w = pMapScene->windowState;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const bool confirm = (pSystem->GetInput()->buttonBits & kConfirm) != 0;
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
