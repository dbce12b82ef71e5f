/*
 * Applies the settings of map ids through CDungeon and checks what reaches the map scene, the
 * runtime state and the sound streams. The first test goes through ids 899 to 918, among them some
 * without settings, which must change nothing. The second makes moves between two maps and looks
 * at which stream is marked for rewinding.
 */
#include "field/CDungeon.h"
#include "media/COggVStm.h"
#include "media/CXa2.h"
#include "tests/field/map/MapTestSupport.h"

// The settings of each map id: encounters, backdrop group and music, with the rewind of a new track.
namespace {

using maptest::FieldFixture;

class MapSettings : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        // Gives the sound object the same system whose runtime state the tests set and read.
        game->pSound->pSystem = game->pSystem;
        runtime().soundMode = 2;
        runtime().soundFailed = 0;
    }
    RuntimeState& runtime() { return game->pSystem->runtime; }
    void ClearRewinds() {
        for (OggStreamSlot& slot : g_oggStreams) slot.rewindPending = 0;
    }
};

TEST_F(MapSettings, EachMapIdHasItsEncountersBackdropAndTrack) {
    constexpr int kKept = -1;
    const struct {
        int mapId;
        int encounters, group, track;  // kKept: the values from before stay
    } table[] = {
        {899, kKept, kKept, kKept},
        {900, 1, 1, 5},
        {901, 0, 0, 6},
        {902, 0, 0, 6},
        {903, 0, 0, 6},
        {904, 0, 0, 6},
        {905, 0, 0, 6},
        {906, 1, 1, 5},
        {907, 0, 0, 6},
        {908, kKept, kKept, kKept},
        {909, kKept, kKept, kKept},
        {910, 1, 2, 11},
        {911, 1, 2, 11},
        {912, 1, 2, 11},
        {913, 1, 2, 11},
        {914, 1, 3, 11},
        {915, 1, 3, 11},
        {916, 1, 3, 11},
        {917, 1, 1, 5},
        {918, kKept, kKept, kKept},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "map " << t.mapId);
        // 7 and 9 appear in no row of the table, so a value that was kept can be told from one
        // that was written.
        map->encountersOn = 7;
        map->backdropGroup = 7;
        runtime().bgmTrack = 9;
        map->mapChanged = 1;
        map->mapHeader.fadeInOn = 0;
        map->playerControl = 0;
        // The result is 1 for ids without settings too, so it does not tell whether anything was
        // applied.
        EXPECT_EQ(CDungeon().ApplyMapSettings(t.mapId), 1);
        const bool kept = t.track == kKept;
        EXPECT_EQ(map->encountersOn, kept ? 7 : t.encounters);
        EXPECT_EQ(map->backdropGroup, kept ? 7 : t.group);
        EXPECT_EQ(runtime().bgmTrack.load(), kept ? 9 : t.track);
        // Without settings the change stays pending, and neither the fade-in nor the player's
        // control is switched on.
        EXPECT_EQ(map->mapChanged, kept ? 1 : 0);
        EXPECT_EQ(map->mapHeader.fadeInOn, kept ? 0 : 1);
        EXPECT_EQ(map->playerControl, kept ? 0 : 1);
    }
}

TEST_F(MapSettings, ANewTrackStartsFromItsBeginningAndTheSameTrackPlaysOn) {
    const struct {
        const char* what;
        int from, to;
        int restartPending;
        int rewoundTrack;  // -1: none
    } moves[] = {
        {"field to field, one track", 900, 906, 0, -1},
        {"field to town, a new track", 906, 901, 0, 6},
        {"town to inn, one track", 901, 902, 0, -1},
        {"a restart asked for rewinds even the same track", 901, 902, 1, 6},
        {"cave to tower, one track", 913, 914, 0, -1},
        {"a map without settings keeps the music", 906, 908, 0, -1},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        CDungeon().ApplyMapSettings(m.from);
        // Arriving on the first map may itself have marked a rewind, and only the second move is
        // to be judged.
        ClearRewinds();
        // Has to follow the first call, since applying a map's settings clears this flag.
        runtime().bgmRestartPending = m.restartPending;
        map->mapChanged = 1;
        CDungeon().ApplyMapSettings(m.to);
        // The track number is the index of its stream. From 906 to 901 the track goes from 5 to 6,
        // so slot 6 alone is marked.
        for (int t = 0; t < 64; ++t)
            EXPECT_EQ(g_oggStreams[t].rewindPending.load(), t == m.rewoundTrack ? 1 : 0) << t;
        if (m.to != 908) {
            EXPECT_EQ(runtime().bgmRestartPending, 0);
        }
    }
}

}  // namespace
