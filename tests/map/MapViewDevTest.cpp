#include <cstdlib>

#include "tests/map/MapTestSupport.h"

// Draws one map after a few frames into the file named by SELVO_MAP_VIEW (id,x,y,path); skipped otherwise.
TEST(MapView, DrawsTheNamedMap) {
    const char* spec = std::getenv("SELVO_MAP_VIEW");
    if (spec == nullptr) GTEST_SKIP();
    int id = 0, x = 0, y = 0;
    char path[512] = {};
    ASSERT_EQ(std::sscanf(spec, "%d,%d,%d,%511s", &id, &x, &y, path), 4);
    GameHarness harness;
    ASSERT_TRUE(harness.MakeGameFolder(SELVO_GAME_DIR));
    ASSERT_TRUE(harness.Start());
    ASSERT_TRUE(harness.Step(1));
    ASSERT_TRUE(maptest::EnterMap(id, x, y));
    ASSERT_TRUE(harness.Step(60));
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(harness.ReadPixels(pixels));
    ASSERT_TRUE(maptest::SaveScreenshot(path, pixels));
}
