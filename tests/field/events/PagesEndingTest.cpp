#include <filesystem>
#include <string>

#include "platform/Message.h"

#include "field/CEvent001Tables.h"
#include "state/SceneId.h"
#include "tests/field/events/EventTestSupport.h"

// The object pages that follow the scenario's progress, the talks of the towns, the ending, and the
// warps' two faults: a fade-out that has started always ends in the map change, and a map that cannot
// be loaded leaves nothing of a freed map in use.
namespace {

using eventtest::EventWorld;

class ScenarioPages : public EventWorld {};

TEST_F(ScenarioPages, EachVariableStateSetsItsPages) {
    for (const eventtables::PageRow& row : eventtables::Pages()) {
        SCOPED_TRACE("map " + std::to_string(row.map) + " variable " +
                     std::to_string(row.condition.variable) + " = " + std::to_string(row.condition.value) +
                     " object " + std::to_string(row.object));
        ASSERT_TRUE(Enter(row.map, 48 * 10, 48 * 10, 0));
        Map()->EventVariables[row.condition.variable] = row.condition.value;
        ASSERT_TRUE(Frames(1));
        const ObjectPage& page = Page(row.object);
        if (row.sheet >= 0) {
            EXPECT_EQ(page.sheet, row.sheet);
        }
        if (row.eventParam >= 0) {
            EXPECT_EQ(page.eventParam, row.eventParam);
        }
        if (row.triggerKind >= 0) {
            EXPECT_EQ(page.triggerKind, row.triggerKind);
        }
        if (row.flat >= 0) {
            EXPECT_EQ(page.flat, row.flat);
        }
        if (row.motionKind >= 0) {
            EXPECT_EQ(page.motionKind, row.motionKind);
        }
        if (row.pageFacing >= 0) {
            EXPECT_EQ(page.pageFacing, row.pageFacing);
        }
    }
}

class Talks : public EventWorld {};

TEST_F(Talks, EachTalkShowsItsPagesWhileItsConditionHolds) {
    for (const eventtables::TalkRow& row : eventtables::Talks()) {
        for (const int value : {0, 1}) {
            if (row.condition.variable < 0 && value == 1) continue;
            SCOPED_TRACE("map " + std::to_string(row.map) + " object " + std::to_string(row.object) +
                         " value " + std::to_string(value));
            ASSERT_TRUE(EnterBelow(row.map, row.object));
            if (row.condition.variable >= 0) Map()->EventVariables[row.condition.variable] = value;
            ASSERT_TRUE(Frames(2));
            TakeShown();
            ASSERT_TRUE(Press());
            const bool talks = row.condition.variable < 0 || row.condition.value == value;
            if (!talks) {
                ASSERT_TRUE(Frames(20));
                for (const int shown : TakeShown()) EXPECT_NE(shown, row.message);
                continue;
            }
            ASSERT_TRUE(ReadTalk());
            std::set<int> expected;
            for (int p = 0; p < row.pages; ++p) expected.insert(row.message + p);
            EXPECT_EQ(TakeShown(), expected);
            EXPECT_EQ(Map()->SceneId, scene::kMap);
            EXPECT_EQ(Map()->mapId, row.map);
            // Closed, it can be started again (a walker may have wandered off meanwhile).
            if (Page(row.object).motionKind != 0) continue;
            ASSERT_TRUE(Press());
            ASSERT_TRUE(Frames(12));
            EXPECT_NE(Windows().messageState, 0);
        }
    }
}

class Ending : public EventWorld {};

TEST_F(Ending, TheKingsThanksLeadToTheEndPictureAndANewGameStartsAfresh) {
    ASSERT_TRUE(EnterBelow(eventtables::kTownMap, eventtables::kEndingObject));
    // Before the cave's lord is beaten the king is not there.
    ASSERT_TRUE(Press());
    ASSERT_TRUE(Frames(30));
    EXPECT_EQ(Map()->mapHeader.endRequest, 0);
    EXPECT_EQ(Windows().messageState, 0);

    Map()->EventVariables[eventtables::kEndingVariable] = 1;
    ASSERT_TRUE(Frames(2));
    TakeShown();
    ASSERT_TRUE(Press());
    // Pages are turned as they complete; the last press takes the window down and the fade begins.
    ASSERT_TRUE(TurnPagesUntilEndPicture());
    EXPECT_EQ(TakeShown(), std::set<int>{eventtables::kEndingMessage});
    // The end picture, then the title after two times 182 frames.
    int endFrames = 0;
    while (Map()->SceneId == scene::kEndPicture && endFrames < 1000) {
        ASSERT_TRUE(Frames(1));
        ++endFrames;
    }
    EXPECT_EQ(Map()->SceneId, scene::kTitle);
    EXPECT_GE(endFrames, 2 * 182 - 2);
    EXPECT_LE(endFrames, 2 * 182 + 2);

    // A new game in the same run: a talk in the town stays a talk.
    const auto [x, y] = StartOf(eventtables::kTownMap, 3);
    ASSERT_TRUE(Enter(eventtables::kTownMap, x, y + 48, 0));
    ASSERT_TRUE(Press());
    ASSERT_TRUE(ReadTalk());
    ASSERT_TRUE(Frames(60));
    EXPECT_EQ(Map()->SceneId, scene::kMap);
    EXPECT_EQ(Map()->mapId, eventtables::kTownMap);
    EXPECT_EQ(Map()->mapHeader.endRequest, 0);
}

class WarpFaults : public EventWorld {};

TEST_F(WarpFaults, AFadeOutThatHasStartedEndsInTheMapChange) {
    // The south gate of the town: the trigger is found, then the player steps off it before black.
    const auto [x, y] = StartOf(901, 42);
    ASSERT_TRUE(Enter(901, x, y - 48, 10));
    harness.HoldKeys({gamekey::kDown});
    ASSERT_TRUE(Until([] { return Map()->mapHeader.fadeOutOn == 1; }, 60));
    harness.HoldKeys({});
    // Off the trigger before the screen is black: the party is found on nothing from now on.
    Object(0).worldY = y - 48;
    ASSERT_TRUE(Frames(1));
    EXPECT_EQ(Map()->messageTextState.talkTarget, 0);
    ASSERT_TRUE(Until([] { return Map()->mapId == 900; }, 60));
    EXPECT_EQ(Object(0).worldX, 1056);
    EXPECT_EQ(Object(0).worldY, 96);
    ASSERT_TRUE(Frames(40));
    EXPECT_EQ(Map()->mapHeader.fadeLevel, 0);
    EXPECT_EQ(Map()->playerControl, 1);
}

TEST_F(WarpFaults, AMapThatCannotBeLoadedLeavesNoCellsAndIsReportedOnce) {
    int reports = 0;
    platform::SetMessageSink([&reports](const char16_t*, const char16_t*) { ++reports; });
    // The cave's map file goes missing; the party arrives on the forest's warp into the cave.
    std::filesystem::remove(std::filesystem::path(harness.GameFolder()) / "data" / "map" / "map910_m.dat");
    const auto [x, y] = StartOf(906, 35);
    ASSERT_FALSE(Enter(906, x, y, 0));
    EXPECT_EQ(Map()->mapId, 910);
    ASSERT_TRUE(Frames(120));
    platform::SetMessageSink({});
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Map()->mapHeader.mapCells, nullptr);
    EXPECT_EQ(Map()->mapHeader.fadeLevel, 255);
    EXPECT_EQ(Map()->playerControl, 0);
    EXPECT_EQ(Map()->SceneId, scene::kMap);
}

}  // namespace
