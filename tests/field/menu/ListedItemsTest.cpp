#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "field/CMenuIcDXRules.h"
#include "state/MapSceneEntity.h"

namespace {

using menurules::ForEachListedItem;
using menurules::ListedItem;

// The item lists show the inventory from their scroll position on, three entries a row, never more than
// their window holds and never past the end of the inventory.
TEST(ListedItems, FromTheScrollPositionThreeARowUpToTheWindowAndTheInventoryEnd) {
    struct Case {
        const char* what;
        int count;
        int scroll;
        int most;
        int first;  // the first entry shown, its item id being 1000 + the entry
        int shown;
    };
    const Case cases[] = {
        {"fewer than the window holds", 5, 0, 87, 0, 5},
        {"the window is full", 100, 0, 57, 0, 57},
        {"scrolled down", 100, 30, 66, 30, 66},
        {"scrolled near the end", 100, 90, 87, 90, 10},
        {"scrolled past the end", 10, 12, 87, 0, 0},
        {"an inventory counted beyond its capacity", kInventoryCapacity + 9, kInventoryCapacity - 2, 87,
         kInventoryCapacity - 2, 2},
    };
    auto map = std::make_unique<MapSceneEntity>();
    for (int e = 0; e < kInventoryCapacity; ++e) {
        map->InventoryList[e].itemId = 1000 + e;
        map->inventoryQuantity[e] = e % 99;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->inventoryCount = c.count;
        map->itemListScroll = c.scroll;
        std::vector<ListedItem> listed;
        ForEachListedItem(*map, c.most, [&](const ListedItem& entry) { listed.push_back(entry); });
        ASSERT_EQ(static_cast<int>(listed.size()), c.shown);
        for (int k = 0; k < c.shown; ++k) {
            const int e = c.first + k;
            EXPECT_EQ(listed[k].column, k % 3);
            EXPECT_EQ(listed[k].row, k / 3);
            EXPECT_EQ(listed[k].itemId, 1000 + e);
            EXPECT_EQ(listed[k].quantity, e % 99);
        }
    }
}

}  // namespace
