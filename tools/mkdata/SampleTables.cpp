/*
 * Turns the sample world's definitions into the data files of the game: binary tables of
 * fixed-size records, text files of six-line records and lists with one line per name. Each
 * builder lays out a slot for every id in its range and then places the definitions by id, so an
 * id without one becomes a zero, blank or placeholder entry and the others keep their places. The
 * ids index the buffers unchecked and must stay below the record counts. WriteSampleTables runs
 * the builders in turn and stops at the first write that fails.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "state/DataFile.h"
#include "tools/mkdata/SampleData.h"
#include "tools/mkdata/SampleWorld.h"
#include "tools/mkdata/Utf16File.h"

namespace {

using mkdata::Utf16File;

using datafile::kRecordBytes;
// The counts are one more than the highest id each table holds: items 0..303 here, then spells
// 0..120, characters 0..47 and talks 0..127. The ranges passed to WriteShortLines in
// WriteSampleTables repeat these limits and must change with them.
constexpr int kItemRecords = 304;
constexpr int kMagicRecords = 121;
constexpr int kCharacterRecords = 48;
constexpr int kTalkRecordsWritten = 128;

// Fills each item's record from byte 64 on; bytes 0..63 stay zero. The fields at 64..74 take one
// byte each, so a value above 255 would lose its high bits, while amount and price are stored as
// 32-bit numbers.
std::vector<uint8_t> ItemTable() {
    std::vector<uint8_t> bytes(kItemRecords * kRecordBytes, 0);
    for (const mkdata::ItemDef& item : mkdata::SampleItems()) {
        const size_t r = static_cast<size_t>(item.id) * kRecordBytes;
        bytes[r + 64] = static_cast<uint8_t>(item.targetKind);
        bytes[r + 65] = static_cast<uint8_t>(item.type);
        bytes[r + 66] = static_cast<uint8_t>(item.weaponCell);
        bytes[r + 67] = static_cast<uint8_t>(item.iconKind);
        bytes[r + 68] = static_cast<uint8_t>(item.attackAttr);
        bytes[r + 69] = static_cast<uint8_t>(item.weakAttr);
        bytes[r + 70] = static_cast<uint8_t>(item.resistAttr);
        bytes[r + 71] = static_cast<uint8_t>(item.immuneAttr);
        bytes[r + 72] = static_cast<uint8_t>(item.discardRule);
        bytes[r + 73] = static_cast<uint8_t>(item.saleClass);
        bytes[r + 74] = static_cast<uint8_t>(item.consumable);
        mkdata::PutI32(bytes, r + 80, item.amount);
        mkdata::PutI32(bytes, r + 84, item.price);
        for (int k = 0; k < kCharacterRecords; ++k) {
            // One byte per character, 1 where the item is barred. For item 22, which character 40
            // alone of the party may use, bytes 96 + 41 to 96 + 44 are 1 and byte 96 + 40 is 0.
            bytes[r + 96 + k] = (item.cannotEquip >> k) & 1;
        }
    }
    return bytes;
}

std::vector<uint8_t> MagicTable() {
    std::vector<uint8_t> bytes(kMagicRecords * kRecordBytes, 0);
    for (const mkdata::SpellDef& spell : mkdata::SampleSpells()) {
        const size_t r = static_cast<size_t>(spell.id) * kRecordBytes;
        bytes[r + 64] = static_cast<uint8_t>(spell.targetKind);
        bytes[r + 65] = static_cast<uint8_t>(spell.type);
        bytes[r + 66] = static_cast<uint8_t>(spell.attr);
        bytes[r + 67] = static_cast<uint8_t>(spell.power);
        bytes[r + 68] = static_cast<uint8_t>(spell.mpCost);
        bytes[r + 69] = static_cast<uint8_t>(spell.enCost);
    }
    return bytes;
}

std::vector<uint8_t> StatsTable() {
    std::vector<uint8_t> bytes(kCharacterRecords * kRecordBytes, 0);
    for (const mkdata::CharacterDef& character : mkdata::SampleCharacters()) {
        const size_t r = static_cast<size_t>(character.id) * kRecordBytes;
        for (int v = 0; v < 16; ++v) {
            // The sixteen values start at byte 0 with no gap, so stats[6], the weapon, lands at
            // byte 24.
            mkdata::PutI32(bytes, r + 4 * v, character.stats[v]);
        }
    }
    return bytes;
}

// A six-line record: a 4-digit header line, then five lines of text.
void AddRecord(Utf16File& file, int number, const std::u16string (&lines)[5]) {
    file.Line(mkdata::Digits(number, 4));
    for (const std::u16string& line : lines) {
        file.Line(line);
    }
}

// Six-line record files carry a line end after the byte-order mark before the first record.
Utf16File RecordFile() {
    Utf16File file;
    file.Units(u"\r\n");
    return file;
}

Utf16File ItemTexts() {
    // The lookup by id lets the loop below go through the ids in order, whatever order SampleItems
    // returns them in. Of two definitions with one id, the later wins.
    std::vector<mkdata::ItemDef> byId(kItemRecords + 1);
    for (const mkdata::ItemDef& item : mkdata::SampleItems()) {
        byId[item.id] = item;
    }
    // Record 0 is unused; item k's description is record k + 1, as the help text reads it.
    Utf16File file = RecordFile();
    const std::u16string none[5] = {u"", u"", u"", u"", u""};
    AddRecord(file, 0, none);
    for (int id = 0; id < kItemRecords; ++id) {
        // Item 1 goes to record 2. An id with no item still writes a full record of five empty
        // lines, which keeps the six-line spacing.
        const std::u16string lines[5] = {byId[id].description, byId[id].effectLine, u"", u"", u""};
        AddRecord(file, id + 1, lines);
    }
    return file;
}

Utf16File MagicTexts() {
    std::vector<mkdata::SpellDef> byId(kMagicRecords + 1);
    for (const mkdata::SpellDef& spell : mkdata::SampleSpells()) {
        byId[spell.id] = spell;
    }
    // Record 0 is unused; spell k's description is record k + 1, as the help text reads it.
    Utf16File file = RecordFile();
    const std::u16string none[5] = {u"", u"", u"", u"", u""};
    AddRecord(file, 0, none);
    for (int id = 0; id < kMagicRecords; ++id) {
        const mkdata::SpellDef& spell = byId[id];
        std::u16string cost;
        // MP is shown if a spell has both costs; a spell with neither gets an empty second line.
        if (spell.mpCost > 0) {
            cost = u"消費ＭＰ　" + mkdata::WideNumber(spell.mpCost);
        } else if (spell.enCost > 0) {
            cost = u"消費ＥＮ　" + mkdata::WideNumber(spell.enCost);
        }
        const std::u16string lines[5] = {spell.description, cost, u"", u"", u""};
        AddRecord(file, id + 1, lines);
    }
    return file;
}

Utf16File TalkTexts() {
    std::vector<mkdata::TalkDef> byId(kTalkRecordsWritten);
    for (const mkdata::TalkDef& talk : mkdata::SampleTalks()) {
        byId[talk.id] = talk;
    }
    Utf16File file = RecordFile();
    for (int id = 0; id < kTalkRecordsWritten; ++id) {
        // Talks are not shifted as items and spells are: talk 18 is record 18. An unused number,
        // or a talk whose first line is empty, gets the placeholder text.
        if (byId[id].lines[0].empty()) {
            const std::u16string quiet[5] = {u"・・・。", u"", u"", u"", u""};
            AddRecord(file, id, quiet);
        } else {
            AddRecord(file, id, byId[id].lines);
        }
    }
    return file;
}

// A short-line table: one line per entry from first to last, each at most maxLength characters
// (a longer line stops the maker: the game would cut it).
bool WriteShortLines(const std::filesystem::path& dataDir, std::u16string_view dataName,
                     const std::vector<std::u16string>& entries, int first, int last, size_t maxLength) {
    Utf16File file;
    for (int e = first; e <= last; ++e) {
        // Numbers past the end of the list give empty lines, so the file has last - first + 1
        // lines even when the list is short.
        const std::u16string line = e < static_cast<int>(entries.size()) ? entries[e] : std::u16string();
        // The length is counted in UTF-16 units. The check comes before WriteDataFile, so a line
        // that is too long leaves this file unwritten.
        if (line.size() > maxLength) {
            std::fprintf(stderr, "selvo-mkdata: line %d of %s is longer than %zu characters\n", e,
                         platform::ToUtf8(dataName).c_str(), maxLength);
            return false;
        }
        file.Line(line);
    }
    return mkdata::WriteDataFile(dataDir, dataName, file.Bytes());
}

std::vector<std::u16string> ItemNameLines() {
    std::vector<std::u16string> names(kItemRecords);
    for (const mkdata::ItemDef& item : mkdata::SampleItems()) {
        names[item.id] = item.name;
    }
    return names;
}

std::vector<std::u16string> MagicNameLines() {
    std::vector<std::u16string> names(kMagicRecords);
    for (const mkdata::SpellDef& spell : mkdata::SampleSpells()) {
        names[spell.id] = spell.name;
    }
    return names;
}

std::vector<std::u16string> CharacterNameLines() {
    std::vector<std::u16string> names(kCharacterRecords);
    for (const mkdata::CharacterDef& character : mkdata::SampleCharacters()) {
        names[character.id] = character.name;
    }
    return names;
}

}  // namespace

bool WriteSampleTables(const std::filesystem::path& dataDir) {
    using mkdata::WriteDataFile;
    using mkdata::WriteNameList;
    // The && chain builds and writes one file at a time; after a failure the files before it
    // remain and none after it is tried. A list that starts at 1 leaves out entry 0, so the first
    // line of its file is entry 1.
    return WriteDataFile(dataDir, u"sys\\item0003.dat", ItemTable()) &&
           WriteDataFile(dataDir, u"sys\\magi0001.dat", MagicTable()) &&
           WriteDataFile(dataDir, u"sys\\stat0002.dat", StatsTable()) &&
           WriteDataFile(dataDir, u"sys\\item0001.txt", ItemTexts().Bytes()) &&
           WriteDataFile(dataDir, u"sys\\magi0001.txt", MagicTexts().Bytes()) &&
           WriteDataFile(dataDir, u"scn\\talk0000.txt", TalkTexts().Bytes()) &&
           WriteShortLines(dataDir, u"sys\\name0003.txt", CharacterNameLines(), 0, 47, 8) &&
           WriteShortLines(dataDir, u"sys\\sys_0000.txt", mkdata::SampleSystemTexts(), 1, 119, 16) &&
           WriteShortLines(dataDir, u"sys\\item0000.txt", ItemNameLines(), 1, 303, 10) &&
           WriteShortLines(dataDir, u"sys\\magi0000.txt", MagicNameLines(), 1, 120, 10) &&
           WriteShortLines(dataDir, u"sys\\mons0000.txt", mkdata::SampleMonsterNames(), 1, 351, 10) &&
           WriteNameList(dataDir, u"grp\\grp_0003.txt", mkdata::SampleGraphicNames()) &&
           WriteNameList(dataDir, u"scn\\scn000_1.txt", mkdata::SampleTilesetNames()) &&
           WriteNameList(dataDir, u"scn\\scn000_2.txt", mkdata::SampleSharedImageNames());
}
