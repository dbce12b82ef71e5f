#include "battle/CObjectIcDXBtl40.h"

#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleLatches.h"
#include "battle/BattleRules.h"
#include "field/CMenuIcDX.h"
#include "media/GameFades.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"

using battle::g_battleLatches;
using enum battle::Command;

namespace {

constexpr int kLastPoisonStep = 11;          // the step of the round's end at which poison knocks out
constexpr uint32_t kHealGreen = 0xFF00FF9F;  // healing, and a drain of HP
constexpr uint32_t kMpCyan = 0xFF00FFFF;     // MP restored by an item, and a drain of MP
constexpr uint32_t kEnYellow = 0xFFFFFF00;   // a drain of EN

constexpr const char16_t* kMiss = u"   miss!!";
constexpr const char16_t* kAilmentWords[kAilmentCount] = {
    u"   Poison", u"Paralysis", u"    Sleep", u"Confusion", u"    Stone", u"  Silence", u"     Down"};
constexpr const char16_t* kGuardWord = u"  guard!!";
constexpr const char16_t* kEscapeWord = u" escape!!";
constexpr const char16_t* kNoActionWord = u" NoAction";
constexpr const char16_t* kReleaseWord = u" release!";

// "%9d" as UTF-16.
void Format9(char16_t* out, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%9d", number);
    int i = 0;
    for (; text[i] != 0 && i < 31; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[i] = 0;
}

// The end of a round for one able battler: paralysis wears off at 15 %, and poison takes a sixteenth of the
// maximum HP, once a round, and keeps the loss to be shown.
template <typename Battler>
void WearRoundAilments(battle::Draws& draw, Battler& battler, int actionSlot) {
    if (!battle::Able(battler)) return;
    if (battler.ailments[kAilmentParalysis] != 0 && draw.U(0, 99) < 15)
        battler.ailments[kAilmentParalysis] = 0;
    if (battler.ailments[kAilmentPoison] != 0 && battler.poisonedThisRound == 0) {
        battler.allTargets[actionSlot] = 1;
        const int d = battler.maxHp / 16;
        battler.hp = battler.hp - d < 0 ? 0 : battler.hp - d;
        battler.poisonShown = d;
        battler.poisonedThisRound = 1;
    }
}

}  // namespace

CObjectIcDXBtl40::CObjectIcDXBtl40()
    : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pBattleScene(g_pGame->pBattleScene) {}

CObjectIcDXBtl40::~CObjectIcDXBtl40() = default;

void CObjectIcDXBtl40::DrawText9(const char16_t* text, int x, int y, uint32_t colour) {
    for (int k = 0; k < 9 && text[k] != 0; ++k) {
        const int c = text[k] & 0xFF;
        QueueSpriteQuad(x + 20 * k, y, 32, 64, (c & 15) * 16, (c >> 4) * 32, 16, 32, colour,
                        kOutlinedAsciiSheetSlot);
    }
}

void CObjectIcDXBtl40::DrawWordOverMember(int slot, const char16_t* word, uint32_t colour) {
    const PartyBattler& m = pBattleScene->party[battle::PartyIndex(slot)];
    DrawText9(word, m.screenX - 48, m.screenY + 200 - pBattleScene->GetTurn()->popupRise, colour);
}

void CObjectIcDXBtl40::DrawWordOverEnemy(int slot, const char16_t* word, uint32_t colour) {
    const int e = battle::EnemyIndex(slot);
    const EnemyBattler& foe = pBattleScene->enemies[e];
    const int formation = battle::FormationOf(pMapScene);
    const int size = pMapScene->formationSize[formation][e];
    const int dx = battle::WideFoe(size) ? 112 : 16;
    const int dy = battle::TallFoe(size) ? 440 : 200;
    DrawText9(word, foe.screenX + dx, foe.screenY + dy - pBattleScene->GetTurn()->popupRise, colour);
}

void CObjectIcDXBtl40::DrawNumberOverMember(int slot, int number, uint32_t colour) {
    char16_t text[32];
    Format9(text, number);
    DrawWordOverMember(slot, text, colour);
}

void CObjectIcDXBtl40::DrawNumberOverEnemy(int slot, int number, uint32_t colour) {
    char16_t text[32];
    Format9(text, number);
    DrawWordOverEnemy(slot, text, colour);
}

// The texts rise 32 pixels over phases 6 and 7 and come back down over 8 and 9.
void CObjectIcDXBtl40::MovePopupRise(int step) {
    int& rise = pBattleScene->GetTurn()->popupRise;
    if (step == 6 || step == 7) rise += 2;
    if (step == 8 || step == 9) rise -= 2;
    if (step == 10 || step == 11) rise = 0;
}

// The numbers of an action take their colours once it resolves and again at its impact; from phase 6 on the
// results rise over the targets: a spell's or an item's, a blow's, or an enemy's word for what it did.
void CObjectIcDXBtl40::DrawActionResults() {
    MapSceneEntity* map = pMapScene;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (battle::PhaseBegins(t, battle::kPhaseWindUp)) g_battleLatches.battleNumberColor = kWhite;
    if (battle::PhaseBegins(t, battle::kPhaseImpact)) TakeNumberColours();
    if (map->roundActive != 1 || t.roundOver != 0 || t.phase < battle::kPhaseFollowThrough ||
        t.phase > battle::kPhaseSettle || t.resultFrames > 17) {
        return;
    }
    if (DrawSpellResults()) return;
    if (t.actor < battle::PartyCountOf(map)) {
        DrawMemberBlowResult();
    } else {
        DrawEnemyBlowOrWord();
    }
}

// A drain shows the caster's gain in the colour of what it drained; healing shows as a positive number in
// green, in cyan for the MP of an item.
void CObjectIcDXBtl40::TakeNumberColours() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    const bool memberActs = t.actor < battle::PartyCountOf(map);
    PartyBattler& actingMember = b->party[battle::PartyIndex(t.actor)];
    EnemyBattler& actingEnemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    if (t.drainHp != 0 || t.drainMp != 0 || t.drainEn != 0) {
        g_battleLatches.drainNumberColor = t.drainMp != 0 ? kMpCyan : t.drainEn != 0 ? kEnYellow : kHealGreen;
        int32_t& own = memberActs ? actingMember.shownNumber : actingEnemy.shownNumber;
        if (own < 0) own = -own;
    }
    bool healing = false;
    for (const PartyBattler& m : b->party) healing = healing || m.shownNumber < 0;
    for (const EnemyBattler& e : b->enemies) healing = healing || e.shownNumber < 0;
    if (!healing) {
        g_battleLatches.battleNumberColor = kWhite;
        return;
    }
    for (int i = 0; i < battle::PartyCountOf(map); ++i) b->party[i].shownNumber = -b->party[i].shownNumber;
    for (int i = 0; i < battle::EnemySlotsOf(map); ++i)
        b->enemies[i].shownNumber = -b->enemies[i].shownNumber;
    const int slot = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);
    const int itemId = memberActs ? actingMember.itemId[slot] : actingEnemy.itemId[slot];
    const ItemRecord* item = battle::ItemOf(map, itemId);
    const bool mpItem = item != nullptr && itemId != 0 && item->type == battle::kItemRestoreMp;
    g_battleLatches.battleNumberColor = mpItem ? kMpCyan : kHealGreen;
}

// A blow that landed shows its number, the one kept in slot 0 of the struck side, over the one it struck; any
// other blow shows the miss.
void CObjectIcDXBtl40::DrawBlowOverEnemy(int e, int actSucceeded) {
    const uint32_t colour = g_battleLatches.battleNumberColor;
    if (actSucceeded == 1 && pBattleScene->enemies[e].hitTaken == 1) {
        DrawNumberOverEnemy(e, pBattleScene->enemies[0].shownNumber, colour);
    } else {
        DrawWordOverEnemy(e, kMiss, colour);
    }
}

void CObjectIcDXBtl40::DrawBlowOverMember(int j, int actSucceeded) {
    const uint32_t colour = g_battleLatches.battleNumberColor;
    if (actSucceeded == 1 && pBattleScene->party[j].hitTaken == 1) {
        DrawNumberOverMember(j, pBattleScene->party[0].shownNumber, colour);
    } else {
        DrawWordOverMember(j, kMiss, colour);
    }
}

void CObjectIcDXBtl40::DrawMemberBlowResult() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const PartyBattler& m = pBattleScene->party[battle::PartyIndex(t.actor)];
    const int s = battle::SlotIndex(t.partySlot);
    if (m.knockedOut != 0 || pMapScene->battleCommand[battle::PartyIndex(t.actor)] != kCommandAttack) return;
    MovePopupRise(t.phase);
    if (m.targetOwnSide[s] == 0) {
        DrawBlowOverEnemy(battle::EnemyIndex(m.enemyTarget[s]), m.actSucceeded);
    } else {
        DrawBlowOverMember(battle::PartyIndex(m.allyTarget[s]), m.actSucceeded);
    }
}

// An enemy's blow, or the word for its guard, its flight, its idleness or the silence that kept it from
// casting.
void CObjectIcDXBtl40::DrawEnemyBlowOrWord() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int e = battle::EnemyIndex(t.actorEnemy);
    const EnemyBattler& foe = pBattleScene->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    if (foe.dead != 0) return;
    if (foe.actAttack[s] == 1) {
        MovePopupRise(t.phase);
        if (foe.targetSide[s] == 0) {
            DrawBlowOverMember(battle::PartyIndex(foe.partyTarget[s]), foe.actSucceeded);
        } else {
            DrawBlowOverEnemy(battle::EnemyIndex(foe.enemyTarget[s]), foe.actSucceeded);
        }
        return;
    }
    const char16_t* word = nullptr;
    if (foe.actGuard[s] == 1) word = kGuardWord;
    if (foe.actEscape[s] == 1) word = kEscapeWord;
    if (foe.actNone[s] == 1) word = kNoActionWord;
    if (foe.actMagic[s] == 1 && foe.ailments[kAilmentSilence] != 0 && t.silenceLanded == 0) {
        word = kAilmentWords[kAilmentSilence];
    }
    if (word != nullptr) {
        MovePopupRise(t.phase);
        DrawWordOverEnemy(e, word, kWhite);
    }
}

namespace {

const char16_t* SpellTypeWord(int type) {
    switch (type) {
        case battle::kSpellRaisePow:
            return u"    PowUp";
        case battle::kSpellRaiseDef:
            return u"    DefUp";
        case battle::kSpellRaiseSpeed:
            return u"   SpdUp";
        case battle::kSpellRaiseMgcPow:
            return u" MgcPowUp";
        case battle::kSpellRaiseMgcDef:
            return u" MgcDefUp";
        case battle::kSpellLowerPow:
            return u"   PowDwn";
        case battle::kSpellLowerDef:
            return u"   DefDwn";
        case battle::kSpellLowerSpeed:
            return u"   SpdDwn";
        case battle::kSpellLowerMgcPow:
            return u" MgcPwDwn";
        case battle::kSpellLowerMgcDef:
            return u" MgcDfDwn";
        case battle::kSpellRelease:
            return kReleaseWord;
        case battle::kSpellBarrier:
            return u" invalid!";
        case battle::kSpellReflect:
            return u" reflect!";
        default:
            return nullptr;
    }
}

// The spells and items whose result is a number (or, for an ailment's attribute, the ailment's word); the
// others show a word for what they changed.
bool ShowsNumber(int spellType, int itemType, bool allTargets) {
    switch (spellType) {
        case battle::kSpellHeal:
        case battle::kSpellRevive:
        case battle::kSpellFullRevive:
        case battle::kSpellDamage:
        case battle::kSpellDrainHp:
        case battle::kSpellDrainEn:
        case battle::kSpellDrainMp:
            return true;
        default:
            break;
    }
    return itemType == battle::kItemHealHp || itemType == battle::kItemRestoreMp ||
           (allTargets && (itemType == battle::kItemFullReviveAll || itemType == battle::kItemHealAll));
}

}  // namespace

// The actor's spell or item, as its results show it.
struct CObjectIcDXBtl40::ShownAction {
    bool memberActs = false;
    int s = 0;
    int spellId = 0;
    int actSucceeded = 0;
    bool atOwnSide = false;
    bool allTargets = false;
    bool partySide = false;  // the targets stand on the party's side
    const MagicRecord* spell = nullptr;
    int spellType = 0;
    bool numberAction = false;
};

// The actor's spell (also one cast as silence landed) or item; false when the action is neither.
bool CObjectIcDXBtl40::DescribeSpellAction(ShownAction& a) const {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    a.memberActs = t.actor < battle::PartyCountOf(map);
    a.s = battle::SlotIndex(a.memberActs ? t.partySlot : t.enemySlot);
    int itemId = 0;
    if (a.memberActs) {
        const PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
        const int command = map->battleCommand[battle::PartyIndex(t.actor)];
        const bool spell =
            command == kCommandMagic && (member.ailments[kAilmentSilence] == 0 || t.silenceLanded == 1);
        if (member.knockedOut != 0 || (!spell && command != kCommandItem)) return false;
        a.spellId = command == kCommandMagic ? member.spellId[a.s] : 0;
        itemId = command == kCommandItem ? member.itemId[a.s] : 0;
        a.actSucceeded = member.actSucceeded;
        a.atOwnSide = member.targetOwnSide[a.s] != 0;
        a.allTargets = member.allTargets[a.s] != 0;
    } else {
        const EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
        const bool spell =
            enemy.actMagic[a.s] == 1 && (enemy.ailments[kAilmentSilence] == 0 || t.silenceLanded == 1);
        if (enemy.dead != 0 || (!spell && enemy.actItem[a.s] != 1)) return false;
        a.spellId = spell ? enemy.spellId[a.s] : 0;
        itemId = enemy.actItem[a.s] == 1 ? enemy.itemId[a.s] : 0;
        a.actSucceeded = enemy.actSucceeded;
        a.atOwnSide = enemy.targetSide[a.s] != 0;
        a.allTargets = enemy.allTargets[a.s] != 0;
    }
    // A member's own side is the party, an enemy's the enemies.
    a.partySide = a.memberActs == a.atOwnSide;
    a.spell = battle::MagicOf(map, a.spellId);
    const ItemRecord* item = battle::ItemOf(map, itemId);
    a.spellType = a.spell != nullptr && a.spellId != 0 ? a.spell->type : 0;
    const int itemType = item != nullptr && itemId != 0 ? item->type : 0;
    a.numberAction = ShowsNumber(a.spellType, itemType, a.allTargets);
    return true;
}

// The result of a spell or an item over its targets; false when the action is neither.
bool CObjectIcDXBtl40::DrawSpellResults() {
    ShownAction a;
    if (!DescribeSpellAction(a)) return false;
    MovePopupRise(pBattleScene->GetTurn()->phase);
    if (a.allTargets) {
        DrawAllTargetResults(a);
    } else {
        DrawOneTargetResult(a);
    }
    return true;
}

// The result over one target: the miss, its number or the word of what the action did to it.
void CObjectIcDXBtl40::DrawResultOver(const ShownAction& a, int target, int hitTaken, const int32_t* ailments,
                                      int number) {
    const char16_t* word = nullptr;
    char16_t text[32];
    if (a.actSucceeded != 1 || hitTaken != 1) {
        word = kMiss;
    } else if (a.numberAction) {
        const int attr = a.spell != nullptr && a.spellId != 0 ? a.spell->attr : 0;
        if (pBattleScene->GetTurn()->itemOut == 1) {
            word = kMiss;
        } else if (attr >= kFirstAilmentCode && attr <= kLastAilmentCode) {
            word = ailments[attr - kFirstAilmentCode] != 0 ? kAilmentWords[attr - kFirstAilmentCode] : kMiss;
        } else {
            Format9(text, number);
            word = text;
        }
    } else {
        word = SpellTypeWord(a.spellType);
    }
    if (word == nullptr) return;
    if (a.partySide) {
        DrawWordOverMember(target, word, g_battleLatches.battleNumberColor);
    } else {
        DrawWordOverEnemy(target, word, g_battleLatches.battleNumberColor);
    }
}

// One target shows the number of its side's slot 0; a caster that drained shows its gain.
void CObjectIcDXBtl40::DrawOneTargetResult(const ShownAction& a) {
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    const PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    const EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int s = a.s;
    if (a.partySide) {
        const int j = battle::PartyIndex(a.memberActs ? member.allyTarget[s] : enemy.partyTarget[s]);
        DrawResultOver(a, j, b->party[j].hitTaken, b->party[j].ailments, b->party[0].shownNumber);
    } else {
        const int e = battle::EnemyIndex(a.memberActs ? member.enemyTarget[s] : enemy.enemyTarget[s]);
        DrawResultOver(a, e, b->enemies[e].hitTaken, b->enemies[e].ailments, b->enemies[0].shownNumber);
    }
    if (t.drainHp == 0 && t.drainMp == 0 && t.drainEn == 0) return;
    if (a.memberActs && battle::Able(member)) {
        DrawNumberOverMember(t.actor, member.shownNumber, g_battleLatches.drainNumberColor);
    } else if (!a.memberActs && battle::Able(enemy)) {
        DrawNumberOverEnemy(t.actorEnemy, enemy.shownNumber, g_battleLatches.drainNumberColor);
    }
}

// Every able target shows its own number, but those that turned the spell back; a release shows over the
// other side as well, and a caster struck by its reflected spell shows what it took.
void CObjectIcDXBtl40::DrawAllTargetResults(const ShownAction& a) {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const uint32_t colour = g_battleLatches.battleNumberColor;
    if (a.partySide) {
        for (int j = 0; j < partyCount; ++j) {
            const PartyBattler& m = b->party[j];
            if (!battle::Able(m) || (m.reflect != 0 && a.spellType != battle::kSpellReflect)) continue;
            DrawResultOver(a, j, m.hitTaken, m.ailments, m.shownNumber);
        }
    } else {
        for (int e = 0; e < enemySlots; ++e) {
            const EnemyBattler& foe = b->enemies[e];
            if (!battle::Able(foe) || (foe.reflect != 0 && a.spellType != battle::kSpellReflect)) continue;
            DrawResultOver(a, e, foe.hitTaken, foe.ailments, foe.shownNumber);
        }
    }
    if (a.spellType == battle::kSpellRelease) {
        if (a.partySide) {
            for (int e = 0; e < enemySlots; ++e) {
                if (battle::Able(b->enemies[e])) DrawWordOverEnemy(e, kReleaseWord, colour);
            }
        } else {
            for (int j = 0; j < partyCount; ++j) {
                if (battle::Able(b->party[j])) DrawWordOverMember(j, kReleaseWord, colour);
            }
        }
    }
    const PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    const EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    if (a.memberActs && !a.atOwnSide && t.counterDamage == 1 && battle::Able(member)) {
        DrawNumberOverMember(t.actor, b->party[0].shownNumber, colour);
    }
    if (!a.memberActs && !a.atOwnSide && t.enemyCounterDamage == 1 && battle::Able(enemy)) {
        DrawNumberOverEnemy(t.actorEnemy, b->enemies[0].shownNumber, colour);
    }
}

int CObjectIcDXBtl40::UpdateStatus() {
    DrawActionResults();
    WriteBackIntoCharacters();
    UpdateRoundEnd();
    UpdateBattleEnd();
    UpdateExit();
    WriteStatusLines();
    return 1;
}

// The party's values go back into the characters every frame.
void CObjectIcDXBtl40::WriteBackIntoCharacters() {
    MapSceneEntity* map = pMapScene;
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        PartyBattler& m = pBattleScene->party[j];
        CharacterRecord& ch = map->characters[battle::CharacterOf(map, j)];
        ch.hp = m.hp;
        ch.en = m.en;
        ch.mp = m.mp;
        m.ailments[kAilmentDown] = m.knockedOut;
        for (int a : {kAilmentPoison, kAilmentStone, kAilmentSilence, kAilmentDown})
            ch.ailments[a] = m.ailments[a];
        ch.backRow = m.backRow;
    }
}

// The end of a round: used-up items leave the inventory, paralysis may wear off and poison bites; the poison
// takes its effect and shows over twelve steps of 8 frames, then the next round's command input begins.
void CObjectIcDXBtl40::UpdateRoundEnd() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    if (t.roundOver != 1) return;
    RemoveUsedUpItems();
    battle::Draws draw;
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        WearRoundAilments(draw, b->party[j], battle::SlotIndex(t.partySlot));
    }
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        WearRoundAilments(draw, b->enemies[e], battle::SlotIndex(t.enemySlot));
    }
    if (++t.roundEndFrame >= 8) {
        ++t.roundEndStep;
        t.roundEndFrame = 0;
    }
    TakePoisonEffect();
    bool poisoned = false;
    for (const PartyBattler& m : b->party) poisoned = poisoned || m.poisonedThisRound != 0;
    for (const EnemyBattler& foe : b->enemies) poisoned = poisoned || foe.poisonedThisRound != 0;
    if (t.roundEndStep >= 6 && t.roundEndStep <= kLastPoisonStep) DrawPoisonNumbers();
    if (poisoned && t.roundEndStep <= kLastPoisonStep) return;
    t.orderPos = t.actorOrderPos = 0;
    for (int j = 0; j < kPartySlotCount; ++j) map->partyPoseAux[j] = battle::kPoseNone;
    if (t.resultFrames == 0) {
        t.roundBegun = 0;
        map->roundActive = 0;
        t.roundOver = 0;
    }
}

// Used-up items leave the inventory, one pass for each party slot.
void CObjectIcDXBtl40::RemoveUsedUpItems() {
    MapSceneEntity* map = pMapScene;
    for (int pass = 0; pass < battle::PartyCountOf(map); ++pass) {
        int count = battle::Clamp(map->inventoryCount, 0, kInventoryCapacity);
        for (int i = 0; i < count; ++i) {
            if (map->inventoryQuantity[i] != 0) continue;
            for (int k = i; k + 1 < count; ++k) {
                map->InventoryList[k].itemId = map->InventoryList[k + 1].itemId;
                map->inventoryQuantity[k] = map->inventoryQuantity[k + 1];
            }
            --count;
            map->InventoryList[count] = {};
            map->inventoryQuantity[count] = 0;
        }
        map->inventoryCount = count;
    }
}

// Poison knocks out at the last step; a poisoned enemy fades out after step 9 and is dead once clear.
void CObjectIcDXBtl40::TakePoisonEffect() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        PartyBattler& m = b->party[j];
        if (battle::Able(m) && m.hp < 1 && t.roundEndStep == kLastPoisonStep) {
            m.knockedOut = 1;
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) m.ailments[a] = 0;
        }
    }
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        EnemyBattler& foe = b->enemies[e];
        if (!battle::Able(foe) || foe.hp > 0) continue;
        const uint32_t colour = static_cast<uint32_t>(foe.colour);
        if ((colour >> 24) != 0 && t.roundEndStep > 9) {
            foe.colour = static_cast<int32_t>(colour - 0x11000000u);
        } else if (colour == 0x00FFFFFF) {
            foe.dead = 1;
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) foe.ailments[a] = 0;
        }
    }
}

// The poison numbers rise and fall over steps 6 to 11.
void CObjectIcDXBtl40::DrawPoisonNumbers() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    MovePopupRise(b->GetTurn()->roundEndStep);
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        const EnemyBattler& foe = b->enemies[e];
        if (battle::Able(foe) && foe.ailments[kAilmentPoison] != 0)
            DrawNumberOverEnemy(e, foe.poisonShown, kWhite);
    }
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        const PartyBattler& m = b->party[j];
        if (battle::Able(m) && m.ailments[kAilmentPoison] != 0)
            DrawNumberOverMember(j, m.poisonShown, kWhite);
    }
}

void CObjectIcDXBtl40::UpdateBattleEnd() {
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    bool partyDown = true;
    for (const PartyBattler& m : b->party) partyDown = partyDown && !battle::Able(m);
    bool enemiesDown = true;
    for (const EnemyBattler& e : b->enemies) enemiesDown = enemiesDown && !battle::Able(e);
    // Decided as the turn or the round's end settles, or as the last member runs off.
    const bool settled = t.phase >= battle::kPhaseSettle || t.roundEndStep >= kLastPoisonStep;
    const bool decided = (partyDown && (settled || t.escapeSteps >= 44)) || (enemiesDown && settled);
    if (!decided) return;
    if (t.resultFrames <= 500) ++t.resultFrames;
    t.phase = battle::kPhaseSettle;
    if (t.resultFrames == 1) GiveResults();
}

void battle::SortInventory(MapSceneEntity* map) {
    const int count = battle::Clamp(map->inventoryCount, 0, kInventoryCapacity);
    for (int k = 0; k < count; ++k) map->InventoryList[k].position = k;
    int gap = 1;
    while (gap < count / 3) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (int i = gap; i < count; ++i) {
            const InventoryEntry entry = map->InventoryList[i];
            const int quantity = map->inventoryQuantity[i];
            int j = i;
            while (j >= gap && map->InventoryList[j - gap].itemId > entry.itemId) {
                map->InventoryList[j] = map->InventoryList[j - gap];
                map->inventoryQuantity[j] = map->inventoryQuantity[j - gap];
                j -= gap;
            }
            map->InventoryList[j] = entry;
            map->inventoryQuantity[j] = quantity;
        }
    }
}

void battle::AddItem(MapSceneEntity* map, int itemId) {
    const int count = battle::Clamp(map->inventoryCount, 0, kInventoryCapacity);
    for (int i = 0; i < count; ++i) {
        if (map->InventoryList[i].itemId == itemId) {
            ++map->inventoryQuantity[i];
            return;
        }
    }
    if (count >= kInventoryCapacity) return;  // a full inventory takes nothing more
    map->InventoryList[count].position = count;
    map->InventoryList[count].itemId = itemId;
    map->inventoryQuantity[count] = 1;
    map->inventoryCount = count + 1;
}

// The end of a battle won or lost: the result window opens, the beaten enemies give their experience, gold
// and drops, and the members still standing gain the experience with its levels and spells.
void CObjectIcDXBtl40::GiveResults() {
    MapSceneEntity* map = pMapScene;
    map->windowState.targetState = battle::kOutcomePage;
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        map->characterAbsent[battle::CharacterOf(map, j)] = pBattleScene->party[j].absent;
    }
    int exp = 0;
    int64_t gold = 0;
    CollectRewards(exp, gold);
    map->AddGold(gold);
    for (int j = 0; j < battle::PartyCountOf(map); ++j) {
        const PartyBattler& m = pBattleScene->party[j];
        const int c = battle::CharacterOf(map, j);
        if (m.knockedOut != 0 || m.ailments[kAilmentStone] != 0 || m.escaped != 0 ||
            map->characterAbsent[c] != 0) {
            continue;
        }
        GainExperience(j, exp);
    }
}

// Experience, gold and drops of the beaten enemies; those that fled or were never there give nothing.
void CObjectIcDXBtl40::CollectRewards(int& exp, int64_t& gold) {
    MapSceneEntity* map = pMapScene;
    const int formation = battle::FormationOf(map);
    battle::Draws draw;
    for (int e = 0; e < battle::EnemySlotsOf(map); ++e) {
        battle::SortInventory(map);
        const EnemyBattler& foe = pBattleScene->enemies[e];
        const int n = map->formationMonsters[formation][e];
        const bool beaten =
            (foe.dead != 0 || foe.ailments[kAilmentStone] != 0) && foe.absent == 0 && foe.removed == 0;
        map->dropFlags[e] = 0;
        if (!beaten || n < 1 || n > kMonsterCount) continue;
        const MonsterRecord& mr = map->monsterStats[n - 1];
        exp += mr.expReward;
        gold += mr.goldReward;
        if (draw.U(0, 99) < mr.dropPercent) {
            map->dropFlags[e] = 1;
            battle::AddItem(map, mr.dropItem);
        }
    }
}

// A standing member's share: the whole experience, the levels it reaches, their spells and statistics.
void CObjectIcDXBtl40::GainExperience(int slot, int exp) {
    MapSceneEntity* map = pMapScene;
    const int c = battle::CharacterOf(map, slot);
    CharacterRecord& ch = map->characters[c];
    ch.exp += exp;
    for (int level = 1; level <= kMaxLevel; ++level) {
        if (ch.exp < map->expTotal[level]) continue;
        if (ch.level < level) {
            map->levelUpFlag[slot] = 1;
            ch.level = level;
        } else {
            map->levelUpFlag[slot] = 0;
        }
    }
    if (ch.level <= 1) {
        ch.level = 1;
        map->levelUpFlag[slot] = 0;
    }
    // The last level has no next one: nothing more to gain.
    ch.expNext = ch.level + 1 < kExpTableLength ? map->expTotal[ch.level + 1] - ch.exp : 0;

    // The spells of the new levels, into list places that a save keeps, as the field's learning does.
    map->LearnSpells(c);

    map->DeriveStatistics(c);
}

// Once the last result page has turned and the screen is black: back to the map after a victory, an escape
// or a scripted battle, to the title after any other defeat.
void CObjectIcDXBtl40::UpdateExit() {
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    if (map->windowState.targetState != battle::kLeavePage) return;
    if (header.fadeLevel != kFadedOut) {
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
        return;
    }
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (t.defeated == 0 || battle::IsScriptedFormation(map->formationId)) {
        ReturnToMap(t.defeated != 0);
        return;
    }
    map->battleSetUpDone = 0;
    CMenuIcDX menu;
    menu.ReturnToTitle(0);
    map->scriptedBattleLost = 0;
}

// The battle's state and results are cleared, the map's music comes back and the map fades in; a scripted
// battle that was lost says so to its event.
void CObjectIcDXBtl40::ReturnToMap(bool lost) {
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    pBattleScene->Reset();
    map->ClearWindowState();
    map->battleSetUpDone = 0;
    map->roundActive = 0;
    map->battleResultFlag = 0;
    for (int32_t& f : map->levelUpFlag) f = 0;
    for (int32_t& f : map->dropFlags) f = 0;
    for (int c = 0; c < kCharacterCount; ++c) {
        map->learnedSpellFlag[c] = 0;
        map->learnedSpellCount[c] = 0;
        map->learnListStart[c] = 0;
        for (int32_t& s : map->learnedSpells[c]) s = 0;
    }
    map->resultPageState = battle::kReportsToCome;
    RuntimeState& runtime = pSystem->runtime;
    runtime.bgmTrack = runtime.bgmTrackBeforeBattle;
    runtime.bgmPrevTrack = runtime.bgmTrackBeforeBattle;
    map->battleReturned = 1;
    map->SceneId = scene::kMap;
    runtime.bgmRestartPending = 0;
    runtime.bgmFadeOut = 0;
    runtime.bgmFadeIn = 1;
    FadeInFromBlack(header);
    if (lost) {
        map->scriptedBattleLost = 1;
        map->battleResultFlag = 1;
    }
}

void CObjectIcDXBtl40::WriteStatusLines() {
    MapSceneEntity* map = pMapScene;
    const int partyCount = battle::PartyCountOf(map);
    for (int j = 0; j < partyCount; ++j) {
        const PartyBattler& m = pBattleScene->party[j];
        const bool absent = map->characterAbsent[battle::CharacterOf(map, j)] != 0;
        const char* labels[3] = {"HP", "EN", "MP"};
        const int values[3][2] = {{m.hp, m.maxHp}, {m.en, m.maxEn}, {m.mp, m.maxMp}};
        for (int k = 0; k < 3; ++k) {
            char text[64];
            if (absent) {
                std::snprintf(text, sizeof text, "%14s", "");
            } else {
                std::snprintf(text, sizeof text, "%s %5d/%5d", labels[k], values[k][0], values[k][1]);
            }
            char16_t* line = map->StatusLineTexts[3 * j + 1 + k];
            int i = 0;
            for (; text[i] != 0 && i < 127; ++i) line[i] = static_cast<char16_t>(text[i]);
            line[i] = 0;
        }
    }
}

int CObjectIcDXBtl40::DrawAilmentIcons() {
    MapSceneEntity* map = pMapScene;
    const WindowState& w = map->windowState;
    if (w.menuState == battle::kMenuListOpened || w.menuState == battle::kMenuList) return 1;
    if (map->commandMenuFlags[battle::kMagicListUp] == 1 || map->commandMenuFlags[battle::kItemListUp] == 1)
        return 1;
    if (pBattleScene->GetTurn()->resultFrames != 0) return 1;
    const int areaHeight = pSystem->display.areaHeight;
    const int partyCount = battle::PartyCountOf(map);
    for (int i = 0; i < partyCount; ++i) {
        const PartyBattler& m = pBattleScene->party[i];
        if (m.absent != 0) continue;
        for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) {
            if (m.ailments[a] == 0) continue;
            QueueSpriteQuad(1104 + 28 * a, areaHeight - 136 + 25 * i, 32, 32, 96 + 16 * a, 0, 16, 16, kWhite,
                            kSystemAtlasSlot);
        }
    }
    return 1;
}
