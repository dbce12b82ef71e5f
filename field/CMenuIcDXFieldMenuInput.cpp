#include "app/Game.h"
#include "app/System.h"
#include "field/CMenuIcDX.h"
#include "field/CMenuIcDXRules.h"
#include "field/WindowStateMachine.h"
#include "media/CXa2.h"
#include "state/MapSceneEntity.h"

namespace {

using namespace menurules;

int Wrap(int value, int count) {
    return ((value % count) + count) % count;
}

// A scrolling grid of three columns.
struct ScrollList {
    int lastRow;     // last visible row
    int scrollEnd;   // the scroll of the last page
    int pageStep;    // S + left/right
    int pageSnapAt;  // S + right beyond this goes straight to pageSnapTo
    int pageSnapTo;
};
constexpr ScrollList kItemList{28, 216, 87, 128, 216};
constexpr ScrollList kSpellList{28, 33, 87, -1, 33};
constexpr ScrollList kEquipmentList{18, 246, 66, 170, 237};

}  // namespace

namespace {

struct MenuFrame {
    MapSceneEntity* map;
    WindowState& ws;
    InputState& input;
    CXa2* sound;
    bool confirm;
    bool cancel;
    bool sButton;
    bool up;
    bool down;
    bool left;
    bool right;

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
};

void ResetHelpText(MapSceneEntity* map) {
    MessageTextState& m = map->messageTextState;
    m.helpText = 1;
    m.helpTextShown = 0;
    m.pageComplete = 0;
    m.glyphCount = 0;
}

// One up/down move of a grid list: rows stay on screen, the scroll moves by whole rows.
void MoveListRow(int32_t& row, int32_t& scroll, int step, const ScrollList& list) {
    if (step < 0) {
        if (row > 0) {
            --row;
        } else if (scroll >= 3) {
            scroll -= 3;
        } else {
            scroll = list.scrollEnd;
            row = list.lastRow;
        }
    } else {
        if (row < list.lastRow) {
            ++row;
        } else if (scroll >= list.scrollEnd) {
            scroll = 0;
            row = 0;
        } else {
            scroll += 3;
        }
    }
}

void MoveListColumn(int32_t& column, int32_t& scroll, int step, bool page, const ScrollList& list) {
    if (!page) {
        column = Wrap(column + step, 3);
        return;
    }
    if (step < 0) {
        scroll = scroll - list.pageStep < 0 ? 0 : scroll - list.pageStep;
    } else if (scroll > list.pageSnapAt) {
        scroll = list.pageSnapTo;
    } else {
        scroll += list.pageStep;
        if (scroll > list.scrollEnd) scroll = list.scrollEnd;
    }
}

struct OptionRule {
    int count;
    bool wraps;
};
OptionRule OptionRuleOf(int row) {
    if (row == 2) return {4, true};
    if (row == 4 || row == 5) return {21, false};
    if (row >= 6) return {10, true};
    return {2, true};
}

}  // namespace

int CMenuIcDX::UpdateFieldMenuInput() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    InputState& input = *pSystem->GetInput();
    MenuFrame f{map,
                ws,
                input,
                pSound,
                (input.buttonBits & kConfirm) != 0,
                (input.buttonBits & kCancel) != 0,
                (input.buttonBits & kSButton) != 0,
                (input.dirBits & kDirUp) != 0,
                (input.dirBits & kDirDown) != 0,
                (input.dirBits & kDirLeft) != 0,
                (input.dirBits & kDirRight) != 0};
    const bool menuHeld = (input.buttonBits & kMenuButton) != 0;
    const bool confirm = f.confirm;
    const bool cancel = f.cancel;
    const bool eitherHeld = confirm || cancel;

    // 1. The command window; it closes without a sound.
    auto lockOthers = [&]() {
        ws.messageState = window::kLocked;
        ws.shopState = window::kLocked;
    };
    if (ws.menuState == window::kClosed && menuHeld) {
        pSound->PlaySe(kSeCursor);
        window::OpenStep(ws.menuState, ws.menuProgress);
        lockOthers();
    } else if (ws.menuState == window::kOpening) {
        window::OpenStep(ws.menuState, ws.menuProgress);
        lockOthers();
    } else if (ws.menuState == window::kOpened) {
        if (!menuHeld) ws.menuState = window::kActive;
    } else if (((cancel && ws.menuState == window::kActive) || ws.menuState == window::kClosing) &&
               ws.memberState == 0 && ws.pageState == 0) {
        if (window::CloseStep(ws.menuState, ws.menuProgress)) {
            ws.messageState = 0;
            ws.shopState = 0;
            ws.menuCursor = 0;
            ws.memberCursor = 0;
            ws.choiceMode = 0;
            ws.choiceCursor = 0;
            ResetHelpText(map);
        }
    } else if (ws.menuState == window::kClosedWaiting) {
        if (!cancel) ws.menuState = window::kClosed;
    }

    const int command = ws.menuCursor;
    const int member = ws.memberCursor;
    const bool present = f.Present(member);
    const CharacterRecord* caster = f.Member(member);
    const int c = InRange(member, 0, kPartySlotCount - 1) ? map->roster[member] : -1;
    const bool characterValid = InRange(c, 0, kCharacterCount - 1);

    // The entry under the list cursor of the items and magic pages.
    const int itemEntry = ws.listRow * 3 + map->itemListScroll + ws.listColumn;
    const int itemId =
        InRange(itemEntry, 0, kInventoryCapacity - 1) ? map->InventoryList[itemEntry].itemId : 0;
    const int itemType = InRange(itemId, 0, kItemCount - 1) ? map->items[itemId].type : 0;
    const bool itemExists = itemType != 0;
    int spellType = 0;
    bool casterCanPay = false;
    if (characterValid && caster != nullptr) {
        const int spellEntry = ws.listRow * 3 + map->magicListScroll[c] + ws.listColumn;
        const int spellId =
            InRange(spellEntry, 0, kSpellListCapacity - 1) ? map->SpellList[c][spellEntry].spellId : 0;
        if (InRange(spellId, 0, kMagicCount - 1)) {
            const MagicRecord& m = map->magic[spellId];
            spellType = m.type;
            casterCanPay = caster->mp >= m.mpCost && caster->en >= m.enCost;
        }
    }

    if (ws.menuState == window::kActive) {
        // 2. The page window of the chosen command.
        bool pageRuns = (command == kCommandItems && ws.targetState == 0) || command == kCommandStatus ||
                        command == kCommandOptions || command == kCommandSave;
        if (InRange(ws.memberState, 4, 16) && caster != nullptr) {
            const bool stone = caster->ailments[kAilmentStone] != 0;
            const bool silence = caster->ailments[kAilmentSilence] != 0;
            if (command == kCommandMagic && caster->hp >= 1 && !stone && !silence && present) pageRuns = true;
            if (command == kCommandEquipment && !stone && present) pageRuns = true;
            if (command == kCommandOrder) pageRuns = true;
        }
        if (pageRuns) {
            const bool padRow = command == kCommandOptions && InRange(ws.listRow, 6, 9);
            // A page chosen in the member list opens only while that list stands open and idle: a
            // list already closing would leave the page open over a member it no longer serves.
            const bool fromMemberList =
                command == kCommandMagic || command == kCommandEquipment || command == kCommandOrder;
            const bool openable = !fromMemberList || ws.memberState == window::kActive;
            if (ws.pageState == window::kClosed && confirm && openable) {
                pSound->PlaySe(kSeCursor);
                window::OpenStep(ws.pageState, ws.pageProgress);
            } else if (ws.pageState == window::kOpening) {
                window::OpenStep(ws.pageState, ws.pageProgress);
            } else if (ws.pageState == window::kOpened) {
                if (!confirm) ws.pageState = window::kActive;
            } else if (ws.pageState == window::kActive && cancel && ws.targetState == 0 &&
                       ws.actionState == 0 && !padRow) {
                pSound->PlaySe(kSeCursor);
                window::CloseStep(ws.pageState, ws.pageProgress);
            } else if (ws.pageState == window::kClosing) {
                window::CloseStep(ws.pageState, ws.pageProgress);
            } else if (ws.pageState == window::kClosedWaiting && !eitherHeld) {
                map->itemListScroll = 0;
                if (characterValid) map->magicListScroll[c] = 0;
                ws.listRow = 0;
                ws.targetRow = 0;
                ws.listColumn = 0;
                ws.targetColumn = 0;
                ws.actionCursor = 0;
                ResetHelpText(map);
                ws.pageState = window::kClosed;
            }
        }

        // 3. The member list, or the quit confirmation.
        if (command == kCommandMagic || command == kCommandEquipment || command == kCommandOrder ||
            command == kCommandRow || command == kCommandQuit) {
            if ((confirm && ws.memberState == window::kClosed) || ws.memberState == window::kOpening) {
                if (g_menuLatches.memberCursorSet == 0) {
                    ws.memberCursor = f.EarliestPresent(ws.memberCursor);
                    g_menuLatches.memberCursorSet = 1;
                }
                if (ws.memberState == window::kClosed) pSound->PlaySe(kSeCursor);
                window::OpenStep(ws.memberState, ws.memberProgress);
            } else if (ws.memberState == window::kOpened) {
                if (!confirm) ws.memberState = window::kActive;
            } else if (ws.memberState == window::kActive &&
                       ((cancel && ws.pageState == 0) || (confirm && command == kCommandQuit))) {
                pSound->PlaySe(kSeCursor);
                window::CloseStep(ws.memberState, ws.memberProgress);
            } else if (ws.memberState == window::kClosing) {
                window::CloseStep(ws.memberState, ws.memberProgress);
            } else if (ws.memberState == window::kClosedWaiting && !eitherHeld) {
                ws.memberCursor = 0;
                ws.choiceCursor = 0;
                ws.memberState = window::kClosed;
                g_menuLatches.memberCursorSet = 0;
            }
        }

        // A list window that opens on confirm, closes on cancel and waits for the release of both.
        auto simpleWindow = [&](int32_t& state, int32_t& progress, bool canOpen, bool canClose) -> bool {
            if (state == window::kClosed && confirm && canOpen) {
                pSound->PlaySe(kSeCursor);
                window::OpenStep(state, progress);
            } else if (state == window::kOpening) {
                window::OpenStep(state, progress);
            } else if (state == window::kOpened) {
                if (!confirm) state = window::kActive;
            } else if (state == window::kActive && cancel && canClose) {
                pSound->PlaySe(kSeCursor);
                window::CloseStep(state, progress);
            } else if (state == window::kClosing) {
                window::CloseStep(state, progress);
            } else if (state == window::kClosedWaiting && !eitherHeld) {
                state = window::kClosed;
                return true;
            }
            return false;
        };
        // The target list: its cursor starts on the earliest present member.
        auto targetList = [&](bool canOpen) {
            WindowState& w = ws;
            if ((confirm && w.targetState == window::kClosed && canOpen) ||
                w.targetState == window::kOpening) {
                if (g_menuLatches.targetCursorSet == 0) {
                    w.targetRow = f.EarliestPresent(w.targetRow);
                    g_menuLatches.targetCursorSet = 1;
                }
                if (w.targetState == window::kClosed) pSound->PlaySe(kSeCursor);
                window::OpenStep(w.targetState, w.targetProgress);
            } else if (w.targetState == window::kOpened) {
                if (!confirm) w.targetState = window::kActive;
            } else if (w.targetState == window::kActive && cancel) {
                pSound->PlaySe(kSeCursor);
                window::CloseStep(w.targetState, w.targetProgress);
            } else if (w.targetState == window::kClosing) {
                window::CloseStep(w.targetState, w.targetProgress);
            } else if (w.targetState == window::kClosedWaiting && !eitherHeld) {
                w.targetRow = 0;
                w.targetColumn = 0;
                w.targetState = window::kClosed;
                g_menuLatches.targetCursorSet = 0;
            }
        };

        // 4. The equipment item list.
        if (command == kCommandEquipment && ws.memberState == window::kActive &&
            ws.pageState == window::kActive && present) {
            simpleWindow(ws.targetState, ws.targetProgress, true, true);
        }

        if (command == kCommandItems && ws.pageState == window::kActive) {
            if (itemExists) {
                // 5. The item target list, for items used on a member or on the party.
                const bool usable = InRange(itemType, 2, 13) || InRange(itemType, 19, 20);
                // A list left open over an item that cannot be used (the used-up one's neighbour) still
                // closes with cancel.
                if (ws.actionState == window::kActive && ws.actionCursor == 0 &&
                    (usable || ws.targetState != 0)) {
                    targetList(usable);
                }
                // 7. The action window.
                if (ws.targetState == 0) {
                    if (simpleWindow(ws.actionState, ws.actionProgress, true, ws.confirmState == 0)) {
                        ws.actionCursor = 0;
                    }
                }
                // 8. The discard confirmation.
                if (ws.actionState == window::kActive && ws.targetState == 0 &&
                    InRange(ws.actionCursor, 1, 2)) {
                    if (simpleWindow(ws.confirmState, ws.confirmProgress, true, true)) ws.confirmCursor = 0;
                }
            } else {
                // 9. The item under the cursor is gone (used up or discarded).
                if (ws.confirmState == 0 && InRange(ws.targetState, 1, 16) &&
                    InRange(ws.actionState, 1, 16)) {
                    const bool pressed =
                        confirm && (ws.targetState == window::kActive || ws.actionState == window::kActive);
                    if (pressed || ws.targetState == window::kClosing || ws.actionState == window::kClosing) {
                        if (ws.targetState != window::kClosedWaiting) {
                            window::CloseStep(ws.targetState, ws.targetProgress);
                        }
                        if (ws.actionState != window::kClosedWaiting) {
                            window::CloseStep(ws.actionState, ws.actionProgress);
                        }
                    }
                } else if (ws.targetState == 0 && InRange(ws.actionState, 1, 16) &&
                           InRange(ws.confirmState, 1, 16)) {
                    if (confirm && ws.actionState == window::kActive) {
                        pSound->PlaySe(kSeCursor);
                        window::CloseStep(ws.actionState, ws.actionProgress);
                    } else if (ws.actionState == window::kClosing) {
                        window::CloseStep(ws.actionState, ws.actionProgress);
                    }
                    if (confirm && ws.confirmState == window::kActive) {
                        pSound->PlaySe(kSeCursor);
                        window::CloseStep(ws.confirmState, ws.confirmProgress);
                    } else if (ws.confirmState == window::kClosing) {
                        window::CloseStep(ws.confirmState, ws.confirmProgress);
                    }
                } else if (ws.targetState == 0 && ws.confirmState == 0 && ws.actionState == window::kActive &&
                           confirm) {
                    // Only the action window is left over an empty cell: a confirm takes it down.
                    pSound->PlaySe(kSeCursor);
                    window::CloseStep(ws.actionState, ws.actionProgress);
                } else if (ws.actionState == window::kClosing) {
                    window::CloseStep(ws.actionState, ws.actionProgress);
                } else if (ws.targetState == window::kClosing) {
                    window::CloseStep(ws.targetState, ws.targetProgress);
                }
                // Windows that closed over an empty cell still wait for the release, then reset, so
                // none of them stays in its closed-waiting state and keeps the page from closing.
                if (!eitherHeld) {
                    if (ws.targetState == window::kClosedWaiting) {
                        ws.targetRow = 0;
                        ws.targetColumn = 0;
                        ws.targetState = window::kClosed;
                        g_menuLatches.targetCursorSet = 0;
                    }
                    if (ws.confirmState == window::kClosedWaiting) {
                        ws.confirmCursor = 0;
                        ws.confirmState = window::kClosed;
                    }
                    if (ws.actionState == window::kClosedWaiting && ws.targetState == 0 &&
                        ws.confirmState == 0) {
                        ws.actionCursor = 0;
                        ws.actionState = window::kClosed;
                    }
                }
            }
        }

        // 6. The spell target list.
        if (command == kCommandMagic && ws.pageState == window::kActive) {
            const bool castable = InRange(spellType, 1, 12) || InRange(spellType, 26, 27);
            if (castable && casterCanPay) {
                targetList(true);
            } else if (ws.targetState != 0) {
                // The caster can no longer pay: a confirm takes the list down.
                if (ws.targetState == window::kActive && confirm) {
                    pSound->PlaySe(kSeCursor);
                    window::CloseStep(ws.targetState, ws.targetProgress);
                } else {
                    targetList(false);
                }
            }
        }
    }

    // 10. Cursor moves.
    if (ws.menuState != window::kOpened && ws.menuState != window::kActive) return 1;
    auto vertical = [&](int32_t& counter, window::RepeatPhase& phase) {
        return window::StepRepeat(counter, phase, f.up, f.down, confirm);
    };
    auto horizontal = [&](int32_t& counter) {
        return window::StepRepeat(counter, window::g_windowLatches.fieldMenuRepeatA, f.left, f.right,
                                  confirm);
    };
    const bool pageOpen = InRange(ws.pageState, 1, 16);
    const bool memberOpen = InRange(ws.memberState, 1, 16);

    if (!pageOpen && !memberOpen) {
        const int move = vertical(ws.menuRepeat, window::g_windowLatches.fieldMenuRepeatA);
        if (move != 0) ws.menuCursor = Wrap(ws.menuCursor + move, 9);
    }
    if (command == kCommandQuit && memberOpen) {
        if (ws.memberState == window::kOpening) ws.memberCursor = 0;
        const int move = vertical(ws.memberRepeat, window::g_windowLatches.fieldMenuRepeatA);
        if (move != 0) ws.memberCursor = Wrap(ws.memberCursor + move, 2);
    } else if (ws.pageState == 0 && memberOpen) {
        if (command == kCommandOrder) {
            const int move = vertical(ws.memberRepeat, window::g_windowLatches.fieldMenuRepeatA);
            if (move != 0) ws.memberCursor = Wrap(ws.memberCursor + move, kPartySlotCount);
        } else if (command == kCommandMagic || command == kCommandEquipment || command == kCommandRow) {
            const int move = vertical(ws.memberRepeat, window::g_windowLatches.fieldMenuRepeatA);
            if (move != 0) ws.memberCursor = f.NextPresent(ws.memberCursor, move);
        }
    }
    if (!pageOpen) return 1;

    switch (command) {
        case kCommandItems:
        case kCommandMagic: {
            if (ws.pageState == window::kActive && InRange(ws.targetState, 1, 16) &&
                (command == kCommandMagic || (ws.actionState == window::kActive && ws.actionCursor == 0))) {
                const int move = vertical(ws.targetRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
                if (move != 0) ws.targetRow = f.NextPresent(ws.targetRow, move);
            }
            if (command == kCommandItems && ws.pageState == window::kActive && ws.targetState == 0) {
                if (ws.confirmState == 0 && InRange(ws.actionState, 1, 16)) {
                    const int move = horizontal(ws.actionRepeat);
                    if (move != 0) ws.actionCursor = Wrap(ws.actionCursor + move, 3);
                }
                if (ws.actionState == window::kActive && InRange(ws.actionCursor, 1, 2) &&
                    InRange(ws.confirmState, 1, 16)) {
                    const int move = horizontal(ws.confirmRepeat);
                    if (move != 0) ws.confirmCursor = Wrap(ws.confirmCursor + move, 2);
                }
            }
            if (ws.targetState != 0 || ws.actionState != 0) break;
            if (command == kCommandMagic && (!present || !characterValid)) break;
            int32_t& scroll = command == kCommandItems ? map->itemListScroll : map->magicListScroll[c];
            const ScrollList& list = command == kCommandItems ? kItemList : kSpellList;
            const int rowMove = vertical(ws.listRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
            if (rowMove != 0) MoveListRow(ws.listRow, scroll, rowMove, list);
            const int columnMove = horizontal(ws.listColumnRepeat);
            if (columnMove != 0) MoveListColumn(ws.listColumn, scroll, columnMove, f.sButton, list);
            break;
        }
        case kCommandEquipment: {
            if (!present) break;
            if (ws.targetState == 0) {
                const int move = vertical(ws.listRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
                if (move != 0) ws.listRow = Wrap(ws.listRow + move, 5);
            } else {
                const int rowMove = vertical(ws.targetRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
                if (rowMove != 0) MoveListRow(ws.targetRow, map->itemListScroll, rowMove, kEquipmentList);
                const int columnMove =
                    window::StepRepeat(ws.targetColumnRepeat, window::g_windowLatches.fieldMenuRepeatA,
                                       f.left, f.right, confirm);
                if (columnMove != 0) {
                    MoveListColumn(ws.targetColumn, map->itemListScroll, columnMove, f.sButton,
                                   kEquipmentList);
                }
            }
            break;
        }
        case kCommandOrder: {
            const int move = vertical(ws.listRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
            if (move != 0) ws.listRow = Wrap(ws.listRow + move, kPartySlotCount);
            break;
        }
        case kCommandOptions: {
            const int move = vertical(ws.listRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
            if (move != 0) ws.listRow = Wrap(ws.listRow + move, 11);
            const int edit = horizontal(ws.listColumnRepeat);
            if (edit != 0 && InRange(ws.listRow, 0, 10)) {
                int32_t& value = pSystem->GetDisplay()->optionValues[ws.listRow];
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
            break;
        }
        case kCommandSave: {
            const int rowMove = vertical(ws.listRowRepeat, window::g_windowLatches.fieldMenuRepeatB);
            if (rowMove != 0) ws.listRow = Wrap(ws.listRow + rowMove, 8);
            const int columnMove = horizontal(ws.listColumnRepeat);
            if (columnMove != 0) ws.listColumn = Wrap(ws.listColumn + columnMove, 2);
            break;
        }
        default:
            break;
    }
    return 1;
}
