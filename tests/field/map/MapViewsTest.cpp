#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/field/map/MapTestSupport.h"

// Every map of the sample world drawn at an arrival point: without the fade the play area is covered
// with tiles. With SELVO_MAP_VIEW_DIR set, the frames are written there to be looked at.
namespace {

TEST(MapViews, EveryMapCoversThePlayAreaWithTiles) {
    const struct {
        int id, x, y;
    } views[] = {{900, 1056, 96},   {901, 2208, 2736}, {902, 1296, 1536}, {903, 1728, 720},
                 {904, 912, 1248},  {905, 1632, 1248}, {906, 1056, 2160}, {907, 528, 1248},
                 {910, 1488, 3120}, {911, 384, 576},   {912, 2880, 2544}, {913, 2880, 2544},
                 {914, 96, 384},    {915, 2880, 2448}, {916, 816, 2448},  {917, 2112, 960}};
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    ASSERT_TRUE(harness.Step(1));
    const char* dir = std::getenv("SELVO_MAP_VIEW_DIR");
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "map " << v.id);
        ASSERT_TRUE(maptest::EnterMap(v.id, v.x, v.y));
        ASSERT_TRUE(harness.Step(1));
        g_pGame->pMapScene->mapHeader.fadeLevel = 0;  // no need to wait for the fade-in
        g_pGame->pMapScene->mapHeader.fadeInOn = 0;
        ASSERT_TRUE(harness.Step(2));
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(harness.ReadPixels(pixels));
        int covered = 0;
        int total = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 16; x < 1264; ++x) {
                const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * 1280 + x) * 4;
                covered += (p[0] | p[1] | p[2]) > 8 ? 1 : 0;
                ++total;
            }
        }
        EXPECT_GT(covered, total * 9 / 10);
        if (dir != nullptr) {
            ASSERT_TRUE(
                maptest::SaveScreenshot(std::string(dir) + "/map" + std::to_string(v.id) + ".png", pixels));
        }
    }
}

}  // namespace
