#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameHarness.h"
#include "state/MapSceneEntity.h"
#include "state/SceneId.h"
#include "tools/mkdata/SampleStages.h"
#include "tools/play/PlayRun.h"
#include "tools/play/PlayScript.h"

// The kept whole-game script, replayed as selvo-play replays it: from a new game through the town, the
// fields and the dungeons, the battles on the way, both bosses, the captives and the king to the end
// picture and back to the title. Its header says the party's gold and levels at the end picture; the
// replay must meet them exactly, so that a change to the game's rules or to the sample data that plays
// the game differently is seen here (selvo-autoplay then plays it again and writes the script anew).
namespace {

namespace fs = std::filesystem;

constexpr char kExpectation[] = "# at the end picture: ";

struct Party {
    int gold = 0;
    std::vector<int> levels;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "gold G levels L40 L41 L42 L43 L44" from the script's header.
bool ReadExpectation(const std::string& script, Party* party) {
    const size_t at = script.find(kExpectation);
    if (at == std::string::npos) return false;
    std::istringstream line(script.substr(at + sizeof kExpectation - 1, script.find('\n', at) - at));
    std::string word;
    line >> word >> party->gold >> word;
    if (word != "levels") return false;
    for (int level = 0; line >> level;) party->levels.push_back(level);
    return party->levels.size() == static_cast<size_t>(mkdata::kStageMembers);
}

TEST(WholeGame, ThePlaythroughScriptReachesTheEndPicture) {
    const std::string text =
        ReadText(fs::path(SELVO_SOURCE_DIR) / "tools" / "play" / "scripts" / "playthrough.txt");
    PlayScript script;
    std::string error;
    ASSERT_TRUE(ParsePlayScript(text, &script, &error)) << error;
    ASSERT_TRUE(script.seeded) << "the script replays only with its seed";
    ASSERT_TRUE(script.fast);
    Party expected;
    ASSERT_TRUE(ReadExpectation(text, &expected)) << "the header names the party at the end picture";

    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    const fs::path shots = fs::path(harness.GameFolder()) / "shots";
    fs::create_directories(shots);

    // The end request clears the world as the end picture begins: the party is taken from the frame before.
    Party last;
    int endPictureFrame = 0;
    int titleFrame = 0;
    const int code = RunPlayScript(harness, script, shots, [&](int frame) {
        const MapSceneEntity* map = g_pGame->pMapScene;
        if (map->SceneId == scene::kMap && endPictureFrame == 0) {
            last.gold = map->gold;
            last.levels.clear();
            for (const int c : mkdata::kStageCharacters) last.levels.push_back(map->characters[c].level);
        }
        if (map->SceneId == scene::kEndPicture && endPictureFrame == 0) endPictureFrame = frame;
        if (map->SceneId == scene::kTitle && endPictureFrame != 0 && titleFrame == 0) titleFrame = frame;
    });
    EXPECT_EQ(code, 0);
    ASSERT_GT(endPictureFrame, 0) << "the end picture never came";
    EXPECT_GT(titleFrame, endPictureFrame) << "the end picture leads back to the title";
    EXPECT_EQ(last.gold, expected.gold);
    EXPECT_EQ(last.levels, expected.levels);
    // Every member ends at least at the level the first boss's stage names (one who fell in a boss's
    // battle misses its experience), the party at the last boss's.
    const mkdata::Stage& lastBoss = mkdata::kStages[std::size(mkdata::kStages) - 1];
    int highest = 0;
    for (size_t k = 0; k < last.levels.size(); ++k) {
        highest = std::max(highest, last.levels[k]);
        for (const mkdata::Stage& stage : mkdata::kStages) {
            if (stage.boss) {
                EXPECT_GE(last.levels[k], stage.level[k]) << "member " << k;
                break;
            }
        }
    }
    EXPECT_GE(highest, lastBoss.level[0]);
    for (const auto& [frame, name] : script.shots) {
        EXPECT_TRUE(fs::exists(shots / name)) << name;
    }
}

}  // namespace
