#include "media/CLoadTex.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "media/CDx_Gr.h"
#include "platform/Memory.h"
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
// gives the same bitmap, so it is not decoded a second time (the pictures decoded ahead for a staged
// step are found this way by its loads). Each entry is also where a new picture is
// decoded, so a load allocates and clears nothing it does not need.
constexpr int kRememberedPictures = 16;  // more than one step of the staged load brings (ten and the leader)

struct RememberedPicture {
    bool valid = false;
    uint64_t lastUse = 0;
    std::vector<uint8_t> file;  // the whole file the bitmap came from
    BitmapImage bitmap;
    png_uint_32 width = 0;  // the image's own size, for the note on a larger image
    png_uint_32 height = 0;
    // The bitmap as the texels of a 16-bit texture, once converted; cleared with each new decoding.
    std::vector<uint16_t> texels;
    bool texelsReady = false;
};

// The texels of a decoded picture, converted once.
bool convertTexels(RememberedPicture* picture) {
    if (picture->texelsReady) return true;
    picture->texels.resize(static_cast<size_t>(kImageSize) * kImageSize);
    picture->texelsReady = CDx_Gr::Dib8ToTexels16(&picture->bitmap, picture->texels.data());
    return picture->texelsReady;
}

struct DecodeBuffers {
    RememberedPicture pictures[kRememberedPictures];
    uint64_t uses = 0;
    std::vector<uint8_t> file;  // the file being loaded
    std::string source;         // and the source of its texture
    std::vector<png_bytep> rowPointers;
};

// Texture sources of pictures: the file's bytes after the kind of texture made of them.
constexpr char kSource16[] = "png 5-5-5-1:";
constexpr char kSource32[] = "png 8-8-8-8:";

// A size from the header of a PNG file that has decoded (the width at byte 16, the height at 20).
png_uint_32 headerSize(const std::vector<uint8_t>& file, size_t at) {
    if (file.size() < at + 4) return 0;
    return (png_uint_32{file[at]} << 24) | (png_uint_32{file[at + 1]} << 16) |
           (png_uint_32{file[at + 2]} << 8) | png_uint_32{file[at + 3]};
}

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

// The entry a new picture is decoded into: an empty one, else the one unused longest. What it held is
// given up (its bitmap is kept, to be written over).
RememberedPicture* freePicture(DecodeBuffers& buffers) {
    RememberedPicture* chosen = &buffers.pictures[0];
    for (RememberedPicture& picture : buffers.pictures) {
        if (!picture.valid) {
            chosen = &picture;
            break;
        }
        if (picture.lastUse < chosen->lastUse) chosen = &picture;
    }
    chosen->valid = false;
    chosen->texelsReady = false;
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
    picture->texelsReady = false;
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
    return convertTexels(picture);
}

// The pictures of the next few loads, decoded on a few threads of their own while the loading thread
// goes on with its frame. The threads are started with the first job and wait for the next one in
// between; they touch only the job's paths and pictures and what its extra work writes, and the
// loading thread looks at what they wrote only once every one of them has finished the job.
constexpr int kAheadThreads = 5;

struct DecodeAheadJob {
    std::mutex lock;
    std::condition_variable wake;     // a job has started
    std::condition_variable changed;  // a thread has finished
    bool started = false;             // the threads are running
    bool quit = false;                // the threads are to end
    std::vector<std::thread> threads;
    uint64_t generation = 0;  // counts the jobs started
    int running = 0;          // threads still on the job
    bool pending = false;     // started, and its pictures not yet remembered

    // The job, written by the loading thread only while no thread is on one.
    std::vector<std::u16string> paths;
    std::vector<RememberedPicture> pictures;
    std::vector<std::function<void()>> drawings;
    std::atomic<size_t> nextDrawing{0};  // the next drawing a thread takes
    int decoders = 1;
    std::atomic<size_t> next{0};  // the next path a thread takes
    bool threadless = false;      // the threads could not be started: every job runs on the loading thread

    void WaitUntilIdle() {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [this] { return running == 0; });
    }
};

// Never destroyed, so that it can be waited for from any destructor at the end of the program; its
// threads then wait for a job that never comes.
DecodeAheadJob& AheadJob() {
    static DecodeAheadJob* const job = new DecodeAheadJob;
    return *job;
}

// A thread's share of the job: the drawings first, one at a time as they are left, then the pictures.
void decodeShare(DecodeAheadJob& job) {
    for (size_t i = job.nextDrawing++; i < job.drawings.size(); i = job.nextDrawing++) job.drawings[i]();
    for (size_t i = job.next++; i < job.paths.size(); i = job.next++)
        decodeToRemember(job.paths[i], &job.pictures[i]);
}

// `done`: the jobs started before this thread, which it does not take.
void aheadThread(DecodeAheadJob& job, int index, uint64_t done) {
    for (;;) {
        {
            std::unique_lock<std::mutex> held(job.lock);
            job.wake.wait(held, [&] { return job.generation != done || job.quit; });
            if (job.quit) return;
            done = job.generation;
        }
        if (index < job.decoders) decodeShare(job);
        std::lock_guard<std::mutex> held(job.lock);
        if (--job.running == 0) job.changed.notify_all();
    }
}

// Tells the threads, none of them on a job, to end, and waits for them.
void joinThreads(DecodeAheadJob& job) {
    {
        std::lock_guard<std::mutex> held(job.lock);
        job.quit = true;
    }
    job.wake.notify_all();
    for (std::thread& thread : job.threads) thread.join();
    job.threads.clear();
    job.started = false;
    job.quit = false;
}

// The threads, started with the first job after a stop; false when there are not all to be had (then
// every job runs on the loading thread).
bool startThreads(DecodeAheadJob& job) {
    if (job.threadless) return false;
    if (job.started) return true;
    try {
        for (int i = 0; i < kAheadThreads; ++i)
            job.threads.emplace_back(aheadThread, std::ref(job), i, job.generation);
        job.started = true;
    } catch (const std::system_error&) {
        joinThreads(job);
        job.threadless = true;
    }
    return job.started;
}

}  // namespace

CLoadTex::CLoadTex() {
    pRenderer = g_pGame->pRenderer;
    texelBits = 16;
}

CLoadTex::~CLoadTex() = default;

void CLoadTex::ForgetDecodedPictures() {
    DecodeAheadJob& job = AheadJob();
    job.WaitUntilIdle();
    job.pending = false;
    job.paths.clear();
    job.drawings.clear();
    auto forget = [](RememberedPicture& picture) {
        picture.valid = false;
        picture.texelsReady = false;
    };
    std::for_each(job.pictures.begin(), job.pictures.end(), forget);
    DecodeBuffers& buffers = Buffers();
    std::for_each(std::begin(buffers.pictures), std::end(buffers.pictures), forget);
}

void CLoadTex::ReleaseDecodedPictures(std::function<void()> alsoRelease) {
    ForgetDecodedPictures();
    // Given back on a loader thread: so much memory takes a while to give back.
    auto released = std::make_shared<std::vector<RememberedPicture>>(std::move(AheadJob().pictures));
    AheadJob().pictures.clear();
    DecodeBuffers& buffers = Buffers();
    for (RememberedPicture& picture : buffers.pictures) released->push_back(std::exchange(picture, {}));
    buffers.file = {};
    buffers.source = {};
    StartDecodeAhead({}, {[released, alsoRelease] {
                         released->clear();
                         released->shrink_to_fit();
                         if (alsoRelease) alsoRelease();
                         // The allocator keeps memory freed amid its heap unless asked.
                         platform::GiveBackFreeMemory();
                     }});
}

void CLoadTex::StartDecodeAhead(std::vector<std::u16string> paths,
                                std::vector<std::function<void()>> drawings, int threads) {
    DecodeAheadJob& job = AheadJob();
    FinishDecodeAhead();
    // Each file once.
    std::vector<std::u16string> files;
    for (std::u16string& path : paths) {
        if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(std::move(path));
    }
    if (files.empty() && drawings.empty()) return;
    job.paths = std::move(files);
    // The pictures keep their bitmaps from one job to the next (a new bitmap costs more than its
    // decoding saves).
    if (job.pictures.size() < job.paths.size()) job.pictures.resize(job.paths.size());
    for (RememberedPicture& picture : job.pictures) picture.valid = false;
    job.drawings = std::move(drawings);
    job.nextDrawing = 0;
    job.decoders = std::clamp(threads, 1, kAheadThreads);
    job.next = 0;
    job.pending = true;
    if (!startThreads(job)) {
        // No thread to be had: the work is done here and now, as it would be without one.
        decodeShare(job);
        return;
    }
    std::lock_guard<std::mutex> held(job.lock);
    job.running = kAheadThreads;
    ++job.generation;
    job.wake.notify_all();
}

void CLoadTex::StopDecodeAhead(bool waitForJob) {
    DecodeAheadJob& job = AheadJob();
    if (waitForJob) {
        job.WaitUntilIdle();
    } else {
        std::lock_guard<std::mutex> held(job.lock);
        if (job.running > 0) return;
    }
    joinThreads(job);
}

void CLoadTex::WaitForDecodeAhead() {
    AheadJob().WaitUntilIdle();
}

void CLoadTex::FinishDecodeAhead() {
    DecodeAheadJob& job = AheadJob();
    if (!job.pending) return;
    // What the threads have not taken yet (they may be kept from running a while) is done here rather
    // than waited for.
    decodeShare(job);
    job.WaitUntilIdle();
    DecodeBuffers& buffers = Buffers();
    // Remembered as if just loaded: the loads that follow find them by their files' bytes, so a file
    // changed since it was decoded here is decoded again.
    for (RememberedPicture& picture : job.pictures) {
        if (!picture.valid) continue;
        if (RememberedPicture* same = findPicture(buffers, picture.file)) {
            if (!same->texelsReady) {
                std::swap(same->texels, picture.texels);
                same->texelsReady = picture.texelsReady;
            }
            picture.valid = false;
            continue;
        }
        // The entry given up takes the picture's place in the job, bitmap and all, for the next.
        RememberedPicture* entry = freePicture(buffers);
        std::swap(*entry, picture);
        entry->lastUse = ++buffers.uses;
        picture.valid = false;
    }
    job.drawings.clear();
    job.pending = false;
    job.paths.clear();
}

bool CLoadTex::LoadPng(int slot, const char16_t* path) {
    auto fail = [&](const char16_t* text) {
        pRenderer->ReleaseTexture(slot);
        const std::u16string message = std::u16string(path) + u" " + text;
        platform::ShowMessage(kCaption, message.c_str());
        return false;
    };
    DecodeBuffers& buffers = Buffers();
    RememberedPicture* picture = nullptr;
    bool trueColour = false;
    // The texture's source: the file's bytes, when it could be read whole.
    std::string& source = buffers.source;
    source.clear();
    {
        PngDecode d;
        d.file = std::fopen(platform::NativePath(path).c_str(), "rb");
        if (d.file == nullptr) return fail(kFileNotFound);
        const bool readThrough = readWholeFile(d.file, buffers.file);
        if (readThrough) {
            source = texelBits == 32 ? kSource32 : kSource16;
            source.append(buffers.file.begin(), buffers.file.end());
            // A picture made from these very bytes is on screen already (in this slot, when its file
            // has not changed): the slot shows it, with nothing decoded or made.
            if (pRenderer->ShareTexture(slot, source)) {
                noteLargerImage(path, headerSize(buffers.file, 16), headerSize(buffers.file, 20));
                return true;
            }
        }
        picture = readThrough ? findPicture(buffers, buffers.file) : nullptr;
        if (picture == nullptr) {
            d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            if (d.png == nullptr) return fail(kNoReadStruct);
            d.info = png_create_info_struct(d.png);
            if (d.info == nullptr) return fail(kNoInfoStruct);
            // The palette bitmap is made ready before decoding, since a fitting image goes straight into it.
            picture = freePicture(buffers);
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
        if (pRenderer->CreateTextureFromDib8(slot, &picture->bitmap, source) == 0)
            pRenderer->ReleaseTexture(slot);
        return true;
    }
    // The texture is made of the picture's texels, converted once.
    if (convertTexels(picture)) {
        pRenderer->CreateTextureFromTexels16(slot, kImageSize, kImageSize, picture->texels.data(), source);
    } else {
        pRenderer->ReleaseTexture(slot);
    }
    return true;
}
