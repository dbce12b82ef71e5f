#include <utility>
#include <vector>

#include "tests/field/map/MapTestSupport.h"

// The map scene's depth order against a reference Shell sort of (object, key) pairs with the gaps
// 121, 40, 13, 4, 1; within one gap a pair moves down only past strictly greater keys.
namespace {

std::vector<std::pair<int, int>> ReferenceShellSort(std::vector<std::pair<int, int>> pairs) {
    const int n = static_cast<int>(pairs.size());
    for (int gap : {121, 40, 13, 4, 1}) {
        for (int i = gap; i < n; ++i) {
            for (int j = i; j >= gap && pairs[j - gap].second > pairs[j].second; j -= gap) {
                std::swap(pairs[j - gap], pairs[j]);
            }
        }
    }
    return pairs;
}

using maptest::FieldFixture;

class DepthSort : public FieldFixture {};

TEST_F(DepthSort, OrdersByWorldYAsTheReferenceShellSort) {
    const struct {
        const char* what;
        int modulo;  // worldY of object k comes from k through this many distinct keys
        int stride;
    } cases[] = {
        {"all equal", 1, 0}, {"few distinct keys", 7, 131}, {"many keys", 251, 97}, {"descending", 1000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildOpenMap(40, 30);
        PlaceAllAway();
        PutPlayer(20, 15);
        for (int k = 1; k < kMapObjectCount; ++k) {
            Object(k).worldY = c.stride < 0 ? 48 * (kMapObjectCount - k) : 48 * ((k * c.stride) % c.modulo);
            Object(k).worldX = -10000;
            Object(k).stepProgress = 48;
        }
        Hold(0);
        game->RunMapScene();
        std::vector<std::pair<int, int>> pairs;
        for (int k = 0; k < kMapObjectCount; ++k) pairs.push_back({k, Object(k).worldY});
        const std::vector<std::pair<int, int>> reference = ReferenceShellSort(pairs);
        for (int k = 0; k < kMapObjectCount; ++k) {
            ASSERT_EQ(Object(k).drawOrderObject, reference[k].first) << "position " << k;
            ASSERT_EQ(Object(k).drawOrderKey, reference[k].second);
            if (k > 0) {
                ASSERT_LE(Object(k - 1).drawOrderKey, Object(k).drawOrderKey);
            }
        }
    }
}

}  // namespace
