/*
 * Streams looping stereo Ogg Vorbis music into fixed-size PCM chunks and decodes whole sound files
 * in one call. Both paths open a file through OpenOggFile, whose callbacks keep the decoder inside
 * the measured Ogg data. For music, OpenMusicFile checks a file, Attach puts it into a slot of
 * g_oggStreams, and Read then fills chunks from that slot until CloseStream. Slots may share one
 * OggFile and so one decoder: positionedFor names the track whose place the decoder holds, and
 * Read seeks when another track takes over. Rewinds travel through an atomic flag that Read
 * consumes.
 */
#include "media/COggVStm.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/Game.h"
#include "app/System.h"
#include "platform/Message.h"
#include "platform/Text.h"

// Indexed by track number. Apart from the atomic rewindPending, the fields are plain and no lock
// guards them here, so another thread may ask for a rewind but must not change a slot while Read
// is using it.
OggStreamSlot g_oggStreams[kMusicTracks];

namespace {

constexpr int kTracks = kMusicTracks;
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr size_t kWalkBlock = 65536;

// The decoder reads the file through these: nothing past the end of the Ogg data, and a count of
// everything read.
size_t boundedRead(void* dst, size_t size, size_t count, void* source) {
    auto* ogg = static_cast<OggFile*>(source);
    // A size of 0 would divide by zero in the return below. At or past dataEnd the decoder gets 0,
    // which it takes as the end of the file.
    if (size == 0 || ogg->offset >= ogg->dataEnd) return 0;
    const auto room = static_cast<uint64_t>(ogg->dataEnd - ogg->offset);
    const uint64_t wanted = std::min<uint64_t>(static_cast<uint64_t>(size) * count, room);
    const size_t got = std::fread(dst, 1, static_cast<size_t>(wanted), ogg->file);
    ogg->offset += static_cast<int64_t>(got);
    ogg->bytesRead += got;
    return got / size;
}

// SEEK_END counts from dataEnd, not from the physical end. With 90000 bytes of Ogg data in a
// 100000-byte file, seeking to the end and asking for the place gives 90000, so the decoder
// measures the stream without the tail. A failed seek leaves offset as it was.
int boundedSeek(void* source, ogg_int64_t offset, int whence) {
    auto* ogg = static_cast<OggFile*>(source);
    int64_t target = offset;
    if (whence == SEEK_CUR) target += ogg->offset;
    if (whence == SEEK_END) target += ogg->dataEnd;
    if (target < 0 || fseeko(ogg->file, static_cast<off_t>(target), SEEK_SET) != 0) return -1;
    ogg->offset = target;
    return 0;
}

int boundedClose(void* source) {
    auto* ogg = static_cast<OggFile*>(source);
    const int result = ogg->file != nullptr ? std::fclose(ogg->file) : 0;
    ogg->file = nullptr;
    return result;
}

long boundedTell(void* source) {
    return static_cast<long>(static_cast<OggFile*>(source)->offset);
}

// The end of the last Ogg page of the file, by one walk from its start. A stretch of more than
// kOggGapLimit bytes in which no page begins ends the walk: what follows is not Ogg data.
int64_t findOggDataEnd(OggFile& ogg) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    int64_t handled = 0;  // bytes the walk has passed, as pages or as bytes skipped
    int64_t end = 0;
    int64_t taken = 0;
    for (;;) {
        ogg_page page;
        // A positive step is the size of a whole page, a negative one is a count of bytes skipped
        // while looking for a page, and 0 asks for more input. Only a page moves end: a 4000-byte
        // page, 500 stray bytes and a 3000-byte page give end 4000, then still 4000 with handled
        // at 4500, then 7500.
        const long step = ogg_sync_pageseek(&sync, &page);
        if (step > 0) {
            handled += step;
            end = handled;
        } else if (step < 0) {
            handled -= step;
        } else {
            // Tested only when the buffered bytes hold no further complete page, so a page already
            // read is counted before the walk can give up. With no page at all, 16 blocks make
            // exactly 1048576 bytes, which is not over the limit; the 17th block ends the walk.
            if (taken - end > OggFile::kOggGapLimit) break;
            char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kWalkBlock));
            const size_t got = buffer != nullptr ? std::fread(buffer, 1, kWalkBlock, ogg.file) : 0;
            if (got == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(got));
            taken += static_cast<int64_t>(got);
        }
    }
    ogg_sync_clear(&sync);
    ogg.bytesRead += static_cast<uint64_t>(taken);
    return end;
}

// One read of 16-bit signed little-endian PCM.
long decodeInto(OggStreamSlot& slot, OggFile& ogg, uint8_t* dst, int room) {
    int section = 0;
    const long got = ov_read(&ogg.vf, reinterpret_cast<char*>(dst), room, 0, 2, 1, &section);
    slot.section = section;
    return got;
}

}  // namespace

OggFile::~OggFile() {
    // A successfully opened decoder owns the file, so closing it here as well would close it
    // twice. The other branch covers a file that was opened but never became a decoder stream.
    if (decoding) {
        ov_clear(&vf);  // closes the file through boundedClose
    } else if (file != nullptr) {
        std::fclose(file);
    }
}

OggOpenResult OpenOggFile(const std::string& nativePath, OggFile& ogg) {
    ogg.file = std::fopen(nativePath.c_str(), "rb");
    if (ogg.file == nullptr) return OggOpenResult::NoFile;
    ogg.dataEnd = findOggDataEnd(ogg);
    // The walk has left the file at a later place. The callbacks rely on offset matching the real
    // file position, so both return to 0 before the decoder starts.
    ogg.offset = 0;
    if (fseeko(ogg.file, 0, SEEK_SET) != 0) return OggOpenResult::NotOgg;
    const ov_callbacks callbacks = {boundedRead, boundedSeek, boundedClose, boundedTell};
    // The decoder keeps the address of ogg for its callbacks, so the object must stay where it is
    // while decoding. On failure decoding stays false and the destructor closes the file itself.
    if (ov_open_callbacks(&ogg, &ogg.vf, nullptr, 0, callbacks) < 0) return OggOpenResult::NotOgg;
    ogg.decoding = true;
    return OggOpenResult::Opened;
}

// With loopAdjust back at 0, the loop end is measured from sample 0 again. Dropping positionedFor
// makes a track sharing the file seek too, which costs it a seek but not its place.
void OggStreamSlot::Rewind() {
    bytesGot = 0;
    lastRead = 0;
    loopHit = 0;
    bytesSinceStart = 0;
    loopAdjust = 0;
    position = 0;
    // The stream is sought to sample 0 at the track's next read.
    if (stream != nullptr) stream->positionedFor = -1;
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

// On failure stream stays null and the local OggFile closes the file on return; the reason travels
// in failure for Attach to report.
OpenedMusicFile OpenMusicFile(const char16_t* path) {
    OpenedMusicFile opened;
    opened.nativePath = platform::NativePath(path);
    auto ogg = std::make_shared<OggFile>();
    switch (OpenOggFile(opened.nativePath, *ogg)) {
        case OggOpenResult::NoFile:
            opened.failure = OpenedMusicFile::Failure::NoFile;
            return opened;
        case OggOpenResult::NotOgg:
            opened.failure = OpenedMusicFile::Failure::NotOgg;
            return opened;
        case OggOpenResult::Opened:
            break;
    }
    // A chained file can change format from link to link. All of them must be stereo because Read
    // converts between bytes and frames with a fixed 4 bytes per frame.
    for (long link = 0; link < ov_streams(&ogg->vf); ++link) {
        const vorbis_info* linkInfo = ov_info(&ogg->vf, static_cast<int>(link));
        if (linkInfo == nullptr || linkInfo->channels != 2) {
            opened.failure = OpenedMusicFile::Failure::NotStereo;
            return opened;
        }
    }
    if (ov_info(&ogg->vf, -1) == nullptr) {
        opened.failure = OpenedMusicFile::Failure::NoInfo;
        return opened;
    }
    opened.stream = std::move(ogg);
    return opened;
}

bool COggVStm::Open(const char16_t* path, int track) {
    if (track < 0 || track >= kTracks) {
        return false;
    }
    return Attach(OpenMusicFile(path), track);
}

// The old stream is closed before the failure is looked at, so a failed open also silences what
// the track played before. The opened file is not used up: its stream is shared, so one
// OpenedMusicFile can serve several tracks.
bool COggVStm::Attach(const OpenedMusicFile& opened, int track) {
    if (track < 0 || track >= kTracks) {
        return false;
    }
    OggStreamSlot& slot = g_oggStreams[track];
    if (slot.open) {
        CloseStream(track);
    }
    switch (opened.failure) {
        case OpenedMusicFile::Failure::None:
            break;
        case OpenedMusicFile::Failure::NoFile:
            std::fprintf(stderr, "Open Error : %s\n", opened.nativePath.c_str());
            return false;
        case OpenedMusicFile::Failure::NotOgg:
            std::fputs("Input does not appear to be an Ogg bitstream.\n", stderr);
            return false;
        case OpenedMusicFile::Failure::NotStereo:
            std::fputs(
                "Sorry; right now seeking_test can only use Vorbis files\n"
                "that are entirely stereo.\n\n",
                stdout);
            return false;
        case OpenedMusicFile::Failure::NoInfo:
            std::fputs("Get Info Error\n", stderr);
            return false;
    }
    slot.stream = opened.stream;
    // Points into the decoder's own data, so it is valid only while stream is held; CloseStream
    // clears the two together.
    slot.info = ov_info(&slot.stream->vf, -1);
    slot.open = 1;
    slot.loopHit = 0;
    slot.bytesSinceStart = 0;
    slot.loopAdjust = 0;
    slot.position = 0;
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
    if (!slot.open || slot.stream == nullptr) {
        std::memset(dst, 0, static_cast<size_t>(bytes));
        return true;
    }
    // Taking and clearing the flag is one atomic step, so a request that arrives just afterwards
    // is kept for the next fill. Several requests before one fill make a single rewind.
    if (slot.rewindPending.exchange(0) != 0) {
        slot.Rewind();
    }
    OggFile& ogg = *slot.stream;
    // Tracks that share the file each keep their own place in it.
    if (ogg.positionedFor != track) {
        if (ov_pcm_seek(&ogg.vf, slot.position) != 0) {
            slot.position = 0;
            ov_pcm_seek(&ogg.vf, 0);
        }
        ogg.positionedFor = track;
    }

    // The loop region in bytes, in 64 bits and inside the stream: a loop length of 0 or a loop end past
    // the data loops to the end of the data, and a loop start past the data loops the whole track.
    const ogg_int64_t totalFrames = ov_pcm_total(&ogg.vf, -1);
    const int64_t totalBytes = totalFrames > 0 ? static_cast<int64_t>(totalFrames) * kFrameBytes : 0;
    int64_t loopStart = 0;
    int64_t loopLength = 0;
    if (pSystem != nullptr) {
        const RuntimeState* rt = pSystem->GetRuntimeState();
        loopStart = static_cast<uint32_t>(rt->loopStart[track].load());
        loopLength = static_cast<uint32_t>(rt->loopLength[track].load());
    }
    // Start 1000 and length 500 give a loop end of 1500 frames, or 6000 bytes. If the total is
    // unknown and the length is 0, loopEnd becomes 0, which turns the test below off and leaves
    // only the end of the data to cause a jump.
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
            const long got = decodeInto(slot, ogg, dst + slot.bytesGot, slot.bytesWanted - slot.bytesGot);
            slot.lastRead = static_cast<int32_t>(got);
            if (got <= 0) {
                break;
            }
            slot.bytesGot += static_cast<int32_t>(got);
            // bytesSinceStart is brought up to date only after this inner loop, so the current run
            // is added here. For the 6000-byte loop end starting at frame 1000, the first pass
            // jumps after 6000 bytes; later passes have loopAdjust 4000 and jump after 2000.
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
        // The end of data counts only if this run decoded something, so a jump to a place that
        // yields nothing cannot repeat forever. A negative read is an error, not an end, and
        // leaves the rest of the chunk to the silence below.
        if (!slot.loopHit && !endOfData) {
            break;
        }
        slot.loopHit = 0;
        if (ov_pcm_seek(&ogg.vf, loopStart) != 0) {
            break;
        }
        slot.bytesSinceStart = 0;
        slot.loopAdjust = loopStart * kFrameBytes;
        // Bytes before the jump belong to the finished pass. If the loop end came at byte 1500 of
        // a 4096-byte chunk, the next run starts there and adds only the remaining 2596 to
        // bytesSinceStart.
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
    // Saved in frames so that the next Read can seek back here if another track has used the
    // shared decoder in between.
    const ogg_int64_t place = ov_pcm_tell(&ogg.vf);
    slot.position = place > 0 ? place : 0;
    return true;
}

void COggVStm::CloseStream(int track) {
    if (track < 0 || track >= kTracks) {
        return;
    }
    OggStreamSlot& slot = g_oggStreams[track];
    if (slot.open) {
        // The file closes with the last track that holds it.
        slot.stream.reset();
        slot.info = nullptr;
        slot.open = 0;
    }
}

// Uses a decoder of its own and no track slot. dst, channels and rate must not be null; they are
// written only once the stream information has passed its checks. A file that cannot be opened
// returns -1 without any text.
long DecodeOggFile(const char16_t* path, std::vector<uint8_t>* dst, size_t maxBytes, int* channels, int* rate,
                   std::string* failureText) {
    auto fail = [failureText](const char* text) {
        if (failureText != nullptr) {
            *failureText = text;
        } else {
            std::fputs(text, stderr);
        }
        return -1L;
    };
    OggFile ogg;
    switch (OpenOggFile(platform::NativePath(path), ogg)) {
        case OggOpenResult::NoFile:
            return -1;
        case OggOpenResult::NotOgg:
            return fail("Input does not appear to be an Ogg bitstream.\n");
        case OggOpenResult::Opened:
            break;
    }
    const vorbis_info* info = ov_info(&ogg.vf, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        return fail("Get Info Error\n");
    }
    *channels = info->channels;
    *rate = static_cast<int>(info->rate);
    const size_t frameBytes = static_cast<size_t>(info->channels) * 2;
    const ogg_int64_t totalFrames = ov_pcm_total(&ogg.vf, -1);
    // Rounded down so that no frame is cut: 1001 bytes of stereo become 1000. A known shorter
    // length lowers the size further.
    size_t wanted = maxBytes - maxBytes % frameBytes;
    if (totalFrames >= 0 && static_cast<uint64_t>(totalFrames) * frameBytes < wanted) {
        wanted = static_cast<size_t>(totalFrames) * frameBytes;
    }
    dst->assign(wanted, 0);
    size_t got = 0;
    while (got < wanted) {
        int section = 0;
        // The cap of 1 MiB keeps the size within an int however large the buffer is.
        const int room = static_cast<int>(std::min<size_t>(wanted - got, 1 << 20));
        const long n = ov_read(&ogg.vf, reinterpret_cast<char*>(dst->data() + got), room, 0, 2, 1, &section);
        // Both the end and a decoding error stop here, so a file damaged midway returns what was
        // decoded up to that point rather than -1.
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    dst->resize(got);
    return static_cast<long>(got);
}
