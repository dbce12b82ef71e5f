#include "field/CEvent001.h"

#include <span>

#include "app/Game.h"
#include "app/InputBits.h"
#include "app/System.h"
#include "field/CEvent001Tables.h"
#include "field/CMenuIcDX.h"
#include "field/LeaveCurrentMap.h"
#include "media/CXa2.h"
#include "media/GameFades.h"
#include "media/SoundEffectId.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "ui/WindowStateMachine.h"

using namespace eventtables;

namespace {
constexpr int kFirstChestMap = 910;
constexpr int kLastChestMap = 916;

// A talk, a chest, a shop or a question runs from its start latch until its end; the window latch
// notes that its message window has been opened. Only one event of each kind can run at a time,
// so each kind keeps the row it runs for.
struct EventLatch {
    int started;
    int window;
    int row;
    int stage;
};

// A map change under way: the destination is taken when the fade-out starts, so the change
// completes whatever the player stands on or pushes into by the time the screen is black.
struct WarpLatch {
    int active;
    int toMap;
    int x;
    int y;
    int previousMapId;
    int facing;
    int door;  // the town's door object being walked through, 0 for a plain warp
};

struct EventStatics {
    WarpLatch warp;
    int warpFailed;  // a map that could not be loaded is not tried again
    EventLatch talk;
    EventLatch chest;
    EventLatch shop;
    EventLatch inn;
    EventLatch joining;
    EventLatch question;
    EventLatch ending;
    int innAnswer;  // the message of the inn's answer
    int innPaid;
    int innRests;
    int joinAnswer;
    int questionLost;
};

EventStatics g_events{};
// The world reset count the statics belong to: a reset of the world forgets every event.
int32_t g_eventsWorld = 0;

// Stages of the events that take several steps.
enum ShopStage { kShopGreeting = 0, kShopOpen = 1, kShopSayingGoodbye = 2 };
enum InnStage { kInnAsking = 0, kInnAnswering = 1, kInnResting = 2, kInnWaking = 3, kInnLeaving = 4 };
enum JoinStage { kJoinAsking = 0, kJoinAnswering = 1, kJoinWaitRelease = 2 };
enum QuestionStage { kQuestionAsking = 0, kQuestionFighting = 1, kQuestionAfterBattle = 2 };

void ResetLatch(EventLatch& latch) {
    latch = EventLatch{};
}

// An event starts on the first row its test accepts and stays on that row until its latch resets; false while
// no row holds the latch.
template <class Row, class Accepts>
bool LatchFirstRow(EventLatch& latch, std::span<const Row> rows, int firstStage, Accepts accepts) {
    if (latch.started != 0) return true;
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        if (!accepts(rows[k])) continue;
        latch = {1, 0, k, firstStage};
        return true;
    }
    return false;
}

// The answer to a question has been read: the talk and the member list close and the cursors go home.
void CloseAnswerWindows(WindowState& ws) {
    ws.messageState = window::kClosed;
    ws.menuState = window::kClosed;
    ws.menuCursor = 0;
    ws.memberCursor = 0;
    ws.memberState = window::kClosed;
}

}  // namespace

CEvent001::CEvent001()
    : pSound(g_pGame->pSound),
      pSystem(g_pGame->pSystem),
      pMapScene(g_pGame->pMapScene),
      pBattleScene(g_pGame->pBattleScene) {}

CEvent001::~CEvent001() = default;

void CEvent001::ClearEventStatics() {
    g_events = EventStatics{};
}

void CEvent001::StartTalk(int message, int pages, int withChoice, int handOver) {
    CMenuIcDX menu;
    menu.UpdateEventTalk(message, pages, withChoice, handOver);
}

void CEvent001::StartEventBattle(int kind, int /*unused*/, int formation) {
    pMapScene->eventBattleKind = kind;
    pMapScene->battleKind = 0;
    pMapScene->formationId = formation;
}

int CEvent001::LeaveMap() {
    LeaveCurrentMap(pMapScene, pSystem);
    return 1;
}

ObjectPage& CEvent001::PageOf(int object) const {
    const int page =
        pMapScene->objectPage >= 0 && pMapScene->objectPage < kObjectPageCount ? pMapScene->objectPage : 0;
    return pMapScene->mapObjects[object].pages[page];
}

bool CEvent001::Holds(int variable, int value) const {
    if (variable < 0 || variable >= kEventVariableCount) return true;
    return pMapScene->EventVariables[variable] == value;
}

// A press: confirm held while no message is open and the player's check found something. The
// random battle that is due takes precedence over any event.
bool CEvent001::Pressed(int object) const {
    const MapSceneEntity* map = pMapScene;
    return (pSystem->input.buttonBits & kButtonConfirm) != 0 &&
           map->windowState.messageState == window::kClosed && map->talkTargetFound == 1 &&
           map->messageTextState.talkTarget == object && map->encounterDue != 1;
}

// Opens the event's message window once; true on the frame it opens.
bool CEvent001::OpenTalk(int& windowLatch, bool withQuestion) {
    WindowState& ws = pMapScene->windowState;
    if (ws.messageState != window::kClosed || windowLatch != 0) return false;
    windowLatch = 1;
    ws.messageState = window::kOpening;
    if (withQuestion) {
        ws.memberState = window::kOpening;
        pMapScene->eventTalkActive = 1;
    }
    return true;
}

void CEvent001::AddItem(int item) {
    MapSceneEntity* map = pMapScene;
    const int count =
        map->inventoryCount >= 0 && map->inventoryCount <= kInventoryCapacity ? map->inventoryCount : 0;
    for (int k = 0; k < count; ++k) {
        if (map->InventoryList[k].itemId == item) {
            ++map->inventoryQuantity[k];
            return;
        }
    }
    if (count >= kInventoryCapacity) return;
    map->InventoryList[count].itemId = item;
    map->inventoryQuantity[count] = 1;
    map->inventoryCount = count + 1;
}

void CEvent001::StartFadeOut() {
    pMapScene->mapHeader.fadeOutOn = 1;
    pMapScene->mapHeader.fadeInOn = 0;
    pMapScene->playerControl = 0;
}

// The map change itself, once the screen is black. A map that cannot be loaded leaves no cells at all
// (nothing is drawn and every cell blocks), keeps the screen black and is reported only once.
bool CEvent001::EnterMap(int toMap, int x, int y) {
    MapObject& player = pMapScene->mapObjects[0];
    player.worldX = x;
    player.worldY = y;
    // The party arrives standing: a step still under way would end beside the arrival cell.
    player.dirX = 0;
    player.dirY = 0;
    player.stepProgress = 48;
    player.profileIndex = kRestProfile;
    pMapScene->mapId = toMap;
    if (LoadScenarioSet(toMap)) return true;
    CLoadFile loader;
    loader.pSystem = pSystem;
    loader.pMapScene = pMapScene;
    loader.FreeMapData();
    pMapScene->mapHeader.mapWidth = 0;
    pMapScene->mapHeader.mapHeight = 0;
    pMapScene->mapChanged = 0;
    StartFadeOut();
    g_events.warpFailed = 1;
    return false;
}

int CEvent001::Update() {
    if (g_eventsWorld != pMapScene->worldResets) {
        ClearEventStatics();
        g_eventsWorld = pMapScene->worldResets;
    }
    AdaptObjectPages();
    int result = UpdateWarps();
    if (UpdateTownDoors() == 0) result = 0;
    UpdateTalks();
    UpdateChests();
    UpdateShops();
    UpdateInn(kInnPrice);
    UpdatePartyJoining();
    UpdateQuestions();
    UpdateEnding();
    return result;
}

void CEvent001::AdaptObjectPages() {
    MapSceneEntity* map = pMapScene;
    if (map->mapId >= kFirstChestMap && map->mapId <= kLastChestMap) {
        for (const ChestRow& chest : Chests()) {
            if (chest.map == map->mapId && map->EventVariables[chest.flag] == 1)
                PageOf(chest.object).animMode = 1;
        }
    }
    for (const PageRow& row : Pages()) {
        if (row.map != map->mapId || !Holds(row.condition.variable, row.condition.value)) continue;
        ObjectPage& page = PageOf(row.object);
        if (row.sheet >= 0) page.sheet = row.sheet;
        if (row.eventParam >= 0) page.eventParam = row.eventParam;
        if (row.triggerKind >= 0) page.triggerKind = row.triggerKind;
        if (row.flat >= 0) page.flat = row.flat;
        if (row.motionKind >= 0) page.motionKind = row.motionKind;
        if (row.pageFacing >= 0) page.pageFacing = row.pageFacing;
    }
}

// Walk-on and push-into warps need no press: finding the trigger is enough.
int CEvent001::UpdateWarps() {
    MapSceneEntity* map = pMapScene;
    WarpLatch& warp = g_events.warp;
    if (warp.active == 0 && g_events.warpFailed == 0) {
        const int object = map->messageTextState.talkTarget;
        for (const WarpRow& row : Warps()) {
            if (row.map != map->mapId || object < row.firstObject || object > row.lastObject) continue;
            warp = {1, row.toMap, row.x, row.y, row.previousMapId, row.facing, 0};
            break;
        }
    }
    if (warp.active == 0 || warp.door != 0) return 1;
    StartFadeOut();
    if (map->mapHeader.fadeLevel != kFadedOut) return 1;
    const WarpLatch arrived = warp;
    warp = WarpLatch{};
    map->messageTextState.talkTarget = 0;
    LeaveMap();
    if (arrived.previousMapId >= 0) map->previousMapId = arrived.previousMapId;
    if (arrived.facing >= 0) map->mapObjects[0].facing = arrived.facing;
    return EnterMap(arrived.toMap, arrived.x, arrived.y) ? 1 : 0;
}

// The town's doors: the door opens for a moment, then the party walks through it into the house.
int CEvent001::UpdateTownDoors() {
    MapSceneEntity* map = pMapScene;
    WarpLatch& warp = g_events.warp;
    if (warp.active == 0 && g_events.warpFailed == 0 && map->mapId == kTownMap) {
        const int object = map->messageTextState.talkTarget;
        for (const DoorRow& row : TownDoors()) {
            if (row.door != object) continue;
            warp = {1, row.toMap, row.x, row.y, -1, -1, row.door};
            break;
        }
    }
    if (warp.active == 0 || warp.door == 0) return 1;
    WindowState& ws = map->windowState;
    ws.messageState = window::kClosed;
    ws.menuState = window::kClosed;
    if (map->eventLock < map->eventWaitFrames) ++map->eventLock;
    ObjectPage& door = PageOf(warp.door);
    if (map->eventLock >= map->eventWaitFrames / 2 - 1) {
        door.animMode = 0;
    } else if (map->eventLock > 0) {
        door.animMode = 2;
    }
    if (map->eventLock < map->eventWaitFrames - 1) return 1;
    StartFadeOut();
    if (map->mapHeader.fadeLevel != kFadedOut) return 1;
    const WarpLatch arrived = warp;
    warp = WarpLatch{};
    LeaveMap();
    door.animMode = 1;
    if (!EnterMap(arrived.toMap, arrived.x, arrived.y)) return 0;
    map->eventLock = 0;
    return 1;
}

void CEvent001::UpdateTalks() {
    MapSceneEntity* map = pMapScene;
    EventLatch& talk = g_events.talk;
    const auto rows = Talks();
    const auto accepts = [&](const TalkRow& row) {
        return row.map == map->mapId && PageOf(row.object).eventParam == 1 &&
               Holds(row.condition.variable, row.condition.value) && Pressed(row.object);
    };
    if (!LatchFirstRow(talk, rows, 0, accepts)) return;
    if (talk.window == 1 && map->windowState.messageState == window::kClosed) {
        ResetLatch(talk);
        return;
    }
    const TalkRow& row = rows[talk.row];
    OpenTalk(talk.window, false);
    StartTalk(row.message, row.pages, 0, 0);
}

// A chest opens once: its reward goes with the flag, and the flag keeps it open from then on.
void CEvent001::UpdateChests() {
    MapSceneEntity* map = pMapScene;
    EventLatch& chest = g_events.chest;
    const auto rows = Chests();
    const auto accepts = [&](const ChestRow& row) {
        return row.map == map->mapId && map->EventVariables[row.flag] == 0 &&
               PageOf(row.object).eventParam == 1 && Pressed(row.object);
    };
    if (!LatchFirstRow(chest, rows, 0, accepts)) return;
    if (chest.window == 1 && map->windowState.messageState == window::kClosed) {
        ResetLatch(chest);
        return;
    }
    const ChestRow& row = rows[chest.row];
    OpenTalk(chest.window, false);
    StartTalk(row.message, 1, 0, 0);
    if (map->windowState.messageState != window::kClosedWaiting || map->EventVariables[row.flag] != 0) return;
    pSound->PlaySe(SeItem);
    PageOf(row.object).animMode = 1;
    map->EventVariables[row.flag] = 1;
    if (row.item != 0) {
        AddItem(row.item);
    } else {
        map->AddGold(row.gold);
    }
}

void CEvent001::UpdateShops() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    EventLatch& shop = g_events.shop;
    const auto rows = Shops();
    const auto accepts = [&](const ShopRow& row) {
        return row.map == map->mapId && PageOf(row.object).eventParam == 1 &&
               Holds(row.condition.variable, row.condition.value) && Pressed(row.object);
    };
    if (!LatchFirstRow(shop, rows, kShopGreeting, accepts)) return;
    const ShopRow& row = rows[shop.row];
    switch (shop.stage) {
        case kShopGreeting:
            if (shop.window == 1 && ws.messageState == window::kClosed) {
                shop.stage = kShopOpen;
                map->shopActive = 1;
                break;
            }
            OpenTalk(shop.window, false);
            StartTalk(row.greeting, 1, 0, 0);
            return;
        case kShopSayingGoodbye:
            if (ws.messageState == window::kClosed) {
                ResetLatch(shop);
                return;
            }
            StartTalk(kShopFarewell, 1, 0, 0);
            return;
        default:
            break;
    }
    // The shop itself runs in the map scene; it offers this counter's list while it is open.
    if (ws.shopState == window::kClosedWaiting) {
        map->shopActive = 0;
        ws.messageState = window::kOpening;
        map->talkTargetFound = 0;
        shop.stage = kShopSayingGoodbye;
        StartTalk(kShopFarewell, 1, 0, 0);
        return;
    }
    for (int k = 0; k < kShopListLength; ++k) map->shopItems[k] = k < row.itemCount ? row.items[k] : 0;
    map->shopItemCount = row.itemCount;
}

void CEvent001::UpdateInn(int /*price*/) {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    MapHeader& header = map->mapHeader;
    EventLatch& inn = g_events.inn;
    if (inn.started == 0) {
        if (map->mapId != kInnMap || PageOf(kInnKeeper).eventParam != 1 || !Pressed(kInnKeeper)) return;
        inn = {1, 1, 0, kInnAsking};
        ws.messageState = window::kOpening;
        ws.memberState = window::kOpening;
        map->eventTalkActive = 1;
    }
    switch (inn.stage) {
        case kInnAsking:
            StartTalk(kInnQuestion, 1, 1, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            ws.messageState = window::kOpening;
            g_events.innPaid = 0;
            if (map->choiceResult == 1 && map->gold >= kInnPrice) {
                g_events.innAnswer = kInnPaid;
                g_events.innPaid = 1;
                pSound->PlaySe(SeInn);
                map->gold -= kInnPrice;
                for (int s = 0; s < map->partyCount && s < kPartySlotCount; ++s) {
                    const int c = map->roster[s];
                    if (c < 0 || c >= kCharacterCount) continue;
                    CharacterRecord& character = map->characters[c];
                    character.hp = character.maxHp;
                    character.en = character.maxEn;
                    character.mp = character.maxMp;
                    for (int32_t& ailment : character.ailments) ailment = 0;
                }
            } else if (map->choiceResult == 1) {
                g_events.innAnswer = kInnTooLittleGold;
            } else {
                g_events.innAnswer = kInnDeclined;
            }
            map->eventTalkActive = 0;
            map->playerControl = 0;
            inn.stage = kInnAnswering;
            return;
        case kInnAnswering:
            StartTalk(g_events.innAnswer, 1, 0, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            CloseAnswerWindows(ws);
            if (g_events.innPaid == 1) {
                header.fadeOutOn = 1;
                header.fadeInOn = 0;
                map->choiceResult = 0;
                g_events.innRests = 0;
                inn.stage = kInnResting;
            } else {
                inn.stage = kInnLeaving;
            }
            return;
        case kInnResting:
            // Three spells of 50 frames in the dark, then the morning fades in.
            ++map->eventLock;
            if (map->eventLock < map->innWaitFrames - 1) return;
            map->eventLock = 0;
            if (++g_events.innRests < 3) return;
            header.fadeInOn = 1;
            header.fadeOutOn = 0;
            inn.stage = kInnWaking;
            return;
        case kInnWaking:
            if (header.fadeLevel != kFadedIn) return;
            header.fadeInOn = 0;
            map->playerControl = 1;
            ResetLatch(inn);
            return;
        default:
            if ((pSystem->input.buttonBits & kButtonConfirm) != 0) return;
            map->playerControl = 1;
            ResetLatch(inn);
            return;
    }
}

void CEvent001::UpdatePartyJoining() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    EventLatch& joining = g_events.joining;
    if (joining.started == 0) {
        if (map->mapId != kJoinMap || !Holds(kJoinedVariable, 0) || PageOf(kJoinObject).eventParam != 1 ||
            !Pressed(kJoinObject)) {
            return;
        }
        joining = {1, 0, 0, kJoinAsking};
        OpenTalk(joining.window, true);
    }
    switch (joining.stage) {
        case kJoinAsking:
            StartTalk(kJoinQuestion, kJoinQuestionPages, 1, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            g_events.joinAnswer = map->choiceResult;
            if (g_events.joinAnswer == 1) {
                pSound->PlaySe(SeItem);
                for (int s = 0; s < kPartySlotCount; ++s) {
                    const int c = map->roster[s];
                    if (c >= 0 && c < kCharacterCount) map->characterAbsent[c] = 0;
                }
            }
            map->eventTalkActive = 0;
            ws.messageState = window::kOpening;
            joining.stage = kJoinAnswering;
            return;
        case kJoinAnswering:
            StartTalk(g_events.joinAnswer == 1 ? kJoinAccepted : kJoinDeclined, 1, 0, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            CloseAnswerWindows(ws);
            if (g_events.joinAnswer == 1) {
                map->EventVariables[kJoinedVariable] = 1;
                map->playerControl = 1;
                ResetLatch(joining);
                return;
            }
            joining.stage = kJoinWaitRelease;
            return;
        default:
            if ((pSystem->input.buttonBits & kButtonConfirm) != 0) return;
            ResetLatch(joining);
            return;
    }
}

void CEvent001::UpdateQuestions() {
    MapSceneEntity* map = pMapScene;
    WindowState& ws = map->windowState;
    EventLatch& question = g_events.question;
    const auto rows = Questions();
    const auto accepts = [&](const QuestionRow& row) {
        return row.map == map->mapId && Holds(row.variable, 0) && PageOf(row.object).eventParam == 1 &&
               Pressed(row.object);
    };
    if (!LatchFirstRow(question, rows, kQuestionAsking, accepts)) return;
    const QuestionRow& row = rows[question.row];
    // The end of the event, with or without a battle: every window and flag it used is put back.
    auto finish = [&]() {
        ws.memberState = window::kClosed;
        ws.memberCursor = 0;
        map->choiceResult = 0;
        ws.messageState = window::kClosedWaiting;
        ws.menuState = window::kClosedWaiting;
        map->battleReturned = 0;
        map->messageTextState.talkActive = 0;
        map->playerControl = 1;
        map->scriptedBattleLost = 0;
        map->battleResultFlag = 0;
        map->eventTalkActive = 0;
        ResetLatch(question);
    };
    switch (question.stage) {
        case kQuestionAsking:
            OpenTalk(question.window, true);
            StartTalk(row.question, 1, 1, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            if (map->choiceResult != 1) {
                finish();
                return;
            }
            // Yes: the battle. The window stays claimed until the battle takes the screen.
            ws.messageState = window::kOpening;
            map->battleReturned = 0;
            map->playerControl = 0;
            StartEventBattle(row.battleKind, 0, row.formation);
            map->eventTalkActive = 0;
            question.window = 0;
            question.stage = kQuestionFighting;
            return;
        case kQuestionFighting:
            if (map->battleReturned != 1) return;
            g_events.questionLost = map->scriptedBattleLost == 1 || map->battleResultFlag == 1 ? 1 : 0;
            question.stage = kQuestionAfterBattle;
            [[fallthrough]];
        default:
            OpenTalk(question.window, false);
            StartTalk(g_events.questionLost == 1 ? row.lostMessage : row.wonMessage, 1, 0, 0);
            if (ws.messageState != window::kClosedWaiting) return;
            if (g_events.questionLost == 1) {
                map->mapHeader.fadeOutOn = 1;
                map->mapHeader.endRequest = 2;
            } else {
                AddItem(row.rewardItem);
                map->EventVariables[row.variable] = 1;
            }
            finish();
            return;
    }
}

// The king's thanks: the talk is taken down at once, and the end picture follows the fade-out.
void CEvent001::UpdateEnding() {
    MapSceneEntity* map = pMapScene;
    EventLatch& ending = g_events.ending;
    if (ending.started == 0) {
        if (map->mapId != kTownMap || !Holds(kEndingVariable, 1) || PageOf(kEndingObject).eventParam != 1 ||
            !Pressed(kEndingObject)) {
            return;
        }
        ending = {1, 0, 0, 0};
    }
    OpenTalk(ending.window, false);
    StartTalk(kEndingMessage, 1, 0, 1);
    if (map->windowState.messageState != window::kClosing) return;
    map->mapHeader.fadeOutOn = 1;
    map->mapHeader.fadeInOn = 0;
    map->mapHeader.endRequest = 1;
    ResetLatch(ending);
}
