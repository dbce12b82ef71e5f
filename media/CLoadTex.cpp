#include "media/CLoadTex.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Everything the decoder opens or allocates, kept outside its frame so that a jump back from
// inside libpng finds it and it can be released in one place.
struct PngDecode {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    png_uint_32 rowCount = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int bytesPerPixel = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    const char16_t* failure = nullptr;

    ~PngDecode() {
        if (rows != nullptr) {
            for (png_uint_32 i = 0; i < rowCount; ++i) std::free(rows[i]);
            std::free(rows);
        }
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// Reads the header and the whole image into `d->rows`. Only plain values live in this frame, since
// libpng reports a damaged file by jumping back to the setjmp below.
bool decodeImage(PngDecode* d) {
    if (setjmp(png_jmpbuf(d->png)) != 0) {
        d->failure = kDamaged;
        return false;
    }
    png_init_io(d->png, d->file);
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
    d->rows = static_cast<png_bytep*>(std::calloc(d->height, sizeof(png_bytep)));
    if (d->rows == nullptr) {
        d->failure = kDamaged;
        return false;
    }
    for (d->rowCount = 0; d->rowCount < d->height; ++d->rowCount) {
        d->rows[d->rowCount] = static_cast<png_bytep>(std::calloc(rowBytes, 1));
        if (d->rows[d->rowCount] == nullptr) {
            d->failure = kDamaged;
            return false;
        }
    }
    png_read_image(d->png, d->rows);
    png_read_end(d->png, nullptr);
    return true;
}

}  // namespace

CLoadTex::CLoadTex() {
    pRenderer = g_pGame->pRenderer;
    texelBits = 16;
}

CLoadTex::~CLoadTex() = default;

bool CLoadTex::LoadPng(int slot, const char16_t* path) {
    auto fail = [&](const char16_t* text) {
        const std::u16string message = std::u16string(path) + u" " + text;
        platform::ShowMessage(kCaption, message.c_str());
        return false;
    };
    bool decoded = false;
    BitmapImage bitmap;
    {
        PngDecode d;
        d.file = std::fopen(platform::NativePath(path).c_str(), "rb");
        if (d.file == nullptr) return fail(kFileNotFound);
        d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (d.png == nullptr) return fail(kNoReadStruct);
        d.info = png_create_info_struct(d.png);
        if (d.info == nullptr) return fail(kNoInfoStruct);
        decoded = decodeImage(&d);
        if (!decoded) return fail(d.failure != nullptr ? d.failure : kDamaged);

        // The image goes into a 512 x 512 bitmap, top row first; a larger image keeps its top-left part.
        if (d.width > kImageSize || d.height > kImageSize) {
            std::fprintf(stderr,
                         "%s: %u x %u is larger than 512 x 512; only the top-left 512 x 512 is used\n",
                         platform::ToUtf8(path).c_str(), static_cast<unsigned>(d.width),
                         static_cast<unsigned>(d.height));
        }
        bitmap.Allocate(kImageSize, kImageSize, d.bytesPerPixel * 8);
        for (int i = 0; i < d.paletteCount && i < 256; ++i) {
            bitmap.palette[i][0] = d.palette[i].red;
            bitmap.palette[i][1] = d.palette[i].green;
            bitmap.palette[i][2] = d.palette[i].blue;
        }
        const png_uint_32 rows = d.height < kImageSize ? d.height : kImageSize;
        const png_uint_32 columns = d.width < kImageSize ? d.width : kImageSize;
        for (png_uint_32 y = 0; y < rows; ++y) {
            uint8_t* out = bitmap.Row(static_cast<int>(y));
            const png_bytep in = d.rows[y];
            if (d.bytesPerPixel == 1) {
                std::memcpy(out, in, columns);
            } else {
                // Red and blue trade places: the bitmap holds blue, green, red.
                for (png_uint_32 x = 0; x < columns; ++x) {
                    out[x * 3] = in[x * 3 + 2];
                    out[x * 3 + 1] = in[x * 3 + 1];
                    out[x * 3 + 2] = in[x * 3];
                }
            }
        }
    }
    if (bitmap.bitsPerPixel != 8) {
        // A true-colour image has no palette indices to convert: it is read, and the slot stays empty.
        std::fprintf(stderr, "%s: a true-colour image gives no texture\n", platform::ToUtf8(path).c_str());
        pRenderer->ReleaseTexture(slot);
        return true;
    }
    if (texelBits == 32) {
        pRenderer->CreateTextureFromDib8(slot, &bitmap);
    } else {
        pRenderer->CreateTextureFromDib8To16(slot, &bitmap);
    }
    return true;
}
