#include "battle/CObjectIcDXBtl30.h"

#include <algorithm>

#include "app/Game.h"
#include "app/System.h"
#include "battle/BattleRules.h"
#include "field/SpriteQuad.h"
#include "media/CSetVerTex.h"
#include "media/TextureSlots.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"

using enum battle::Command;

namespace {

constexpr uint32_t kFadeStep = 0x11000000;
constexpr uint32_t kClearWhite = 0x00FFFFFF;

// The animation frame of the action phase.
int PhaseFrame(int phase) {
    if (phase <= 3) return 0;
    if (phase == 4) return 1;
    if (phase == 5) return 2;
    if (phase <= 7) return 3;
    return 0;
}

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
    return (t.phase >= 1 && t.phase <= 7) || (t.phase == 0 && t.phaseFrame >= 1);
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
    const int f = kind == battle::WeaponClass::kAnimated ? PhaseFrame(phase) : 0;
    SpriteRequest r = SpriteQuadRequest(x, y, 96, 240, 32 * (column + f) + QuarterX(quarter),
                                        80 * row + QuarterY(quarter), 32, 80, 0xFFFFFFFF, kWeaponSheetSlot);
    r.pivotX = 48;
    r.pivotY = 120;
    return r;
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
    if (pMapScene->windowState.menuProgress >= 8 && pMapScene->battleMenuDisplayFlag != 0 &&
        m.targetHighlight == 1) {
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
    if (t.phase >= 4 && t.phase <= 7) {
        if (++t.hitEffectTick >= 4) {
            ++t.hitEffectFrame;
            t.hitEffectTick = 0;
        }
        if (t.phase >= 6) t.hitEffectFrame = t.hitEffectTick = 0;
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
    if (pMapScene->windowState.menuProgress >= 8 && pMapScene->battleMenuDisplayFlag != 0 &&
        e.targetHighlight == 1) {
        SpriteRequest mark = SpriteQuadRequest(e.screenX + e.shake + 72, e.screenY + 48, 48, 48, 64, 0, 16,
                                               16, t.highlightColour, kSystemAtlasSlot);
        mark.flip = e.flip;
        mark.pivotX = 48;
        mark.pivotY = 24;
        Queue(mark);
    }
}

void CObjectIcDXBtl30::UpdateAndDraw() {
    MapSceneEntity* map = pMapScene;
    BattleSceneEntity* b = pBattleScene;
    BattleTurnBlock& t = *b->GetTurn();
    const int partyCount = battle::PartyCountOf(map);
    const int enemySlots = battle::EnemySlotsOf(map);
    const int formation = battle::FormationOf(map);
    const int phase = t.phase;
    const bool memberActs = t.actor < partyCount;
    const int s = battle::SlotIndex(memberActs ? t.partySlot : t.enemySlot);

    // 1. An escaping enemy fades out and leaves at phase 11.
    if (!memberActs) {
        EnemyBattler& e = b->enemies[battle::EnemyIndex(t.actorEnemy)];
        if (e.actEscape[s] == 1 && e.absent == 0) {
            if (static_cast<uint32_t>(e.colour) > kClearWhite) {
                e.colour = static_cast<int32_t>(static_cast<uint32_t>(e.colour) - kFadeStep);
            } else if (phase == 11) {
                e.removed = 1;
            }
        }
    }

    // 2. Knock-outs at phase 11 bring back the member's own values.
    for (int i = 0; i < partyCount; ++i) {
        PartyBattler& m = b->party[i];
        if (m.knockedOut != 0 || m.ailments[kAilmentStone] != 0 || m.hp > 0 || phase != 11) continue;
        m.knockedOut = 1;
        ClearLastingAilments(m.ailments);
        const CharacterRecord& ch = map->characters[battle::CharacterOf(map, i)];
        battle::TakeOwnValues(m, ch);
    }

    // 3. A fallen enemy fades from phase 10 on and is dead once clear.
    for (int i = 0; i < enemySlots; ++i) {
        EnemyBattler& e = b->enemies[i];
        if (e.dead != 0 || e.hp > 0) continue;
        const uint32_t colour = static_cast<uint32_t>(e.colour);
        if (colour > kClearWhite) {
            if (phase >= 10) e.colour = static_cast<int32_t>(colour - kFadeStep);
        } else if (colour == kClearWhite) {
            e.dead = 1;
            ClearLastingAilments(e.ailments);
            const int n = map->formationMonsters[formation][i];
            if (n >= 1 && n <= kMonsterCount) {
                const MonsterRecord& mr = map->monsterStats[n - 1];
                battle::TakeOwnValues(e, mr);
            }
        }
    }

    // 4., 5. Values kept in range; revivals at phase 11.
    for (int i = 0; i < battle::kPartySlots; ++i) {
        PartyBattler& m = b->party[i];
        if (m.knockedOut == 0) {
            m.lowHp = m.hp <= m.maxHp / 4;
            if (m.hp > m.maxHp) m.hp = m.maxHp;
            if (m.mp > m.maxMp) m.mp = m.maxMp;
            if (m.en > m.maxEn) m.en = m.maxEn;
            if (m.hp < 0) m.hp = 0;
            if (m.mp < 0) m.mp = 0;
            if (m.en < 0) m.en = 0;
        }
        if (m.hp > 0 && m.escaped == 0 && m.absent == 0 && phase == 11) m.knockedOut = 0;
    }
    for (int i = 0; i < battle::kEnemySlots; ++i) {
        EnemyBattler& e = b->enemies[i];
        if (e.dead == 0) {
            if (e.hp > e.maxHp) e.hp = e.maxHp;
            if (e.mp > e.maxMp) e.mp = e.maxMp;
            if (e.en > e.maxEn) e.en = e.maxEn;
            if (e.hp < 0) e.hp = 0;
            if (e.mp < 0) e.mp = 0;
            if (e.en < 0) e.en = 0;
        }
        if (e.hp > 0 && e.removed == 0 && e.absent == 0 && phase == 11) {
            e.dead = 0;
            e.colour = -1;
        }
    }

    // 6. Party shadows.
    for (int i = 0; i < partyCount; ++i) {
        const PartyBattler& m = b->party[i];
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

    // 7. Each member's weapon cell and hit-effect cell, from the weapon's item record.
    for (int i = 0; i < battle::kPartySlots; ++i) {
        PartyBattler& m = b->party[i];
        const ItemRecord* weapon = battle::ItemOf(map, m.weaponItem);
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

    // 9. Party members: during an action the actor is drawn in turn order with its weapon.
    const bool acting = map->roundActive == 1 && t.roundOver == 0;
    if (acting && memberActs) {
        const int actor = battle::PartyIndex(t.actor);
        const PartyBattler& m = b->party[actor];
        const int command = map->battleCommand[actor];
        const bool weapon = m.knockedOut == 0 && t.resultFrames == 0 &&
                            (command == kCommandAttack ||
                             (command == kCommandMagic && m.spellId[s] >= battle::kFirstWeaponTechnique));
        for (int i = 0; i < actor; ++i) DrawMember(i);
        if (weapon) DrawActingMemberWithWeapon();
        for (int i = weapon ? actor + 1 : actor; i < partyCount; ++i) DrawMember(i);
    } else {
        for (int i = 0; i < partyCount; ++i) {
            DrawMember(i);
            DrawMemberMarker(i);
        }
    }

    // 10. The marker over the member choosing a command.
    if (map->windowState.menuProgress >= 8 && map->roundActive == 0) {
        const PartyBattler& m = b->party[battle::PartyIndex(t.menuMember)];
        Queue(SpriteQuadRequest(3 * m.poseBase + m.screenX + m.shake + 66, m.screenY, 48, 48, 80, 0, 16, 16,
                                t.highlightColour, kSystemAtlasSlot));
    }

    // 12. Enemy shadows fade with their enemies.
    for (int i = 0; i < enemySlots; ++i) {
        const EnemyBattler& e = b->enemies[i];
        const uint32_t colour = static_cast<uint32_t>(e.colour) >> 1;
        switch (map->formationSize[formation][i]) {
            case 0:
                Queue(SpriteQuadRequest(e.screenX, e.screenY + 12 + 3 * 64, 192, 48, 0, 32, 64, 16, colour,
                                        kSystemAtlasSlot));
                break;
            case 1:
                Queue(SpriteQuadRequest(e.screenX, e.screenY + 12 + 3 * 56, 384, 96, 0, 80, 128, 32, colour,
                                        kSystemAtlasSlot));
                break;
            case 2:
                Queue(SpriteQuadRequest(e.screenX, e.screenY + 12 + 3 * 144, 192, 48, 0, 32, 64, 16, colour,
                                        kSystemAtlasSlot));
                break;
            case 3:
                Queue(SpriteQuadRequest(e.screenX, e.screenY + 12 + 3 * 136, 384, 96, 0, 80, 128, 32, colour,
                                        kSystemAtlasSlot));
                break;
            default:
                Queue(SpriteQuadRequest(0, 0, 0, 0, 0, 0, 0, 0, colour, kSystemAtlasSlot));
                break;
        }
    }

    // 11. Each enemy's weapon cell, for the special foes that swing one.
    for (int i = 0; i < battle::kEnemySlots; ++i) {
        EnemyBattler& e = b->enemies[i];
        const ItemRecord* weapon = battle::ItemOf(map, e.weaponItem);
        const SheetCell cell = CellOf(weapon != nullptr ? weapon->weaponCell : 0);
        e.weaponSprite[kFoeWeaponQuarter] = cell.quarter;
        e.weaponSprite[kFoeWeaponColumn] = cell.column;
        e.weaponSprite[kFoeWeaponRow] = cell.row;
    }

    // 13. Special foes, drawn like party members from their own sheet. While one of them acts it is
    // drawn in slot order with its weapon; otherwise those up to the actor are drawn here.
    const int flag = map->formationFlag[formation];
    if (flag == 1) {
        const int lastSlot = std::min(t.actor - partyCount, enemySlots - 1);
        if (acting && !memberActs) {
            const int actor = battle::EnemyIndex(t.actorEnemy);
            const EnemyBattler& e = b->enemies[actor];
            for (int i = 0; i <= lastSlot; ++i) DrawSpecialFoe(i);
            const bool weapon = e.dead == 0 && t.resultFrames == 0 &&
                                (e.actAttack[s] == 1 ||
                                 (e.actMagic[s] == 1 && e.spellId[s] >= battle::kFirstWeaponTechnique &&
                                  e.targetSide[s] == 0));
            if (weapon) DrawActingEnemyWithWeapon();
            for (int i = weapon ? actor + 1 : actor; i < enemySlots; ++i) DrawSpecialFoe(i);
        } else {
            for (int i = 0; i <= lastSlot; ++i) {
                DrawSpecialFoe(i);
                DrawSpecialFoeMarker(i);
            }
        }
    }

    // 14. Ordinary enemies; an empty or fallen slot is invisible through its colour.
    if (flag == 0 || flag == 2 || memberActs || (flag == 1 && map->roundActive == 0)) {
        for (int i = 0; i < enemySlots; ++i) {
            const EnemyBattler& e = b->enemies[i];
            const int size = map->formationSize[formation][i];
            const bool known = size >= 0 && size <= 3;
            const int cw = size == 1 || size == 3 ? 128 : 64;
            const int ch = size == 2 || size == 3 ? 160 : 80;
            const int m = cw / 2;
            int qx = 0;
            int qy = 0;
            if (known) {
                const int q = map->formationQuadrant[formation][i];
                qx = QuarterX(q);
                qy = QuarterY(q);
                const int sub = map->formationSubCell[formation][i];
                if (size == 0) {
                    qx += sub == 1 || sub == 3 ? 128 : 0;
                    qy += sub == 2 ? 80 : sub == 3 ? 160 : 0;
                } else if (size == 1) {
                    qy += sub == 1 ? 80 : sub == 2 ? 160 : 0;
                } else if (size == 2) {
                    qx += sub == 1 ? 128 : 0;
                }
            }
            if (flag == 1) qx = qy = 0;
            const int c = battle::Clamp(partyCount + i, 0, kCombatantCount - 1);
            const int sheet = map->formationTexture[formation][i];
            if (sheet != kNoEnemySheet) {
                SpriteRequest r =
                    SpriteQuadRequest(e.screenX + e.shake, e.screenY, 3 * cw, 3 * ch, qx + t.cellX[c],
                                      qy + t.cellY[c], cw, ch, static_cast<uint32_t>(e.colour), sheet);
                r.flip = e.flip;
                r.pivotX = 96;
                r.pivotY = 120;
                Queue(r);
            }
            if (map->windowState.menuProgress >= 8 && map->battleMenuDisplayFlag != 0 &&
                e.targetHighlight == 1) {
                SpriteRequest mark =
                    SpriteQuadRequest(e.screenX + e.shake + 3 * (m - 8), e.screenY + 48, 48, 48, 64, 0, 16,
                                      16, t.highlightColour, kSystemAtlasSlot);
                mark.flip = e.flip;
                mark.pivotX = 48;
                mark.pivotY = 24;
                Queue(mark);
            }
        }
    }

    // 15. The hit effect of a member's attack.
    DrawHitEffect();
    UpdateAndDrawTrails();  // 16. The spell and item effect trails.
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
        const int dx = size == 1 || size == 3 ? 32 : 0;
        const int dy = size == 2 || size == 3 ? 40 : 0;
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
    if (lands && t.phase == 6 && t.phaseFrame == 0) {
        DrawWhiteFlash();
    } else {
        DrawClearFlash();
    }
}
