/*
 * Encodes audio into an Ogg Vorbis stream held in memory. The caller's fill function supplies the
 * samples block by block, libvorbis turns them into packets, and libogg packs those into pages
 * appended to the output. The three header packets go first, then the audio, then an end mark that
 * releases what the encoder still holds.
 */
#include "tools/mkdata/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace synth {

bool EncodeOggVorbis(int channels, int rate, float quality, uint32_t serial, size_t frames,
                     const FillFrames& fill, std::vector<uint8_t>* out) {
    // Emptied before the first check, so a failed setup leaves no old bytes behind.
    out->clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));

    auto writePage = [out](const ogg_page& page) {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    };

    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing forces out the header pages even when part-filled, because Vorbis in Ogg needs its
    // audio to begin on a fresh page.
    while (ogg_stream_flush(&os, &page) != 0) {
        writePage(page);
    }

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands
            // packets out below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage(page);
                }
            }
        }
    };

    // With 10000 frames the blocks are 4096, 4096 and 1808.
    constexpr size_t kBlock = 4096;
    for (size_t pos = 0; pos < frames; pos += kBlock) {
        const size_t n = std::min(kBlock, frames - pos);
        fill(vorbis_analysis_buffer(&vd, static_cast<int>(n)), pos, n);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of the stream; without it the last blocks would stay
    // inside the encoder.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0) {
        writePage(page);
    }

    // The info goes last, since the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

}  // namespace synth
