#include "battle/CObjectIcDXBtl40.h"

#include <cstdio>

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleLatches.h"
#include "battle/BattleRules.h"
#include "field/CMenuIcDX.h"
#include "field/SpriteQuad.h"
#include "media/CSetVerTex.h"
#include "media/GameFades.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using battle::g_battleLatches;
using enum battle::Command;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

constexpr const char16_t* kMiss = u"   miss!!";
constexpr const char16_t* kAilmentWords[kAilmentCount] = {
    u"   Poison", u"Paralysis", u"    Sleep", u"Confusion", u"    Stone", u"  Silence", u"     Down"};
constexpr const char16_t* kGuardWord = u"  guard!!";
constexpr const char16_t* kEscapeWord = u" escape!!";
constexpr const char16_t* kNoActionWord = u" NoAction";

// "%9d" as UTF-16.
void Format9(char16_t* out, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%9d", number);
    int i = 0;
    for (; text[i] != 0 && i < 31; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[i] = 0;
}

void QueueSprite(const SpriteRequest& r) {
    CSetVerTex set;
    set.Set(&r);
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
        QueueSprite(SpriteQuadRequest(x + 20 * k, y, 32, 64, (c & 15) * 16, (c >> 4) * 32, 16, 32, colour,
                                      kOutlinedAsciiSheetSlot));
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
    const int dx = size == 1 || size == 3 ? 112 : 16;
    const int dy = size == 2 || size == 3 ? 440 : 200;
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

void CObjectIcDXBtl40::DrawActionResults() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);

    // 1. Colours, once per action.
    if (t.phase == 0 && t.phaseFrame == 1) g_battleLatches.battleNumberColor = kWhite;
    const bool memberActs = t.actor < partyCount;
    PartyBattler& actingMember = b->party[battle::PartyIndex(t.actor)];
    EnemyBattler& actingEnemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int slot = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);
    if (t.phase == 5 && t.phaseFrame == 1) {
        if (t.drainHp != 0 || t.drainMp != 0 || t.drainEn != 0) {
            g_battleLatches.drainNumberColor = t.drainMp != 0   ? 0xFF00FFFF
                                               : t.drainEn != 0 ? 0xFFFFFF00
                                                                : 0xFF00FF9F;
            int32_t& own = memberActs ? actingMember.shownNumber : actingEnemy.shownNumber;
            if (own < 0) own = -own;
        }
        bool healing = false;
        for (int i = 0; i < battle::kPartySlots; ++i) healing = healing || b->party[i].shownNumber < 0;
        for (int i = 0; i < battle::kEnemySlots; ++i) healing = healing || b->enemies[i].shownNumber < 0;
        if (!healing) {
            g_battleLatches.battleNumberColor = kWhite;
        } else {
            for (int i = 0; i < partyCount; ++i) b->party[i].shownNumber = -b->party[i].shownNumber;
            for (int i = 0; i < enemySlots; ++i) b->enemies[i].shownNumber = -b->enemies[i].shownNumber;
            const int itemId = memberActs ? actingMember.itemId[slot] : actingEnemy.itemId[slot];
            const ItemRecord* item = battle::ItemOf(map, itemId);
            g_battleLatches.battleNumberColor =
                item != nullptr && itemId != 0 && item->type == 4 ? 0xFF00FFFF : 0xFF00FF9F;
        }
    }

    // 2., 3. The result of the acting combatant's blow, or an enemy's status word.
    if (map->roundActive != 1 || t.roundOver != 0 || t.phase < 6 || t.phase > 11 || t.resultFrames > 17)
        return;
    if (DrawSpellResults()) return;
    // A blow that landed shows its number, the one kept in slot 0 of the struck side, over the one it struck;
    // any other blow shows the miss.
    auto blowOverEnemy = [&](int e, int actSucceeded) {
        if (actSucceeded == 1 && b->enemies[e].hitTaken == 1) {
            DrawNumberOverEnemy(e, b->enemies[0].shownNumber, g_battleLatches.battleNumberColor);
        } else {
            DrawWordOverEnemy(e, kMiss, g_battleLatches.battleNumberColor);
        }
    };
    auto blowOverMember = [&](int j, int actSucceeded) {
        if (actSucceeded == 1 && b->party[j].hitTaken == 1) {
            DrawNumberOverMember(j, b->party[0].shownNumber, g_battleLatches.battleNumberColor);
        } else {
            DrawWordOverMember(j, kMiss, g_battleLatches.battleNumberColor);
        }
    };
    if (t.actor < partyCount) {
        const PartyBattler& m = actingMember;
        const int s = slot;
        if (m.knockedOut != 0 || map->battleCommand[battle::PartyIndex(t.actor)] != kCommandAttack) return;
        MovePopupRise(t.phase);
        if (m.targetOwnSide[s] == 0) {
            blowOverEnemy(battle::EnemyIndex(m.enemyTarget[s]), m.actSucceeded);
        } else {
            blowOverMember(battle::PartyIndex(m.allyTarget[s]), m.actSucceeded);
        }
        return;
    }
    const int e = battle::EnemyIndex(t.actorEnemy);
    const EnemyBattler& foe = b->enemies[e];
    const int s = battle::SlotIndex(t.enemySlot);
    if (foe.dead != 0) return;
    if (foe.actAttack[s] == 1) {
        MovePopupRise(t.phase);
        if (foe.targetSide[s] == 0) {
            blowOverMember(battle::PartyIndex(foe.partyTarget[s]), foe.actSucceeded);
        } else {
            blowOverEnemy(battle::EnemyIndex(foe.enemyTarget[s]), foe.actSucceeded);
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
        case 14:
            return u"    PowUp";
        case 15:
            return u"    DefUp";
        case 16:
            return u"   SpdUp";
        case 28:
            return u" MgcPowUp";
        case 29:
            return u" MgcDefUp";
        case 17:
            return u"   PowDwn";
        case 18:
            return u"   DefDwn";
        case 19:
            return u"   SpdDwn";
        case 30:
            return u" MgcPwDwn";
        case 31:
            return u" MgcDfDwn";
        case 20:
            return u" release!";
        case 21:
            return u" invalid!";
        case 22:
            return u" reflect!";
        default:
            return nullptr;
    }
}

}  // namespace

// The result of a spell or an item over its targets; false when the action is neither.
bool CObjectIcDXBtl40::DrawSpellResults() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const bool memberActs = t.actor < partyCount;
    PartyBattler& member = b->party[battle::PartyIndex(t.actor)];
    EnemyBattler& enemy = b->enemies[battle::EnemyIndex(t.actorEnemy)];
    const int s = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);
    int spellId = 0;
    int itemId = 0;
    int actSucceeded = 0;
    bool atOwnSide = false;
    bool allTargets = false;
    if (memberActs) {
        const int command = map->battleCommand[battle::PartyIndex(t.actor)];
        const bool spell =
            command == kCommandMagic && (member.ailments[kAilmentSilence] == 0 || t.silenceLanded == 1);
        if (member.knockedOut != 0 || (!spell && command != kCommandItem)) return false;
        spellId = command == kCommandMagic ? member.spellId[s] : 0;
        itemId = command == kCommandItem ? member.itemId[s] : 0;
        actSucceeded = member.actSucceeded;
        atOwnSide = member.targetOwnSide[s] != 0;
        allTargets = member.allTargets[s] != 0;
    } else {
        const bool spell =
            enemy.actMagic[s] == 1 && (enemy.ailments[kAilmentSilence] == 0 || t.silenceLanded == 1);
        if (enemy.dead != 0 || (!spell && enemy.actItem[s] != 1)) return false;
        spellId = spell ? enemy.spellId[s] : 0;
        itemId = enemy.actItem[s] == 1 ? enemy.itemId[s] : 0;
        actSucceeded = enemy.actSucceeded;
        atOwnSide = enemy.targetSide[s] != 0;
        allTargets = enemy.allTargets[s] != 0;
    }
    // Which side the targets stand on: a member's own side is the party, an enemy's the enemies.
    const bool partySide = memberActs == atOwnSide;
    const MagicRecord* spell = battle::MagicOf(map, spellId);
    const ItemRecord* item = battle::ItemOf(map, itemId);
    const int spellType = spell != nullptr && spellId != 0 ? spell->type : 0;
    const int itemType = item != nullptr && itemId != 0 ? item->type : 0;
    const bool numberAction = spellType == 1 || spellType == 11 || spellType == 12 || spellType == 13 ||
                              spellType == 23 || spellType == 24 || spellType == 25 || itemType == 2 ||
                              itemType == 4 || (allTargets && (itemType == 19 || itemType == 20));
    MovePopupRise(t.phase);
    auto show = [&](int target, int hitTaken, const int32_t* ailments, int number) {
        const char16_t* word = nullptr;
        char16_t text[32];
        if (actSucceeded != 1 || hitTaken != 1) {
            word = kMiss;
        } else if (numberAction) {
            const int attr = spell != nullptr && spellId != 0 ? spell->attr : 0;
            if (t.itemOut == 1) {
                word = kMiss;
            } else if (attr >= 14 && attr <= 20) {
                word = ailments[attr - 14] != 0 ? kAilmentWords[attr - 14] : kMiss;
            } else {
                Format9(text, number);
                word = text;
            }
        } else {
            word = SpellTypeWord(spellType);
        }
        if (word == nullptr) return;
        if (partySide) {
            DrawWordOverMember(target, word, g_battleLatches.battleNumberColor);
        } else {
            DrawWordOverEnemy(target, word, g_battleLatches.battleNumberColor);
        }
    };
    if (!allTargets) {
        if (partySide) {
            const int j = battle::PartyIndex(memberActs ? member.allyTarget[s] : enemy.partyTarget[s]);
            show(j, b->party[j].hitTaken, b->party[j].ailments, b->party[0].shownNumber);
        } else {
            const int e = battle::EnemyIndex(memberActs ? member.enemyTarget[s] : enemy.enemyTarget[s]);
            show(e, b->enemies[e].hitTaken, b->enemies[e].ailments, b->enemies[0].shownNumber);
        }
        if (t.drainHp != 0 || t.drainMp != 0 || t.drainEn != 0) {
            if (memberActs && battle::Able(member)) {
                DrawNumberOverMember(t.actor, member.shownNumber, g_battleLatches.drainNumberColor);
            } else if (!memberActs && battle::Able(enemy)) {
                DrawNumberOverEnemy(t.actorEnemy, enemy.shownNumber, g_battleLatches.drainNumberColor);
            }
        }
        return true;
    }
    if (partySide) {
        for (int j = 0; j < partyCount; ++j) {
            const PartyBattler& m = b->party[j];
            if (!battle::Able(m) || (m.reflect != 0 && spellType != 22)) continue;
            show(j, m.hitTaken, m.ailments, m.shownNumber);
        }
    } else {
        for (int e = 0; e < enemySlots; ++e) {
            const EnemyBattler& foe = b->enemies[e];
            if (!battle::Able(foe) || (foe.reflect != 0 && spellType != 22)) continue;
            show(e, foe.hitTaken, foe.ailments, foe.shownNumber);
        }
    }
    if (spellType == 20) {
        if (partySide) {
            for (int e = 0; e < enemySlots; ++e) {
                if (battle::Able(b->enemies[e]))
                    DrawWordOverEnemy(e, u" release!", g_battleLatches.battleNumberColor);
            }
        } else {
            for (int j = 0; j < partyCount; ++j) {
                if (battle::Able(b->party[j]))
                    DrawWordOverMember(j, u" release!", g_battleLatches.battleNumberColor);
            }
        }
    }
    if (memberActs && !atOwnSide && t.counterDamage == 1 && battle::Able(member)) {
        DrawNumberOverMember(t.actor, b->party[0].shownNumber, g_battleLatches.battleNumberColor);
    }
    if (!memberActs && !atOwnSide && t.enemyCounterDamage == 1 && battle::Able(enemy)) {
        DrawNumberOverEnemy(t.actorEnemy, b->enemies[0].shownNumber, g_battleLatches.battleNumberColor);
    }
    return true;
}

int CObjectIcDXBtl40::UpdateStatus() {
    DrawActionResults();

    // 1. The party's values go back into the characters every frame.
    MapSceneEntity* map = pMapScene;
    const int partyCount = battle::PartyCountOf(map);
    for (int j = 0; j < partyCount; ++j) {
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

    UpdateRoundEnd();
    UpdateBattleEnd();
    UpdateExit();
    WriteStatusLines();
    return 1;
}

void CObjectIcDXBtl40::UpdateRoundEnd() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    if (t.roundOver != 1) return;
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    battle::Draws draw;

    // 1. Used-up items leave the inventory; one pass per party slot.
    for (int pass = 0; pass < partyCount; ++pass) {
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

    // 2., 3. Paralysis may wear off; poison bites once a round.
    for (int j = 0; j < partyCount; ++j) WearRoundAilments(draw, b->party[j], battle::SlotIndex(t.partySlot));
    for (int e = 0; e < enemySlots; ++e)
        WearRoundAilments(draw, b->enemies[e], battle::SlotIndex(t.enemySlot));

    // 4. Steps of 8 frames.
    if (++t.roundEndFrame >= 8) {
        ++t.roundEndStep;
        t.roundEndFrame = 0;
    }

    // 5., 6. Poison knocks out at step 11; a poisoned enemy fades out after step 9.
    for (int j = 0; j < partyCount; ++j) {
        PartyBattler& m = b->party[j];
        if (battle::Able(m) && m.hp < 1 && t.roundEndStep == 11) {
            m.knockedOut = 1;
            for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) m.ailments[a] = 0;
        }
    }
    for (int e = 0; e < enemySlots; ++e) {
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

    // 7. The poison numbers, steps 6 to 11.
    bool poisoned = false;
    for (const PartyBattler& m : b->party) poisoned = poisoned || m.poisonedThisRound != 0;
    for (const EnemyBattler& foe : b->enemies) poisoned = poisoned || foe.poisonedThisRound != 0;
    if (t.roundEndStep >= 6 && t.roundEndStep <= 11) {
        MovePopupRise(t.roundEndStep);
        for (int e = 0; e < enemySlots; ++e) {
            const EnemyBattler& foe = b->enemies[e];
            if (battle::Able(foe) && foe.ailments[kAilmentPoison] != 0)
                DrawNumberOverEnemy(e, foe.poisonShown, kWhite);
        }
        for (int j = 0; j < partyCount; ++j) {
            const PartyBattler& m = b->party[j];
            if (battle::Able(m) && m.ailments[kAilmentPoison] != 0)
                DrawNumberOverMember(j, m.poisonShown, kWhite);
        }
    }

    // 8. The round is complete: command input for the next one.
    if (!poisoned || t.roundEndStep > 11) {
        t.orderPos = t.actorOrderPos = 0;
        for (int j = 0; j < kPartySlotCount; ++j) map->partyPoseAux[j] = 0;
        if (t.resultFrames == 0) {
            t.roundBegun = 0;
            map->roundActive = 0;
            t.roundOver = 0;
        }
    }
}

void CObjectIcDXBtl40::UpdateBattleEnd() {
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    bool partyDown = true;
    for (const PartyBattler& m : b->party) partyDown = partyDown && !battle::Able(m);
    bool enemiesDown = true;
    for (const EnemyBattler& e : b->enemies) enemiesDown = enemiesDown && !battle::Able(e);
    const bool decided = (partyDown && (t.phase >= 11 || t.roundEndStep >= 11 || t.escapeSteps >= 44)) ||
                         (enemiesDown && (t.phase >= 11 || t.roundEndStep >= 11));
    if (!decided) return;
    if (t.resultFrames <= 500) ++t.resultFrames;
    t.phase = 11;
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

void CObjectIcDXBtl40::GiveResults() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const int formation = battle::FormationOf(map);
    battle::Draws draw;

    // 1. The result window opens.
    map->windowState.targetState = 1;
    for (int j = 0; j < partyCount; ++j) {
        map->characterAbsent[battle::CharacterOf(map, j)] = b->party[j].absent;
    }

    // 2. Experience, gold and drops of the beaten enemies.
    int expSum = 0;
    int64_t goldSum = 0;
    for (int e = 0; e < enemySlots; ++e) {
        battle::SortInventory(map);
        const EnemyBattler& foe = b->enemies[e];
        const int n = map->formationMonsters[formation][e];
        const bool beaten =
            (foe.dead != 0 || foe.ailments[kAilmentStone] != 0) && foe.absent == 0 && foe.removed == 0;
        if (beaten && n >= 1 && n <= kMonsterCount) {
            const MonsterRecord& mr = map->monsterStats[n - 1];
            expSum += mr.expReward;
            goldSum += mr.goldReward;
            if (draw.U(0, 99) < mr.dropPercent) {
                map->dropFlags[e] = 1;
                battle::AddItem(map, mr.dropItem);
            } else {
                map->dropFlags[e] = 0;
            }
        } else {
            map->dropFlags[e] = 0;
        }
    }

    // 3. to 6. Standing members gain the whole experience; levels, spells and statistics follow.
    map->AddGold(goldSum);
    for (int j = 0; j < partyCount; ++j) {
        const PartyBattler& m = b->party[j];
        const int c = battle::CharacterOf(map, j);
        if (m.knockedOut != 0 || m.ailments[kAilmentStone] != 0 || m.escaped != 0 ||
            map->characterAbsent[c] != 0) {
            continue;
        }
        CharacterRecord& ch = map->characters[c];
        ch.exp += expSum;
        for (int level = 1; level <= kMaxLevel; ++level) {
            if (ch.exp < map->expTotal[level]) continue;
            if (ch.level < level) {
                map->levelUpFlag[j] = 1;
                ch.level = level;
            } else {
                map->levelUpFlag[j] = 0;
            }
        }
        if (ch.level <= 1) {
            ch.level = 1;
            map->levelUpFlag[j] = 0;
        }
        // The last level has no next one: nothing more to gain.
        ch.expNext = ch.level + 1 < kExpTableLength ? map->expTotal[ch.level + 1] - ch.exp : 0;

        // The spells of the new levels, into list places that a save keeps, as the field's learning does.
        map->LearnSpells(c);

        for (int k = 0; k < 4; ++k) ch.baseStats[k] = ch.growth[k] * ch.level;
        ch.maxHp = 4 * ch.baseStats[kStatVitality];
        ch.maxEn = ch.baseStats[kStatVitality] / 4;
        ch.maxMp = ch.baseStats[kStatMagic] / 4;
    }
}

void CObjectIcDXBtl40::UpdateExit() {
    MapSceneEntity* map = pMapScene;
    MapHeader& header = map->mapHeader;
    if (map->windowState.targetState != 8) return;
    if (header.fadeLevel != kFadedOut) {
        header.fadeOutOn = 1;
        header.fadeInOn = 0;
        return;
    }
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const bool scripted = map->formationId == 80 || map->formationId == 81;
    if (t.defeated == 0 || scripted) {
        const bool lost = t.defeated != 0;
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
        map->resultPageState = 1;
        RuntimeState& runtime = pSystem->runtime;
        runtime.bgmTrack = runtime.bgmTrackBeforeBattle;
        runtime.bgmPrevTrack = runtime.bgmTrackBeforeBattle;
        map->battleReturned = 1;
        map->SceneId = scene::kMap;
        runtime.bgmRestartPending = 0;
        runtime.bgmFadeOut = 0;
        runtime.bgmFadeIn = 1;
        header.fadeLevel = kFadedOut;
        header.fadeOutOn = 0;
        header.fadeInOn = 1;
        if (lost) {
            map->scriptedBattleLost = 1;
            map->battleResultFlag = 1;
        }
        return;
    }
    // Any other defeat: the common return to the title.
    map->battleSetUpDone = 0;
    CMenuIcDX menu;
    menu.ReturnToTitle(0);
    map->scriptedBattleLost = 0;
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
    if (w.menuState == 9 || w.menuState == 10) return 1;
    if (map->commandMenuFlags[0] == 1 || map->commandMenuFlags[1] == 1) return 1;
    if (pBattleScene->GetTurn()->resultFrames != 0) return 1;
    const int areaHeight = pSystem->display.areaHeight;
    const int partyCount = battle::PartyCountOf(map);
    for (int i = 0; i < partyCount; ++i) {
        const PartyBattler& m = pBattleScene->party[i];
        if (m.absent != 0) continue;
        for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) {
            if (m.ailments[a] == 0) continue;
            QueueSprite(SpriteQuadRequest(1104 + 28 * a, areaHeight - 136 + 25 * i, 32, 32, 96 + 16 * a, 0,
                                          16, 16, kWhite, kSystemAtlasSlot));
        }
    }
    return 1;
}
