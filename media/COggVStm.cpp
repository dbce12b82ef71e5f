#include "media/COggVStm.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "platform/Message.h"
#include "platform/Text.h"

OggStreamSlot g_oggStreams[64];

namespace {

constexpr int kTracks = 64;
constexpr int kFrameBytes = 4;  // 16-bit stereo

// One read of 16-bit signed little-endian PCM.
long decodeInto(OggStreamSlot& slot, uint8_t* dst, int room) {
    int section = 0;
    const long got = ov_read(&slot.vf, reinterpret_cast<char*>(dst), room, 0, 2, 1, &section);
    slot.section = section;
    return got;
}

}  // namespace

void OggStreamSlot::Rewind() {
    bytesGot = 0;
    lastRead = 0;
    loopHit = 0;
    bytesSinceStart = 0;
    loopAdjust = 0;
    if (open) {
        ov_pcm_seek(&vf, 0);
    }
}

COggVStm::COggVStm() : pSystem(g_pGame ? g_pGame->pSystem : nullptr) {}
COggVStm::~COggVStm() = default;

void ShowPathMessage(const char16_t* path, const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    std::u16string message = path ? path : u"";
    message += u" ";
    message += text;
    platform::ShowMessage(u"Message", message.c_str());
}

bool COggVStm::Open(const char16_t* path, int track) {
    if (track < 0 || track >= kTracks) {
        return false;
    }
    OggStreamSlot& slot = g_oggStreams[track];
    if (slot.open) {
        CloseStream(track);
    }
    const std::string nativePath = platform::NativePath(path);
    slot.file = std::fopen(nativePath.c_str(), "rb");
    if (slot.file == nullptr) {
        std::fprintf(stderr, "Open Error : %s\n", nativePath.c_str());
        return false;
    }
    slot.open = 1;
    if (ov_open(slot.file, &slot.vf, nullptr, 0) < 0) {
        std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
        std::fclose(slot.file);
        slot.file = nullptr;
        slot.open = 0;
        return false;
    }
    // The decoder owns the file from here on; clearing it closes the file.
    for (long link = 0; link < ov_streams(&slot.vf); ++link) {
        const vorbis_info* linkInfo = ov_info(&slot.vf, static_cast<int>(link));
        if (linkInfo == nullptr || linkInfo->channels != 2) {
            std::fputs(
                "Sorry; right now seeking_test can only use Vorbis files\n"
                "that are entirely stereo.\n\n",
                stdout);
            CloseStream(track);
            return false;
        }
    }
    slot.info = ov_info(&slot.vf, -1);
    if (slot.info == nullptr) {
        std::fputs("Get Info Error\n", stderr);
        CloseStream(track);
        return false;
    }
    slot.loopHit = 0;
    slot.bytesSinceStart = 0;
    slot.loopAdjust = 0;
    slot.rewindPending = 0;
    return true;
}

void COggVStm::RequestRewind(int track) {
    if (track >= 0 && track < kTracks) {
        g_oggStreams[track].rewindPending = 1;
    }
}

bool COggVStm::Read(int bytes, int track, uint8_t* dst) {
    if (track < 0 || track >= kTracks || dst == nullptr || bytes <= 0) {
        return true;
    }
    OggStreamSlot& slot = g_oggStreams[track];
    if (!slot.open) {
        std::memset(dst, 0, static_cast<size_t>(bytes));
        return true;
    }
    if (slot.rewindPending.exchange(0) != 0) {
        slot.Rewind();
    }

    // The loop region in bytes, in 64 bits and inside the stream: a loop length of 0 or a loop end past
    // the data loops to the end of the data, and a loop start past the data loops the whole track.
    const ogg_int64_t totalFrames = ov_pcm_total(&slot.vf, -1);
    const int64_t totalBytes = totalFrames > 0 ? static_cast<int64_t>(totalFrames) * kFrameBytes : 0;
    int64_t loopStart = 0;
    int64_t loopLength = 0;
    if (pSystem != nullptr) {
        const RuntimeState* rt = pSystem->GetRuntimeState();
        loopStart = static_cast<uint32_t>(rt->loopStart[track].load());
        loopLength = static_cast<uint32_t>(rt->loopLength[track].load());
    }
    int64_t loopEnd = (loopStart + loopLength) * kFrameBytes;
    if (loopLength == 0 || (totalBytes > 0 && loopEnd > totalBytes)) {
        loopEnd = totalBytes;
    }
    if (totalBytes > 0 && loopStart * kFrameBytes >= totalBytes) {
        loopStart = 0;
        loopEnd = totalBytes;
    }

    slot.bytesWanted = bytes;
    slot.bytesGot = 0;
    int runStart = 0;  // where the current run of decoded bytes began in the chunk
    for (;;) {
        // Decode until the chunk is full, a read fails or a read reaches the loop end; that read counts
        // whole.
        while (slot.bytesGot < slot.bytesWanted) {
            const long got = decodeInto(slot, dst + slot.bytesGot, slot.bytesWanted - slot.bytesGot);
            slot.lastRead = static_cast<int32_t>(got);
            if (got <= 0) {
                break;
            }
            slot.bytesGot += static_cast<int32_t>(got);
            if (loopEnd > 0 &&
                slot.bytesSinceStart + (slot.bytesGot - runStart) >= loopEnd - slot.loopAdjust) {
                slot.loopHit = 1;
                break;
            }
        }
        slot.bytesSinceStart += slot.bytesGot - runStart;
        // A stream that ends before its loop end loops from there as well.
        const bool endOfData =
            slot.lastRead == 0 && slot.bytesGot < slot.bytesWanted && slot.bytesGot > runStart;
        if (!slot.loopHit && !endOfData) {
            break;
        }
        slot.loopHit = 0;
        if (ov_pcm_seek(&slot.vf, loopStart) != 0) {
            break;
        }
        slot.bytesSinceStart = 0;
        slot.loopAdjust = loopStart * kFrameBytes;
        runStart = slot.bytesGot;
        if (slot.bytesGot >= slot.bytesWanted) {
            break;
        }
    }
    // Whatever could not be decoded is silence, never the bytes of an older chunk.
    if (slot.bytesGot < bytes) {
        std::memset(dst + slot.bytesGot, 0, static_cast<size_t>(bytes - slot.bytesGot));
    }
    slot.bytesWanted = bytes;
    return true;
}

void COggVStm::CloseStream(int track) {
    if (track < 0 || track >= kTracks) {
        return;
    }
    OggStreamSlot& slot = g_oggStreams[track];
    if (slot.open) {
        ov_clear(&slot.vf);
        slot.file = nullptr;
        slot.info = nullptr;
        slot.open = 0;
    }
}

long DecodeOggFile(const char16_t* path, std::vector<uint8_t>* dst, size_t maxBytes, int* channels,
                   int* rate) {
    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    OggVorbis_File vf{};
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
        std::fclose(file);
        return -1;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        std::fputs("Get Info Error\n", stderr);
        ov_clear(&vf);
        return -1;
    }
    *channels = info->channels;
    *rate = static_cast<int>(info->rate);
    const size_t frameBytes = static_cast<size_t>(info->channels) * 2;
    const ogg_int64_t totalFrames = ov_pcm_total(&vf, -1);
    size_t wanted = maxBytes - maxBytes % frameBytes;
    if (totalFrames >= 0 && static_cast<uint64_t>(totalFrames) * frameBytes < wanted) {
        wanted = static_cast<size_t>(totalFrames) * frameBytes;
    }
    dst->assign(wanted, 0);
    size_t got = 0;
    while (got < wanted) {
        int section = 0;
        const int room = static_cast<int>(std::min<size_t>(wanted - got, 1 << 20));
        const long n = ov_read(&vf, reinterpret_cast<char*>(dst->data() + got), room, 0, 2, 1, &section);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    ov_clear(&vf);
    dst->resize(got);
    return static_cast<long>(got);
}
