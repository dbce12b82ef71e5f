#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/FontRaster.h"
#include "platform/Text.h"
#include "tools/mkdata/PalettePicture.h"
#include "tools/mkdata/SampleData.h"
#include "tools/mkdata/SamplePictures.h"

namespace {

constexpr char kFontSource[] = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
constexpr char16_t kFontName[] = u"VLGothic\\VL-Gothic-Regular.ttf";
constexpr char16_t kNoPicture[] = u"null0000.png";

struct NameList {
    const char16_t* file;
    int firstSlot;
    int entries;
};

// The three lists whose entries name the pictures of texture slots 0..423.
constexpr NameList kLists[] = {
    {u"grp\\grp_0003.txt", 0, 160},
    {u"scn\\scn000_1.txt", 160, 24},
    {u"scn\\scn000_2.txt", 184, 240},
};

std::filesystem::path DataPath(const std::filesystem::path& dataDir, std::u16string_view name) {
    return dataDir / platform::NativePath(name);
}

// The names of a list file: UTF-16 little-endian after a byte-order mark, one name a line.
bool ReadNames(const std::filesystem::path& path, std::vector<std::u16string>& names) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t i =
        bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE
            ? 2
            : 0;
    std::u16string line;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto c =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (c == u'\n') {
            names.push_back(line);
            line.clear();
        } else if (c != u'\r' && c != 0) {
            line += c;
        }
    }
    if (!line.empty()) names.push_back(line);
    return true;
}

// Names the lists give to pictures that show nothing ("grp\blank512.png", "obj\blanksht.png",
// "bat\emptyfoe.png"): an object or enemy using them must stay invisible.
bool NamesABlank(std::u16string_view name) {
    return name.find(u"blank") != std::u16string_view::npos ||
           name.find(u"empty") != std::u16string_view::npos;
}

void Paint(PalettePicture& p, int slot, std::u16string_view name) {
    // A battle backdrop is always a picture: the battle draws it under everything.
    if (slot >= 280 && slot < 296) return PaintBattleBackdrop(p, slot - 280);
    if (NamesABlank(name)) return;
    if (slot == 0) return PaintTitleBackdrop(p);
    if (slot == 2) return PaintTitleSheet(p);
    if (slot == 3) return PaintEndPicture(p);
    if (slot == 5) return PaintWindowSkins(p);
    if (slot == 6) return PaintAsciiSheet(p, 1);
    if (slot == 7) return PaintAsciiSheet(p, 2);
    if (slot >= 24 && slot < 72) return PaintWalkingSheet(p, slot - 24);
    if (slot >= 72 && slot < 120) return PaintBattleSheet(p, slot - 72);
    if (slot == 120) return PaintSystemAtlas(p);
    if (slot == 121) return PaintWeapons(p);
    if (slot == 125) return PaintHitEffects(p);
    if (slot == 129) return PaintEffects(p, slot);
    if (slot == 131) return PaintPortraits(p);
    if (slot >= 160 && slot < 184) return PaintTileset(p, slot - 160);
    if (slot >= 184 && slot < 280) return PaintObjectSheets(p, 2 * (slot - 184));
    if (slot >= 280 && slot < 296) return PaintBattleBackdrop(p, slot - 280);
    if (slot >= 296 && slot < 301) return PaintEnemies(p, slot - 296);
    if (slot == 301) return PaintSpecialFoes(p);
    PaintPlain(p, slot);
}

bool CopyFont(const std::filesystem::path& dataDir) {
    const std::filesystem::path target = DataPath(dataDir, kFontName);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::copy_file(kFontSource, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "selvo-mkdata: cannot copy the font %s to %s: %s\n", kFontSource, target.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

// The font file and one 512 x 512 palette picture for every name in the three image lists. A name
// that several entries share is painted once, as the first of them; a blank one is all transparent.
bool WriteSampleImages(const std::filesystem::path& dataDir) {
    if (!CopyFont(dataDir)) return false;
    if (!platform::OpenFont(platform::FromUtf8((dataDir / platform::NativePath(kFontName)).string()))) {
        std::fprintf(stderr, "selvo-mkdata: the copied font cannot be read\n");
        return false;
    }
    std::set<std::u16string> written;
    bool ok = true;
    for (const NameList& list : kLists) {
        std::vector<std::u16string> names;
        if (!ReadNames(DataPath(dataDir, list.file), names)) {
            std::fprintf(stderr, "selvo-mkdata: the image list %s is missing\n",
                         platform::ToUtf8(list.file).c_str());
            ok = false;
            break;
        }
        for (int i = 0; i < list.entries && i < static_cast<int>(names.size()) && ok; ++i) {
            const std::u16string& name = names[i];
            if (name.empty() || name == kNoPicture || !written.insert(name).second) continue;
            PalettePicture picture;
            Paint(picture, list.firstSlot + i, name);
            ok = WritePalettePng(DataPath(dataDir, name), picture);
        }
    }
    platform::CloseFont();
    return ok;
}
