#include "media/CLoadTex.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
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
    // The bitmap as the texels of a 16-bit texture, once converted; cleared with each new decoding.
    std::vector<uint16_t> texels;
    bool texelsReady = false;
    // Textures of those texels made ahead by the device's image maker, one for each load expected to
    // want the picture soon; each load takes one.
    std::vector<platform::SlotTexture*> images;
};

// The texels of a decoded picture, converted once.
bool convertTexels(RememberedPicture* picture) {
    if (picture->texelsReady) return true;
    picture->texels.resize(static_cast<size_t>(kImageSize) * kImageSize);
    picture->texelsReady = CDx_Gr::Dib8ToTexels16(&picture->bitmap, picture->texels.data());
    return picture->texelsReady;
}

// Gives a texture made ahead that no load took back to the renderer's device (with no renderer, its
// device has gone and only the record is freed).
void giveBack(platform::SlotTexture* image, CDx_Gr* renderer) {
    if (renderer != nullptr) {
        renderer->DiscardImage(image);
    } else {
        platform::ReleaseSlotTexture(nullptr, image);
    }
}

void releaseImages(RememberedPicture* picture, CDx_Gr* renderer) {
    for (platform::SlotTexture* image : picture->images) giveBack(image, renderer);
    picture->images.clear();
}

CDx_Gr* gameRenderer() {
    return g_pGame != nullptr ? g_pGame->pRenderer : nullptr;
}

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
    releaseImages(chosen, gameRenderer());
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
// goes on with its frame, and made textures there too where the device has an image maker. The
// threads are started with the first job and wait for the next one in between; they touch only the
// job's paths, pictures and image requests, and the loading thread looks at what they wrote only once
// every one of them has finished the job.
constexpr int kAheadThreads = 6;  // thread 0 makes the images; 1 on decode (1 also runs the extra work)

struct ImageRequest {
    const uint16_t* texels;
    int width;
    int height;
    platform::SlotTexture** made;
};

struct DecodeAheadJob {
    std::mutex lock;
    std::condition_variable wake;     // a job has started
    std::condition_variable changed;  // a thread has finished, or an image is asked for
    bool started = false;             // the threads are running
    bool quit = false;                // the threads are to end
    std::vector<std::thread> threads;
    uint64_t generation = 0;  // counts the jobs started
    int running = 0;          // threads still on the job
    int producers = 0;        // decoding threads still to finish (they may ask for images)
    bool pending = false;     // started, and its pictures not yet remembered
    std::deque<ImageRequest> requests;

    // The job, written by the loading thread only while no thread is on one.
    std::vector<std::u16string> paths;
    std::vector<int> copies;  // how many of the loads to come read each file
    std::vector<RememberedPicture> pictures;
    std::function<void()> also;
    int decoders = 1;
    std::atomic<size_t> next{0};  // the next path a thread takes
    platform::ImageMaker* maker = nullptr;
    // The texture the extra work asked for; the caller takes it after the job.
    platform::SlotTexture* extraImage = nullptr;
    bool threadless = false;  // the threads could not be started: every job runs on the loading thread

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

// Asks the image-making thread for a texture of these texels; without a maker nothing is asked and
// `*made` stays null.
void askForImage(DecodeAheadJob& job, const uint16_t* texels, int width, int height,
                 platform::SlotTexture** made) {
    if (job.maker == nullptr) return;
    std::lock_guard<std::mutex> held(job.lock);
    job.requests.push_back({texels, width, height, made});
    job.changed.notify_all();
}

void decodeShare(DecodeAheadJob& job, bool first) {
    if (first && job.also) job.also();
    for (size_t i = job.next++; i < job.paths.size(); i = job.next++) {
        RememberedPicture& picture = job.pictures[i];
        if (!decodeToRemember(job.paths[i], &picture)) continue;
        picture.images.assign(static_cast<size_t>(job.copies[i]), nullptr);
        for (platform::SlotTexture*& image : picture.images)
            askForImage(job, picture.texels.data(), kImageSize, kImageSize, &image);
    }
    std::lock_guard<std::mutex> held(job.lock);
    --job.producers;
    job.changed.notify_all();
}

// Makes what is asked for until every decoding thread has finished and nothing is left to make. While
// nothing is asked for yet (the first pictures are still decoding) it makes blank images for the
// pictures to come, which they are then only copied into.
void makeImages(DecodeAheadJob& job) {
    const bool making = job.maker != nullptr && platform::BeginMakingImages(job.maker);
    int wanted = 0;
    for (int copies : job.copies) wanted += copies;
    std::unique_lock<std::mutex> held(job.lock);
    for (;;) {
        while (making && job.requests.empty() && job.producers > 0 &&
               platform::BlankImageCount(job.maker) < wanted) {
            held.unlock();
            const bool made = platform::MakeBlankImage(job.maker, kImageSize, kImageSize);
            held.lock();
            if (!made) break;
        }
        job.changed.wait(held, [&job] { return !job.requests.empty() || job.producers == 0; });
        if (job.requests.empty()) break;
        const ImageRequest request = job.requests.front();
        job.requests.pop_front();
        held.unlock();
        if (making)
            *request.made =
                platform::MakeSlotTexture16(job.maker, request.width, request.height, request.texels);
        held.lock();
    }
    held.unlock();
    if (making) platform::EndMakingImages(job.maker);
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
        if (index == 0) {
            makeImages(job);
        } else if (index <= job.decoders) {
            decodeShare(job, index == 1);
        }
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

// Every texture made ahead that no load took, of the job and of the remembered pictures, given back.
void releaseAllImages(DecodeAheadJob& job, DecodeBuffers& buffers, CDx_Gr* renderer) {
    giveBack(job.extraImage, renderer);
    job.extraImage = nullptr;
    for (RememberedPicture& picture : job.pictures) releaseImages(&picture, renderer);
    for (RememberedPicture& picture : buffers.pictures) releaseImages(&picture, renderer);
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
    job.also = nullptr;
    DecodeBuffers& buffers = Buffers();
    releaseAllImages(job, buffers, gameRenderer());
    auto forget = [](RememberedPicture& picture) {
        picture.valid = false;
        picture.texelsReady = false;
    };
    std::for_each(job.pictures.begin(), job.pictures.end(), forget);
    std::for_each(std::begin(buffers.pictures), std::end(buffers.pictures), forget);
}

void CLoadTex::DropImagesMadeAhead(CDx_Gr* renderer) {
    DecodeAheadJob& job = AheadJob();
    job.WaitUntilIdle();
    releaseAllImages(job, Buffers(), renderer);
}

void CLoadTex::StartDecodeAhead(std::vector<std::u16string> paths, std::function<void()> alsoOnThread,
                                int threads) {
    DecodeAheadJob& job = AheadJob();
    FinishDecodeAhead();
    // Each file once, with the number of loads that read it.
    std::vector<std::u16string> files;
    std::vector<int> copies;
    for (std::u16string& path : paths) {
        const auto found = std::find(files.begin(), files.end(), path);
        if (found != files.end()) {
            ++copies[static_cast<size_t>(found - files.begin())];
            continue;
        }
        files.push_back(std::move(path));
        copies.push_back(1);
    }
    // The texture the last job's extra work asked for, if nobody took it.
    CDx_Gr* renderer = gameRenderer();
    giveBack(job.extraImage, renderer);
    job.extraImage = nullptr;
    if (files.empty() && !alsoOnThread) return;
    job.paths = std::move(files);
    job.copies = std::move(copies);
    // The pictures keep their bitmaps from one job to the next (a new bitmap costs more than its
    // decoding saves).
    if (job.pictures.size() < job.paths.size()) job.pictures.resize(job.paths.size());
    for (RememberedPicture& picture : job.pictures) picture.valid = false;
    job.also = std::move(alsoOnThread);
    job.decoders = std::clamp(threads, 1, kAheadThreads - 1);
    job.next = 0;
    job.maker = renderer != nullptr ? platform::DeviceImageMaker(renderer->device) : nullptr;
    job.pending = true;
    if (!startThreads(job)) {
        // No thread to be had: the work is done here and now, as it would be without one, and the
        // textures are made as the pictures load.
        job.maker = nullptr;
        job.producers = 1;
        decodeShare(job, true);
        return;
    }
    std::lock_guard<std::mutex> held(job.lock);
    job.requests.clear();
    job.running = kAheadThreads;
    job.producers = job.decoders;
    ++job.generation;
    job.wake.notify_all();
}

void CLoadTex::MakeImageAhead(const uint16_t* texels, int width, int height) {
    DecodeAheadJob& job = AheadJob();
    askForImage(job, texels, width, height, &job.extraImage);
}

platform::SlotTexture* CLoadTex::TakeImageMadeAhead() {
    DecodeAheadJob& job = AheadJob();
    if (job.pending) return nullptr;
    platform::SlotTexture* image = job.extraImage;
    job.extraImage = nullptr;
    return image;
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

void CLoadTex::FinishDecodeAhead() {
    DecodeAheadJob& job = AheadJob();
    if (!job.pending) return;
    job.WaitUntilIdle();
    DecodeBuffers& buffers = Buffers();
    CDx_Gr* renderer = gameRenderer();
    // Images made ahead serve the loads that follow their job; any an earlier job left untaken go now.
    for (RememberedPicture& picture : buffers.pictures) releaseImages(&picture, renderer);
    // Remembered as if just loaded: the loads that follow find them by their files' bytes, so a file
    // changed since it was decoded here is decoded again.
    for (RememberedPicture& picture : job.pictures) {
        if (!picture.valid) continue;
        if (RememberedPicture* same = findPicture(buffers, picture.file)) {
            same->images.insert(same->images.end(), picture.images.begin(), picture.images.end());
            picture.images.clear();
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
    job.also = nullptr;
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
        return true;
    }
    // A texture made ahead of the picture, else one made of its texels (converted once).
    while (!picture->images.empty()) {
        platform::SlotTexture* image = picture->images.back();
        picture->images.pop_back();
        if (image != nullptr) {
            pRenderer->AdoptTexture(slot, image);
            return true;
        }
    }
    if (convertTexels(picture))
        pRenderer->CreateTextureFromTexels16(slot, kImageSize, kImageSize, picture->texels.data());
    return true;
}
