/*
 * Checks AdjustSizingRect on its own, without a window: each case gives it a dragged rectangle and
 * an edge code and compares all four sides of the result.
 */
#include <gtest/gtest.h>

#include "app/WindowProc.h"

TEST(SixteenByNine, DraggedRectanglesKeepTheShape) {
    struct Case {
        const char* what;
        int edge;
        SizingRect dragged;
        // What the frame adds to the client area. The 16:9 shape holds for the client, so 1616 -
        // 16 = 1600 wide gives 900 high, and 900 + 39 = 939 outside.
        int frameWidth, frameHeight;
        SizingRect kept;
    };
    // A side border sets the height and moves the bottom; a top or bottom border sets the width
    // and moves the right side. At a corner the opposite corner stays put: top-left dragged to
    // 1300 x 900 is too narrow, so the width becomes 1600 and left 1280 - 1600 = -320. Halves are
    // cut off, as 1000 * 9 / 16 = 562.5 gives 562.
    const Case cases[] = {
        {"right border to 1600", kSizingRight, {0, 0, 1600, 720}, 0, 0, {0, 0, 1600, 900}},
        {"left border to 1600", kSizingLeft, {-320, 0, 1280, 720}, 0, 0, {-320, 0, 1280, 900}},
        {"bottom border to 900", kSizingBottom, {0, 0, 1280, 900}, 0, 0, {0, 0, 1600, 900}},
        {"top border to 900", kSizingTop, {0, -180, 1280, 720}, 0, 0, {0, -180, 1600, 720}},
        {"bottom-right mostly down: the width follows",
         kSizingBottomRight,
         {0, 0, 1300, 900},
         0,
         0,
         {0, 0, 1600, 900}},
        {"bottom-right mostly right: the height follows",
         kSizingBottomRight,
         {0, 0, 1600, 740},
         0,
         0,
         {0, 0, 1600, 900}},
        {"bottom-left mostly down", kSizingBottomLeft, {-20, 0, 1280, 900}, 0, 0, {-320, 0, 1280, 900}},
        {"bottom-left mostly left", kSizingBottomLeft, {-320, 0, 1280, 740}, 0, 0, {-320, 0, 1280, 900}},
        {"top-left mostly up", kSizingTopLeft, {-20, -180, 1280, 720}, 0, 0, {-320, -180, 1280, 720}},
        {"top-left mostly left", kSizingTopLeft, {-320, -20, 1280, 720}, 0, 0, {-320, -180, 1280, 720}},
        {"top-right mostly up", kSizingTopRight, {0, -180, 1300, 720}, 0, 0, {0, -180, 1600, 720}},
        {"top-right mostly right", kSizingTopRight, {0, -20, 1600, 720}, 0, 0, {0, -180, 1600, 720}},
        {"exactly 16:9 counts as wide", kSizingBottomRight, {0, 0, 1600, 900}, 0, 0, {0, 0, 1600, 900}},
        {"with a window frame", kSizingRight, {0, 0, 1616, 759}, 16, 39, {0, 0, 1616, 939}},
        {"a height that does not divide truncates", kSizingRight, {0, 0, 1000, 100}, 0, 0, {0, 0, 1000, 562}},
        {"edge 0 changes nothing", 0, {0, 0, 1000, 100}, 0, 0, {0, 0, 1000, 100}},
        {"edge 9 changes nothing", 9, {0, 0, 1000, 100}, 0, 0, {0, 0, 1000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function changes the rectangle in place, so it works on a copy and the table stays
        // constant.
        SizingRect rect = c.dragged;
        AdjustSizingRect(c.edge, &rect, c.frameWidth, c.frameHeight);
        EXPECT_EQ(rect.left, c.kept.left);
        EXPECT_EQ(rect.top, c.kept.top);
        EXPECT_EQ(rect.right, c.kept.right);
        EXPECT_EQ(rect.bottom, c.kept.bottom);
    }
}
