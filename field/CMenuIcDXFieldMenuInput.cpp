#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

namespace {

using namespace menurules;

constexpr ScrollList kItemList{28, 216, 87, 128, 216};
constexpr ScrollList kSpellList{28, 33, 87, -1, 33};
constexpr ScrollList kEquipmentList{18, 246, 66, 170, 237};

}  // namespace

namespace {

// The keys of one frame of the field menu, with the windows and the party they act on.
struct MenuFrame {
    CMenuIcDX& menu;
    MapSceneEntity* map;
    WindowState& ws;
    CXa2* sound;
    bool confirm;
    bool cancel;
    bool menuButton;
    bool sButton;
    bool up;
    bool down;
    bool left;
    bool right;

    bool EitherHeld() const { return confirm || cancel; }

    bool Present(int slot) const {
        if (!InRange(slot, 0, kPartySlotCount - 1)) return false;
        const int c = map->roster[slot];
        return InRange(c, 0, kCharacterCount - 1) && map->characterAbsent[c] == 0;
    }
    CharacterRecord* Member(int slot) const {
        if (!InRange(slot, 0, kPartySlotCount - 1)) return nullptr;
        const int c = map->roster[slot];
        return InRange(c, 0, kCharacterCount - 1) ? &map->characters[c] : nullptr;
    }
    int Slots() const {
        return map->partyCount < kPartySlotCount ? (map->partyCount > 0 ? map->partyCount : 0)
                                                 : kPartySlotCount;
    }
    int EarliestPresent(int fallback) const {
        for (int s = 0; s < Slots(); ++s) {
            if (Present(s)) return s;
        }
        return fallback;
    }
    // The next present member from a slot, wrapping past the last one to the earliest (and back).
    int NextPresent(int from, int step) const {
        const int n = Slots();
        if (n == 0) return from;
        for (int k = 1; k <= n; ++k) {
            const int s = Wrap(from + step * k, n);
            if (Present(s)) return s;
        }
        return from;
    }

    // Key repeat: the command and member cursors and every left/right move share one phase, the up/down
    // moves inside a page another. Nothing moves while confirm is held.
    int CommandVertical(int32_t& counter) const {
        return window::StepRepeat(counter, window::g_windowLatches.fieldMenuRepeatA, up, down, confirm);
    }
    int PageVertical(int32_t& counter) const {
        return window::StepRepeat(counter, window::g_windowLatches.fieldMenuRepeatB, up, down, confirm);
    }
    int Horizontal(int32_t& counter) const {
        return window::StepRepeat(counter, window::g_windowLatches.fieldMenuRepeatA, left, right, confirm);
    }
};

MenuFrame FrameOf(CMenuIcDX& menu, MapSceneEntity* map, const InputState& input, CXa2* sound) {
    return MenuFrame{menu,
                     map,
                     map->windowState,
                     sound,
                     (input.buttonBits & kButtonConfirm) != 0,
                     (input.buttonBits & kButtonCancel) != 0,
                     (input.buttonBits & kButtonMenu) != 0,
                     (input.buttonBits & kButtonFourth) != 0,
                     (input.dirBits & kDirectionUp) != 0,
                     (input.dirBits & kDirectionDown) != 0,
                     (input.dirBits & kDirectionLeft) != 0,
                     (input.dirBits & kDirectionRight) != 0};
}

// What the cursors stand on once the command window has run: the command, the member and the entry
// under the list cursor of the items and magic pages. The later steps of the frame act on it even where
// one of them moves a cursor.
struct MenuSelection {
    int command;
    int member;
    bool present;
    const CharacterRecord* caster;
    int character;  // the member's character id, -1 for none
    bool characterValid;
    int itemType;
    bool itemExists;
    int spellType;
    bool casterCanPay;
};

MenuSelection SelectionOf(const MenuFrame& f) {
    const MapSceneEntity* map = f.map;
    const WindowState& ws = f.ws;
    MenuSelection s{};
    s.command = ws.menuCursor;
    s.member = ws.memberCursor;
    s.present = f.Present(s.member);
    s.caster = f.Member(s.member);
    s.character = InRange(s.member, 0, kPartySlotCount - 1) ? map->roster[s.member] : -1;
    s.characterValid = InRange(s.character, 0, kCharacterCount - 1);

    const int itemEntry = ws.listRow * 3 + map->itemListScroll + ws.listColumn;
    const int itemId =
        InRange(itemEntry, 0, kInventoryCapacity - 1) ? map->InventoryList[itemEntry].itemId : 0;
    s.itemType = InRange(itemId, 0, kItemCount - 1) ? map->items[itemId].type : 0;
    s.itemExists = s.itemType != kItemNone;
    if (s.characterValid && s.caster != nullptr) {
        const int spellEntry = ws.listRow * 3 + map->magicListScroll[s.character] + ws.listColumn;
        const int spellId = InRange(spellEntry, 0, kSpellListCapacity - 1)
                                ? map->SpellList[s.character][spellEntry].spellId
                                : 0;
        if (InRange(spellId, 0, kMagicCount - 1)) {
            const MagicRecord& m = map->magic[spellId];
            s.spellType = m.type;
            s.casterCanPay = s.caster->mp >= m.mpCost && s.caster->en >= m.enCost;
        }
    }
    return s;
}

struct OptionRule {
    int count;
    bool wraps;
};
OptionRule OptionRuleOf(int row) {
    if (row == kOptionTimer) return {4, true};
    if (row == kOptionBgmVolume || row == kOptionSeVolume) return {21, false};
    if (row >= kOptionFirstPadButton) return {10, true};
    return {2, true};
}

// The command window: the menu button opens it; cancel closes it, without a sound, once no member list
// or page stands open, and its closing resets the cursors and the help text.
void UpdateCommandWindow(MenuFrame& f) {
    WindowState& ws = f.ws;
    auto lockOthers = [&ws]() {
        ws.messageState = window::kLocked;
        ws.shopState = window::kLocked;
    };
    if (ws.menuState == window::kClosed && f.menuButton) {
        f.sound->PlaySe(SeCursor);
        window::OpenStep(ws.menuState, ws.menuProgress);
        lockOthers();
    } else if (ws.menuState == window::kOpening) {
        window::OpenStep(ws.menuState, ws.menuProgress);
        lockOthers();
    } else if (ws.menuState == window::kOpened) {
        if (!f.menuButton) ws.menuState = window::kActive;
    } else if (((f.cancel && ws.menuState == window::kActive) || ws.menuState == window::kClosing) &&
               ws.memberState == window::kClosed && ws.pageState == window::kClosed) {
        if (window::CloseStep(ws.menuState, ws.menuProgress)) {
            ws.messageState = window::kClosed;
            ws.shopState = window::kClosed;
            ws.menuCursor = 0;
            ws.memberCursor = 0;
            ws.choiceMode = 0;
            ws.choiceCursor = 0;
            f.menu.RestartHelpText();
        }
    } else if (ws.menuState == window::kClosedWaiting) {
        if (!f.cancel) ws.menuState = window::kClosed;
    }
}

// A list window that opens on confirm, closes on cancel and waits for the release of both. True on the
// frame it comes back to closed.
bool StepListWindow(MenuFrame& f, int32_t& state, int32_t& progress, bool canOpen, bool canClose) {
    const bool waiting = state == window::kClosedWaiting;
    const int result = window::UpdateWindow(
        state, progress, {f.confirm && canOpen, f.confirm, f.cancel && canClose, f.EitherHeld()});
    if ((result & (window::kOpenAccepted | window::kCloseAccepted)) != 0) f.sound->PlaySe(SeCursor);
    return waiting && state == window::kClosed;
}

// Whether the page window of the chosen command runs this frame: a page chosen in the member list runs
// only for a member who can use it.
bool PageRuns(const MenuFrame& f, const MenuSelection& s) {
    const WindowState& ws = f.ws;
    bool runs = (s.command == kCommandItems && ws.targetState == window::kClosed) ||
                s.command == kCommandStatus || s.command == kCommandOptions || s.command == kCommandSave;
    if (InRange(ws.memberState, window::kActive, window::kClosedWaiting) && s.caster != nullptr) {
        const bool stone = s.caster->ailments[kAilmentStone] != 0;
        const bool silence = s.caster->ailments[kAilmentSilence] != 0;
        if (s.command == kCommandMagic && s.caster->hp >= 1 && !stone && !silence && s.present) runs = true;
        if (s.command == kCommandEquipment && !stone && s.present) runs = true;
        if (s.command == kCommandOrder) runs = true;
    }
    return runs;
}

// The page window of the chosen command: confirm opens it, cancel closes it while none of its own
// windows stands open, and its closing resets the list cursors, the scrolls and the help text.
void UpdatePageWindow(MenuFrame& f, const MenuSelection& s) {
    if (!PageRuns(f, s)) return;
    WindowState& ws = f.ws;
    MapSceneEntity* map = f.map;
    const bool padRow =
        s.command == kCommandOptions && InRange(ws.listRow, kOptionFirstPadButton, kOptionLastPadButton);
    // A page chosen in the member list opens only while that list stands open and idle: a list already
    // closing would leave the page open over a member it no longer serves.
    const bool fromMemberList =
        s.command == kCommandMagic || s.command == kCommandEquipment || s.command == kCommandOrder;
    const bool openable = !fromMemberList || ws.memberState == window::kActive;
    const bool closable = ws.targetState == window::kClosed && ws.actionState == window::kClosed && !padRow;
    if (!StepListWindow(f, ws.pageState, ws.pageProgress, openable, closable)) return;
    map->itemListScroll = 0;
    if (s.characterValid) map->magicListScroll[s.character] = 0;
    ws.listRow = 0;
    ws.targetRow = 0;
    ws.listColumn = 0;
    ws.targetColumn = 0;
    ws.actionCursor = 0;
    f.menu.RestartHelpText();
}

bool UsesMemberList(int command) {
    return command == kCommandMagic || command == kCommandEquipment || command == kCommandOrder ||
           command == kCommandRow || command == kCommandQuit;
}

// One opening step of a list whose cursor starts on the earliest present member, placed once an opening;
// the step out of the closed state plays the cursor sound.
void OpenOnEarliestPresent(MenuFrame& f, int32_t& state, int32_t& progress, int32_t& cursor,
                           int32_t& cursorSet) {
    if (cursorSet == 0) {
        cursor = f.EarliestPresent(cursor);
        cursorSet = 1;
    }
    if (state == window::kClosed) f.sound->PlaySe(SeCursor);
    window::OpenStep(state, progress);
}

// The member list of the commands that choose a member, or the quit confirmation: its cursor starts on
// the earliest present member; the quit's confirm answers and closes it.
void UpdateMemberList(MenuFrame& f, const MenuSelection& s) {
    if (!UsesMemberList(s.command)) return;
    WindowState& ws = f.ws;
    if ((f.confirm && ws.memberState == window::kClosed) || ws.memberState == window::kOpening) {
        OpenOnEarliestPresent(f, ws.memberState, ws.memberProgress, ws.memberCursor,
                              g_menuLatches.memberCursorSet);
    } else if (ws.memberState == window::kOpened) {
        if (!f.confirm) ws.memberState = window::kActive;
    } else if (ws.memberState == window::kActive &&
               ((f.cancel && ws.pageState == window::kClosed) || (f.confirm && s.command == kCommandQuit))) {
        f.sound->PlaySe(SeCursor);
        window::CloseStep(ws.memberState, ws.memberProgress);
    } else if (ws.memberState == window::kClosing) {
        window::CloseStep(ws.memberState, ws.memberProgress);
    } else if (ws.memberState == window::kClosedWaiting && !f.EitherHeld()) {
        ws.memberCursor = 0;
        ws.choiceCursor = 0;
        ws.memberState = window::kClosed;
        g_menuLatches.memberCursorSet = 0;
    }
}

// The closed target list waits for the release, then forgets its cursors.
void ResetTargetListOnRelease(WindowState& ws) {
    ws.targetRow = 0;
    ws.targetColumn = 0;
    ws.targetState = window::kClosed;
    g_menuLatches.targetCursorSet = 0;
}

// The target list of an item or a spell: its cursor starts on the earliest present member.
void StepTargetList(MenuFrame& f, bool canOpen) {
    WindowState& ws = f.ws;
    if ((f.confirm && ws.targetState == window::kClosed && canOpen) || ws.targetState == window::kOpening) {
        OpenOnEarliestPresent(f, ws.targetState, ws.targetProgress, ws.targetRow,
                              g_menuLatches.targetCursorSet);
    } else if (ws.targetState == window::kOpened) {
        if (!f.confirm) ws.targetState = window::kActive;
    } else if (ws.targetState == window::kActive && f.cancel) {
        f.sound->PlaySe(SeCursor);
        window::CloseStep(ws.targetState, ws.targetProgress);
    } else if (ws.targetState == window::kClosing) {
        window::CloseStep(ws.targetState, ws.targetProgress);
    } else if (ws.targetState == window::kClosedWaiting && !f.EitherHeld()) {
        ResetTargetListOnRelease(ws);
    }
}

// The equipment page's item list, for a present member.
void UpdateEquipmentItemList(MenuFrame& f, const MenuSelection& s) {
    WindowState& ws = f.ws;
    if (s.command == kCommandEquipment && ws.memberState == window::kActive &&
        ws.pageState == window::kActive && s.present) {
        StepListWindow(f, ws.targetState, ws.targetProgress, true, true);
    }
}

// The windows over an item of the items page: the target list for an item used on a member or on the
// party, the action window (use, discard one, discard all), and the confirmation of a discard.
void UpdateWindowsOverItem(MenuFrame& f, int itemType) {
    WindowState& ws = f.ws;
    const bool usable = UsableInField(itemType);
    // A list left open over an item that cannot be used (the used-up one's neighbour) still closes with
    // cancel.
    if (ws.actionState == window::kActive && ws.actionCursor == 0 &&
        (usable || ws.targetState != window::kClosed)) {
        StepTargetList(f, usable);
    }
    if (ws.targetState == window::kClosed) {
        if (StepListWindow(f, ws.actionState, ws.actionProgress, true, ws.confirmState == window::kClosed)) {
            ws.actionCursor = 0;
        }
    }
    if (ws.actionState == window::kActive && ws.targetState == window::kClosed &&
        InRange(ws.actionCursor, 1, 2)) {
        if (StepListWindow(f, ws.confirmState, ws.confirmProgress, true, true)) ws.confirmCursor = 0;
    }
}

// The item under the cursor is gone (used up or discarded): a confirm takes down the windows left over
// the empty cell, and those already closing close.
void TakeDownWindowsOverEmptyCell(MenuFrame& f) {
    WindowState& ws = f.ws;
    if (ws.confirmState == window::kClosed && window::IsShown(ws.targetState) &&
        window::IsShown(ws.actionState)) {
        const bool pressed =
            f.confirm && (ws.targetState == window::kActive || ws.actionState == window::kActive);
        if (pressed || ws.targetState == window::kClosing || ws.actionState == window::kClosing) {
            if (ws.targetState != window::kClosedWaiting)
                window::CloseStep(ws.targetState, ws.targetProgress);
            if (ws.actionState != window::kClosedWaiting)
                window::CloseStep(ws.actionState, ws.actionProgress);
        }
    } else if (ws.targetState == window::kClosed && window::IsShown(ws.actionState) &&
               window::IsShown(ws.confirmState)) {
        if (f.confirm && ws.actionState == window::kActive) {
            f.sound->PlaySe(SeCursor);
            window::CloseStep(ws.actionState, ws.actionProgress);
        } else if (ws.actionState == window::kClosing) {
            window::CloseStep(ws.actionState, ws.actionProgress);
        }
        if (f.confirm && ws.confirmState == window::kActive) {
            f.sound->PlaySe(SeCursor);
            window::CloseStep(ws.confirmState, ws.confirmProgress);
        } else if (ws.confirmState == window::kClosing) {
            window::CloseStep(ws.confirmState, ws.confirmProgress);
        }
    } else if (ws.targetState == window::kClosed && ws.confirmState == window::kClosed &&
               ws.actionState == window::kActive && f.confirm) {
        // Only the action window is left over an empty cell: a confirm takes it down.
        f.sound->PlaySe(SeCursor);
        window::CloseStep(ws.actionState, ws.actionProgress);
    } else if (ws.actionState == window::kClosing) {
        window::CloseStep(ws.actionState, ws.actionProgress);
    } else if (ws.targetState == window::kClosing) {
        window::CloseStep(ws.targetState, ws.targetProgress);
    }
}

// Windows that closed over an empty cell still wait for the release, then reset, so none of them stays in
// its closed-waiting state and keeps the page from closing.
void ResetWindowsClosedOverEmptyCell(MenuFrame& f) {
    if (f.EitherHeld()) return;
    WindowState& ws = f.ws;
    if (ws.targetState == window::kClosedWaiting) ResetTargetListOnRelease(ws);
    if (ws.confirmState == window::kClosedWaiting) {
        ws.confirmCursor = 0;
        ws.confirmState = window::kClosed;
    }
    if (ws.actionState == window::kClosedWaiting && ws.targetState == window::kClosed &&
        ws.confirmState == window::kClosed) {
        ws.actionCursor = 0;
        ws.actionState = window::kClosed;
    }
}

// The windows of the open items page.
void UpdateItemWindows(MenuFrame& f, const MenuSelection& s) {
    if (s.command != kCommandItems || f.ws.pageState != window::kActive) return;
    if (s.itemExists) {
        UpdateWindowsOverItem(f, s.itemType);
    } else {
        TakeDownWindowsOverEmptyCell(f);
        ResetWindowsClosedOverEmptyCell(f);
    }
}

// The spell target list of the open magic page, for a field spell the caster can pay for.
void UpdateSpellTargetList(MenuFrame& f, const MenuSelection& s) {
    WindowState& ws = f.ws;
    if (s.command != kCommandMagic || ws.pageState != window::kActive) return;
    const bool castable = CastInField(s.spellType);
    if (castable && s.casterCanPay) {
        StepTargetList(f, true);
    } else if (ws.targetState != window::kClosed) {
        // The caster can no longer pay: a confirm takes the list down.
        if (ws.targetState == window::kActive && f.confirm) {
            f.sound->PlaySe(SeCursor);
            window::CloseStep(ws.targetState, ws.targetProgress);
        } else {
            StepTargetList(f, false);
        }
    }
}

// The command cursor while no member list or page stands open, and the member list's cursor: the quit
// confirmation's two answers, the order page's every slot, the others' present members.
void MoveCommandOrMemberCursor(MenuFrame& f, const MenuSelection& s) {
    WindowState& ws = f.ws;
    const bool pageOpen = window::IsShown(ws.pageState);
    const bool memberOpen = window::IsShown(ws.memberState);
    if (!pageOpen && !memberOpen) {
        const int move = f.CommandVertical(ws.menuRepeat);
        if (move != 0) ws.menuCursor = Wrap(ws.menuCursor + move, 9);
    }
    if (s.command == kCommandQuit && memberOpen) {
        if (ws.memberState == window::kOpening) ws.memberCursor = 0;
        const int move = f.CommandVertical(ws.memberRepeat);
        if (move != 0) ws.memberCursor = Wrap(ws.memberCursor + move, 2);
    } else if (ws.pageState == window::kClosed && memberOpen) {
        if (s.command == kCommandOrder) {
            const int move = f.CommandVertical(ws.memberRepeat);
            if (move != 0) ws.memberCursor = Wrap(ws.memberCursor + move, kPartySlotCount);
        } else if (s.command == kCommandMagic || s.command == kCommandEquipment || s.command == kCommandRow) {
            const int move = f.CommandVertical(ws.memberRepeat);
            if (move != 0) ws.memberCursor = f.NextPresent(ws.memberCursor, move);
        }
    }
}

// The cursors of the items and magic pages: the target list's, the action window's and the
// confirmation's, else the list's, which scrolls (S with left/right by whole pages).
void MoveListPageCursors(MenuFrame& f, const MenuSelection& s) {
    WindowState& ws = f.ws;
    MapSceneEntity* map = f.map;
    const bool items = s.command == kCommandItems;
    if (ws.pageState == window::kActive && window::IsShown(ws.targetState) &&
        (!items || (ws.actionState == window::kActive && ws.actionCursor == 0))) {
        const int move = f.PageVertical(ws.targetRowRepeat);
        if (move != 0) ws.targetRow = f.NextPresent(ws.targetRow, move);
    }
    if (items && ws.pageState == window::kActive && ws.targetState == window::kClosed) {
        if (ws.confirmState == window::kClosed && window::IsShown(ws.actionState)) {
            const int move = f.Horizontal(ws.actionRepeat);
            if (move != 0) ws.actionCursor = Wrap(ws.actionCursor + move, 3);
        }
        if (ws.actionState == window::kActive && InRange(ws.actionCursor, 1, 2) &&
            window::IsShown(ws.confirmState)) {
            const int move = f.Horizontal(ws.confirmRepeat);
            if (move != 0) ws.confirmCursor = Wrap(ws.confirmCursor + move, 2);
        }
    }
    if (ws.targetState != window::kClosed || ws.actionState != window::kClosed) return;
    if (!items && (!s.present || !s.characterValid)) return;
    int32_t& scroll = items ? map->itemListScroll : map->magicListScroll[s.character];
    const ScrollList& list = items ? kItemList : kSpellList;
    const int rowMove = f.PageVertical(ws.listRowRepeat);
    if (rowMove != 0) MoveListRow(ws.listRow, scroll, rowMove, list);
    const int columnMove = f.Horizontal(ws.listColumnRepeat);
    if (columnMove != 0) MoveListColumn(ws.listColumn, scroll, columnMove, f.sButton, list);
}

// The equipment page: the slot cursor, or the cursor of the item list over the inventory.
void MoveEquipmentCursors(MenuFrame& f, const MenuSelection& s) {
    if (!s.present) return;
    WindowState& ws = f.ws;
    if (ws.targetState == window::kClosed) {
        const int move = f.PageVertical(ws.listRowRepeat);
        if (move != 0) ws.listRow = Wrap(ws.listRow + move, 5);
        return;
    }
    const int rowMove = f.PageVertical(ws.targetRowRepeat);
    if (rowMove != 0) MoveListRow(ws.targetRow, f.map->itemListScroll, rowMove, kEquipmentList);
    const int columnMove = f.Horizontal(ws.targetColumnRepeat);
    if (columnMove != 0) {
        MoveListColumn(ws.targetColumn, f.map->itemListScroll, columnMove, f.sButton, kEquipmentList);
    }
}

// The options page: up and down choose a row, left and right change its value.
void MoveOptionsCursor(MenuFrame& f, int32_t* optionValues) {
    WindowState& ws = f.ws;
    const int move = f.PageVertical(ws.listRowRepeat);
    if (move != 0) ws.listRow = Wrap(ws.listRow + move, kOptionRows);
    const int edit = f.Horizontal(ws.listColumnRepeat);
    if (edit == 0 || !InRange(ws.listRow, 0, kOptionRows - 1)) return;
    int32_t& value = optionValues[ws.listRow];
    const OptionRule rule = OptionRuleOf(ws.listRow);
    if (rule.wraps) {
        value = Wrap(value + edit, rule.count);
    } else {
        value += edit;
        if (value < 0) value = 0;
        if (value > rule.count - 1) value = rule.count - 1;
    }
    ws.listColumn = Wrap(ws.listColumn + edit, rule.count);
}

// The cursors of the open page of the chosen command.
void MovePageCursors(MenuFrame& f, const MenuSelection& s, int32_t* optionValues) {
    WindowState& ws = f.ws;
    switch (s.command) {
        case kCommandItems:
        case kCommandMagic:
            MoveListPageCursors(f, s);
            break;
        case kCommandEquipment:
            MoveEquipmentCursors(f, s);
            break;
        case kCommandOrder: {
            const int move = f.PageVertical(ws.listRowRepeat);
            if (move != 0) ws.listRow = Wrap(ws.listRow + move, kPartySlotCount);
            break;
        }
        case kCommandOptions:
            MoveOptionsCursor(f, optionValues);
            break;
        case kCommandSave: {
            const int rowMove = f.PageVertical(ws.listRowRepeat);
            if (rowMove != 0) ws.listRow = Wrap(ws.listRow + rowMove, 8);
            const int columnMove = f.Horizontal(ws.listColumnRepeat);
            if (columnMove != 0) ws.listColumn = Wrap(ws.listColumn + columnMove, 2);
            break;
        }
        default:
            break;
    }
}

}  // namespace

int CMenuIcDX::UpdateFieldMenuInput() {
    MenuFrame f = FrameOf(*this, pMapScene, *pSystem->GetInput(), pSound);
    UpdateCommandWindow(f);
    const MenuSelection selection = SelectionOf(f);
    if (f.ws.menuState == window::kActive) {
        UpdatePageWindow(f, selection);
        UpdateMemberList(f, selection);
        UpdateEquipmentItemList(f, selection);
        UpdateItemWindows(f, selection);
        UpdateSpellTargetList(f, selection);
    }
    // The cursors move while the command window stands open.
    if (f.ws.menuState != window::kOpened && f.ws.menuState != window::kActive) return 1;
    MoveCommandOrMemberCursor(f, selection);
    if (window::IsShown(f.ws.pageState)) MovePageCursors(f, selection, pSystem->GetDisplay()->optionValues);
    return 1;
}
