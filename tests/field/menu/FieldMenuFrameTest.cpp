#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "state/CLoadFile.h"
#include "tests/field/menu/FieldMenuSupport.h"
#include "tests/field/title/SpriteBatchSupport.h"
#include "tests/state/StateTestSupport.h"

namespace {

using namespace fieldmenutest;

using titletest::Quad;

// The field menu's frame: its texts, its spells and its options, drawn and run as the map scene runs them.
class FieldMenuFrame : public FieldMenuFixture {
protected:
    // The quads queued since the batch was last emptied, read back onto the virtual screen.
    std::vector<Quad> Queued() const { return titletest::QueuedQuads(*game->pRenderer); }
    void Name(int c, const char16_t* name) {
        auto& names = world->CharacterNames;
        int n = 0;
        for (; name[n] != 0; ++n) names.text[c][n] = name[n];
        names.length[c] = n;
    }
    void Spell(int id, int type, int power, int mp, int en) {
        world->magic[id] = MagicRecord{id, 0, type, 0, power, mp, en};
    }
    void OpenMagicTargets() {
        OpenCommand(1);
        Open(kButtonConfirm);
        Open(kButtonConfirm);
        Open(kButtonConfirm);
    }
};

class FieldMenuTexts : public FieldMenuFrame {};
class FieldSpells : public FieldMenuFrame {};
class OptionsPage : public FieldMenuFrame {};

TEST_F(FieldMenuTexts, ThePartyPanelShiftsBackRowNamesAndLeavesAbsentSlotsBlank) {
    for (int c = 0; c < 5; ++c) Name(c, u"アイウ");
    world->characters[2].backRow = 1;
    Open(kButtonMenu);
    game->pRenderer->ClearSprites();
    Frame(0);
    struct Case {
        int slot, nameX;
        bool drawn;
    } cases[] = {{0, 34, true}, {1, 34, false}, {2, 54, true}, {3, 34, false}, {4, 34, true}};
    const std::vector<Quad> quads = Queued();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        int names = 0;
        int digits = 0;
        for (const Quad& q : quads) {
            if (q.y == 216 + 96 * c.slot && q.w == 25 && q.x == c.nameX) ++names;
            // Status lines are ASCII text from texture 6; an absent member's lines are all spaces.
            if (q.texture == 6 && q.y == 236 + 96 * c.slot && q.x == 34) ++digits;
        }
        EXPECT_EQ(names, c.drawn ? 1 : 0);
        EXPECT_EQ(digits, 1);  // the line is always there, blank for the absent
        const char16_t* line = world->StatusLineTexts[7 + 3 * c.slot];
        EXPECT_EQ(line[0], c.drawn ? u'H' : u' ');
    }
}

TEST_F(FieldMenuTexts, NoneWhileTheCommandWindowIsStillOpening) {
    struct Case {
        int steps;
        bool texts;
    } cases[] = {{7, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        SetUp();
        Run(kButtonMenu, 0, c.steps - 1);
        game->pRenderer->ClearSprites();
        Frame(kButtonMenu);
        ASSERT_EQ(ws->menuProgress, c.steps);
        bool ascii = false;
        for (const Quad& q : Queued()) ascii = ascii || q.texture == 6;
        EXPECT_EQ(ascii, c.texts);
        TearDown();
    }
    SetUp();
}

TEST_F(FieldSpells, OnesThatCannotBePaidOpenNoTargetList) {
    Spell(10, 1, 2, 50, 0);  // more MP than the caster has
    world->spellCount[0] = 1;
    world->SpellList[0][0].spellId = 10;
    OpenMagicTargets();
    EXPECT_EQ(ws->pageState, 4);
    EXPECT_EQ(ws->targetState, 0);
}

TEST_F(FieldSpells, Spell77AlwaysActsOnTheWholeParty) {
    Spell(77, 4, 0, 1, 0);  // an antidote
    world->spellCount[0] = 1;
    world->SpellList[0][0].spellId = 77;
    world->characters[2].ailments[0] = 1;
    world->characters[4].ailments[0] = 1;
    OpenMagicTargets();
    ASSERT_EQ(ws->targetState, 4);
    EXPECT_EQ(ws->targetColumn, 1);
    Tap(kButtonConfirm);
    EXPECT_EQ(world->characters[2].ailments[0], 0);
    EXPECT_EQ(world->characters[4].ailments[0], 0);
    EXPECT_EQ(world->characters[0].mp, 9);
}

TEST_F(FieldSpells, EachTypeTakesEffectOnTheMemberInSlotTwoOrTheParty) {
    // Ailment flags: 0 Poison, 1 Paralysis, 2 Sleep, 3 Confusion, 4 Stone, 5 Silence, 6 Down.
    // Spell 10 acts on one member (the target list is moved to slot 2); spell 78 on the whole party.
    struct Case {
        const char* what;
        int spellId, type;
        int hp;                     // the target's HP before
        std::vector<int> ailments;  // the target's ailments before
        int hpLow, hpHigh;          // its HP after
        std::vector<int> left;      // its ailments after
        int otherHp;                // the member in slot 4 after (HP 50 before)
        bool paid;
    } cases[] = {
        {"a cure clears its own ailment", 10, 4, 60, {0, 2}, 60, 60, {2}, 50, true},
        {"an ailment cure needs an able member", 10, 5, 60, {1, 4}, 60, 60, {1, 4}, 50, false},
        {"stone is cured on a living member", 10, 8, 60, {4}, 60, 60, {}, 50, true},
        {"the six cures clear all six", 10, 10, 60, {0, 1, 2, 3, 4, 5}, 60, 60, {}, 50, true},
        {"a revive lifts a fallen member", 10, 11, 0, {6, 0}, 1, 9, {}, 50, true},
        {"a revive does nothing below zero", 10, 11, -5, {6}, -5, -5, {6}, 50, false},
        {"a full cure fills the HP", 10, 12, 60, {}, 100, 100, {}, 50, true},
        {"a heal at full HP does nothing", 10, 1, 100, {}, 100, 100, {}, 50, false},
        {"the party revive lifts only the fallen", 78, 12, 0, {6}, 1, 9, {}, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Spell(c.spellId, c.type, 1, 3, 0);
        world->spellCount[0] = 1;
        world->SpellList[0][0].spellId = c.spellId;
        CharacterRecord& target = world->characters[2];
        target.hp = c.hp;
        for (int a : c.ailments) target.ailments[a] = 1;
        world->characters[4].hp = 50;
        OpenMagicTargets();
        ASSERT_EQ(ws->targetState, 4);
        if (ws->targetColumn == 0) {
            Tap(0, kDirectionDown);  // past the absent slot 1
            ASSERT_EQ(ws->targetRow, 2);
        }
        Tap(kButtonConfirm);
        EXPECT_GE(target.hp, c.hpLow);
        EXPECT_LE(target.hp, c.hpHigh);
        for (int a = 0; a < 7; ++a) {
            const bool expected = std::find(c.left.begin(), c.left.end(), a) != c.left.end();
            EXPECT_EQ(target.ailments[a] != 0, expected) << "ailment " << a;
        }
        EXPECT_EQ(world->characters[4].hp, c.otherHp);
        EXPECT_EQ(world->characters[0].mp, c.paid ? 7 : 10);
        TearDown();
    }
    SetUp();
}

TEST_F(FieldSpells, TheReturnSpellChargesItsCasterAndEndsWithItsFade) {
    // The caster stands in slot 2 (slot 0 holds an absent member). Cancel may close the target list
    // and the page during the fade; the warp happens all the same once the screen is black, or, when
    // the home map cannot be loaded, the party stays where it is and the screen comes back.
    struct Case {
        const char* what;
        const char* dataRoot;
        int windowsClosed;  // 0, 1 the target list, 2 the page too
        bool loads;
    } cases[] = {
        {"the map loads", SELVO_GAME_DIR "/data/", 0, true},
        {"the target list closed during the fade", SELVO_GAME_DIR "/data/", 1, true},
        {"the page closed during the fade", SELVO_GAME_DIR "/data/", 2, true},
        {"the map cannot be loaded", "/nonexistent/", 0, false},
        {"the map cannot be loaded, the page closed", "/nonexistent/", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        char16_t* root = game->pSystem->GetRuntimeState()->dataRoot;
        for (int i = 0; c.dataRoot[i] != 0; ++i) root[i] = static_cast<char16_t>(c.dataRoot[i]);
        Spell(109, 27, 0, 3, 2);
        world->roster[0] = 1;
        world->spellCount[2] = 1;
        world->SpellList[2][0].spellId = 109;
        world->mapId = 905;
        world->mapObjects[0].worldX = 480;
        world->mapHeader.mapCells = new uint16_t[4]();
        world->playerControl = 1;
        const uint16_t* cells = world->mapHeader.mapCells;
        OpenMagicTargets();
        ASSERT_EQ(ws->memberCursor, 2);
        ASSERT_EQ(ws->targetState, 4);
        statetest::MessageCatcher messages;
        MapFrame(kButtonConfirm);
        EXPECT_EQ(g_menuLatches.returnSpellPending, 1);
        MapFrame(0);
        EXPECT_EQ(world->mapHeader.fadeOutOn, 1);
        EXPECT_EQ(world->playerControl, 0);
        for (int w = 0; w < c.windowsClosed; ++w) {
            MapFrames(kButtonCancel, 9);
            MapFrame(0);
        }
        EXPECT_EQ(ws->targetState, c.windowsClosed >= 1 ? 0 : 4);
        EXPECT_EQ(ws->pageState, c.windowsClosed == 2 ? 0 : 4);
        EXPECT_EQ(world->characters[2].mp, 10);  // nothing paid before the warp
        MapFrames(0, 60);
        EXPECT_EQ(g_menuLatches.returnSpellPending, 0);
        EXPECT_EQ(world->mapHeader.fadeLevel, 0);
        if (c.loads) {
            EXPECT_EQ(world->mapId, 901);
            EXPECT_EQ(world->mapObjects[0].worldX, 2208);
            EXPECT_EQ(world->mapObjects[0].worldY, 2736);
            EXPECT_EQ(world->mapChanged, 1);
            EXPECT_EQ(world->characters[2].mp, 7);
            EXPECT_EQ(world->characters[2].en, 4);
            EXPECT_EQ(ws->menuState, 0);
            EXPECT_TRUE(messages.messages.empty());
        } else {
            EXPECT_EQ(world->mapId, 905);
            EXPECT_EQ(world->mapObjects[0].worldX, 480);
            EXPECT_EQ(world->mapHeader.mapCells, cells);
            EXPECT_EQ(world->characters[2].mp, 10);
            EXPECT_EQ(world->characters[2].en, 6);
            EXPECT_EQ(world->playerControl, 1);
            EXPECT_EQ(ws->menuState, 4);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, u"/nonexistent/scn/scn901_0.txt ファイルが見つかりません");
        }
        CLoadFile().FreeMapData();
        TearDown();
    }
    SetUp();
}

TEST_F(OptionsPage, ValuesTakeEffectWhileThePageIsOpen) {
    DisplaySettings& display = *game->pSystem->GetDisplay();
    OpenCommand(6);
    Open(kButtonConfirm);
    Tap(0, kDirectionRight);  // row 0: to fullscreen
    EXPECT_EQ(display.fullscreenToggleRequest, 1);
    ws->listRow = 2;
    for (int k = 0; k < 3; ++k) Tap(0, kDirectionRight);  // No Wait
    EXPECT_EQ(display.timerMode, 3);
    EXPECT_EQ(display.vsync, 1);
    Tap(0, kDirectionRight);  // timeGetTime again: vertical sync stays on
    EXPECT_EQ(display.timerMode, 0);
    EXPECT_EQ(display.vsync, 1);
    ws->listRow = 4;
    display.optionValues[4] = 10;
    Tap(0, kDirectionRight);
    EXPECT_EQ(game->pSystem->GetRuntimeState()->bgmVolume, 5500);
    ws->listRow = 7;
    Tap(0, kDirectionRight);
    EXPECT_EQ(input->padMap[1], display.optionValues[7]);
}

TEST_F(FieldMenuTexts, ADescriptionRestartsTheFrameAfterTheCursorMovesToAnotherItem) {
    // Descriptions long enough to be still typing while the cursor moves; the text starts at character 6.
    for (int record : {kPotion + 1, kSword + 1}) {
        for (int k = 0; k < 40; ++k) world->ItemTexts[record][6 + k] = u'あ';
    }
    Inventory({{kPotion, 1}, {kPotion, 1}, {kSword, 1}});
    OpenCommand(0);
    Open(kButtonConfirm);
    Run(0, 0, 5);
    MessageTextState& m = world->messageTextState;
    EXPECT_EQ(m.helpText, kPotion + 1);
    const int typed = m.glyphCount;
    EXPECT_GT(typed, 0);
    Tap(0, kDirectionRight);  // the same item in the next cell: the typing goes on
    EXPECT_EQ(m.helpText, kPotion + 1);
    EXPECT_GT(m.glyphCount, typed);
    Frame(0, kDirectionRight);  // onto the sword
    EXPECT_EQ(m.helpText, kSword + 1);
    EXPECT_NE(m.helpTextShown, kSword + 1);
    Frame(0);
    EXPECT_EQ(m.helpTextShown, kSword + 1);
    EXPECT_LE(m.glyphCount, 1);
}

}  // namespace
