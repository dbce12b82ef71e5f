/*
 * Has the selvo-mkdata tool write its save files into a fresh directory, then loads them one by
 * one into the running world and presses at the event in front of the party. Both tests go through
 * Continue, which resets the world, applies the image and re-enters the saved map. The first
 * compares each file with its row in kSaveFixtures and stops at the first message; the second
 * plays three chosen files on through their events.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "state/SaveSlotImage.h"
#include "tests/field/events/EventTestSupport.h"
#include "tests/state/StateTestSupport.h"
#include "tools/mkdata/SaveFixtures.h"

// The data maker's saved games, continued as the title continues a slot: each puts the party right in
// front of its event, which a press then starts.
namespace {

using eventtest::EventWorld;

class SaveFixtures : public EventWorld {
protected:
    // The title's continue of a slot file, from a world just reset.
    bool Continue(const std::filesystem::path& file) {
        MapSceneEntity* map = Map();
        map->ResetWorld();
        SaveSlotImage image{};
        // An unreadable file or an image whose usable is not 1 returns false before anything is
        // applied; by then the world has already been reset.
        if (!ReadSaveSlotImage(platform::FromUtf8(file.string()).c_str(), image) || image.usable != 1)
            return false;
        ApplySaveSlotImage(image, *map, *g_pGame->pSystem);
        g_pGame->RecalcCharacters();
        // Map and position are read back from the world after the image is applied, so the party
        // enters where the save puts it.
        return Reenter(map->mapId, map->mapObjects[0].worldX, map->mapObjects[0].worldY, 10);
    }
};

TEST_F(SaveFixtures, EachFixtureStandsThePartyBeforeItsEvent) {
    const std::filesystem::path dir = statetest::FreshDir("fixtures");
    // The quotes keep a directory with spaces in its path a single argument for the shell.
    const std::string command =
        std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata --fixtures '" + dir.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int slot = 0;
    for (const mkdata::SaveFixture& f : mkdata::kSaveFixtures) {
        SCOPED_TRACE(f.name);
        char name[32];
        // The number is raised before use, so the first fixture reads save0001.dat and the third
        // save0003.dat. The order of kSaveFixtures must therefore match the tool's numbering.
        std::snprintf(name, sizeof name, "save%04d.dat", ++slot);
        const std::filesystem::path file = dir / name;
        ASSERT_TRUE(Continue(file));
        EXPECT_EQ(Map()->mapId, f.mapId);
        EXPECT_EQ(Map()->gold, f.gold);
        EXPECT_EQ(Map()->EventVariables[19], f.bossOfCaveBeaten);
        EXPECT_EQ(Map()->EventVariables[22], f.captivesJoined);
        EXPECT_EQ(Object(f.object).worldX, 48 * f.column);
        // The row is the cell below the object: with row 10 the object stands at 48 * 9 = 432.
        EXPECT_EQ(Object(f.object).worldY, 48 * (f.row - 1));
        for (int member = 0; member < Map()->partyCount; ++member) {
            const CharacterRecord& c = Map()->characters[Map()->roster[member]];
            EXPECT_EQ(c.expNext, Map()->expTotal[c.level + 1] - c.exp) << "the experience to the next level";
            EXPECT_GT(c.expNext, 0);
            // This holds both ways: in a marked fixture every party member is one point short, in
            // an unmarked one nobody is.
            EXPECT_EQ(c.expNext == 1, f.nearLevelUp) << "one point short of a level-up, or a whole level";
        }

        // Turn to the object, press, and the event opens with its first talk.
        ASSERT_TRUE(Hold({gamekey::kUp}, 1));
        ASSERT_TRUE(Frames(2));
        EXPECT_EQ(Object(0).facing, 0);
        // Drops what was shown so far, so that the set compared below holds only what the press
        // brings up.
        TakeShown();
        ASSERT_TRUE(Press());
        ASSERT_TRUE(Until([] { return Map()->messageTextState.pageComplete == 1; }, 200));
        EXPECT_EQ(TakeShown(), std::set<int>{f.firstMessage});
    }
}

TEST_F(SaveFixtures, TheInnFixturesPayOrNotAndTheEndingFixtureEnds) {
    const std::filesystem::path dir = statetest::FreshDir("fixtures");
    const std::string command =
        std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata --fixtures '" + dir.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        const char* file;
        int goldAfter;
    };
    for (const Case c : {Case{"save0002.dat", 14}, Case{"save0003.dat", 0}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Continue(dir / c.file));
        ASSERT_TRUE(Hold({gamekey::kUp}, 1));
        ASSERT_TRUE(Press());
        ASSERT_TRUE(ReadTalk(1));
        // Gold is compared only after the player has control again and the window is closed, since
        // the event may still be running before that.
        ASSERT_TRUE(Until([] { return Map()->playerControl == 1 && Windows().messageState == 0; }, 600));
        EXPECT_EQ(Map()->gold, c.goldAfter);
    }
    ASSERT_TRUE(Continue(dir / "save0008.dat"));
    ASSERT_TRUE(Hold({gamekey::kUp}, 1));
    ASSERT_TRUE(Press());
    ASSERT_TRUE(TurnPagesUntilEndPicture());
}

}  // namespace
