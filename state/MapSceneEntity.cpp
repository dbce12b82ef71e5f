/*
 * Builds and resets the world state, and finds and loads scenario files by map number. Init, run
 * by the constructor, clears every block and then writes the built-in tables over the zeros, while
 * ResetWorld repeats only the part that belongs to one game and ResetForNewGame adds the opening
 * party to that. In all of them the order is clear first, defaults second, because the clears
 * would wipe the defaults. LearnSpells then consumes the learn lists that Init placed in the
 * character records.
 */
#include "state/MapSceneEntity.h"

#include <string>

#include "app/Game.h"
#include "state/ClearBlock.h"
#include "state/MapSceneEntityTables.h"
#include "state/MenuLatches.h"
#include "state/MonsterTables.h"

MapSceneEntity::MapSceneEntity() {
    Init();
}

// The map cell buffer is freed by the shutdown before the object is deleted.
MapSceneEntity::~MapSceneEntity() = default;

// Writes only the fields whose start value is not zero, so mapObjects must have been cleared just
// before. Each object starts as its own entry in the draw order, which makes drawOrderObject a
// list of 0..254 without repeats.
void MapSceneEntity::SetMapObjectDefaults() {
    for (int n = 0; n < kMapObjectCount; ++n) {
        MapObject& object = mapObjects[n];
        object.scrollsX = 1;
        object.scrollsY = 1;
        object.spare13 = -1;
        object.facing = 10;
        object.speed = 1;
        object.baseSpeed = 1;
        object.frameDivisor = 1;
        object.moveClock = 48;
        object.profileIndex = 67;
        object.drawOrderObject = n;
    }
}

// Must follow ClearMapHeaderToEnd, since all these fields lie in the block it zeroes.
void MapSceneEntity::WriteWorldDefaults() {
    SceneId = scene::kTitle;
    partyCount = kPartySlotCount;
    enemySlots = kEnemySlotCount;
    textureLoadPending = 1;
    eventWaitFrames = 30;
    innWaitFrames = 51;
    playerControl = 1;
    for (int i = 0; i < kMoveSpeedTableLength; ++i) {
        // The 66 entries are six runs of the 11-entry group; entry 65 takes group entry 10, which
        // is 0, so the profile rests there.
        MoveSpeedTable[i] = worldtables::kMoveSpeedGroup[i % 11];
    }
}

// Everything from the map header to the end of the world variables: the header, the scenario variables
// and every world variable. The record is assigned as a whole, so no field can be missed.
void MapSceneEntity::ClearMapHeaderToEnd() {
    // This also sets mapCells to null without freeing it, so the buffer must be released
    // beforehand or its address is lost.
    static_cast<WorldVariables&>(*this) = WorldVariables{};
}

namespace {

// Entries past a list's count are not written and keep the zero of the earlier clear. LearnSpells
// relies on that, as a spell id of 0 ends the list.
void WriteLearnLists(CharacterRecord (&characters)[kCharacterCount]) {
    for (const worldtables::LearnList& list : worldtables::kLearnLists) {
        CharacterRecord& character = characters[list.character];
        for (int k = 0; k < list.count; ++k) {
            character.learnLevel[k] = list.level[k];
            character.learnSpell[k] = list.spell[k];
        }
    }
}

// Battler sprite offsets: tables 1..6, row A, table 7, tables 8..12 (= 2..6), row B.
void WriteBattlerSpriteTables(BattlerSpriteTableSet& tables) {
    for (int t = 0; t < 6; ++t) {
        const worldtables::SpriteTableSource& source = worldtables::kSpriteTables1to6[t];
        for (int row = 0; row < 48; ++row) {
            // A letter picks the distinct row to copy: in table 1, row 3 has the letter 'C', index
            // 2, so its phases become 52, 52, 52, 52, 14, -35, -30, -30.
            const int distinct = source.rowLetters[row] - 'A';
            for (int phase = 0; phase < 8; ++phase) {
                tables.tables1to6[t][row][phase] = source.distinctRows[distinct][phase];
            }
        }
    }
    for (int phase = 0; phase < 8; ++phase) {
        tables.rowA[phase] = worldtables::kSpriteRowA[phase];
        tables.rowB[phase] = worldtables::kSpriteRowB[phase];
        for (int row = 0; row < 48; ++row) {
            tables.tables7to12[0][row][phase] = worldtables::kSpriteTable7Row[phase];
            // Index 0 here is table 7, so t = 1..5 fills tables 8..12 from tables 2..6. Those must
            // already be expanded by the loop above.
            for (int t = 1; t < 6; ++t) tables.tables7to12[t][row][phase] = tables.tables1to6[t][row][phase];
        }
    }
}

}  // namespace

// The data-table area, with the typewriter's first state.
void MapSceneEntity::ClearDataTables() {
    ClearBlock(MessageDisplayBuffer);
    ClearBlock(GlyphList);
    ClearBlock(SystemTexts);
    ClearBlock(CharacterNames);
    ClearBlock(ItemNames);
    ClearBlock(InventoryList);
    inventoryCount = 0;
    ClearBlock(inventoryQuantity);
    ClearBlock(items);
    ClearBlock(MagicNames);
    ClearBlock(SpellList);
    ClearBlock(spellCount);
    ClearBlock(magic);
    ClearBlock(MonsterNames);
    ClearBlock(expStep);
    ClearBlock(expTotal);
    ClearBlock(TalkTexts);
    ClearBlock(ItemTexts);
    ClearBlock(MagicTexts);
    ClearBlock(messageTextState);
    messageTextState.helpText = 1;
    messageTextState.glyphWidth = 25;
    messageTextState.lineHeight = 25;
}

// The full start-up, which also empties the name, text, item and spell tables that ResetWorld
// leaves alone. Learn lists, drawing tables, world defaults and monster tables each come after the
// clear of their own block.
void MapSceneEntity::Init() {
    // Save images and map objects.
    ClearBlock(saveSlots);
    ClearBlock(mapObjects);
    SetMapObjectDefaults();

    // Characters with the built-in learn lists, and monsters.
    ClearBlock(characters);
    ClearBlock(monsterStats);
    WriteLearnLists(characters);

    ClearWindowState();
    ClearDataTables();

    // Everything from the trigonometric tables to the end.
    ClearBlock(cosTable);
    ClearBlock(sinTable);
    ClearBlock(SoundFileNames);
    ClearBlock(ScenarioFileNames);
    ClearBlock(LoadedTextureNames);
    ClearBlock(ResourceNameTable);
    ClearBlock(ObjectSheetTable);
    ClearBlock(BattlerSpriteTables);
    ClearMapHeaderToEnd();

    // The built-in drawing tables: walk-frame columns and battler sprite offsets.
    for (int i = 0; i < 48; ++i) ObjectSheetTable[i] = worldtables::kObjectSheetTable[i];
    WriteBattlerSpriteTables(BattlerSpriteTables);

    WriteWorldDefaults();
    InitMonsterTables();
}

// Keeps what is not tied to one game: the texts, the item and spell records, the drawing tables
// and the learn lists inside the characters. Of a character only the learning progress is rewound,
// so LearnSpells starts again at entry 0. The monster tables are rebuilt because they lie in the
// block cleared here.
void MapSceneEntity::ResetWorld() {
    ClearBlock(saveSlots);
    ClearBlock(mapObjects);
    SetMapObjectDefaults();
    for (CharacterRecord& character : characters) {
        character.learnt = 0;
        character.listOffset = 0;
    }
    ClearWindowState();
    ClearBlock(InventoryList);
    inventoryCount = 0;
    ClearBlock(inventoryQuantity);
    ClearBlock(SpellList);
    ClearBlock(spellCount);
    // The typewriter keeps its glyph size; the talk partner is forgotten.
    messageTextState.helpText = 1;
    messageTextState.talkTarget = 0;
    ClearMapHeaderToEnd();
    WriteWorldDefaults();
    InitMonsterTables();
    // Counted up last and kept outside WorldVariables, so the clear above cannot set it back to 0.
    ++worldResets;
}

void MapSceneEntity::ResetForNewGame() {
    ResetWorld();
    // The opening party: three members present, slots 3 and 4 hold characters who join later.
    gold = 1000;
    // The roster maps a party slot to a character id, and slot 3 holds 44 while slot 4 holds 43.
    // The absence flags below are indexed by character id, not by slot.
    constexpr int32_t kOpeningRoster[kPartySlotCount] = {40, 41, 42, 44, 43};
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        roster[slot] = kOpeningRoster[slot];
    }
    characterAbsent[43] = 1;
    characterAbsent[44] = 1;
}

void MapSceneEntity::AddGold(int64_t amount) {
    // The sum is made in 64 bits so that it can pass the 32-bit range before it is clamped: 100
    // gold and an amount of -250 give -150, stored as 0.
    const int64_t total = static_cast<int64_t>(gold) + amount;
    gold = static_cast<int32_t>(total < 0 ? 0 : (total > kGoldMax ? kGoldMax : total));
}

void MapSceneEntity::ClearWindowState() {
    ClearBlock(windowState);
    // The latches live in a global outside this object, so clearing windowState alone would leave,
    // for example, a pending return spell set.
    ClearMenuLatches();
}

bool CanLoadScenarioSet(int mapNumber) {
    // The local paths object owns the strings, so the pointers passed on stay valid for the whole
    // call.
    const ScenarioSetPaths paths = ScenarioSetPathsOf(mapNumber);
    return g_pGame->CanLoadMap(paths.scenarioList.c_str(), paths.scenarioImages.c_str(),
                               paths.sharedImages.c_str());
}

ScenarioSetPaths ScenarioSetPathsOf(int mapNumber) {
    // Brings any number into 0..999, negative ones included, so that exactly three digits follow:
    // 905 gives "905", 1005 gives "005" and -1 gives "999".
    const int n = ((mapNumber % 1000) + 1000) % 1000;
    std::u16string digits;
    digits += static_cast<char16_t>(u'0' + n / 100);
    digits += static_cast<char16_t>(u'0' + n / 10 % 10);
    digits += static_cast<char16_t>(u'0' + n % 10);
    return {u"scn\\scn" + digits + u"_0.txt", u"scn\\scn" + digits + u"_1.txt", u"scn\\scn000_2.txt"};
}

bool LoadScenarioSet(int mapNumber) {
    const ScenarioSetPaths paths = ScenarioSetPathsOf(mapNumber);
    return g_pGame->LoadMap(paths.scenarioList.c_str(), paths.scenarioImages.c_str(),
                            paths.sharedImages.c_str());
}

// Both tables are cleared first, so monster numbers without a definition stay all zero. Evade, hit
// and critical rates and three of the four attributes are the same for every defined monster.
void MapSceneEntity::InitMonsterTables() {
    ClearBlock(monsterBase);
    ClearBlock(monsterActions);
    for (const monstertables::DefinedMonster& defined : monstertables::kDefinedMonsters) {
        MonsterBaseRecord& base = monsterBase[defined.number - 1];
        base.level = defined.level;
        for (int g = 0; g < 4; ++g) {
            base.growth[g] = defined.growth[g];
        }
        base.evade = 2;
        base.hitRate = 99;
        base.magicEvade = 1;
        base.magicRate = 99;
        base.critRate = 3;
        base.attackAttr = 1;
        base.weakAttr = defined.weakAttr;
        base.resistAttr = 1;
        base.immuneAttr = 1;
        base.expReward = defined.expReward;
        base.goldReward = defined.goldReward;
        base.dropItem = defined.dropItem;
        base.dropPercent = defined.dropPercent;
        base.hp = defined.hp;
        // Copies the whole action record, so monsters with the same letter start alike but each
        // has its own copy; 'C' selects table 2.
        monsterActions[defined.number - 1] = monstertables::kActionTables[defined.actionTable - 'A'];
    }
}

void MapSceneEntity::LearnSpells(int characterId) {
    if (characterId < 0 || characterId >= kCharacterCount) {
        return;
    }
    CharacterRecord& c = characters[characterId];
    int32_t k = c.learnt;
    const int32_t o = c.listOffset;
    // Checked before anything is written, so a position out of range leaves the lists and the
    // report untouched.
    if (k < 0 || o < 0 || k + o >= kLearnListLength) {
        return;
    }
    // Remembers where this step began in the learn list, even if no spell follows.
    learnListStart[characterId] = k;
    int n = 0;
    // Stops at the first entry whose level is not reached, so later entries wait even if their
    // level is lower. Character 40 at level 4 with nothing learnt takes spells 1, 11 and 2, stops
    // at the entry for level 7 and ends with learnt = 3.
    while (k + o < kLearnListLength && c.level >= c.learnLevel[k] && c.learnSpell[k] != 0) {
        SpellList[characterId][o + k].spellId = c.learnSpell[k];
        learnedSpells[characterId][n] = c.learnSpell[k];
        ++spellCount[characterId];
        ++learnedSpellCount[characterId];
        learnedSpellFlag[characterId] = 1;
        ++n;
        ++k;
    }
    c.learnt = k;
}
