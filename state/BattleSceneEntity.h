#pragma once

#include <cstdint>

#include "state/AttributeCode.h"
#include "state/MonsterRecord.h"

constexpr int kCombatantCount = 11;
constexpr int kActionSlotCount = 8;

// Drawing state of the spell and item effect trails; nothing else reads or writes it.
struct ActionTrail {
    int32_t turnA[4];
    int32_t turnB[4];
    int32_t turnC[4];
    int32_t spriteTurnZ[4];
    int32_t spriteTurnY[4];
    int32_t spriteTurnX[4];
    int32_t spin;
    int32_t pointX[4][96];
    int32_t pointY[4][96];
    int32_t pointZ[4][96];
    int32_t emitterY;
    int32_t emitterX;
    int32_t barrierSpriteTurnZ[4];
    int32_t barrierSpriteTurnY[4];
    int32_t barrierSpriteTurnX[4];
};

// The trail values that outlast an action. They start with the program and keep their last state from battle
// to battle (the battle reset leaves them alone); every action sets the colours and the pulse afresh, a shot
// starts its position over at its launch, and only the blend mode carries over to a spell that names none.
struct TrailLastingValues {
    uint32_t trailColour = 0x7EFFFFFF;    // ARGB of every trail sprite
    uint32_t barrierColour = 0x7EFFFFFF;  // ARGB of every barrier sprite
    int32_t trailBlendMode = 0;           // 0 normal, 1 effect
    int32_t barrierBlendMode = 0;
    int32_t trailPulse = 0;  // beat counter of the pulsing shots
    double shotX = 0.0;      // position of a shot emitter
    double shotY = 0.0;
    int32_t waveStep = 0;  // step counter of a waving shot
};

// One (combatant, order key) pair of the turn order.
struct TurnOrderEntry {
    int32_t combatant;
    int32_t key;
};

// Turn control of the battle.
struct BattleTurnBlock {
    int32_t phase;  // 0..12, 12 = action finished
    int32_t phaseFrame;
    int32_t enemyBlowFrame;
    int32_t partyBlowFrame;
    int32_t enemyOwnSideBlows;
    int32_t partyOwnSideBlows;
    int32_t rowChangeSteps;
    int32_t escapeSteps;
    int32_t roundEndStep;
    int32_t roundEndFrame;
    int32_t resultFrames;
    int32_t hitEffectFrame;
    int32_t hitEffectTick;
    int32_t actorOrderPos;
    int32_t escapeRolled;
    int32_t actionCountsDone;
    int32_t actionDone[6];
    int32_t counterDamage;
    int32_t partyAllyReflected;
    int32_t enemyCounterDamage;
    int32_t enemyAllyReflected;
    int32_t popupRise;
    int32_t roundBegun;
    int32_t orderPos;
    int32_t actor;
    int32_t actorEnemy;
    int32_t commandWork[12];
    int32_t menuMember;
    int32_t drainHp;
    int32_t drainMp;
    int32_t drainEn;
    int32_t effectKind;
    int32_t itemOut;
    int32_t costNotPaid;
    int32_t silenceLanded;
    int32_t reflectTarget[kCombatantCount];
    int32_t reflectKind[kCombatantCount];
    uint32_t highlightColour;  // ARGB
    TurnOrderEntry turnOrder[kCombatantCount];
    int32_t cellW[kCombatantCount];
    int32_t cellX[kCombatantCount];
    int32_t cellY[kCombatantCount];
    int32_t roundOver;
    int32_t messageWaitFrames;
    int32_t defeated;
    MonsterActionRecord enemyActions[6];
    int32_t partySlot;
    int32_t enemySlot;
};

// Stat-change flags, the same order for party members and enemies.
struct StatChangeFlags {
    int32_t powUp;
    int32_t defUp;
    int32_t spdUp;
    int32_t mgcPowUp;
    int32_t mgcDefUp;
    int32_t powDown;
    int32_t defDown;
    int32_t spdDown;
    int32_t mgcPowDown;
    int32_t mgcDefDown;
};

// One party member in battle (136 ints).
struct PartyBattler {
    int32_t hurt;
    int32_t knockedOut;
    int32_t escaped;
    int32_t lowHp;
    int32_t backRow;
    int32_t poseBase;  // in units of 3 px: 16 back row, 0 front row
    int32_t flip;
    int32_t blinkCounter;
    int32_t hitTaken;
    int32_t actSucceeded;
    int32_t critical;
    int32_t poisonShown;
    int32_t poisonedThisRound;
    int32_t shake;
    int32_t weaponSprite[6];
    int32_t targetHighlight;
    int32_t choosingCommand;
    int32_t enemyTarget[kActionSlotCount];
    int32_t secondTargetMark;  // the second target mark read by the battler display
    int32_t allyTarget[kActionSlotCount];
    int32_t screenX;
    int32_t screenY;
    int32_t targetOwnSide[kActionSlotCount];
    int32_t allTargets[kActionSlotCount];
    int32_t shownNumber;  // damage > 0, healing < 0
    int32_t barrier;
    int32_t reflect;
    int32_t spare60;
    int32_t absent;
    int32_t maxHp;
    int32_t hp;
    int32_t maxEn;
    int32_t en;
    int32_t maxMp;
    int32_t mp;
    int32_t speed;
    int32_t baseSpeed;
    StatChangeFlags statChanges;
    int32_t pow;
    int32_t def;
    int32_t basePow;
    int32_t baseDef;
    int32_t evade;
    int32_t hitRate;
    int32_t mgcPow;
    int32_t mgcDef;
    int32_t baseMgcPow;
    int32_t baseMgcDef;
    int32_t magicEvade;
    int32_t magicRate;
    int32_t critRate;
    int32_t attackAttr;
    int32_t armourAttr[4][3];
    int32_t ailments[kAilmentCount];
    int32_t weaponItem;
    int32_t armourItems[4];
    int32_t spellId[kActionSlotCount];
    int32_t itemId[kActionSlotCount];
    int32_t itemInventoryPos;
    int32_t colour;  // ARGB, -1 = opaque white
};
static_assert(sizeof(PartyBattler) == 136 * 4);

// One enemy in battle (176 ints).
struct EnemyBattler {
    int32_t hp;
    int32_t maxHp;
    int32_t mp;
    int32_t maxMp;
    int32_t en;
    int32_t maxEn;
    int32_t hurt;
    int32_t dead;
    int32_t removed;
    int32_t spare9;
    int32_t speed;
    int32_t baseSpeed;
    int32_t extraActions;
    int32_t blinkCounter;
    StatChangeFlags statChanges;
    int32_t spare24;
    int32_t column;
    int32_t flip;
    int32_t pow;
    int32_t def;
    int32_t mgcPow;
    int32_t mgcDef;
    int32_t basePow;
    int32_t baseDef;
    int32_t baseMgcPow;
    int32_t baseMgcDef;
    int32_t hitTaken;
    int32_t actSucceeded;
    int32_t magicEvade;
    int32_t magicRate;
    int32_t critical;
    int32_t hitRate;
    int32_t evade;
    int32_t critRate;
    int32_t attackAttr;
    int32_t baseAttackAttr;
    int32_t weakAttr;
    int32_t resistAttr;
    int32_t immuneAttr;
    int32_t poisonShown;
    int32_t poisonedThisRound;
    int32_t actAttack[kActionSlotCount];
    int32_t actGuard[kActionSlotCount];
    int32_t actMagic[kActionSlotCount];
    int32_t actItem[kActionSlotCount];
    int32_t actEscape[kActionSlotCount];
    int32_t actNone[kActionSlotCount];
    int32_t ailments[kAilmentCount];
    int32_t shake;
    int32_t targetHighlight;
    int32_t partyTarget[kActionSlotCount];
    int32_t enemyTarget[kActionSlotCount];
    int32_t screenX;
    int32_t screenY;
    int32_t targetSide[kActionSlotCount];  // 0 the party side, 1 the enemies' own side
    int32_t allTargets[kActionSlotCount];
    int32_t shownNumber;
    int32_t barrier;
    int32_t reflect;
    int32_t spare144;
    int32_t absent;
    int32_t weaponSprite[6];
    int32_t weaponItem;
    int32_t spare153[4];
    int32_t xOffset;
    int32_t downImmune;
    int32_t spellId[kActionSlotCount];
    int32_t itemId[kActionSlotCount];
    int32_t colour;  // ARGB; -1 opaque white, 0x00FFFFFF an empty slot
};
static_assert(sizeof(EnemyBattler) == 176 * 4);

// Attribute masks of one combatant, rebuilt every frame.
struct BattlerAttributes {
    uint32_t attackMask;
    uint32_t weakMask;
    uint32_t resistMask;
    uint32_t immuneMask;
};

// The trail state and the turn block are cleared together.
struct BattleTurnArea {
    ActionTrail trail;
    BattleTurnBlock turn;
};

// The battle state: turn block, party and enemy battlers, attribute masks.
class BattleSceneEntity {
public:
    BattleSceneEntity();
    virtual ~BattleSceneEntity();

    // Everything zero, then the highlight colour and every battler's colour opaque white.
    void Reset();

    BattleTurnBlock* GetTurn() { return &turnArea.turn; }
    ActionTrail* GetTrail() { return &turnArea.trail; }
    PartyBattler* GetParty() { return party; }
    EnemyBattler* GetEnemies() { return enemies; }
    BattlerAttributes* GetPartyAttributes() { return partyAttributes; }
    BattlerAttributes* GetEnemyAttributes() { return enemyAttributes; }

    BattleTurnArea turnArea{};
    PartyBattler party[5]{};
    EnemyBattler enemies[6]{};
    BattlerAttributes partyAttributes[5]{};
    BattlerAttributes enemyAttributes[6]{};
    TrailLastingValues trailLasting{};  // not part of the battle state that Reset clears
};
