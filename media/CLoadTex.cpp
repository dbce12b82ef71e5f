#include "media/CLoadTex.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "media/CDx_Gr.h"
#include "platform/Message.h"
#include "platform/Text.h"

namespace {

constexpr int kImageSize = 512;
constexpr png_uint_32 kLargestSide = 4096;
constexpr char16_t kCaption[] = u"Message";
constexpr char16_t kFileNotFound[] = u"ファイルが見つかりません";
constexpr char16_t kNoReadStruct[] = u"PNG構造体を作成出来ません";
constexpr char16_t kNoInfoStruct[] = u"PNG構造体を初期化出来ません";
constexpr char16_t kTooManyColours[] = u"色数が多すぎます";
constexpr char16_t kUnsupportedType[] = u"このパレットタイプには対応していません";
constexpr char16_t kDamaged[] = u"PNGデータが壊れています";

// Pictures decoded lately, remembered by their file's bytes: a file read again with the same bytes
// gives the same bitmap, so it is not decoded a second time. The leader's walking sheet is read on
// every map frame, and many slots name one blank sheet. Each entry is also where a new picture is
// decoded, so a load allocates and clears nothing it does not need.
constexpr int kRememberedPictures = 16;  // more than one step of the staged load brings (ten and the leader)

struct RememberedPicture {
    bool valid = false;
    uint64_t lastUse = 0;
    std::vector<uint8_t> file;  // the whole file the bitmap came from
    BitmapImage bitmap;
    png_uint_32 width = 0;  // the image's own size, for the note on a larger image
    png_uint_32 height = 0;
};

struct DecodeBuffers {
    RememberedPicture pictures[kRememberedPictures];
    uint64_t uses = 0;
    std::vector<uint8_t> file;  // the file being loaded
    std::vector<png_bytep> rowPointers;
};

DecodeBuffers& Buffers() {
    thread_local DecodeBuffers buffers;
    return buffers;
}

// The whole file into `bytes`, the file then back at its start for the decoder; false when it cannot
// be read through or is larger than any picture worth remembering (such a file is only decoded).
constexpr size_t kLargestRememberedFile = 1u << 20;

bool readWholeFile(std::FILE* file, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[16384];
    size_t got = 0;
    bool fits = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > kLargestRememberedFile) {
            fits = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool whole = fits && std::ferror(file) == 0;
    std::rewind(file);
    return whole;
}

RememberedPicture* findPicture(DecodeBuffers& buffers, const std::vector<uint8_t>& file) {
    for (RememberedPicture& picture : buffers.pictures) {
        if (picture.valid && picture.file == file) return &picture;
    }
    return nullptr;
}

// The entry a new picture is decoded into: an empty one, else the one unused longest.
RememberedPicture* freePicture(DecodeBuffers& buffers) {
    RememberedPicture* chosen = &buffers.pictures[0];
    for (RememberedPicture& picture : buffers.pictures) {
        if (!picture.valid) return &picture;
        if (picture.lastUse < chosen->lastUse) chosen = &picture;
    }
    return chosen;
}

void noteLargerImage(const char16_t* path, png_uint_32 width, png_uint_32 height) {
    if (width <= kImageSize && height <= kImageSize) return;
    std::fprintf(stderr, "%s: %u x %u is larger than 512 x 512; only the top-left 512 x 512 is used\n",
                 platform::ToUtf8(path).c_str(), static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// Everything the decoder opens or allocates, kept outside its frame so that a jump back from
// inside libpng finds it and it can be released in one place.
struct PngDecode {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    png_uint_32 rowCount = 0;
    bool ownsRows = false;  // rows of their own, or rows of the bitmap itself
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int bytesPerPixel = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    const char16_t* failure = nullptr;

    ~PngDecode() {
        if (rows != nullptr && ownsRows) {
            for (png_uint_32 i = 0; i < rowCount; ++i) std::free(rows[i]);
            std::free(rows);
        }
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// One zeroed buffer per image row, for an image that does not go straight into the bitmap.
bool allocateOwnRows(PngDecode* d, size_t rowBytes) {
    d->ownsRows = true;
    d->rows = static_cast<png_bytep*>(std::calloc(d->height, sizeof(png_bytep)));
    if (d->rows == nullptr) return false;
    for (d->rowCount = 0; d->rowCount < d->height; ++d->rowCount) {
        d->rows[d->rowCount] = static_cast<png_bytep>(std::calloc(rowBytes, 1));
        if (d->rows[d->rowCount] == nullptr) return false;
    }
    return true;
}

// A palette image that fits the bitmap is decoded straight into its rows; only what the image does
// not cover (the right of narrow rows, the rows below a short image) is cleared.
void useBitmapRows(PngDecode* d, BitmapImage* bitmap, std::vector<png_bytep>* pointers) {
    const size_t columns = d->width;
    for (int y = 0; y < kImageSize; ++y) {
        uint8_t* row = bitmap->Row(y);
        if (static_cast<png_uint_32>(y) >= d->height) {
            std::memset(row, 0, static_cast<size_t>(bitmap->stride));
        } else if (columns < static_cast<size_t>(bitmap->stride)) {
            std::memset(row + columns, 0, static_cast<size_t>(bitmap->stride) - columns);
        }
    }
    pointers->resize(d->height);
    for (png_uint_32 y = 0; y < d->height; ++y) (*pointers)[y] = bitmap->Row(static_cast<int>(y));
    d->rows = pointers->data();
    d->rowCount = d->height;
    d->ownsRows = false;
}

// Reads the header and the whole image, a palette image that fits straight into `bitmap`, any other
// into `d->rows`. Only plain values live in this frame, since libpng reports a damaged file by jumping
// back to the setjmp below.
bool decodeImage(PngDecode* d, BitmapImage* bitmap, std::vector<png_bytep>* pointers) {
    if (setjmp(png_jmpbuf(d->png)) != 0) {
        d->failure = kDamaged;
        return false;
    }
    png_init_io(d->png, d->file);
    // Every chunk's CRC is still checked, and the CRC of the image data chunks covers each compressed
    // byte, so a damaged file is found all the same; the second checksum zlib keeps over the inflated
    // pixels only repeats that check and costs a sixth of the decoding.
    png_set_option(d->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    // Only the top-left 512 x 512 is used, but the whole image is decoded into memory: a header
    // that claims a vast image fails here instead of taking all the memory there is.
    png_set_user_limits(d->png, kLargestSide, kLargestSide);
    png_read_info(d->png, d->info);
    int interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(d->png, d->info, &d->width, &d->height, &d->bitDepth, &d->colourType, &interlace,
                 &compression, &filter);
    if (d->bitDepth > 8) {
        d->failure = kTooManyColours;
        return false;
    }
    if (d->bitDepth < 8) png_set_packing(d->png);
    if (d->colourType == PNG_COLOR_TYPE_PALETTE) {
        d->bytesPerPixel = 1;
        if (png_get_PLTE(d->png, d->info, &d->palette, &d->paletteCount) == 0) d->paletteCount = 0;
    } else if (d->colourType == PNG_COLOR_TYPE_RGB) {
        d->bytesPerPixel = 3;
    } else {
        d->failure = kUnsupportedType;
        return false;
    }
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    const size_t rowBytes = static_cast<size_t>(d->width) * static_cast<size_t>(d->bytesPerPixel);
    if (png_get_rowbytes(d->png, d->info) != rowBytes) {
        d->failure = kDamaged;
        return false;
    }
    if (d->bytesPerPixel == 1 && d->width <= kImageSize && d->height <= kImageSize) {
        useBitmapRows(d, bitmap, pointers);
    } else if (!allocateOwnRows(d, rowBytes)) {
        d->failure = kDamaged;
        return false;
    }
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
    return true;
}

// The bitmap ready for an image of the given depth; its pixels are cleared only when it is new.
void prepareBitmap(BitmapImage* bitmap, int bits) {
    if (bitmap->width == kImageSize && bitmap->height == kImageSize && bitmap->bitsPerPixel == bits) return;
    bitmap->Allocate(kImageSize, kImageSize, bits);
}

// A decoded palette image made the picture: its colour table, and for an image too large for the
// bitmap its top-left part copied in and the rest of the bitmap cleared.
void finishPalettePicture(const PngDecode& d, RememberedPicture* picture) {
    BitmapImage& bitmap = picture->bitmap;
    picture->width = d.width;
    picture->height = d.height;
    for (int i = 0; i < 256; ++i) {
        const bool listed = i < d.paletteCount;
        bitmap.palette[i][0] = listed ? d.palette[i].red : 0;
        bitmap.palette[i][1] = listed ? d.palette[i].green : 0;
        bitmap.palette[i][2] = listed ? d.palette[i].blue : 0;
    }
    if (d.ownsRows) {
        std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0);
        const png_uint_32 rows = d.height < kImageSize ? d.height : kImageSize;
        const png_uint_32 columns = d.width < kImageSize ? d.width : kImageSize;
        for (png_uint_32 y = 0; y < rows; ++y)
            std::memcpy(bitmap.Row(static_cast<int>(y)), d.rows[y], columns);
    }
}

// One file decoded into a picture to remember, away from the loading thread: nothing is shown and
// nothing of the loader's is touched. False for a file that is missing or is no readable palette
// image; the load of its slot reads it again and says why.
bool decodeToRemember(const std::u16string& path, RememberedPicture* picture) {
    PngDecode d;
    d.file = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (d.file == nullptr || !readWholeFile(d.file, picture->file)) return false;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (d.png == nullptr) return false;
    d.info = png_create_info_struct(d.png);
    if (d.info == nullptr) return false;
    prepareBitmap(&picture->bitmap, 8);
    std::vector<png_bytep> pointers;
    if (!decodeImage(&d, &picture->bitmap, &pointers) || d.bytesPerPixel != 1) return false;
    finishPalettePicture(d, picture);
    picture->valid = true;
    return true;
}

// The pictures of the next few loads, decoded on a thread of their own while the loading thread
// goes on with its frame. The thread touches only this job's paths and pictures, and the loading
// thread looks at them only after joining it.
struct DecodeAheadJob {
    std::vector<std::thread> threads;
    std::vector<std::u16string> paths;
    std::vector<RememberedPicture> pictures;
    std::atomic<size_t> next{0};  // the next path a thread takes
    bool pending = false;         // started and not finished yet
    void Join() {
        for (std::thread& thread : threads) thread.join();
        threads.clear();
    }
};

// Never destroyed, so that it can be joined from any destructor at the end of the program; a
// thread still running then writes only into the job.
DecodeAheadJob& AheadJob() {
    static DecodeAheadJob* const job = new DecodeAheadJob;
    return *job;
}

}  // namespace

CLoadTex::CLoadTex() {
    pRenderer = g_pGame->pRenderer;
    texelBits = 16;
}

CLoadTex::~CLoadTex() = default;

void CLoadTex::ForgetDecodedPictures() {
    DecodeAheadJob& job = AheadJob();
    job.Join();
    job.pending = false;
    job.paths.clear();
    for (RememberedPicture& picture : job.pictures) picture.valid = false;
    for (RememberedPicture& picture : Buffers().pictures) picture.valid = false;
}

void CLoadTex::StartDecodeAhead(std::vector<std::u16string> paths, std::function<void()> alsoOnThread,
                                int threads) {
    DecodeAheadJob& job = AheadJob();
    FinishDecodeAhead();
    // Each file once.
    std::vector<std::u16string> files;
    for (std::u16string& path : paths) {
        if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(std::move(path));
    }
    if (files.empty() && !alsoOnThread) return;
    job.paths = std::move(files);
    // The pictures keep their bitmaps from one job to the next (a new bitmap costs more than its
    // decoding saves).
    if (job.pictures.size() < job.paths.size()) job.pictures.resize(job.paths.size());
    for (RememberedPicture& picture : job.pictures) picture.valid = false;
    job.next = 0;
    job.pending = true;
    auto decode = [&job] {
        for (size_t i = job.next++; i < job.paths.size(); i = job.next++) {
            decodeToRemember(job.paths[i], &job.pictures[i]);
        }
    };
    const int count = std::clamp(threads, 1, std::max(1, static_cast<int>(job.paths.size())));
    job.threads.reserve(static_cast<size_t>(count));
    // The first thread does the other work first, while the others start on the pictures.
    auto first = [decode, also = std::move(alsoOnThread)] {
        if (also) also();
        decode();
    };
    try {
        job.threads.emplace_back(first);
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here and now, as it would be without one.
        first();
        return;
    }
    for (int t = 1; t < count; ++t) {
        try {
            job.threads.emplace_back(decode);
        } catch (const std::system_error&) {
            break;  // the threads running share the rest
        }
    }
}

bool CLoadTex::IsDecodingAhead(const std::vector<std::u16string>& paths) {
    const DecodeAheadJob& job = AheadJob();
    if (!job.pending) return false;
    for (const std::u16string& path : paths) {
        if (std::find(job.paths.begin(), job.paths.end(), path) == job.paths.end()) return false;
    }
    return true;
}

void CLoadTex::WaitForDecodeAhead() {
    AheadJob().Join();
}

void CLoadTex::FinishDecodeAhead() {
    DecodeAheadJob& job = AheadJob();
    if (!job.pending) return;
    job.Join();
    // Remembered as if just loaded: the loads that follow find them by their files' bytes, so a file
    // changed since it was decoded here is decoded again.
    DecodeBuffers& buffers = Buffers();
    for (RememberedPicture& picture : job.pictures) {
        if (!picture.valid || findPicture(buffers, picture.file) != nullptr) continue;
        // The entry given up takes the picture's place in the job, bitmap and all, for the next.
        RememberedPicture* entry = freePicture(buffers);
        std::swap(*entry, picture);
        entry->lastUse = ++buffers.uses;
        picture.valid = false;
    }
    job.pending = false;
    job.paths.clear();
}

bool CLoadTex::LoadPng(int slot, const char16_t* path) {
    auto fail = [&](const char16_t* text) {
        const std::u16string message = std::u16string(path) + u" " + text;
        platform::ShowMessage(kCaption, message.c_str());
        return false;
    };
    DecodeBuffers& buffers = Buffers();
    RememberedPicture* picture = nullptr;
    bool trueColour = false;
    {
        PngDecode d;
        d.file = std::fopen(platform::NativePath(path).c_str(), "rb");
        if (d.file == nullptr) return fail(kFileNotFound);
        const bool readThrough = readWholeFile(d.file, buffers.file);
        picture = readThrough ? findPicture(buffers, buffers.file) : nullptr;
        if (picture == nullptr) {
            d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            if (d.png == nullptr) return fail(kNoReadStruct);
            d.info = png_create_info_struct(d.png);
            if (d.info == nullptr) return fail(kNoInfoStruct);
            // The palette bitmap is made ready before decoding, since a fitting image goes straight into it.
            picture = freePicture(buffers);
            picture->valid = false;
            BitmapImage& bitmap = picture->bitmap;
            prepareBitmap(&bitmap, 8);
            if (!decodeImage(&d, &bitmap, &buffers.rowPointers))
                return fail(d.failure != nullptr ? d.failure : kDamaged);
            picture->width = d.width;
            picture->height = d.height;
            if (d.bytesPerPixel != 1) {
                trueColour = true;
            } else {
                finishPalettePicture(d, picture);
                // Remembered by the bytes read before decoding, when the file could be read through.
                if (readThrough) {
                    picture->file.swap(buffers.file);
                    picture->valid = true;
                }
            }
        }
        picture->lastUse = ++buffers.uses;
        // The image lies in a 512 x 512 bitmap, top row first; a larger image keeps its top-left part.
        noteLargerImage(path, picture->width, picture->height);
    }
    if (trueColour) {
        // A true-colour image has no palette indices to convert: it is read, and the slot stays empty.
        std::fprintf(stderr, "%s: a true-colour image gives no texture\n", platform::ToUtf8(path).c_str());
        pRenderer->ReleaseTexture(slot);
        return true;
    }
    if (texelBits == 32) {
        pRenderer->CreateTextureFromDib8(slot, &picture->bitmap);
    } else {
        pRenderer->CreateTextureFromDib8To16(slot, &picture->bitmap);
    }
    return true;
}
