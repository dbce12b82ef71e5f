#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/Game.h"
#include "battle/BattleCodes.h"
#include "fuzz/entries/GameSoak.h"
#include "platform/Process.h"
#include "state/BattleSceneEntity.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"

// The short soaks: a few hundred frames from a new game, and from two saved games; the long ones, from
// every fixture save, run in make fuzz.
namespace {

namespace fs = std::filesystem;

constexpr int kItemShopSlot = 7;
constexpr int kCaveLordSlot = 4;  // the party stands before the cave's lord, whose battle opens at a press
constexpr int kCaveLordFormation = 80;

// A copy of the game folder with the fixture saves of these slots only; removed with the object.
class SoakFolder {
public:
    explicit SoakFolder(std::initializer_list<int> slots) : folder_(platform::MakeTempFolder("selvo-soak-")) {
        fs::copy(SELVO_GAME_DIR, folder_, fs::copy_options::recursive);
        const std::string fixtures =
            std::string(SELVO_TOOLS_DIR) + "/selvo-mkdata --fixtures '" + folder_.string() + "'";
        made_ = std::system(fixtures.c_str()) == 0;
        for (int slot = 1; slot <= 16; ++slot) {
            if (std::find(slots.begin(), slots.end(), slot) != slots.end()) continue;
            char name[32];
            std::snprintf(name, sizeof name, "save%04d.dat", slot);
            fs::remove(folder_ / name);
        }
    }
    ~SoakFolder() { fs::remove_all(folder_); }
    bool Made() const { return made_; }
    std::string Path() const { return folder_.string(); }

private:
    fs::path folder_;
    bool made_ = false;
};

// The command window and the battle as they stood when first frozen, put back after every frame: no key
// can change anything any more, as in a soft lock.
struct FrozenBattle {
    WindowState windows;
    BattleTurnArea turn;
    PartyBattler party[kPartySlotCount];
    int32_t commands[kPartySlotCount];
    int32_t poses[kPartySlotCount];

    void Restore(MapSceneEntity& map, BattleSceneEntity& battle) const {
        map.windowState = windows;
        map.roundActive = 0;
        map.battleMenuDisplayFlag = 0;
        map.commandMenuFlags[0] = map.commandMenuFlags[1] = 0;
        battle.turnArea = turn;
        for (int k = 0; k < kPartySlotCount; ++k) {
            battle.party[k] = party[k];
            map.battleCommand[k] = commands[k];
            map.partyPoseAux[k] = poses[k];
        }
    }
};

}  // namespace

TEST(GameSoak, RandomKeysKeepTheWorldInsideItsTables) {
    const fuzzentry::SoakResult result = fuzzentry::RunGameSoak(SELVO_GAME_DIR, 20261219, 400);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.framesRun, 400);
    EXPECT_EQ(result.starts, 1);
    EXPECT_NE(result.reach.scenes & (1u << scene::kTitle), 0u) << "the title ran";
}

// Each save is a start of its own, a game as fresh as a new process: the same save twice fights the same
// battle twice (a question the first game left open must not hold the second one's back).
TEST(GameSoak, EverySaveFileIsAStartOfItsOwnGame) {
    const SoakFolder folder({kCaveLordSlot, kItemShopSlot});
    ASSERT_TRUE(folder.Made());
    fs::copy_file(fs::path(folder.Path()) / "save0004.dat", fs::path(folder.Path()) / "save0012.dat");
    fuzzentry::SoakOptions options;
    options.newGame = false;
    const fuzzentry::SoakResult result =
        fuzzentry::RunGameSoakFromEveryStart(folder.Path(), 7, 1800, options);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.framesRun, 1800);
    ASSERT_EQ(result.perStart.size(), 3u);
    const char* const names[] = {"slot 4", "slot 7", "slot 12"};
    for (int k = 0; k < 3; ++k) {
        const fuzzentry::SoakStart& start = result.perStart[k];
        SCOPED_TRACE(start.name);
        EXPECT_EQ(start.name, names[k]);
        EXPECT_NE(start.reach.scenes & (1u << scene::kMap), 0u) << "the saved game went on on its map";
        if (k == 1) continue;
        EXPECT_GE(start.reach.battles, 1) << "the cave's lord fought: " << start.reach.Describe();
        EXPECT_NE(start.reach.menuStates & (1u << battle::kMenuCommand), 0u)
            << "commands chosen: " << start.reach.Describe();
    }
}

TEST(GameSoak, AGameThatNoKeyMovesIsReportedWithItsSeedAndFrame) {
    const SoakFolder folder({kCaveLordSlot});
    ASSERT_TRUE(folder.Made());
    std::optional<FrozenBattle> frozen;
    fuzzentry::SoakOptions options;
    options.newGame = false;
    options.stuckFrames = 300;
    options.afterFrame = [&frozen](Game& game) {
        MapSceneEntity& map = *game.pMapScene;
        BattleSceneEntity& battle = *game.pBattleScene;
        if (!frozen) {
            if (map.SceneId != scene::kBattle || map.formationId != kCaveLordFormation ||
                map.windowState.menuState != battle::kMenuCommand)
                return;
            FrozenBattle now{map.windowState, battle.turnArea, {}, {}, {}};
            for (int k = 0; k < kPartySlotCount; ++k) {
                now.party[k] = battle.party[k];
                now.commands[k] = map.battleCommand[k];
                now.poses[k] = map.partyPoseAux[k];
            }
            frozen = now;
        }
        frozen->Restore(map, battle);
    };
    const fuzzentry::SoakResult result =
        fuzzentry::RunGameSoakFromEveryStart(folder.Path(), 11, 2000, options);
    ASSERT_TRUE(frozen.has_value()) << "the lord's battle never opened its command window";
    EXPECT_NE(result.failure.find("seed 11, slot 4, frame "), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find("stuck since frame "), std::string::npos) << result.failure;
    EXPECT_NE(result.failure.find("menuState 5"), std::string::npos) << result.failure;
    EXPECT_LT(result.framesRun, 2000);
}

// The long soak's report names what it never reached, bit by bit, so that a gap shows at once.
TEST(GameSoak, TheReportNamesWhatWasNotReached) {
    fuzzentry::SoakReach nothing;
    EXPECT_EQ(
        nothing.Missing(),
        "title map field-menu pages[0] pages[1] pages[2] pages[3] pages[4] pages[5] pages[6] pages[7] "
        "pages[8] shop inn battles commands[0] commands[1] commands[2] commands[3] commands[4] commands[5] "
        "targets[0] targets[1] targets[2] targets[3] help-window victories escapes defeats drops-page "
        "level-up-page end-picture");

    fuzzentry::SoakReach most;
    most.scenes = (1u << scene::kTitle) | (1u << scene::kMap) | (1u << scene::kBattle);
    most.fieldMenu = most.shop = most.inn = most.helpWindow = true;
    most.fieldMenuPages = 0x1FF & ~(1u << 7);
    most.battles = 3;
    most.battleCommands = 0x3F & ~(1u << battle::kCommandRow);
    most.targets = 0xF;
    most.victories = most.defeats = 1;
    most.dropsPage = most.levelUpPage = most.endPicture = true;
    EXPECT_EQ(most.Missing(), "pages[7] commands[4] escapes");

    most.fieldMenuPages = 0x1FF;
    most.battleCommands = 0x3F;
    fuzzentry::SoakReach escaped;
    escaped.escapes = 1;
    most.Add(escaped);
    EXPECT_EQ(most.Missing(), "") << "two runs together reached everything";
}
