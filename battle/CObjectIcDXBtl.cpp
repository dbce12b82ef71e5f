#include "battle/CObjectIcDXBtl.h"

#include "app/Game.h"
#include "battle/BattleLatches.h"
#include "battle/BattleRules.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using battle::Able;
using battle::Draws;

namespace {

// The base formation of a map's random encounters; -1 keeps the formation the map or the event set.
int EncounterBase(int mapId) {
    switch (mapId) {
        case 900:
        case 906:
        case 917:
            return 0;
        case 910:
            return 16;
        case 911:
            return 32;
        case 912:
        case 914:
            return 48;
        case 913:
        case 915:
        case 916:
            return 64;
        default:
            return -1;
    }
}

struct Placement {
    int columnBase;
    int rowStep;
    bool zigzagRight;
    bool known;
};

Placement PlacementOf(int formationId) {
    switch (formationId) {
        case 0:
        case 16:
        case 64:
        case 66:
        case 80:
        case 81:
            return {231, 81, false, true};
        case 17:
        case 32:
        case 33:
        case 48:
        case 49:
            return {231, 81, true, true};
        case 2:
        case 18:
        case 34:
        case 50:
        case 65:
            return {231, 282, false, true};
        case 1:
        case 3:
            return {132, 282, false, true};
        default:
            return {0, 0, false, false};
    }
}

constexpr int kRandomEncounter = 1;    // MapSceneEntity::battleKind of a random encounter
constexpr int kSpecialFoeWeapon = 21;  // the weapon every special foe swings

constexpr int kPartyX[5] = {741, 920, 825, 1004, 909};
constexpr int kPartyY[5] = {18, 99, 180, 261, 342};

}  // namespace

CObjectIcDXBtl::CObjectIcDXBtl()
    : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pBattleScene(g_pGame->pBattleScene) {}

CObjectIcDXBtl::~CObjectIcDXBtl() = default;

void CObjectIcDXBtl::SetEnemyAction(EnemyBattler* enemy, int slot, int kind, int param, int side) {
    if (kind < 0 || kind > 7 || enemy == nullptr) return;
    const int s = battle::SlotIndex(slot);
    enemy->actAttack[s] = kind == kActAttack;
    enemy->actGuard[s] = kind == kActGuard;
    enemy->actMagic[s] = kind == kActSpellOne || kind == kActSpellAll;
    enemy->actItem[s] = kind == kActItemOne || kind == kActItemAll;
    enemy->actEscape[s] = kind == kActFlee;
    enemy->actNone[s] = kind == kActNone;
    enemy->allTargets[s] = kind == kActSpellAll || kind == kActItemAll;
    enemy->targetSide[s] = kind == kActNone ? 0 : side;
    enemy->spellId[s] = enemy->actMagic[s] ? param : 0;
    enemy->itemId[s] = enemy->actItem[s] ? param : 0;
}

// The opening frame of a battle: the formation of a random encounter, the battle state and the latches
// afresh, the party and the enemies from their records, and every battler in its place.
void CObjectIcDXBtl::SetUpBattle() {
    MapSceneEntity* map = pMapScene;
    if (map->battleSetUpDone == 1) return;
    battle::ResetBattleLatches();
    Draws draw;
    if (map->battleKind == kRandomEncounter) ChooseEncounterFormation(draw);
    if (map->formationId < 0 || map->formationId >= kFormationCount) map->formationId = 0;

    BattleSceneEntity* b = pBattleScene;
    b->Reset();
    BattleTurnBlock& turn = *b->GetTurn();
    for (PartyBattler& m : b->party) m.speed = 1;
    for (EnemyBattler& e : b->enemies) e.speed = 1;
    map->ClearWindowState();
    turn.popupRise = 1;
    turn.actorOrderPos = 0;

    TakeParty(draw);
    for (int i = 0; i < battle::EnemySlotsOf(map); ++i) TakeEnemy(i);
    PlaceBattlers();
    map->battleSetUpDone = 1;
}

// A random encounter picks base + 2 a third of the time, else base + 1 or base alike; a map without
// encounters of its own keeps the formation the map or the event set.
void CObjectIcDXBtl::ChooseEncounterFormation(Draws& draw) {
    MapSceneEntity* map = pMapScene;
    const int base = EncounterBase(map->mapId);
    if (base < 0) return;
    if (draw.U(0, 99) < 33) {
        map->formationId = base + 2;
    } else {
        map->formationId = base + (draw.U(0, 99) < 50 ? 1 : 0);
    }
}

// Every member from its character record, then its pose, its blink, its row and whether it stands.
void CObjectIcDXBtl::TakeParty(Draws& draw) {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const int partyCount = battle::PartyCountOf(map);
    for (int i = 0; i < partyCount; ++i) {
        const int c = battle::CharacterOf(map, i);
        const CharacterRecord& ch = map->characters[c];
        PartyBattler& m = b->party[i];
        m.maxHp = ch.maxHp;
        m.hp = ch.hp;
        m.maxEn = ch.maxEn;
        m.en = ch.en;
        m.maxMp = ch.maxMp;
        m.mp = ch.mp;
        m.speed = m.baseSpeed = ch.baseStats[kStatSpeed] != 0 ? ch.baseStats[kStatSpeed] : 1;
        battle::TakeOwnValues(m, ch);
        for (int k = 0; k < 4; ++k) m.armourItems[k] = ch.armourItems[k];
        for (int k = 0; k < kAilmentCount; ++k) m.ailments[k] = ch.ailments[k];
        m.weaponItem = ch.weaponItem;
        m.backRow = ch.backRow;
        m.absent = map->characterAbsent[c];
    }
    for (int i = 0; i < partyCount; ++i) {
        PartyBattler& m = b->party[i];
        map->partyPoseAux[i] = battle::kPoseNone;
        m.blinkCounter += draw.U(0, 22);
        m.poseBase = m.backRow != 0 ? 16 : 0;
        m.lowHp = m.maxHp / 4 >= m.hp;
        m.knockedOut = m.hp < 1;
    }
}

// An enemy from its monster record with its actions; an empty slot of the formation gives an absent,
// invisible enemy.
void CObjectIcDXBtl::TakeEnemy(int i) {
    MapSceneEntity* map = pMapScene;
    BattleTurnBlock& turn = *pBattleScene->GetTurn();
    EnemyBattler& e = pBattleScene->enemies[i];
    const int formation = map->formationId;
    const int n = map->formationMonsters[formation][i];
    if (n <= 0 || n > kMonsterCount) {
        e.hp = e.maxHp = 1;
        e.absent = 1;
        e.colour = 0x00FFFFFF;
    } else {
        const MonsterRecord& mr = map->monsterStats[n - 1];
        e.maxHp = mr.maxHp;
        e.hp = mr.hp;
        e.maxEn = mr.maxEn;
        e.en = mr.en;
        e.maxMp = mr.maxMp;
        e.mp = mr.mp;
        e.speed = e.baseSpeed = mr.stats[kStatSpeed];
        // The boss of a scripted battle acts twice a round.
        e.extraActions = i == 0 && battle::IsScriptedFormation(formation) ? 1 : 0;
        battle::TakeOwnValues(e, mr);
        e.colour = -1;
        e.absent = 0;
        if (map->formationFlag[formation] == battle::kSpecialFoes) {
            e.weaponItem = kSpecialFoeWeapon;
            e.flip = 1;
            e.downImmune = 1;
        } else if (map->formationFlag[formation] == battle::kFoesImmuneToDown) {
            e.downImmune = 1;
        }
        turn.enemyActions[i] = map->monsterActions[n - 1];
    }
    const int partyCount = battle::PartyCountOf(map);
    turn.cellX[partyCount + i] = 0;
    turn.cellY[partyCount + i] = 0;
}

// The party stands in its column on the right; the enemies zigzag down their column on the left, slot 5
// nowhere. A formation without a placement puts everyone at the top left.
void CObjectIcDXBtl::PlaceBattlers() {
    BattleSceneEntity* b = pBattleScene;
    const Placement p = PlacementOf(pMapScene->formationId);
    for (int i = 0; i < battle::kPartySlots; ++i) {
        b->party[i].screenX = p.known ? kPartyX[i] : 0;
        b->party[i].screenY = 18;
        if (p.known) b->party[i].screenY = kPartyY[i];
    }
    for (int i = 0; i < 5; ++i) {
        const bool oddSlot = (i % 2) == 1;
        const bool right = p.zigzagRight ? !oddSlot : oddSlot;
        b->enemies[i].screenY = p.known ? i * p.rowStep : 0;
        b->enemies[i].screenX = p.known ? p.columnBase - 48 * i + (right ? 207 : 0) : 0;
    }
}
