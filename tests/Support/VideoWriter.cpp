/*
 * Builds an Ogg Theora file in memory, optionally with a Vorbis track. EncodeTheora and
 * EncodeVorbis each run one libogg stream. Each returns that stream's header pages and its data
 * pages, every data page stamped with the time it ends. WriteVideo then lays out the first header
 * page of each stream, the rest of both streams' headers, and then merges the data pages by time.
 * RgbPicture, Solid and Fill build the input pictures, and RgbToYCbCr is the colour conversion the
 * Theora encoder uses to fill its planes.
 */
#include "Support/VideoWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace testsupport {

namespace {

// One page's bytes, header followed by body, and the end time in seconds that WriteVideo orders
// pages by.
struct TimedPage {
    std::vector<uint8_t> bytes;
    double time;
};

// An ogg_page only points into the stream state's buffers, so the bytes are copied out before the
// stream moves on or is cleared.
std::vector<uint8_t> PageBytes(const ogg_page& page) {
    std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    return bytes;
}

// Limits v to 0..255 and then rounds to the nearest integer, halves away from zero: 127.5 gives
// 128, 260 gives 255 and -3 gives 0.
uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, v))));
}

// Header pages, then data pages stamped with their end time.
struct EncodedStream {
    std::vector<std::vector<uint8_t>> headerPages;
    std::vector<TimedPage> dataPages;
};

EncodedStream EncodeTheora(const VideoFormat& f, const std::vector<RgbPicture>& pictures) {
    th_info info;
    th_info_init(&info);
    info.frame_width = f.frameWidth;
    info.frame_height = f.frameHeight;
    // A picture width or height of 0 selects the whole frame.
    info.pic_width = f.pictureWidth ? f.pictureWidth : f.frameWidth;
    info.pic_height = f.pictureHeight ? f.pictureHeight : f.frameHeight;
    info.pic_x = f.pictureX;
    info.pic_y = f.pictureY;
    info.colorspace = f.colorSpace;
    info.pixel_fmt = f.pixelFormat;
    info.fps_numerator = f.fpsNumerator;
    info.fps_denominator = f.fpsDenominator;
    // Square pixels.
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    // A target bitrate of 0 makes the encoder use the quality setting instead.
    info.target_bitrate = 0;
    info.quality = f.quality;
    // The granule position keeps 6 low bits for the frames counted since the last keyframe.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder) {
        throw std::runtime_error("the Theora encoder refused the format");
    }

    EncodedStream out;
    ogg_stream_state stream;
    // The two streams take different serial numbers, the Vorbis one set in EncodeVorbis, because a
    // multiplexed Ogg file tells its streams apart by serial number.
    ogg_stream_init(&stream, 0x7e0a);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    // The identification header alone on the first page.
    bool first = true;
    // th_encode_flushheader returns a positive value for each header packet and 0 once the headers
    // are done. Only the first packet is flushed at once. The remaining headers gather in the
    // stream and are flushed below, so that the data begins on a fresh page.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                out.headerPages.push_back(PageBytes(page));
            }
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.headerPages.push_back(PageBytes(page));
    }
    th_comment_clear(&comment);

    // No chroma subsampling for 4:4:4; 4:2:2 halves the width, and 4:2:0 halves both sides. For
    // example, a 32×16 frame in 4:2:0 has 16×8 chroma planes.
    const int xShift = f.pixelFormat == TH_PF_444 ? 0 : 1;
    const int yShift = f.pixelFormat == TH_PF_420 ? 1 : 0;
    const int cw = f.frameWidth >> xShift;
    const int ch = f.frameHeight >> yShift;
    // The planes are allocated once and overwritten for every picture.
    std::vector<uint8_t> planes[3];
    planes[0].resize(static_cast<size_t>(f.frameWidth) * f.frameHeight);
    planes[1].resize(static_cast<size_t>(cw) * ch);
    planes[2].resize(static_cast<size_t>(cw) * ch);
    // flush forces out every packet still buffered, while pageout gives only pages that are
    // already full. th_granule_time turns a page's granule position into seconds, and a negative
    // result is stored as 0.
    auto addPages = [&](bool flush) {
        while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) !=
               0) {
            const double time = th_granule_time(encoder, ogg_page_granulepos(&page));
            out.dataPages.push_back({PageBytes(page), std::max(0.0, time)});
        }
    };
    for (size_t n = 0; n < pictures.size(); ++n) {
        const RgbPicture& p = pictures[n];
        // Luma per pixel, chroma averaged over each subsampled block.
        std::vector<double> cb(planes[1].size()), cr(planes[2].size());
        for (int y = 0; y < f.frameHeight; ++y) {
            for (int x = 0; x < f.frameWidth; ++x) {
                // Each picture is read as frame-sized, with its own width as the row length, so a
                // picture smaller than the frame would be read past its end.
                const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
                uint8_t yy, u, v;
                RgbToYCbCr({px[0], px[1], px[2]}, yy, u, v);
                planes[0][static_cast<size_t>(y) * f.frameWidth + x] = yy;
                // The chroma cell that this pixel adds to. In 4:2:0, pixel (5, 3) adds to row 1,
                // column 2.
                const size_t c = static_cast<size_t>(y >> yShift) * cw + (x >> xShift);
                cb[c] += u;
                cr[c] += v;
            }
        }
        // The inverse of the number of pixels per chroma cell: 1/4 for 4:2:0, 1/2 for 4:2:2 and 1
        // for 4:4:4. It turns the sums into averages.
        const double share = 1.0 / ((1 << xShift) * (1 << yShift));
        for (size_t i = 0; i < cb.size(); ++i) {
            planes[1][i] = Clamp(cb[i] * share);
            planes[2][i] = Clamp(cr[i] * share);
        }
        th_ycbcr_buffer buffer;
        const int widths[3] = {f.frameWidth, cw, cw};
        const int heights[3] = {f.frameHeight, ch, ch};
        for (int i = 0; i < 3; ++i) {
            buffer[i].width = widths[i];
            buffer[i].height = heights[i];
            // The stride equals the width because the planes are packed without padding.
            buffer[i].stride = widths[i];
            buffer[i].data = planes[i].data();
        }
        th_encode_ycbcr_in(encoder, buffer);
        // Passing 1 with the last picture tells the encoder that no more frames follow, so the
        // last packet ends the stream.
        const bool last = n + 1 == pictures.size();
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
        }
        // A page per frame keeps the streams finely interleaved.
        addPages(true);
    }
    // Clears the stream only after every page has been copied out by PageBytes.
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

// Sound pages end at least every pageSeconds.
EncodedStream EncodeVorbis(const SoundTrack& sound, double pageSeconds) {
    // A data page is forced out once its packets pass pageSeconds' worth of frames, and always at
    // the end of the stream.
    EncodedStream out;
    vorbis_info info;
    vorbis_info_init(&info);
    // VBR at quality 0.4. An unsupported channel count or rate makes the encoder refuse; info is
    // cleared before the throw.
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x50a1);
    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &books);
    ogg_page page;
    // The identification header goes alone on the first page; the comment and codebook headers
    // share the pages that follow.
    ogg_stream_packetin(&stream, &id);
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.headerPages.push_back(PageBytes(page));
    }
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &books);
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.headerPages.push_back(PageBytes(page));
    }
    // Frames per page, at least 1. At 10 fps, pageSeconds is 0.1, which gives 2205 frames at 22050
    // Hz.
    const int64_t pageFrames = std::max<int64_t>(1, std::llround(pageSeconds * sound.rate));
    int64_t nextPageEnd = pageFrames;
    // Frames are the samples divided by channels, so channels must not be 0.
    const size_t frames = sound.pcm.size() / sound.channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Input is fed in chunks of up to 1024 frames. Once none remain, wrote(0) marks the end of
        // input, and the blocks drained after it end with the end-of-stream packet.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < sound.channels; ++c) {
                    // Scales by 32768, so -32768 becomes -1.0 and 32767 becomes just under 1.0.
                    buffer[c][i] = sound.pcm[(done + i) * sound.channels + c] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // Drains every block that is ready. Passing nullptr to vorbis_analysis leaves packet
        // output to the bitrate-management calls that follow.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // For example, with pageFrames 2205, a packet ending at granule 2304 flushes the
                // page, and the next page then ends at 4509 frames or later.
                const bool flush = packet.e_o_s || packet.granulepos >= nextPageEnd;
                if (flush) {
                    nextPageEnd = packet.granulepos + pageFrames;
                }
                while ((flush ? ogg_stream_flush(&stream, &page)
                              : ogg_stream_pageout(&stream, &page)) != 0) {
                    const double time =
                        static_cast<double>(ogg_page_granulepos(&page)) / sound.rate;
                    out.dataPages.push_back({PageBytes(page), std::max(0.0, time)});
                    // The loop ends only after the page that carries end of stream has been
                    // stored.
                    ended = ended || ogg_page_eos(&page);
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace

// Allocates width × height × 3 bytes and paints them all with colour.
RgbPicture RgbPicture::Solid(int width, int height, Rgb colour) {
    RgbPicture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height * 3);
    p.Fill(0, 0, width, height, colour);
    return p;
}

// Does no clipping: the rectangle must lie inside the picture.
void RgbPicture::Fill(int x, int y, int w, int h, Rgb colour) {
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            uint8_t* px = &rgb[(static_cast<size_t>(row) * width + col) * 3];
            px[0] = colour.r;
            px[1] = colour.g;
            px[2] = colour.b;
        }
    }
}

const std::vector<Rgb>& TenDistinctColours() {
    // A function-local static, built once on the first call.
    static const std::vector<Rgb> colours = {
        {220, 40, 40},  {40, 190, 60},  {50, 70, 220},  {220, 210, 50},  {190, 50, 190},
        {50, 200, 200}, {240, 140, 30}, {110, 50, 150}, {235, 235, 235}, {25, 25, 25}};
    return colours;
}

// Maps to studio range: Y runs 16..235 and Cb/Cr run 16..240. White (255, 255, 255) gives Y 235
// with Cb and Cr 128, and black gives Y 16 with Cb and Cr 128.
void RgbToYCbCr(Rgb colour, uint8_t& y, uint8_t& cb, uint8_t& cr) {
    const double r = colour.r, g = colour.g, b = colour.b;
    y = Clamp(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
    cb = Clamp(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
    cr = Clamp(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
}

// Sound pages are limited to one video frame period, for example 0.1 s at 10/1 fps, so audio is
// interleaved about as finely as the one-page-per-frame video.
std::vector<uint8_t> WriteVideo(const VideoFormat& format, const std::vector<RgbPicture>& pictures,
                                const SoundTrack* sound) {
    const EncodedStream video = EncodeTheora(format, pictures);
    EncodedStream audio;
    if (sound) {
        audio =
            EncodeVorbis(*sound, static_cast<double>(format.fpsDenominator) / format.fpsNumerator);
    }
    std::vector<uint8_t> out;
    auto append = [&out](const std::vector<uint8_t>& page) {
        out.insert(out.end(), page.begin(), page.end());
    };
    // First pages of both streams, then the rest of their headers, then the data in
    // time order.
    append(video.headerPages.front());
    if (sound) {
        append(audio.headerPages.front());
    }
    for (size_t i = 1; i < video.headerPages.size(); ++i) {
        append(video.headerPages[i]);
    }
    // Without sound, audio has no pages and this loop does not run.
    for (size_t i = 1; i < audio.headerPages.size(); ++i) {
        append(audio.headerPages[i]);
    }
    // A two-way merge by end time in which ties go to video. Once one side runs out, only the
    // other is taken; when video is exhausted, takeVideo is false without reading the audio side
    // out of range.
    size_t v = 0, a = 0;
    while (v < video.dataPages.size() || a < audio.dataPages.size()) {
        const bool takeVideo =
            a == audio.dataPages.size() ||
            (v < video.dataPages.size() && video.dataPages[v].time <= audio.dataPages[a].time);
        append(takeVideo ? video.dataPages[v++].bytes : audio.dataPages[a++].bytes);
    }
    return out;
}

}  // namespace testsupport
