#include "platform/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Text.h"

// Sizing. The game asks for a font the way a Windows program fills a LOGFONT: a positive height is
// the character cell (ascent plus descent) and the width is the average character width. The
// TrueType file says what those are in font units: the cell is OS/2 usWinAscent + usWinDescent and
// the average width is OS/2 xAvgCharWidth. So
//     vertical scale   = cellHeight   / (usWinAscent + usWinDescent)   pixels per font unit
//     horizontal scale = averageWidth / xAvgCharWidth                  pixels per font unit
// set independently through FreeType's scale request (a width of 0 keeps the glyphs' own
// proportions), and the baseline lies round(usWinAscent x vertical scale) below the cell's top,
// which is where a top-aligned line of text puts it. The pen starts at the cell's left edge; ink
// left of it or past the cell is clipped. A font without an OS/2 table falls back to the hhea
// ascender and descender and to half the em as the average width.
//
// Glyphs are rendered anti-aliased in 256 grey levels from the unhinted outlines: the nearest
// FreeType gives to grey-scale font smoothing, and fast enough for a page of 400 a frame (the
// auto-hinter would take several times as long on kanji).

namespace platform {
namespace {

// A font file's bytes, mapped once for the whole process: the faces of every thread read the same
// pages, so the file takes its memory once however many threads draw with it.
struct FontFile {
    const FT_Byte* bytes = nullptr;
    size_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t length = 0;
    timespec modified{};
    ~FontFile() {
        if (bytes != nullptr) munmap(const_cast<FT_Byte*>(bytes), size);
    }
    bool Is(const struct stat& file) const {
        return device == file.st_dev && inode == file.st_ino && length == file.st_size &&
               modified.tv_sec == file.st_mtim.tv_sec && modified.tv_nsec == file.st_mtim.tv_nsec;
    }
};

// The mapping of the file at this path as it is now on disk: the one mapped already while some face
// still reads it and the file is unchanged, else a new one. Null when the file cannot be mapped.
std::shared_ptr<const FontFile> MapFontFile(const std::string& path) {
    // Never destroyed: a thread's face may be closed at the very end of the program.
    struct Mapped {
        std::mutex lock;
        std::map<std::string, std::weak_ptr<const FontFile>> files;
    };
    static Mapped* const mapped = new Mapped;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::shared_ptr<const FontFile> file;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const std::lock_guard<std::mutex> held(mapped->lock);
        std::erase_if(mapped->files, [](const auto& entry) { return entry.second.expired(); });
        std::weak_ptr<const FontFile>& known = mapped->files[path];
        file = known.lock();
        if (file == nullptr || !file->Is(info)) {
            auto made = std::make_shared<FontFile>();
            made->size = static_cast<size_t>(info.st_size);
            void* bytes = ::mmap(nullptr, made->size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (bytes != MAP_FAILED) {
                made->bytes = static_cast<const FT_Byte*>(bytes);
                made->device = info.st_dev;
                made->inode = info.st_ino;
                made->length = info.st_size;
                made->modified = info.st_mtim;
                file = made;
                known = file;
            } else {
                file = nullptr;
            }
        }
    }
    ::close(fd);
    return file;
}

struct FontState {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::shared_ptr<const FontFile> file;  // what the face reads
    std::string path;
    FontSize size{0, 0};
    long cellUnits = 0;
    long avgUnits = 0;
    long ascentUnits = 0;
    int baseline = 0;
};

// Each thread draws with a font of its own (FreeType objects are not shared between threads); a
// thread's font is closed when the thread ends.
struct ThreadFont : FontState {
    ~ThreadFont();
};

thread_local ThreadFont g_font;

void ReadMetrics(FontState& f) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f.ascentUnits = os2->usWinAscent;
        f.cellUnits = static_cast<long>(os2->usWinAscent) + os2->usWinDescent;
        f.avgUnits = os2->xAvgCharWidth;
    } else {
        f.ascentUnits = f.face->ascender;
        f.cellUnits = f.face->ascender - f.face->descender;
        f.avgUnits = 0;
    }
    if (f.cellUnits <= 0) f.cellUnits = f.face->units_per_EM;
    if (f.avgUnits <= 0) f.avgUnits = f.face->units_per_EM / 2;
}

bool ApplySize(FontState& f, FontSize size) {
    if (size.cellHeight == f.size.cellHeight && size.averageWidth == f.size.averageWidth) return true;
    if (size.cellHeight <= 0) return false;
    // A scale is 16.16 fixed point and turns font units into 26.6 pixels.
    const double vScale = static_cast<double>(size.cellHeight) / static_cast<double>(f.cellUnits);
    const double hScale = size.averageWidth > 0
                              ? static_cast<double>(size.averageWidth) / static_cast<double>(f.avgUnits)
                              : vScale;
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_SCALES;
    req.width = static_cast<FT_Long>(hScale * 64.0 * 65536.0 + 0.5);
    req.height = static_cast<FT_Long>(vScale * 64.0 * 65536.0 + 0.5);
    if (FT_Request_Size(f.face, &req) != 0) return false;
    f.size = size;
    f.baseline = static_cast<int>(static_cast<double>(f.ascentUnits) * vScale + 0.5);
    return true;
}

// Whether the face has outlines for text: a file cut short or damaged inside its glyph table opens,
// but its glyphs come out empty.
bool DrawsText(FT_Face face) {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return false;
    for (const char16_t code : {u'A', u'\u3042', u'\u6F22'}) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return false;
        const FT_GlyphSlot glyph = face->glyph;
        if (glyph->format != FT_GLYPH_FORMAT_OUTLINE || glyph->outline.n_points <= 0) return false;
    }
    return true;
}

bool DrawsNothing(char16_t code) {
    // Control codes (NUL, TAB, CR, LF, ...), DEL, the C1 controls, the spaces and the lone halves
    // of surrogate pairs; a font's empty-glyph box must never show at a line end.
    if (code <= 0x20 || (code >= 0x7F && code <= 0xA0)) return true;
    if (code == 0x3000 || code == 0xFEFF || (code >= 0x2000 && code <= 0x200F)) return true;
    return code >= 0xD800 && code <= 0xDFFF;
}

}  // namespace

bool OpenFont(std::u16string_view gamePath) {
    const std::string path = NativePath(gamePath);
    if (g_font.face != nullptr && g_font.path == path) return true;
    CloseFont();
    if (FT_Init_FreeType(&g_font.library) != 0) {
        g_font.library = nullptr;
        return false;
    }
    g_font.file = MapFontFile(path);
    if (g_font.file == nullptr ||
        FT_New_Memory_Face(g_font.library, g_font.file->bytes, static_cast<FT_Long>(g_font.file->size), 0,
                           &g_font.face) != 0 ||
        !FT_IS_SCALABLE(g_font.face) || !DrawsText(g_font.face)) {
        CloseFont();
        return false;
    }
    g_font.path = path;
    g_font.size = {0, 0};
    ReadMetrics(g_font);
    return true;
}

void CloseFont() {
    if (g_font.face != nullptr) FT_Done_Face(g_font.face);
    if (g_font.library != nullptr) FT_Done_FreeType(g_font.library);
    static_cast<FontState&>(g_font) = FontState{};
}

namespace {
ThreadFont::~ThreadFont() {
    CloseFont();
}
}  // namespace

bool HasFont() {
    return g_font.face != nullptr;
}

InkBox DrawGlyphCoverage(char16_t code, FontSize size, const CoverageTarget& target, int x, int y, int clipW,
                         int clipH) {
    InkBox ink{0, 0, 0, 0};
    if (g_font.face == nullptr || DrawsNothing(code) || target.pixels == nullptr) return ink;
    const FT_UInt index = FT_Get_Char_Index(g_font.face, code);
    if (index == 0) return ink;
    if (!ApplySize(g_font, size)) return ink;
    if (FT_Load_Glyph(g_font.face, index, FT_LOAD_NO_HINTING) != 0) return ink;
    if (FT_Render_Glyph(g_font.face->glyph, FT_RENDER_MODE_NORMAL) != 0) return ink;
    const FT_GlyphSlot slot = g_font.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.buffer == nullptr) return ink;

    const int left = std::max({x, 0});
    const int top = std::max({y, 0});
    const int right = std::min(x + clipW, target.width);
    const int bottom = std::min(y + clipH, target.height);
    const int originX = x + slot->bitmap_left;
    const int originY = y + g_font.baseline - slot->bitmap_top;
    // The bitmap's rows and columns that fall inside the rectangle.
    const int fromX = std::max(left, originX);
    const int toX = std::min(right, originX + static_cast<int>(bm.width));
    const int fromY = std::max(top, originY);
    const int toY = std::min(bottom, originY + static_cast<int>(bm.rows));
    if (fromX >= toX || fromY >= toY) return ink;
    for (int py = fromY; py < toY; ++py) {
        const unsigned char* src = bm.buffer + static_cast<long>(py - originY) * bm.pitch + (fromX - originX);
        uint8_t* dst = target.pixels + static_cast<long>(py) * target.pitch + fromX;
        for (int i = 0; i < toX - fromX; ++i) dst[i] = std::max(dst[i], src[i]);
    }
    return {fromX, fromY, toX, toY};
}

}  // namespace platform

namespace platform {

int GlyphAdvance(char16_t code, FontSize size) {
    if (g_font.face == nullptr || !ApplySize(g_font, size)) return 0;
    const FT_UInt index = FT_Get_Char_Index(g_font.face, code);
    if (FT_Load_Glyph(g_font.face, index, FT_LOAD_NO_HINTING) != 0) return 0;
    return static_cast<int>((g_font.face->glyph->advance.x + 32) >> 6);
}

int FontBaseline(FontSize size) {
    if (g_font.face == nullptr || !ApplySize(g_font, size)) return 0;
    return g_font.baseline;
}

namespace {

// The XDG data folders, the user's own first.
std::vector<std::filesystem::path> DataFolders() {
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        folders.emplace_back(home);
    } else if (user != nullptr && *user != '\0') {
        folders.push_back(std::filesystem::path(user) / ".local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) folders.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

}  // namespace

std::u16string SystemFontFile(std::string_view fileName) {
    for (const std::filesystem::path& folder : DataFolders()) {
        std::error_code error;
        const std::filesystem::path fonts = folder / "fonts";
        for (auto it = std::filesystem::recursive_directory_iterator(
                 fonts, std::filesystem::directory_options::skip_permission_denied, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->path().filename() == fileName && it->is_regular_file(error)) {
                return FromUtf8(it->path().string());
            }
        }
    }
    return {};
}

}  // namespace platform
