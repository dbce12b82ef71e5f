#include "battle/CObjectIcDXBtl30.h"

#include <algorithm>

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleRules.h"
#include "media/CSetVerTex.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "ui/SpriteQuad.h"

using enum battle::Command;

namespace {

constexpr uint32_t kFadeStep = 0x11000000;

// The weapon sprite state kept in the battlers: a member's six ints, a special foe's three.
constexpr int kWeaponColumn = 0;
constexpr int kWeaponRow = 1;
constexpr int kHitEffectColumn = 2;
constexpr int kHitEffectRow = 3;
constexpr int kWeaponQuarter = 4;
constexpr int kHitEffectQuarter = 5;
constexpr int kFoeWeaponQuarter = 0;
constexpr int kFoeWeaponColumn = 1;
constexpr int kFoeWeaponRow = 2;

// A weapon is swung in phases 1 to 7, and in phase 0 from its second frame.
bool WeaponShown(const BattleTurnBlock& t) {
    return (t.phase >= 1 && t.phase <= battle::kPhaseLastOfBlow) ||
           (t.phase == battle::kPhaseWindUp && t.phaseFrame >= battle::kPhaseBeginsFrame);
}

// The first of the three pairs of offset tables (x, y) a weapon class swings by: ordinary, thrust,
// animated.
int OffsetTablePair(battle::WeaponClass kind) {
    return kind == battle::WeaponClass::kThrust ? 2 : kind == battle::WeaponClass::kAnimated ? 4 : 0;
}

// A weapon cell n split into column, row and quarter of the 512 x 512 sheet.
struct SheetCell {
    int column;
    int row;
    int quarter;
};
SheetCell SplitRows(SheetCell c) {
    if (c.row >= 6) {
        c.quarter = 2;
        c.row -= 6;
    } else if (c.row >= 3) {
        c.quarter = 1;
        c.row -= 3;
    }
    return c;
}
SheetCell CellOf(int n) {
    return SplitRows(SheetCell{n % 8, n / 8, 0});
}
int QuarterX(int quarter) {
    return quarter == 1 || quarter == 3 ? 256 : 0;
}
int QuarterY(int quarter) {
    return quarter == 2 || quarter == 3 ? 256 : 0;
}

void ClearLastingAilments(int32_t* ailments) {
    for (int a = kAilmentPoison; a <= kAilmentSilence; ++a) ailments[a] = 0;
}

// The weapon's 96 x 240 sprite at (x, y) from its cell; an animated weapon steps through the columns to
// the right of its cell with the phase's frame.
SpriteRequest WeaponQuad(battle::WeaponClass kind, int phase, int x, int y, int column, int row,
                         int quarter) {
    const int f = kind == battle::WeaponClass::kAnimated ? battle::ActionFrame(phase) : 0;
    SpriteRequest r = SpriteQuadRequest(x, y, 96, 240, 32 * (column + f) + QuarterX(quarter),
                                        80 * row + QuarterY(quarter), 32, 80, 0xFFFFFFFF, kWeaponSheetSlot);
    r.pivotX = 48;
    r.pivotY = 120;
    return r;
}

// HP, MP and EN kept between 0 and their maxima.
template <typename Battler>
void ClampValues(Battler& b) {
    if (b.hp > b.maxHp) b.hp = b.maxHp;
    if (b.mp > b.maxMp) b.mp = b.maxMp;
    if (b.en > b.maxEn) b.en = b.maxEn;
    if (b.hp < 0) b.hp = 0;
    if (b.mp < 0) b.mp = 0;
    if (b.en < 0) b.en = 0;
}

// Where an enemy's cells start on its sheet.
struct SheetOrigin {
    int x;
    int y;
};

// The part of the enemy sheet an enemy's cells start from: the quarter of the sheet and the place in it that
// the formation gives; a special foe's cells start at the sheet's corner.
SheetOrigin EnemyCellOrigin(const MapSceneEntity* map, int slot) {
    const int formation = battle::FormationOf(map);
    const int size = map->formationSize[formation][slot];
    if (map->formationFlag[formation] == battle::kSpecialFoes || size < 0 || size > 3) return {0, 0};
    const int q = map->formationQuadrant[formation][slot];
    const int sub = map->formationSubCell[formation][slot];
    SheetOrigin o{QuarterX(q), QuarterY(q)};
    if (size == 0) {
        o.x += sub == 1 || sub == 3 ? 128 : 0;
        o.y += sub == 2 ? 80 : sub == 3 ? 160 : 0;
    } else if (size == 1) {
        o.y += sub == 1 ? 80 : sub == 2 ? 160 : 0;
    } else if (size == 2) {
        o.x += sub == 1 ? 128 : 0;
    }
    return o;
}

}  // namespace

CObjectIcDXBtl30::CObjectIcDXBtl30()
    : pSystem(g_pGame->pSystem), pMapScene(g_pGame->pMapScene), pBattleScene(g_pGame->pBattleScene) {}

CObjectIcDXBtl30::~CObjectIcDXBtl30() = default;

void CObjectIcDXBtl30::Queue(const SpriteRequest& request) {
    CSetVerTex set;
    set.Set(&request);
}

void CObjectIcDXBtl30::DrawMember(int slot) {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const PartyBattler& m = pBattleScene->party[slot];
    if (m.absent != 0) return;
    const int c = battle::CharacterOf(pMapScene, slot);
    const int w = t.cellW[slot] + 16 * m.knockedOut;
    SpriteRequest r = SpriteQuadRequest(3 * m.poseBase + m.screenX + m.shake + (t.cellW[slot] == 32 ? 48 : 0),
                                        m.screenY, 3 * w, 240, t.cellX[slot], t.cellY[slot], w, 80,
                                        static_cast<uint32_t>(m.colour), kFirstMemberSheetSlot + c);
    r.flip = m.flip;
    r.pivotX = 96;
    r.pivotY = 120;
    Queue(r);
}

void CObjectIcDXBtl30::DrawMemberMarker(int slot) {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const PartyBattler& m = pBattleScene->party[slot];
    if (TargetMarksShown() && m.targetHighlight == 1) {
        Queue(SpriteQuadRequest(3 * m.poseBase + m.screenX + m.shake + 72, m.screenY, 48, 48, 64, 0, 16, 16,
                                t.highlightColour, kSystemAtlasSlot));
    }
}

void CObjectIcDXBtl30::DrawActingMember() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int slot = battle::PartyIndex(t.actor);
    const PartyBattler& m = pBattleScene->party[slot];
    if (m.absent != 0) return;
    const int c = battle::CharacterOf(pMapScene, slot);
    SpriteRequest r =
        SpriteQuadRequest(3 * m.poseBase + m.screenX + m.shake, m.screenY, 192 + 48 * m.knockedOut, 240,
                          t.cellX[slot], t.cellY[slot], 64 + 16 * m.knockedOut, 80,
                          static_cast<uint32_t>(m.colour), kFirstMemberSheetSlot + c);
    r.flip = m.flip;
    r.pivotX = 96;
    r.pivotY = 120;
    Queue(r);
}

void CObjectIcDXBtl30::DrawActingEnemy() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const EnemyBattler& e = pBattleScene->enemies[battle::EnemyIndex(t.actorEnemy)];
    if (e.absent != 0) return;
    const int c = battle::Clamp(t.actor, 0, kCombatantCount - 1);
    SpriteRequest r = SpriteQuadRequest(3 * e.column + e.xOffset + e.screenX, e.screenY, 192 + 48 * e.dead,
                                        240, t.cellX[c], t.cellY[c], 64 + 16 * e.dead, 80,
                                        static_cast<uint32_t>(e.colour), kSpecialFoeSheetSlot);
    r.flip = e.flip;
    r.pivotX = 96;
    r.pivotY = 120;
    Queue(r);
}

// The hit-effect cell advances every 4 frames of phases 4 and 5 and starts over in phases 6 and 7.
void CObjectIcDXBtl30::AdvanceHitEffect() {
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (battle::InBlowPhases(t.phase)) {
        if (++t.hitEffectTick >= 4) {
            ++t.hitEffectFrame;
            t.hitEffectTick = 0;
        }
        if (t.phase >= battle::kPhaseFollowThrough) t.hitEffectFrame = t.hitEffectTick = 0;
    }
}

// The acting member, with the weapon it swings in phases 0 (from its first frame) to 7.
void CObjectIcDXBtl30::DrawActingMemberWithWeapon() {
    MapSceneEntity* map = pMapScene;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int slot = battle::PartyIndex(t.actor);
    const PartyBattler& m = pBattleScene->party[slot];
    AdvanceHitEffect();
    const int p = t.phase;
    const battle::WeaponClass kind = battle::WeaponClassOf(map, m.weaponItem);
    if (!WeaponShown(t) || kind == battle::WeaponClass::kBareHands) {
        DrawActingMember();
        return;
    }
    const int c = battle::CharacterOf(map, slot);
    const BattlerSpriteTableSet& tables = map->BattlerSpriteTables;
    const int table = OffsetTablePair(kind);
    SpriteRequest r =
        WeaponQuad(kind, p, 3 * (tables.tables1to6[table][c][p] + m.poseBase) + m.screenX,
                   3 * tables.tables1to6[table + 1][c][p] + m.screenY, m.weaponSprite[kWeaponColumn],
                   m.weaponSprite[kWeaponRow], m.weaponSprite[kWeaponQuarter]);
    r.angleZ = kind == battle::WeaponClass::kOrdinary ? tables.rowA[p] & 0xFF
               : kind == battle::WeaponClass::kThrust ? 192
                                                      : 0;
    QueueWithBearer(r, kind == battle::WeaponClass::kOrdinary, false);
}

// An ordinary weapon is swung over its bearer, a thrust or animated one under it.
void CObjectIcDXBtl30::QueueWithBearer(const SpriteRequest& weapon, bool weaponOnTop, bool foe) {
    if (!weaponOnTop) Queue(weapon);
    if (foe) {
        DrawActingEnemy();
    } else {
        DrawActingMember();
    }
    if (weaponOnTop) Queue(weapon);
}

// The acting special foe, with the weapon it swings in the same phases as a member's; its offsets are the
// rows of its enemy slot.
void CObjectIcDXBtl30::DrawActingEnemyWithWeapon() {
    MapSceneEntity* map = pMapScene;
    BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int slot = battle::EnemyIndex(t.actorEnemy);
    const EnemyBattler& e = pBattleScene->enemies[slot];
    AdvanceHitEffect();
    const int p = t.phase;
    const battle::WeaponClass kind = battle::WeaponClassOf(map, e.weaponItem);
    if (!WeaponShown(t) || kind == battle::WeaponClass::kBareHands) {
        DrawActingEnemy();
        return;
    }
    const BattlerSpriteTableSet& tables = map->BattlerSpriteTables;
    const int table = OffsetTablePair(kind);
    SpriteRequest r =
        WeaponQuad(kind, p, 3 * (tables.tables7to12[table][slot][p] + e.column) + e.screenX,
                   3 * tables.tables7to12[table + 1][slot][p] + e.screenY, e.weaponSprite[kFoeWeaponColumn],
                   e.weaponSprite[kFoeWeaponRow], e.weaponSprite[kFoeWeaponQuarter]);
    r.flip = e.flip;
    r.angleZ = kind == battle::WeaponClass::kOrdinary ? tables.rowB[p] & 0xFF
               : kind == battle::WeaponClass::kThrust ? 64
                                                      : 0;
    QueueWithBearer(r, kind == battle::WeaponClass::kOrdinary, true);
}

void CObjectIcDXBtl30::DrawSpecialFoe(int slot) {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const EnemyBattler& e = pBattleScene->enemies[slot];
    const int c = battle::Clamp(pMapScene->partyCount + slot, 0, kCombatantCount - 1);
    if (e.absent != 0) return;
    const int w = t.cellW[c] + 16 * e.dead;
    SpriteRequest r = SpriteQuadRequest(3 * e.column + e.xOffset + e.screenX + (t.cellW[c] == 32 ? 48 : 0),
                                        e.screenY, 3 * w, 240, t.cellX[c], t.cellY[c], w, 80,
                                        static_cast<uint32_t>(e.colour), kSpecialFoeSheetSlot);
    r.flip = e.flip;
    r.pivotX = 96;
    r.pivotY = 120;
    Queue(r);
}

void CObjectIcDXBtl30::DrawSpecialFoeMarker(int slot) {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const EnemyBattler& e = pBattleScene->enemies[slot];
    if (e.absent != 0) return;
    if (TargetMarksShown() && e.targetHighlight == 1) {
        SpriteRequest mark = SpriteQuadRequest(e.screenX + e.shake + 72, e.screenY + 48, 48, 48, 64, 0, 16,
                                               16, t.highlightColour, kSystemAtlasSlot);
        mark.flip = e.flip;
        mark.pivotX = 48;
        mark.pivotY = 24;
        Queue(mark);
    }
}

// The battlers' values are kept up to date before anything is drawn; then the battlefield from the back: the
// party with its shadows and weapons, the marker of the member choosing, the enemies with theirs, the hit
// effect and the trails.
void CObjectIcDXBtl30::UpdateAndDraw() {
    const int phase = pBattleScene->GetTurn()->phase;
    FadeOutEscapingEnemy(phase);
    KnockOutFallenMembers(phase);
    FadeOutFallenEnemies(phase);
    KeepValuesInRange(phase);
    DrawPartyShadows();
    TakeMemberWeaponCells();
    DrawParty();
    DrawChoosingMarker();
    DrawEnemyShadows();
    TakeEnemyWeaponCells();
    DrawSpecialFoes();
    DrawEnemies();
    DrawHitEffect();
    UpdateAndDrawTrails();
}

int CObjectIcDXBtl30::ActionSlot() const {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    return battle::SlotIndex(t.actor < battle::PartyCountOf(pMapScene) ? t.partySlot : t.enemySlot);
}

bool CObjectIcDXBtl30::ActionUnderWay() const {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    return pMapScene->roundActive == 1 && t.roundOver == 0;
}

// An escaping enemy fades out and leaves as its turn settles.
void CObjectIcDXBtl30::FadeOutEscapingEnemy(int phase) {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (t.actor < battle::PartyCountOf(pMapScene)) return;
    EnemyBattler& e = pBattleScene->enemies[battle::EnemyIndex(t.actorEnemy)];
    if (e.actEscape[ActionSlot()] != 1 || e.absent != 0) return;
    if (static_cast<uint32_t>(e.colour) > kClearWhite) {
        e.colour = static_cast<int32_t>(static_cast<uint32_t>(e.colour) - kFadeStep);
    } else if (phase == battle::kPhaseSettle) {
        e.removed = 1;
    }
}

// A member at 0 HP is knocked out as the turn settles and gets its own values back; a stoned one stays up.
void CObjectIcDXBtl30::KnockOutFallenMembers(int phase) {
    MapSceneEntity* map = pMapScene;
    for (int i = 0; i < battle::PartyCountOf(map); ++i) {
        PartyBattler& m = pBattleScene->party[i];
        if (m.knockedOut != 0 || m.ailments[kAilmentStone] != 0 || m.hp > 0 ||
            phase != battle::kPhaseSettle) {
            continue;
        }
        m.knockedOut = 1;
        ClearLastingAilments(m.ailments);
        battle::TakeOwnValues(m, map->characters[battle::CharacterOf(map, i)]);
    }
}

// An enemy at 0 HP fades from phase 10 on and is dead once it is clear, with its own values back.
void CObjectIcDXBtl30::FadeOutFallenEnemies(int phase) {
    MapSceneEntity* map = pMapScene;
    const int formation = battle::FormationOf(map);
    for (int i = 0; i < battle::EnemySlotsOf(map); ++i) {
        EnemyBattler& e = pBattleScene->enemies[i];
        if (e.dead != 0 || e.hp > 0) continue;
        const uint32_t colour = static_cast<uint32_t>(e.colour);
        if (colour > kClearWhite) {
            if (phase >= battle::kPhaseFallenFade) e.colour = static_cast<int32_t>(colour - kFadeStep);
        } else if (colour == kClearWhite) {
            e.dead = 1;
            ClearLastingAilments(e.ailments);
            const int n = map->formationMonsters[formation][i];
            if (n >= 1 && n <= kMonsterCount) battle::TakeOwnValues(e, map->monsterStats[n - 1]);
        }
    }
}

// HP, MP and EN stay between 0 and their maxima; a battler with HP again stands up as the turn settles.
void CObjectIcDXBtl30::KeepValuesInRange(int phase) {
    for (PartyBattler& m : pBattleScene->party) {
        if (m.knockedOut == 0) {
            m.lowHp = m.hp <= m.maxHp / 4;
            ClampValues(m);
        }
        if (m.hp > 0 && m.escaped == 0 && m.absent == 0 && phase == battle::kPhaseSettle) m.knockedOut = 0;
    }
    for (EnemyBattler& e : pBattleScene->enemies) {
        if (e.dead == 0) ClampValues(e);
        if (e.hp > 0 && e.removed == 0 && e.absent == 0 && phase == battle::kPhaseSettle) {
            e.dead = 0;
            e.colour = -1;
        }
    }
}

void CObjectIcDXBtl30::DrawPartyShadows() {
    for (int i = 0; i < battle::PartyCountOf(pMapScene); ++i) {
        const PartyBattler& m = pBattleScene->party[i];
        if (m.absent != 0) continue;
        const int x = 3 * m.poseBase + m.screenX;
        if (m.knockedOut != 0) {
            Queue(
                SpriteQuadRequest(x, m.screenY + 204, 240, 48, 0, 48, 80, 16, 0x7FFFFFFF, kSystemAtlasSlot));
        } else {
            Queue(
                SpriteQuadRequest(x, m.screenY + 204, 192, 48, 0, 32, 64, 16, 0x7FFFFFFF, kSystemAtlasSlot));
        }
    }
}

// Each member's weapon cell and hit-effect cell, from the weapon's item record.
void CObjectIcDXBtl30::TakeMemberWeaponCells() {
    for (PartyBattler& m : pBattleScene->party) {
        const ItemRecord* weapon = battle::ItemOf(pMapScene, m.weaponItem);
        const SheetCell cell = CellOf(weapon != nullptr ? weapon->weaponCell : 0);
        SheetCell effect{0, 0, 2};
        if (m.weaponItem != 0) {
            const int k = weapon != nullptr ? weapon->iconKind : 0;
            effect = SplitRows(SheetCell{k % 2, k / 2, 0});
        }
        m.weaponSprite[kWeaponColumn] = cell.column;
        m.weaponSprite[kWeaponRow] = cell.row;
        m.weaponSprite[kHitEffectColumn] = effect.column;
        m.weaponSprite[kHitEffectRow] = effect.row;
        m.weaponSprite[kWeaponQuarter] = cell.quarter;
        m.weaponSprite[kHitEffectQuarter] = effect.quarter;
    }
}

// During a member's action the actor is drawn in slot order with the weapon it swings; otherwise every
// member with its target mark.
void CObjectIcDXBtl30::DrawParty() {
    MapSceneEntity* map = pMapScene;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    if (!ActionUnderWay() || t.actor >= partyCount) {
        for (int i = 0; i < partyCount; ++i) {
            DrawMember(i);
            DrawMemberMarker(i);
        }
        return;
    }
    const int actor = battle::PartyIndex(t.actor);
    const PartyBattler& m = pBattleScene->party[actor];
    const int command = map->battleCommand[actor];
    const bool weapon =
        m.knockedOut == 0 && t.resultFrames == 0 &&
        (command == kCommandAttack ||
         (command == kCommandMagic && m.spellId[ActionSlot()] >= battle::kFirstWeaponTechnique));
    for (int i = 0; i < actor; ++i) DrawMember(i);
    if (weapon) DrawActingMemberWithWeapon();
    for (int i = weapon ? actor + 1 : actor; i < partyCount; ++i) DrawMember(i);
}

// The marker over the member choosing a command.
void CObjectIcDXBtl30::DrawChoosingMarker() {
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (pMapScene->windowState.menuProgress < 8 || pMapScene->roundActive != 0) return;
    const PartyBattler& m = pBattleScene->party[battle::PartyIndex(t.menuMember)];
    Queue(SpriteQuadRequest(3 * m.poseBase + m.screenX + m.shake + 66, m.screenY, 48, 48, 80, 0, 16, 16,
                            t.highlightColour, kSystemAtlasSlot));
}

// The enemies' shadows, by the size of their cells, fade with their enemies.
void CObjectIcDXBtl30::DrawEnemyShadows() {
    MapSceneEntity* map = pMapScene;
    const int formation = battle::FormationOf(map);
    for (int i = 0; i < battle::EnemySlotsOf(map); ++i) {
        const EnemyBattler& e = pBattleScene->enemies[i];
        const uint32_t colour = static_cast<uint32_t>(e.colour) >> 1;
        const int size = map->formationSize[formation][i];
        if (size < 0 || size > 3) {
            Queue(SpriteQuadRequest(0, 0, 0, 0, 0, 0, 0, 0, colour, kSystemAtlasSlot));
            continue;
        }
        static constexpr int kShadowDrop[4] = {64, 56, 144, 136};
        const int y = e.screenY + 12 + 3 * kShadowDrop[size];
        if (battle::WideFoe(size)) {
            Queue(SpriteQuadRequest(e.screenX, y, 384, 96, 0, 80, 128, 32, colour, kSystemAtlasSlot));
        } else {
            Queue(SpriteQuadRequest(e.screenX, y, 192, 48, 0, 32, 64, 16, colour, kSystemAtlasSlot));
        }
    }
}

// Each enemy's weapon cell, for the special foes that swing one.
void CObjectIcDXBtl30::TakeEnemyWeaponCells() {
    for (EnemyBattler& e : pBattleScene->enemies) {
        const ItemRecord* weapon = battle::ItemOf(pMapScene, e.weaponItem);
        const SheetCell cell = CellOf(weapon != nullptr ? weapon->weaponCell : 0);
        e.weaponSprite[kFoeWeaponQuarter] = cell.quarter;
        e.weaponSprite[kFoeWeaponColumn] = cell.column;
        e.weaponSprite[kFoeWeaponRow] = cell.row;
    }
}

// Special foes, drawn like party members from their own sheet. While one of them acts it is drawn in slot
// order with its weapon; otherwise those up to the actor are drawn here.
void CObjectIcDXBtl30::DrawSpecialFoes() {
    MapSceneEntity* map = pMapScene;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    if (map->formationFlag[battle::FormationOf(map)] != battle::kSpecialFoes) return;
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const int lastSlot = std::min(t.actor - partyCount, enemySlots - 1);
    if (!ActionUnderWay() || t.actor < partyCount) {
        for (int i = 0; i <= lastSlot; ++i) {
            DrawSpecialFoe(i);
            DrawSpecialFoeMarker(i);
        }
        return;
    }
    const int actor = battle::EnemyIndex(t.actorEnemy);
    const EnemyBattler& e = pBattleScene->enemies[actor];
    const int s = ActionSlot();
    for (int i = 0; i <= lastSlot; ++i) DrawSpecialFoe(i);
    const bool weapon =
        e.dead == 0 && t.resultFrames == 0 &&
        (e.actAttack[s] == 1 ||
         (e.actMagic[s] == 1 && e.spellId[s] >= battle::kFirstWeaponTechnique && e.targetSide[s] == 0));
    if (weapon) DrawActingEnemyWithWeapon();
    for (int i = weapon ? actor + 1 : actor; i < enemySlots; ++i) DrawSpecialFoe(i);
}

// Ordinary enemies; an empty or fallen slot is invisible through its colour. The special foes are drawn here
// too while a member acts or the commands are being chosen.
void CObjectIcDXBtl30::DrawEnemies() {
    MapSceneEntity* map = pMapScene;
    const int flag = map->formationFlag[battle::FormationOf(map)];
    const bool memberActs = pBattleScene->GetTurn()->actor < battle::PartyCountOf(map);
    if (flag == battle::kPlainFoes || flag == battle::kFoesImmuneToDown || memberActs ||
        (flag == battle::kSpecialFoes && map->roundActive == 0)) {
        for (int i = 0; i < battle::EnemySlotsOf(map); ++i) DrawEnemy(i);
    }
}

void CObjectIcDXBtl30::DrawEnemy(int slot) {
    MapSceneEntity* map = pMapScene;
    const BattleTurnBlock& t = *pBattleScene->GetTurn();
    const EnemyBattler& e = pBattleScene->enemies[slot];
    const int formation = battle::FormationOf(map);
    const int size = map->formationSize[formation][slot];
    const int cw = battle::WideFoe(size) ? 128 : 64;
    const int ch = battle::TallFoe(size) ? 160 : 80;
    const SheetOrigin o = EnemyCellOrigin(map, slot);
    const int c = battle::Clamp(battle::PartyCountOf(map) + slot, 0, kCombatantCount - 1);
    const int sheet = map->formationTexture[formation][slot];
    if (sheet != kNoEnemySheet) {
        SpriteRequest r = SpriteQuadRequest(e.screenX + e.shake, e.screenY, 3 * cw, 3 * ch, o.x + t.cellX[c],
                                            o.y + t.cellY[c], cw, ch, static_cast<uint32_t>(e.colour), sheet);
        r.flip = e.flip;
        r.pivotX = 96;
        r.pivotY = 120;
        Queue(r);
    }
    if (TargetMarksShown() && e.targetHighlight == 1) {
        SpriteRequest mark = SpriteQuadRequest(e.screenX + e.shake + 3 * (cw / 2 - 8), e.screenY + 48, 48, 48,
                                               64, 0, 16, 16, t.highlightColour, kSystemAtlasSlot);
        mark.flip = e.flip;
        mark.pivotX = 48;
        mark.pivotY = 24;
        Queue(mark);
    }
}

// Target marks show only while a target is being chosen.
bool CObjectIcDXBtl30::TargetMarksShown() const {
    return pMapScene->windowState.menuProgress >= 8 && pMapScene->battleMenuDisplayFlag != 0;
}

// The hit effect over the target of a member's plain attack, from the weapon's hit-effect cell.
void CObjectIcDXBtl30::DrawHitEffect() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    if (map->roundActive != 1 || t.actor >= partyCount || t.roundOver != 0 || t.resultFrames != 0) return;
    const int actor = battle::PartyIndex(t.actor);
    const PartyBattler& m = b->party[actor];
    if (m.knockedOut != 0 || map->battleCommand[actor] != kCommandAttack) return;
    const SheetCell effect{m.weaponSprite[kHitEffectColumn], m.weaponSprite[kHitEffectRow],
                           m.weaponSprite[kHitEffectQuarter]};
    const battle::WeaponClass kind = battle::WeaponClassOf(map, m.weaponItem);
    const bool ordinary = kind == battle::WeaponClass::kOrdinary || kind == battle::WeaponClass::kBareHands;
    const int s = battle::SlotIndex(t.partySlot);
    const int formation = battle::FormationOf(map);
    const bool atEnemy = m.targetOwnSide[s] == 0;
    const int target = atEnemy ? battle::EnemyIndex(m.enemyTarget[s]) : battle::PartyIndex(m.allyTarget[s]);
    const int c = battle::Clamp(partyCount + target, 0, kCombatantCount - 1);
    SpriteRequest r = SpriteQuadRequest(
        0, 0, 96, 240,
        32 * t.hitEffectFrame + 128 * effect.column - 32 + QuarterX(effect.quarter) + t.cellX[c],
        80 * effect.row + QuarterY(effect.quarter) + t.cellY[c], 32, 80, 0xFFFFFFFF, kHitEffectSheetSlot);
    r.pivotX = 48;
    r.pivotY = 120;
    if (atEnemy) {
        const EnemyBattler& e = b->enemies[target];
        const int size = map->formationSize[formation][target];
        const int dx = battle::WideFoe(size) ? 32 : 0;
        const int dy = battle::TallFoe(size) ? 40 : 0;
        r.x = e.screenX + 39 + 3 * dx;
        r.y = e.screenY + 39 + 3 * dy;
        r.angleZ = ordinary ? 32 : 64;
    } else {
        const PartyBattler& p = b->party[target];
        r.x = 3 * p.poseBase + p.screenX + 39;
        r.y = p.screenY + 39;
        r.flip = 1;
        r.angleZ = ordinary ? 224 : 192;
    }
    Queue(r);
}

void CObjectIcDXBtl30::DrawWhiteFlash() {
    Queue(SpriteQuadRequest(0, 0, pSystem->display.screenWidth, pSystem->display.screenHeight, 48, 0, 16, 16,
                            0xFFFFFFFF, kSystemAtlasSlot));
}

void CObjectIcDXBtl30::DrawClearFlash() {
    Queue(SpriteQuadRequest(0, 0, 0, 0, 0, 0, 0, 0, kClearWhite, kSystemAtlasSlot));
}

void CObjectIcDXBtl30::DrawFlashOverlay() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    const BattleTurnBlock& t = *b->GetTurn();
    if (map->roundActive != 1 || t.roundOver != 0 || t.resultFrames != 0) return;
    bool lands = false;
    if (t.actor < map->partyCount) {
        const int slot = battle::PartyIndex(t.actor);
        const PartyBattler& m = b->party[slot];
        const int s = battle::SlotIndex(t.partySlot);
        lands = map->battleCommand[slot] == kCommandAttack && m.critical == 1 && m.actSucceeded == 1 &&
                (b->enemies[battle::EnemyIndex(m.enemyTarget[s])].hitTaken == 1 ||
                 b->party[battle::PartyIndex(m.allyTarget[s])].hitTaken == 1);
    } else {
        const EnemyBattler& e = b->enemies[battle::EnemyIndex(t.actorEnemy)];
        const int s = battle::SlotIndex(t.enemySlot);
        lands = e.actAttack[s] == 1 && e.actSucceeded == 1 && e.critical == 1 &&
                (b->party[battle::PartyIndex(e.partyTarget[s])].hitTaken == 1 ||
                 b->enemies[battle::EnemyIndex(e.enemyTarget[s])].hitTaken == 1);
    }
    // The flash stands for the one frame on which the follow-through is entered.
    if (lands && t.phase == battle::kPhaseFollowThrough && t.phaseFrame == 0) {
        DrawWhiteFlash();
    } else {
        DrawClearFlash();
    }
}
