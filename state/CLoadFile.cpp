#include "state/CLoadFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/Game.h"
#include "state/DataFile.h"
#include "state/MapSceneEntity.h"

namespace {

constexpr char16_t kCr = 0x000D;
constexpr char16_t kLf = 0x000A;
constexpr size_t kNameLineUnits = 18;  // 16 characters and CR LF

// The 16-bit units of a text file from byteOffset on; a trailing odd byte is not a unit.
struct TextUnits {
    std::vector<char16_t> units;
};

// A text file is read whole up to a generous limit over what its table can take (`usableUnits`
// units after the leading bytes): past it the file is refused with a message, so that a damaged file,
// or a link to an endless device, costs a bounded read.
constexpr size_t kLimitTimesUsable = 16;
constexpr size_t kSmallestLimit = size_t{1} << 20;

// `quiet`: a file that cannot be read shows nothing.
bool ReadTextUnits(const char16_t* path, size_t byteOffset, size_t usableUnits, TextUnits& out,
                   bool quiet = false) {
    const size_t limit = std::max(kLimitTimesUsable * (byteOffset + 2 * usableUnits), kSmallestLimit);
    std::vector<uint8_t> bytes;
    if (!datafile::ReadBytes(path, bytes, limit + 1)) {
        if (!quiet) datafile::ShowNotFound(path);
        return false;
    }
    if (bytes.size() > limit) {
        if (!quiet) datafile::ShowTooLarge(path);
        return false;
    }
    out.units.clear();
    for (size_t at = byteOffset; at + 1 < bytes.size(); at += 2) {
        out.units.push_back(static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return true;
}

// The next line of a unit stream from at: its start and length before the CR LF; at moves past
// the CR LF, or to the end for a last line without a line end.
struct Line {
    size_t start;
    size_t length;
};

Line NextLine(const std::vector<char16_t>& units, size_t& at) {
    const size_t start = at;
    for (size_t i = at; i + 1 < units.size(); ++i) {
        if (units[i] == kCr && units[i + 1] == kLf) {
            at = i + 2;
            return {start, i - start};
        }
    }
    at = units.size();
    return {start, units.size() - start};
}

// Each line goes into one slot with its CR LF, so a slot holds at most W-2 characters. A longer
// line keeps its leading W-2 characters and a CR LF in its slot, and the rest of it up to its line
// end is skipped, so it never spills into the next entries. A last line without a line end is
// taken as if it had one. Entries past the end of the file keep what they held.
template <int N, int W>
void FillShortTable(const TextUnits& file, ShortTextTable<N, W>& table, int first, int last) {
    size_t at = 0;
    for (int e = first; e <= last && at < file.units.size(); ++e) {
        const Line line = NextLine(file.units, at);
        const size_t kept = std::min(line.length, static_cast<size_t>(W - 2));
        char16_t* slot = table.text[e];
        std::copy_n(file.units.begin() + static_cast<std::ptrdiff_t>(line.start), kept, slot);
        slot[kept] = kCr;
        slot[kept + 1] = kLf;
        table.length[e] = static_cast<int32_t>(kept);
    }
}

template <int N, int W>
bool LoadShortTable(const char16_t* path, ShortTextTable<N, W>& table, int first, int last = N - 1) {
    TextUnits file;
    if (!ReadTextUnits(path, 2, static_cast<size_t>(last - first + 1) * W, file)) {
        return false;
    }
    FillShortTable(file, table, first, last);
    return true;
}

// Records of six lines: a record ends after its sixth CR LF or after 800 units, whichever comes
// first; the next record starts with the next unit. Records past the end of the file keep what
// they held, and a record cut off by the end of the file keeps its old units beyond the cut.
bool LoadLongTable(const char16_t* path, char16_t (*records)[kLongTextUnits], int recordCount) {
    TextUnits file;
    if (!ReadTextUnits(path, 6, static_cast<size_t>(recordCount) * kLongTextUnits, file)) {
        return false;
    }
    size_t at = 0;
    const size_t end = file.units.size();
    for (int r = 0; r < recordCount && at < end; ++r) {
        char16_t* record = records[r];
        int lineEnds = 0;
        for (int pos = 0; pos < kLongTextUnits && at < end; ++pos) {
            record[pos] = file.units[at++];
            if (pos > 0 && record[pos] == kLf && record[pos - 1] == kCr && ++lineEnds == 6) {
                break;
            }
        }
    }
    return true;
}

// Name lists: lines of 16 characters and CR LF, 36 bytes each, into units 0..17 of the entries
// first..last; the CR LF becomes two zero units. Entries past the end of the file keep their names.
bool LoadNameList(const char16_t* path, FileNameTable& table, int first, int last, bool quiet = false) {
    TextUnits file;
    if (!ReadTextUnits(path, 2, static_cast<size_t>(last - first + 1) * kNameLineUnits, file, quiet)) {
        return false;
    }
    size_t at = 0;
    for (int e = first; e <= last && at < file.units.size(); ++e) {
        char16_t* entry = table[e];
        const size_t take = std::min(kNameLineUnits, file.units.size() - at);
        std::copy_n(file.units.begin() + static_cast<std::ptrdiff_t>(at), take, entry);
        at += take;
        if (entry[16] == kCr && entry[17] == kLf) {
            entry[16] = 0;
            entry[17] = 0;
        }
    }
    return true;
}

}  // namespace

CLoadFile::CLoadFile()
    : pSystem(g_pGame ? g_pGame->pSystem : nullptr), pMapScene(g_pGame ? g_pGame->pMapScene : nullptr) {}

CLoadFile::~CLoadFile() = default;

bool CLoadFile::LoadCharacterNames(const char16_t* path) {
    return LoadShortTable(path, pMapScene->CharacterNames, 0);
}
bool CLoadFile::LoadSystemTexts(const char16_t* path) {
    return LoadShortTable(path, pMapScene->SystemTexts, 1);
}
bool CLoadFile::LoadItemNames(const char16_t* path) {
    return LoadShortTable(path, pMapScene->ItemNames, 1);
}
bool CLoadFile::LoadMagicNames(const char16_t* path) {
    return LoadShortTable(path, pMapScene->MagicNames, 1);
}
// The file fills monsters 1..351; entry 352 exists for monster number 352 and stays empty.
bool CLoadFile::LoadMonsterNames(const char16_t* path) {
    return LoadShortTable(path, pMapScene->MonsterNames, 1, kMonsterCount - 1);
}

bool CLoadFile::LoadTalkTexts(const char16_t* path) {
    return LoadLongTable(path, pMapScene->TalkTexts, kTalkTextCount);
}
bool CLoadFile::LoadItemTexts(const char16_t* path) {
    return LoadLongTable(path, pMapScene->ItemTexts, kItemTextCount);
}
bool CLoadFile::LoadMagicTexts(const char16_t* path) {
    return LoadLongTable(path, pMapScene->MagicTexts, kMagicTextCount);
}

bool CLoadFile::LoadGraphicNames(const char16_t* path) {
    return LoadNameList(path, pMapScene->ResourceNameTable, 0, 159);
}
bool CLoadFile::PeekGraphicNames(const char16_t* path, FileNameTable& table) {
    return LoadNameList(path, table, 0, 159, true);
}
bool CLoadFile::LoadScenarioNames1(const char16_t* path) {
    return LoadNameList(path, pMapScene->ResourceNameTable, 160, 183);
}
bool CLoadFile::LoadScenarioNames2(const char16_t* path) {
    return LoadNameList(path, pMapScene->ResourceNameTable, 184, 543);
}
bool CLoadFile::LoadScenarioFileList(const char16_t* path) {
    return ReadScenarioFileList(path, pMapScene->ScenarioFileNames);
}
bool CLoadFile::ReadScenarioFileList(const char16_t* path, FileNameTable& table) {
    return LoadNameList(path, table, 0, kFileNameEntries - 1);
}
bool CLoadFile::LoadSoundFileList(const char16_t* path) {
    return LoadNameList(path, pMapScene->SoundFileNames, 0, kFileNameEntries - 1);
}
bool CLoadFile::PeekSoundFileList(const char16_t* path, FileNameTable& table) {
    return LoadNameList(path, table, 0, kFileNameEntries - 1, true);
}

bool CLoadFile::ReadWholeFile(const char16_t* path, void* buffer, size_t byteCount) {
    std::vector<uint8_t> bytes;
    if (!datafile::ReadBytes(path, bytes, byteCount)) {
        datafile::ShowNotFound(path);
        return false;
    }
    if (!bytes.empty()) {
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    return true;
}
