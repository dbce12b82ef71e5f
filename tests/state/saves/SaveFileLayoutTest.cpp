/*
 * Pins the byte layout of a save file. DistinctWorld fills a live game and, as it assigns each
 * stored field, lists the offset, width and value the file should show; the first test saves that
 * game and checks the bytes against the list. The other tests work on the packed image, taking it
 * through UnpackSaveSlot to see that nothing is lost or mixed up. The stored data runs without
 * alignment: 48 character records of 608 bytes, the inventory from 29184, single values from 30699
 * and the event variables from 30779, in a file of 65536 bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/System.h"
#include "state/CLoadFile.h"
#include "state/MapSceneEntity.h"
#include "state/SaveSlotImage.h"
#include "tests/state/saves/SaveFixtures.h"

namespace {

using savetest::Packed;

// One stored value: where it lies, how wide it is, and what the bytes must read.
struct Stored {
    size_t offset;
    size_t size;
    uint64_t value;
    std::string what;
};

// Every saved field of a live game gets a value no other field has, so a value stored at a
// wrong offset shows. One-byte fields hold values above 255, of which only the low byte is kept.
struct DistinctWorld {
    std::unique_ptr<MapSceneEntity> world = std::make_unique<MapSceneEntity>();
    System system;
    std::vector<Stored> expected;
    // Each step of 0x01010101 changes all four bytes, so shifted or reversed bytes show. The sum
    // wraps, but as the step is odd no value comes back before 2^32 calls.
    uint32_t counter = 0x01020304;

    // Records the expectation and returns the same value for the live field. The first call gives
    // 0x02030405, which must lie in the file as 05 04 03 02.
    int32_t NextInt(size_t offset, const std::string& what) {
        counter += 0x01010101;
        expected.push_back({offset, 4, counter, what});
        return static_cast<int32_t>(counter);
    }
    // The low byte runs from 1 to 255 and is never zero, so a field that was not written cannot
    // pass as a match. The first call records 1 and returns 0x301; the 0x300 must not spill into
    // the next byte.
    int32_t NextByte(size_t offset, const std::string& what) {
        const uint8_t low = static_cast<uint8_t>(1 + expected.size() % 255);
        expected.push_back({offset, 1, low, what});
        return 0x300 + low;
    }

    DistinctWorld() {
        MapSceneEntity& w = *world;
        for (int c = 0; c < 48; ++c) {
            CharacterRecord& ch = w.characters[c];
            // Offsets below are relative to this record. The last spell ends at 70 + 4 * 120 =
            // 550, so the remaining 58 bytes of the 608 are expected to be zero.
            const size_t at = 608 * static_cast<size_t>(c);
            const std::string who = "character " + std::to_string(c) + " ";
            ch.level = NextByte(at + 0, who + "level");
            ch.exp = NextInt(at + 1, who + "exp");
            ch.expNext = NextInt(at + 5, who + "expNext");
            ch.hp = NextInt(at + 9, who + "hp");
            ch.en = NextInt(at + 13, who + "en");
            ch.mp = NextInt(at + 17, who + "mp");
            for (int g = 0; g < 4; ++g) ch.growth[g] = NextByte(at + 21 + g, who + "growth");
            ch.hitRate = NextByte(at + 25, who + "hitRate");
            ch.evade = NextByte(at + 26, who + "evade");
            ch.magicRate = NextByte(at + 27, who + "magicRate");
            ch.magicEvade = NextByte(at + 28, who + "magicEvade");
            ch.critRate = NextByte(at + 29, who + "critRate");
            for (int a = 0; a < 7; ++a) ch.ailments[a] = NextByte(at + 30 + a, who + "ailment");
            ch.weaponItem = NextInt(at + 37, who + "weaponItem");
            for (int a = 0; a < 4; ++a) ch.armourItems[a] = NextInt(at + 41 + 4 * a, who + "armour");
            ch.backRow = NextByte(at + 57, who + "backRow");
            ch.learnt = NextInt(at + 58, who + "learnt");
            ch.listOffset = NextInt(at + 62, who + "listOffset");
            w.spellCount[c] = NextInt(at + 66, who + "spellCount");
            for (int k = 0; k < 120; ++k) w.SpellList[c][k].spellId = NextInt(at + 70 + 4 * k, who + "spell");
            // Neither derived statistics nor entries past 120 are stored.
            ch.maxHp = ch.pow = ch.attackAttr = ch.learnLevel[0] = 0x5A5A;
            w.SpellList[c][120].spellId = w.SpellList[c][0].position = 0x5A5A;
        }
        for (int e = 0; e < 303; ++e) {
            w.InventoryList[e].itemId = NextInt(29184 + 4 * e, "inventory item");
            w.inventoryQuantity[e] = NextByte(30396 + e, "inventory quantity");
        }
        // 0x5A5A marks live values that have no place in the file. If one were written, it would
        // spoil a listed field or count as a non-zero byte elsewhere. Entry 303 is just past the
        // 303 stored ones.
        w.InventoryList[303].itemId = w.inventoryQuantity[303] = w.InventoryList[0].position = 0x5A5A;
        w.inventoryCount = NextInt(30699, "inventoryCount");
        w.mapId = NextInt(30703, "mapId");
        // Pixel positions are stored as cells of 48 pixels.
        const int32_t column = NextInt(30707, "cell column") & 0x00FFFFFF;
        const int32_t row = NextInt(30711, "cell row") & 0x00FFFFFF;
        // Replaces the last two expectations, column then row, with the cell numbers the file
        // holds; a pixel position of 100, say, is stored as 2. Nothing may be added to the list
        // between the two NextInt calls and these lines.
        expected[expected.size() - 2].value = static_cast<uint32_t>(column / 48);
        expected[expected.size() - 1].value = static_cast<uint32_t>(row / 48);
        w.mapObjects[0].worldX = column;
        w.mapObjects[0].worldY = row;
        w.mapObjects[1].worldX = 0x5A5A;
        for (int k = 0; k < 5; ++k) w.roster[k] = NextByte(30715 + k, "roster");
        for (int c = 0; c < 48; ++c) w.characterAbsent[c] = NextByte(30720 + c, "characterAbsent");
        w.gold = NextInt(30768, "gold");
        system.runtime.playFramesLow = static_cast<uint32_t>(NextInt(30772, "play time low word"));
        system.runtime.playFramesHigh = 0xEE334455;  // the top byte has no room in the file
        // Listed by hand because the field is three bytes wide: 55 44 33 at 30776 to 30778,
        // directly before event variable 0.
        expected.push_back({30776, 3, 0x334455, "play time high word"});
        for (int v = 0; v < 2048; ++v) w.EventVariables[v] = NextInt(30779 + 4 * v, "event variable");
        w.SceneId = w.previousMapId = w.windowSkin = w.formationId = 0x5A5A;
    }
};

// Joins size bytes, lowest first, into one number. Each byte is widened to 64 bits before the
// shift, so sizes up to 8 work; the caller must check that the range lies inside the buffer.
uint64_t ReadLe(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
    uint64_t value = 0;
    for (size_t b = 0; b < size; ++b) value |= static_cast<uint64_t>(bytes[offset + b]) << (8 * b);
    return value;
}

TEST(SaveFileLayout, EveryFieldLiesAtItsOffsetAndEveryOtherByteIsZero) {
    DistinctWorld distinct;
    savetest::TempFolder folder;
    const std::filesystem::path file = folder.path() / "save0002.dat";
    CLoadFile loader;
    loader.pMapScene = distinct.world.get();
    loader.pSystem = &distinct.system;
    ASSERT_TRUE(loader.WriteSaveFile(savetest::GamePath(file).c_str(), 1));

    const std::vector<uint8_t> bytes = savetest::ReadBytes(file);
    // Fatal on purpose: the checks below index the buffer and the covered list by fixed offsets.
    ASSERT_EQ(bytes.size(), 65536u);
    // Marks the bytes claimed by a listed field. A byte claimed twice means the list itself
    // overlaps; what stays unmarked must be zero.
    std::vector<bool> covered(bytes.size(), false);
    for (const Stored& field : distinct.expected) {
        SCOPED_TRACE(field.what + " at " + std::to_string(field.offset));
        ASSERT_LE(field.offset + field.size, bytes.size());
        EXPECT_EQ(ReadLe(bytes, field.offset, field.size), field.value);
        for (size_t b = 0; b < field.size; ++b) {
            EXPECT_FALSE(covered[field.offset + b]) << "two fields share byte " << field.offset + b;
            covered[field.offset + b] = true;
        }
    }
    size_t nonZeroElsewhere = 0;
    for (size_t b = 0; b < bytes.size(); ++b) {
        if (!covered[b] && bytes[b] != 0) ++nonZeroElsewhere;
    }
    EXPECT_EQ(nonZeroElsewhere, 0u);
    // The event variables end the stored data at byte 38970.
    EXPECT_TRUE(covered[38970]);
    EXPECT_FALSE(covered[38971]);
}

// Packs, unpacks and packs again. A field that unpacking drops or misplaces changes the second set
// of bytes; one that packing itself leaves out would be missing from both, so a few fields are
// also compared directly.
TEST(SaveFileLayout, UnpackingThePackedBytesGivesTheSameFile) {
    DistinctWorld distinct;
    SaveSlotImage image;
    CaptureSaveSlot(*distinct.world, distinct.system, image);
    const std::vector<uint8_t> bytes = Packed(image);
    SaveSlotImage back{};
    UnpackSaveSlot(bytes.data(), back);
    EXPECT_EQ(Packed(back), bytes);
    EXPECT_EQ(back.playFramesLow, image.playFramesLow);
    // The live value was 0xEE334455; the top byte is lost in packing and must come back as zero.
    EXPECT_EQ(back.playFramesHigh, 0x334455u);
    EXPECT_EQ(back.eventVariables[2047], image.eventVariables[2047]);
}

// The high word of the play time comes from its own three bytes; the low byte of event
// variable 0, which follows them, stays out of it.
TEST(SaveFileLayout, PlayTimeHighWordIgnoresTheFollowingEventVariable) {
    SaveSlotImage image = savetest::ValidImage();
    // 2^40 + 12345 splits into a low word of 12345 and a high word of 256, stored as 00 01 00.
    // Reading four bytes for the high word would take in the 0x7F that follows and give
    // 0x7F000100.
    const uint64_t frames = (uint64_t{1} << 40) + 12345;
    image.playFramesLow = static_cast<uint32_t>(frames);
    image.playFramesHigh = static_cast<uint32_t>(frames >> 32);
    image.eventVariables[0] = 0x7F;
    SaveSlotImage back{};
    UnpackSaveSlot(Packed(image).data(), back);
    EXPECT_EQ((uint64_t{back.playFramesHigh} << 32) | back.playFramesLow, frames);
    EXPECT_EQ(back.eventVariables[0], 0x7F);
}

}  // namespace
