/*
 * Runs CReSur's Reload and ReloadLeaderSheet against a real Game, with recording callbacks in
 * place of the picture, glyph page and ascii loaders, so no file is read and the order of requests
 * can be compared as text. The load advances one step a call through the global g_textureLoadStep,
 * and map->textureLoadPending tells whether it is still going on. Both outlive a call, so each
 * case must start from known values of them. A case sets names, party or font, calls, then takes
 * the recorded events. Names loaded are checked through map->LoadedTextureNames.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/System.h"
#include "media/CReSur.h"
#include "state/MapSceneEntity.h"

namespace {

// What the staged load asked for, in order: "png 12", "ascii 1", "page 424 26 9 1".
struct Recorder {
    std::vector<std::string> events;
    // Full paths, data root included, one for each picture request. Take leaves them alone, so
    // they pile up until a case clears them.
    std::vector<std::u16string> paths;
    // The picture callback erases the slot as it fails it, so the next request for the same slot
    // succeeds.
    std::set<int> failOnce;  // slots whose next load fails

    // Hands over the events and leaves the list empty, so the next comparison sees only later
    // requests.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

std::string Png(int slot) {
    return "png " + std::to_string(slot);
}
std::string Page(int slot, int h, int w, int face) {
    return "page " + std::to_string(slot) + " " + std::to_string(h) + " " + std::to_string(w) + " " +
           std::to_string(face);
}
// Both ends are included: Pngs(420, 423) gives four events.
std::vector<std::string> Pngs(int first, int last) {
    std::vector<std::string> v;
    for (int i = first; i <= last; ++i) v.push_back(Png(i));
    return v;
}
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Clears all 36 units first, so no tail of a longer old name stays behind. The copy has no bound
// of its own: a name may have at most 35 units to keep its closing zero.
void SetName(char16_t (&entry)[36], const std::u16string& name) {
    std::fill(std::begin(entry), std::end(entry), u'\0');
    std::copy(name.begin(), name.end(), entry);
}

// The fixed length 16 is 4 for "grp\", 3 for "img", 5 digits and 4 for ".png", so i must stay
// within five digits: 37 gives grp\img00037.png.
std::u16string ListName(int i) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "grp\\img%05d.png", i);
    return std::u16string(buf, buf + 16);
}

class StagedLoad : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>();
        g_pGame = game.get();
        map = game->pMapScene;
        system = game->pSystem;
        // The cast makes SetName clear and fill the first 36 units of dataRoot, which must be at
        // least that long.
        SetName(reinterpret_cast<char16_t(&)[36]>(system->runtime.dataRoot), u"/data/");
        system->runtime.fontFace = 1;
        for (int i = 0; i < CReSur::kListSlots; ++i) SetName(map->ResourceNameTable[i], ListName(i));
        map->textureLoadPending = 1;
        map->partyCount = 0;  // no leader sheet unless a case sets a party
        g_textureLoadStep = 0;
        CReSur::SetSlotSources({
            [this](int slot, const char16_t* path) {
                rec.events.push_back(Png(slot));
                rec.paths.emplace_back(path);
                // erase returns 1 for a slot listed in failOnce, which makes this load fail, and 0
                // for the others.
                return rec.failOnce.erase(slot) == 0;
            },
            [this](int h, int w, int face, int slot) {
                // The callback gets the slot last, while the event text puts it first.
                rec.events.push_back(Page(slot, h, w, face));
                return true;
            },
            [this](int kind) {
                rec.events.push_back("ascii " + std::to_string(kind));
                return true;
            },
        });
    }
    void TearDown() override {
        // The callbacks hold this fixture's address and serve every CReSur object, so they must be
        // gone before the fixture is.
        CReSur::SetSlotSources({});
        g_textureLoadStep = 0;
        game->Release();
        g_pGame = nullptr;
    }

    // A party whose first present member is `leader` (the members before it are absent).
    void Party(std::initializer_list<int> members, std::initializer_list<int> absent) {
        // Absent flags are only set here, never cleared, so a second call does not bring an absent
        // member back.
        map->partyCount = static_cast<int>(members.size());
        int p = 0;
        for (int c : members) map->roster[p++] = c;
        for (int c : absent) map->characterAbsent[c] = 1;
    }

    std::unique_ptr<Game> game;
    MapSceneEntity* map = nullptr;
    System* system = nullptr;
    Recorder rec;
};

}  // namespace

// Step n asks for list slots 10n to 10n + 9, as far as they exist, then for page 424 + n: step 16
// gives pictures 160 to 169 and page 440. Pictures end within step 42, which has only 420 to 423,
// and steps 43 to 95 make a page alone.
TEST_F(StagedLoad, EachStepFillsItsSlotsThenItsGlyphPage) {
    struct Case {
        int step;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, Join(Pngs(0, 9), {"ascii 1", "ascii 2", Page(424, 26, 9, 1)})},
        {1, Join(Pngs(10, 19), {Page(425, 26, 9, 1)})},
        {16, Join(Pngs(160, 169), {Page(440, 26, 9, 1)})},
        {18, Join(Pngs(180, 189), {Page(442, 26, 9, 1)})},
        {41, Join(Pngs(410, 419), {Page(465, 26, 9, 1)})},
        {42, Join(Pngs(420, 423), {Page(466, 26, 9, 1)})},
        {43, {Page(467, 26, 9, 1)}},
        {95, {Page(519, 26, 9, 1)}},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Runs the steps between two cases. The count never goes back, so the cases must stand in
        // rising order.
        while (step < c.step) {
            ASSERT_TRUE(CReSur().Reload(0));
            ++step;
        }
        rec.Take();
        ASSERT_TRUE(CReSur().Reload(0));
        ++step;
        EXPECT_EQ(rec.Take(), c.events);
        EXPECT_EQ(g_textureLoadStep, c.step + 1);
        EXPECT_EQ(map->textureLoadPending, 1);
    }
    // The 97th call does no work and ends the load.
    ASSERT_TRUE(CReSur().Reload(0));
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(g_textureLoadStep, 96);
    EXPECT_EQ(map->textureLoadPending, 0);
    // Every list slot was loaded once, and its name recorded as the one loaded there.
    EXPECT_EQ(rec.paths.size(), 424u);
    // Slots are loaded in rising order without gaps, so the index into paths is the slot number.
    EXPECT_EQ(rec.paths[37], u"/data/grp\\img00037.png");
    EXPECT_EQ(std::u16string(map->LoadedTextureNames[423]), ListName(423));
    EXPECT_EQ(map->LoadedTextureNames[424][0], u'\0');
}

TEST_F(StagedLoad, TheFontChoiceSetsThePageFontAndTheAsciiSheets) {
    struct Case {
        int fontFace;
        std::vector<std::string> tail;
    };
    // Only face 1 draws the ascii sheets. Face 0 has a page font of its own, and 2 and -1 share
    // the remaining one.
    const Case cases[] = {
        {1, {"ascii 1", "ascii 2", Page(424, 26, 9, 1)}},
        {0, {Page(424, 28, 18, 0)}},
        {2, {Page(424, 20, 10, 0)}},
        {-1, {Page(424, 20, 10, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontFace);
        // Both values are put back so that each case runs step 0 again, the one step with the
        // ascii sheets.
        g_textureLoadStep = 0;
        map->textureLoadPending = 1;
        system->runtime.fontFace = c.fontFace;
        ASSERT_TRUE(CReSur().Reload(0));
        EXPECT_EQ(rec.Take(), Join(Pngs(0, 9), c.tail));
    }
}

TEST_F(StagedLoad, NoPictureNameLeavesTheSlotEmpty) {
    SetName(map->ResourceNameTable[37], u"null0000.png");
    // Slot 37 belongs to step 3, so four calls reach it.
    for (int s = 0; s < 4; ++s) ASSERT_TRUE(CReSur().Reload(0));
    const auto events = rec.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), Png(37)), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), Png(36)), 1);
    // The name is recorded as loaded although no load was asked for.
    EXPECT_EQ(std::u16string(map->LoadedTextureNames[37]), u"null0000.png");
}

TEST_F(StagedLoad, AFailingStepKeepsItsNumberAndIsTriedAgain) {
    ASSERT_TRUE(CReSur().Reload(0));
    ASSERT_TRUE(CReSur().Reload(0));
    rec.Take();
    // Slot 25 lies in the middle of step 2, the next one to run.
    rec.failOnce = {25};
    EXPECT_FALSE(CReSur().Reload(0));
    EXPECT_EQ(rec.Take(), Pngs(20, 25));  // the failure stops the step: no glyph page either
    EXPECT_EQ(g_textureLoadStep, 2);
    EXPECT_EQ(map->textureLoadPending, 1);
    EXPECT_TRUE(CReSur().Reload(0));
    // The retry starts at the step's first slot, so 20 to 24 are loaded a second time.
    EXPECT_EQ(rec.Take(), Join(Pngs(20, 29), {Page(426, 26, 9, 1)}));
    EXPECT_EQ(g_textureLoadStep, 3);
}

TEST_F(StagedLoad, ReloadsLoadOnlyChangedNamesAndThenTheLeaderSheet) {
    for (int s = 0; s <= 96; ++s) ASSERT_TRUE(CReSur().Reload(0));
    ASSERT_EQ(map->textureLoadPending, 0);
    Party({2, 5}, {2});
    rec.Take();
    rec.paths.clear();

    struct Case {
        const char* what;
        int mode;
        std::vector<int> changedEntries;
        std::vector<std::string> events;
    };
    // The modes cover different entries: 2 takes 170 but not 200, 3 takes 200 but not 183. The
    // cases build on each other, since a name not loaded stays changed: 183 still differs in the
    // last case, and mode 0 leaves it alone. Slot 184 is loaded each time, even when its name is
    // the same.
    const Case cases[] = {
        {"mode 2, nothing changed", 2, {}, {Png(184)}},
        {"mode 3, nothing changed", 3, {}, {Png(184)}},
        {"mode 2, a tileset changed", 2, {170, 200}, {Png(170), Png(184)}},
        {"mode 3, a shared picture changed", 3, {200, 183}, {Png(200), Png(184)}},
        {"mode 3 never loads past the list slots", 3, {300, 424, 520}, {Png(300), Png(184)}},
        {"mode 0 after the load: the leader only", 0, {}, {Png(184)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int e : c.changedEntries) SetName(map->ResourceNameTable[e], u"scn\\changed0.png");
        EXPECT_TRUE(CReSur().Reload(c.mode));
        EXPECT_EQ(rec.Take(), c.events);
        // The leader sheet is that of character 5, the first present member.
        EXPECT_EQ(rec.paths.back(), u"/data/" + ListName(24 + 5));
        // Reloaded names are remembered, so the same reload finds nothing new.
        EXPECT_TRUE(CReSur().Reload(c.mode));
        rec.Take();
    }
    // The glyph pages were never touched.
    EXPECT_EQ(map->LoadedTextureNames[424][0], u'\0');
}

TEST_F(StagedLoad, ReloadsWaitForTheStagedLoad) {
    ASSERT_TRUE(CReSur().Reload(0));
    rec.Take();
    // Entry 170 belongs to step 17, still to come, so mode 2 leaves it and loads only the leader
    // sheet, without moving the step on.
    SetName(map->ResourceNameTable[170], u"scn\\changed0.png");
    Party({1}, {});
    EXPECT_TRUE(CReSur().Reload(2));
    EXPECT_EQ(rec.Take(), std::vector<std::string>{Png(184)});
    EXPECT_EQ(g_textureLoadStep, 1);
}

TEST_F(StagedLoad, LeaderSheetFollowsThePresentMembers) {
    struct Case {
        const char* what;
        std::vector<int> roster;
        std::vector<int> absent;
        int loadedEntry;  // -1: nothing loaded
    };
    // The first roster member not marked absent leads, and its sheet is entry 24 plus its
    // character number: with 4 absent from {4, 9}, entry 33. Having no leader counts as success.
    const Case cases[] = {
        {"first member present", {4, 9}, {}, 24 + 4},   {"first member absent", {4, 9}, {4}, 24 + 9},
        {"nobody present", {4, 9}, {4, 9}, -1},         {"empty party", {}, {}, -1},
        {"last possible character", {47}, {}, 24 + 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flags set by one case would otherwise hide members of the next: character 4 is absent in
        // the second.
        std::fill(std::begin(map->characterAbsent), std::end(map->characterAbsent), 0);
        map->partyCount = static_cast<int>(c.roster.size());
        for (size_t p = 0; p < c.roster.size(); ++p) map->roster[p] = c.roster[p];
        for (int a : c.absent) map->characterAbsent[a] = 1;
        rec.paths.clear();
        EXPECT_TRUE(CReSur().ReloadLeaderSheet());
        if (c.loadedEntry < 0) {
            EXPECT_TRUE(rec.Take().empty());
        } else {
            EXPECT_EQ(rec.Take(), std::vector<std::string>{Png(184)});
            EXPECT_EQ(rec.paths.back(), u"/data/" + ListName(c.loadedEntry));
            // The name is recorded under the sheet's own entry, not under slot 184 where the
            // picture goes.
            EXPECT_EQ(std::u16string(map->LoadedTextureNames[c.loadedEntry]), ListName(c.loadedEntry));
        }
    }
    // A failing load is the call's result.
    map->partyCount = 1;
    map->roster[0] = 3;
    map->characterAbsent[3] = 0;
    rec.failOnce = {184};
    EXPECT_FALSE(CReSur().ReloadLeaderSheet());
}
