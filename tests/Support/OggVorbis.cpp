/*
 * Encodes interleaved 16-bit PCM into an Ogg Vorbis byte vector with libvorbis and libogg: the
 * three header packets are flushed to their own pages first, then audio goes in chunks of up to
 * 1024 frames, is analysed into packets and paged out until the end-of-stream page appears.
 * OggTone makes a tone with Tone and encodes it.
 */
#include "OggVorbis.h"

#include <algorithm>

#include <vorbis/vorbisenc.h>

#include "Support/Tone.h"

namespace testsupport {

std::vector<uint8_t> EncodeOgg(int channels, int rate, const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Quality 0.5 VBR; when libvorbis rejects the channel count or rate, an empty vector comes
    // back.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto emit = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing forces the header pages out before any audio packet enters the stream.
    while (ogg_stream_flush(&os, &og) != 0) {
        emit(og);
    }
    const size_t frames = pcm.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - done);
        // Once every frame is in, writing zero frames marks the end of input; the loop goes on
        // until libogg emits the page flagged end-of-stream.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Samples are scaled to the range -1 to 1, so 16384 becomes 0.5.
                    buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    emit(og);
                    if (ogg_page_eos(&og)) {
                        eos = true;
                    }
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> OggTone(int channels, int rate, float seconds, float amplitude) {
    // 2 seconds at 8000 Hz gives 16000 frames per channel.
    const int frames = static_cast<int>(seconds * rate);
    return EncodeOgg(channels, rate, Tone(channels, rate, frames, 440.0f, {amplitude}));
}

}  // namespace testsupport
