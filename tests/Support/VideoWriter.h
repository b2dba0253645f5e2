// Small Ogg Theora videos, with or without a Vorbis sound track, made by the tests and
// benchmarks with libtheora's encoder, libvorbisenc and libogg.
#pragma once

#include <cstdint>
#include <vector>

#include <theora/codec.h>

namespace testsupport {

struct Rgb {
    uint8_t r, g, b;
};

// A picture of a video's whole frame: 3 bytes (red, green, blue) per pixel, top row
// first, no padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    static RgbPicture Solid(int width, int height, Rgb colour);
    void Fill(int x, int y, int w, int h, Rgb colour);
};

struct VideoFormat {
    // Multiples of 16.
    int frameWidth = 16;
    int frameHeight = 16;
    // The picture region (y from the top); a width or height of 0 means the whole frame.
    int pictureX = 0;
    int pictureY = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    th_pixel_fmt pixelFormat = TH_PF_420;
    th_colorspace colorSpace = TH_CS_UNSPECIFIED;
    int fpsNumerator = 10;
    int fpsDenominator = 1;
    // 0 to 63.
    int quality = 63;
};

struct SoundTrack {
    int channels = 1;
    int rate = 22050;
    // Interleaved.
    std::vector<int16_t> pcm;
};

// An Ogg file holding a Theora stream of the pictures (frame-sized) and, when sound is
// given, a Vorbis stream; the header pages come first (Theora's first), the data pages
// interleaved by time.
std::vector<uint8_t> WriteVideo(const VideoFormat& format, const std::vector<RgbPicture>& pictures,
                                const SoundTrack* sound = nullptr);

// Ten colours far enough apart to tell decoded frames by, for fixture videos.
const std::vector<Rgb>& TenDistinctColours();

// The colour as studio-swing Rec. 601 Y'CbCr, the way the writer codes it.
void RgbToYCbCr(Rgb colour, uint8_t& y, uint8_t& cb, uint8_t& cr);

}  // namespace testsupport
