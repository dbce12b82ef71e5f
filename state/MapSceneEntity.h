#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "state/CharacterRecord.h"
#include "state/ItemRecord.h"
#include "state/MagicRecord.h"
#include "state/MapHeader.h"
#include "state/MapObject.h"
#include "state/MessageTextState.h"
#include "state/MonsterRecord.h"
#include "state/SaveSlotImage.h"
#include "state/SceneId.h"
#include "state/TextTables.h"
#include "state/WindowState.h"

constexpr int kSaveSlotCount = kSaveSlots;  // one image per save file, as many as there are files
constexpr int kMapObjectCount = 255;
constexpr int kCharacterCount = 48;
constexpr int kPartySlotCount = 5;
constexpr int kEnemySlotCount = 6;
constexpr int kMonsterCount = 352;
constexpr int kItemCount = 304;
constexpr int kMagicCount = 121;
constexpr int kInventoryCapacity = 5000;
constexpr int kSpellListCapacity = 5000;
// A formation slot whose sprite is on no enemy sheet: nothing is drawn for it.
constexpr int kNoEnemySheet = -1;
constexpr int kGlyphListLength = 50000;
constexpr int kTalkTextCount = 2048;
constexpr int kItemTextCount = 305;
constexpr int kMagicTextCount = 122;
constexpr int kExpTableLength = 100;
constexpr int kMaxLevel = 99;
constexpr int kTrigTableLength = 256;
constexpr int kEventVariableCount = 2048;
constexpr int kFormationCount = 200;
constexpr int kMoveSpeedTableLength = 66;
constexpr int kResourceNamesUsed = 544;
// Gold is a signed 32-bit number of the save file; the party's purse never leaves 0..kGoldMax.
constexpr int32_t kGoldMax = INT32_MAX;

// One inventory entry: position is the entry's own index before a sort, which moves whole entries.
struct InventoryEntry {
    int32_t position;
    int32_t itemId;
};

// One entry of a character's spell list.
struct SpellListEntry {
    int32_t position;
    int32_t spellId;
};

// Built-in sprite offsets of the battlers, one value per action phase 0..7.
struct BattlerSpriteTableSet {
    int32_t tables1to6[6][48][8];
    int32_t rowA[8];
    int32_t tables7to12[6][48][8];
    int32_t rowB[8];
};

// The block from the current map's header to the end of the world variables: the map header, the
// scenario variables and every world variable. Every world reset clears it as a whole
// (MapSceneEntity::ClearMapHeaderToEnd), so a variable added to it is cleared with the rest. It is a base
// of MapSceneEntity so that its fields keep their names there; the save files go field by field and do not
// depend on where it lies in memory.
struct WorldVariables {
    // The current map.
    MapHeader mapHeader{};
    // The scenario variables.
    int32_t EventVariables[kEventVariableCount]{};

    // The world variables.
    int32_t SceneId = 0;  // the scene of the next frame: scene::kTitle, kBattle, kMap or kEndPicture
    int32_t battleKind = 0;
    int32_t MoveSpeedTable[kMoveSpeedTableLength]{};
    int32_t layerTileCounts[18]{};
    int32_t shopItems[15]{};
    int32_t shopItemCount = 0;
    int32_t itemListScroll = 0;
    int32_t battleItemListScroll = 0;
    int32_t magicListScroll[kCharacterCount]{};
    int32_t battleMagicListScroll[kCharacterCount]{};
    int32_t battleMenuDisplayFlag = 0;
    int32_t partyPoseAux[kPartySlotCount]{};
    int32_t talkTargetFound = 0;
    int32_t roundActive = 0;
    int32_t mapId = 0;
    int32_t previousMapId = 0;
    int32_t gold = 0;
    int32_t textureLoadPending = 0;
    int32_t objectsResetPending = 0;
    int32_t encountersOn = 0;
    int32_t ableParty = 0;
    int32_t aliveParty = 0;
    int32_t ableEnemies = 0;
    int32_t aliveEnemies = 0;
    int32_t battleDisplayScratch[2]{};
    int32_t battleCommand[kPartySlotCount]{};
    int32_t commandMenuFlags[2]{};
    int32_t partyCount = 0;
    int32_t enemySlots = 0;
    int32_t roster[kPartySlotCount]{};
    int32_t characterAbsent[kCharacterCount]{};
    int32_t mapChanged = 0;
    int32_t objectPage = 0;
    int32_t shopActive = 0;
    int32_t shopMode = 0;
    int32_t eventTalkActive = 0;
    int32_t formationMonsters[kFormationCount][kEnemySlotCount]{};
    int32_t formationId = 0;
    int32_t eventLock = 0;
    int32_t choiceResult = 0;
    int32_t titleChoice = 0;
    int32_t eventWaitFrames = 0;
    int32_t innWaitFrames = 0;
    int32_t playerControl = 0;
    int32_t windowSkin = 0;
    int32_t battleResultFlag = 0;
    int32_t levelUpFlag[kPartySlotCount]{};
    int32_t dropFlags[kEnemySlotCount]{};
    int32_t CharacterBaseStats[kCharacterCount][16]{};
    MonsterBaseRecord monsterBase[kMonsterCount]{};
    MonsterActionRecord monsterActions[kMonsterCount]{};
    // The enemy sheet of each formation slot, or kNoEnemySheet when the formation file names none.
    int32_t formationTexture[kFormationCount][kEnemySlotCount]{};
    int32_t formationSize[kFormationCount][kEnemySlotCount]{};
    int32_t formationQuadrant[kFormationCount][kEnemySlotCount]{};
    int32_t formationSubCell[kFormationCount][kEnemySlotCount]{};
    int32_t formationFlag[kFormationCount]{};
    int32_t learnedSpellFlag[kCharacterCount]{};
    int32_t learnedSpellCount[kCharacterCount]{};
    int32_t learnListStart[kCharacterCount]{};
    int32_t learnReportMember = 0;
    int32_t learnedSpells[kCharacterCount][kMagicCount]{};
    int32_t resultPageState = 0;
    int32_t saveFileFound = 0;
    int32_t battleSetUpDone = 0;
    int32_t encounterArmed = 0;
    int32_t stepCounted = 0;
    int32_t encounterPending = 0;
    int32_t battleReturned = 0;
    int32_t backdropGroup = 0;
    int32_t eventBattleKind = 0;
    int32_t reportMemberCount = 0;
    int32_t reportMembers[kPartySlotCount]{};
    int32_t encounterSteps = 0;
    int32_t scriptedBattleLost = 0;
    int32_t encounterDue = 0;
    char16_t StatusLineTexts[256][128]{};
};

// The whole world state in one object: every block keeps its count and its order, the blocks from the map
// header on being the WorldVariables base.
class MapSceneEntity : public WorldVariables {
public:
    MapSceneEntity();
    virtual ~MapSceneEntity();

    // Start-up values: every block cleared, then the built-in tables and world defaults.
    void Init();
    // New game: the world reset plus the opening party and its gold.
    void ResetForNewGame();
    // Every return to the title; the caller has freed the map cell buffer.
    void ResetWorld();
    // Closes every menu window at once.
    void ClearWindowState();
    // Gold in or out (a negative amount); the purse stops at 0 and at kGoldMax instead of wrapping.
    void AddGold(int64_t amount);
    // Rewrites the built-in monster base values and action tables.
    void InitMonsterTables();
    // The spell-learning step of one character: learn-list entries whose level is reached are
    // added to the spell list strictly in list order, and reported in the learning report.
    // A character id or list position out of range learns nothing.
    void LearnSpells(int characterId);
    // The statistics one character's level and equipment decide: the four base values (level x
    // growth), the maxima of HP, EN and MP, attack and defence with the equipment's amounts, and magic
    // power and magic defence. HP, EN, MP and the experience keep their values, so a game continued from
    // a save, one played on after a level-up and the equipment page all see the same statistics.
    // A character id out of range changes nothing.
    void DeriveStatistics(int characterId);

    MapObject* GetObjects() { return mapObjects; }
    MapHeader* GetMapHeader() { return &mapHeader; }
    double* GetCosTable() { return cosTable; }
    CharacterRecord* GetCharacters() { return characters; }
    WindowState* GetWindowState() { return &windowState; }
    // The data-table area starts with the message display buffer.
    char16_t* GetDataTables() { return MessageDisplayBuffer; }
    MonsterRecord* GetMonsterStats() { return monsterStats; }

    // Save-slot images.
    SaveSlotImage saveSlots[kSaveSlotCount]{};
    // Objects of the current map, object 0 the player.
    MapObject mapObjects[kMapObjectCount]{};
    // Characters by character id.
    CharacterRecord characters[kCharacterCount]{};
    // Derived monster statistics, monster number n in record n - 1.
    MonsterRecord monsterStats[kMonsterCount]{};
    // Menu window state.
    WindowState windowState{};

    // The data-table area.
    char16_t MessageDisplayBuffer[800]{};
    char16_t GlyphList[kGlyphListLength]{};
    ShortTextTable<120, 18> SystemTexts{};
    ShortTextTable<kCharacterCount, 10> CharacterNames{};
    ShortTextTable<kItemCount, 12> ItemNames{};
    InventoryEntry InventoryList[kInventoryCapacity]{};
    int32_t inventoryCount = 0;
    int32_t inventoryQuantity[kInventoryCapacity]{};
    ItemRecord items[kItemCount]{};
    ShortTextTable<kMagicCount, 12> MagicNames{};
    SpellListEntry SpellList[kCharacterCount][kSpellListCapacity]{};
    int32_t spellCount[kCharacterCount]{};
    MagicRecord magic[kMagicCount]{};
    // Monster numbers run 1..352, so the table has one entry more than there are monsters.
    ShortTextTable<kMonsterCount + 1, 12> MonsterNames{};
    int32_t expStep[kExpTableLength]{};
    int32_t expTotal[kExpTableLength]{};
    char16_t TalkTexts[kTalkTextCount][kLongTextUnits]{};
    char16_t ItemTexts[kItemTextCount][kLongTextUnits]{};
    char16_t MagicTexts[kMagicTextCount][kLongTextUnits]{};
    MessageTextState messageTextState{};

    // Angle unit 1/256 turn.
    double cosTable[kTrigTableLength]{};
    double sinTable[kTrigTableLength]{};
    // Name lists.
    FileNameTable SoundFileNames{};
    FileNameTable ScenarioFileNames{};
    FileNameTable LoadedTextureNames{};
    FileNameTable ResourceNameTable{};
    // Built-in drawing tables.
    int32_t ObjectSheetTable[48]{};
    BattlerSpriteTableSet BattlerSpriteTables{};
    // Then the current map, the scenario variables and the world variables, in the WorldVariables base.

    // Counts the world resets of the run (not saved): what belongs to one game in progress, such as
    // an event half done, is dropped when this changes.
    int32_t worldResets = 0;

private:
    void SetMapObjectDefaults();
    void ClearDataTables();
    // Clears the WorldVariables base as a whole.
    void ClearMapHeaderToEnd();
    void WriteWorldDefaults();
};

// The three lists of a scenario number, relative to the data root: "scn\scnNNN_0.txt" (the
// scenario's files), "scn\scnNNN_1.txt" (its images) and the shared "scn\scn000_2.txt".
struct ScenarioSetPaths {
    std::u16string scenarioList;
    std::u16string scenarioImages;
    std::u16string sharedImages;
};
ScenarioSetPaths ScenarioSetPathsOf(int mapNumber);

// Loads the map of a map number (900..917) with its scenario lists.
bool LoadScenarioSet(int mapNumber);
// Whether the files of that map can all be read, before anything of the current map is given up.
bool CanLoadScenarioSet(int mapNumber);
