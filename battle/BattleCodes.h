#pragma once

#include <cstdint>

// The numbers the battle's records hold, by name: commands, the phases of an action, the target kinds of
// spells and items with the target modes of the command menu, the spell and item types, the states of the
// command menu and the pages of the result window.
namespace battle {

// The command a member was given for the round, as battleCommand holds it; also the command cursor.
enum Command : int {
    kCommandAttack = 0,
    kCommandMagic = 1,
    kCommandGuard = 2,
    kCommandItem = 3,
    kCommandRow = 4,
    kCommandEscape = 5,
    kCommandNone = 6,
};
constexpr int kCommandChoices = 6;  // the command window lists attack to escape

// The phases of one action, as BattleTurnBlock::phase counts them; every phase lasts 8 frames, the swing and
// the impact of a blow 4. A layer after the turn flow sees the frame a phase begins with phaseFrame 1.
enum Phase : int32_t {
    kPhaseWindUp = 0,         // phases 0 to 3 wind up; a spell or an item takes effect as phase 0 begins
    kPhaseSwing = 4,          // phases 4 to 7 are the blow's
    kPhaseImpact = 5,         // a blow lands as it begins
    kPhaseFollowThrough = 6,  // results show from here on; a landed critical blow flashes the screen
    kPhaseLastOfBlow = 7,
    kPhaseTrailFade = 9,    // the effect trails fade
    kPhaseFallenFade = 10,  // fallen enemies fade
    kPhaseSettle = 11,      // knock-outs, revivals and leave-takings take effect; the battle's end is decided
    kPhaseTurnOver = 12,    // the actor's turn is over
};
constexpr int32_t kPhaseBeginsFrame = 1;  // the phaseFrame the layers after the turn flow see first

inline constexpr bool InBlowPhases(int phase) {
    return phase >= kPhaseSwing && phase <= kPhaseLastOfBlow;
}

// The pose a member takes once it has chosen its command, as partyPoseAux holds it.
enum ReadyPose : int32_t {
    kPoseNone = 0,
    kPoseWeaponReady = 1,
    kPoseCastingReady = 2,  // a spell that is not a weapon technique
};

// What MapSceneEntity::formationFlag says of a formation's foes.
enum FormationFlag : int32_t {
    kPlainFoes = 0,
    kSpecialFoes = 1,       // drawn like party members, with a weapon; no ailment but Sleep lands on them
    kFoesImmuneToDown = 2,  // no ailment but Sleep lands on them either
};

// The scripted battles against a boss that acts twice a round; losing them does not end the game.
inline constexpr bool IsScriptedFormation(int formation) {
    return formation == 80 || formation == 81;
}

// The size of an enemy's cell on its sheet (MapSceneEntity::formationSize): 0 is 64 x 80, 1 twice as wide,
// 2 twice as tall, 3 both.
inline constexpr bool WideFoe(int size) {
    return size == 1 || size == 3;
}
inline constexpr bool TallFoe(int size) {
    return size == 2 || size == 3;
}

// The target modes of the command menu, as WindowState::choiceMode holds them.
enum TargetMode : int32_t {
    kModeAllEnemies = 0,
    kModeOneEnemy = 1,
    kModeOneMember = 2,
    kModeAllMembers = 3,
    kModeEveryone = 4,
};

// The target kinds of a spell (MagicRecord::targetKind): the mode the command menu starts on, and how far
// left and right may change it. Kinds 0, 1 and 15 and up start on one enemy and keep it. One battler of
// either side: left and right move between one enemy and one member (kinds 2, 6, 7).
inline constexpr bool ChoosesOneOfEitherSide(int kind) {
    return kind == 2 || kind == 6 || kind == 7;
}
// The player chooses the side and whether one or all: left and right reach every mode but everyone
// (kinds 4, 5, 10 to 13).
inline constexpr bool ChoosesSide(int kind) {
    return kind == 4 || kind == 5 || (kind >= 10 && kind <= 13);
}
// A whole side, either one: left and right move between all enemies and all members (kinds 3, 8, 9).
inline constexpr bool HitsAllOfEitherSide(int kind) {
    return kind == 3 || kind == 8 || kind == 9;
}
// Every battler of both sides (kind 14).
inline constexpr bool HitsEveryone(int kind) {
    return kind == 14;
}
// Always every target of a side, or of both.
inline constexpr bool HitsAll(int kind) {
    return HitsAllOfEitherSide(kind) || HitsEveryone(kind);
}
// The mode the command menu starts a spell of the kind on.
inline constexpr TargetMode StartingMode(int kind) {
    switch (kind) {
        case 2:
        case 4:
        case 6:
        case 10:
            return kModeOneMember;
        case 3:
        case 5:
        case 8:
        case 11:
            return kModeAllMembers;
        case 9:
        case 13:
            return kModeAllEnemies;
        case 14:
            return kModeEveryone;
        default:
            return kModeOneEnemy;
    }
}

// The target kinds of an item (ItemRecord::targetKind); any other kind keeps the mode it finds.
constexpr int kItemAtOneOfEitherSide =
    1;  // starts on one member, like a spell that chooses one of either side
constexpr int kItemAtAllOfEitherSide = 2;  // starts on all members, like a spell that hits all of either side

// The spell types the battle tells apart (MagicRecord::type).
enum SpellType : int32_t {
    kSpellNone = 0,
    kSpellHeal = 1,
    kSpellCurePoison = 4,
    kSpellCureParalysis = 5,
    kSpellCureSleep = 6,
    kSpellCureConfusion = 7,
    kSpellCureStone = 8,
    kSpellCureSilence = 9,
    kSpellCureSix = 10,  // Poison, Paralysis, Sleep, Confusion, Stone and Silence
    kSpellRevive = 11,
    kSpellFullRevive = 12,
    kSpellDamage = 13,
    kSpellRaisePow = 14,
    kSpellRaiseDef = 15,
    kSpellRaiseSpeed = 16,
    kSpellLowerPow = 17,
    kSpellLowerDef = 18,
    kSpellLowerSpeed = 19,
    kSpellRelease = 20,  // every changed value back to its base, barrier and reflection gone
    kSpellBarrier = 21,
    kSpellReflect = 22,
    kSpellDrainHp = 23,
    kSpellDrainEn = 24,
    kSpellDrainMp = 25,
    kSpellFieldOnly = 26,  // spells of the field menu only, refused in battle
    kSpellReturn = 27,
    kSpellRaiseMgcPow = 28,
    kSpellRaiseMgcDef = 29,
    kSpellLowerMgcPow = 30,
    kSpellLowerMgcDef = 31,
    kSpellBarrierAndDef = 32,
};

// Spells of the field menu that a member cannot cast in battle.
inline constexpr bool FieldOnlySpell(int type) {
    return type == kSpellFieldOnly || type == kSpellReturn;
}

// The item types the battle tells apart (ItemRecord::type).
enum ItemType : int32_t {
    kItemNone = 0,
    kItemCarriedOnly = 1,  // kept, never used
    kItemHealHp = 2,       // one target
    kItemRestoreMp = 4,
    kItemCurePoison = 5,
    kItemCureSleep = 6,
    kItemCureParalysis = 7,
    kItemCureStone = 8,
    kItemCureConfusion = 9,
    kItemCureSilence = 10,
    kItemCureSix = 11,  // Poison, Paralysis, Sleep, Confusion, Stone and Silence
    kItemRevive = 12,
    kItemFullRevive = 13,  // life, MP and EN
    kItemWeapon = 14,      // 14 to 18: what a character wears, never used in battle
    kItemLastEquipment = 18,
    kItemFullReviveAll = 19,  // every target
    kItemHealAll = 20,        // every target
};

// Items a member cannot use in battle: none, kept things and equipment.
inline constexpr bool UnusableInBattle(int type) {
    return type == kItemNone || type == kItemCarriedOnly ||
           (type >= kItemWeapon && type <= kItemLastEquipment);
}

// The command-input states of the command window (WindowState::menuState in battle); confirm and cancel are
// held levels, so every state that follows a press waits for its release.
enum CommandMenuState : int32_t {
    kMenuClosed = 0,
    kMenuOpening = 1,
    kMenuOpen = 2,            // waits for confirm and cancel to be up
    kMenuTarget = 4,          // choosing a target
    kMenuCommand = 5,         // choosing a command
    kMenuBeforeTarget = 6,    // waits for confirm to be up before the target choice
    kMenuBack = 7,            // back to the previous member
    kMenuClosing = 8,         // the member is done
    kMenuListOpened = 9,      // the spell or item list opened, waits for confirm to be up
    kMenuList = 10,           // choosing in the list
    kMenuListClosing = 11,    // the list closes, then back to the command
    kMenuChosen = 15,         // an entry is chosen, waits for confirm to be up
    kMenuClosedWaiting = 16,  // closed; on to the next member once confirm is up
};

// The latches of BattleTurnBlock::actionDone: the blow was rolled, or rolled against a target chosen anew; a
// spell or an item at the party resolved, by whom and at how many, so that the hurt poses end with the
// action.
enum ActionDone : int {
    kBlowRolled = 0,
    kBlowRetargeted = 1,
    kMemberAtOneMember = 2,
    kMemberAtParty = 3,
    kEnemyAtOneMember = 4,
    kEnemyAtParty = 5,
};

// Where the trails of a spell stand (BattleTurnBlock::effectKind): with the actor or the targets, or for a
// few spells over the whole screen.
enum EffectKind : int32_t {
    kEffectAtBattlers = 0,
    kEffectAtCentre = 1,
    kEffectAtBottom = 2,
};

// The entries of commandMenuFlags: the spell list or the item list of the member choosing is up.
constexpr int kMagicListUp = 0;
constexpr int kItemListUp = 1;

// The pages of the result window, as WindowState::targetState counts them; 0 while none is shown.
constexpr int32_t kOutcomePage = 1;  // victory with its rewards, escape or defeat
constexpr int32_t kDropsPage = 2;    // the items left behind, when there are any; then one page per level-up
constexpr int32_t kLeavePage = 8;    // the battle's end: the screen fades out and the battle exits

// MapSceneEntity::resultPageState: the level-up page of the last member reported is shown, so the next page
// turn leaves the battle.
constexpr int32_t kReportsToCome = 1;
constexpr int32_t kLastReportShown = 2;

}  // namespace battle
