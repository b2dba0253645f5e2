/*
 * Converts a decoded Theora Y'CbCr picture into 8-bit RGBA, four bytes per pixel with red first
 * and alpha 255. ConvertPicture picks the chroma subsampling from the pixel format and runs one
 * instance of the Convert template. Each pixel sums fixed-point terms from tables built once on
 * first use, then clamps. Only the visible region named by the info's offset and size is written.
 */
#include "PictureConversion.h"

#include <cstdint>
#include <cstring>

namespace {

// Fixed-point (16 fractional bits) terms of the Rec. 601 conversion from studio-swing
// Y'CbCr (Y' 16..235, Cb and Cr 16..240) to full-range RGB, one table per term.
struct Terms {
    int32_t y[256];
    int32_t crToR[256];
    int32_t cbToG[256];
    int32_t crToG[256];
    int32_t cbToB[256];

    Terms() {
        const double kr = 0.299;
        const double kb = 0.114;
        const double kg = 1.0 - kr - kb;
        const double yScale = 255.0 / 219.0;
        const double cScale = 255.0 / 224.0;
        const double one = 65536.0;
        for (int i = 0; i < 256; ++i) {
            const double c = (i - 128) * cScale;
            // The added 32768 rounds the whole sum once, when Channel shifts it: Y' 235 gives
            // 255*65536+32768, which yields 255, and Y' 16 gives 32768, which yields 0.
            y[i] = static_cast<int32_t>((i - 16) * yScale * one + 32768.0);
            crToR[i] = static_cast<int32_t>(2.0 * (1.0 - kr) * c * one);
            cbToG[i] = static_cast<int32_t>(-2.0 * (1.0 - kb) * kb / kg * c * one);
            crToG[i] = static_cast<int32_t>(-2.0 * (1.0 - kr) * kr / kg * c * one);
            cbToB[i] = static_cast<int32_t>(2.0 * (1.0 - kb) * c * one);
        }
    }
};

const Terms& TermTables() {
    static const Terms terms;
    return terms;
}

// Drops the 16 fractional bits and clamps to 0..255.
inline unsigned char Channel(int32_t fixed) {
    const int32_t v = fixed >> 16;
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Chroma planes are subsampled horizontally by 2^XShift and vertically by 2^YShift.
template <int XShift, int YShift>
void Convert(const th_ycbcr_buffer picture, const th_info& info, unsigned char* out) {
    const Terms& t = TermTables();
    const int width = static_cast<int>(info.pic_width);
    const int height = static_cast<int>(info.pic_height);
    const int left = static_cast<int>(info.pic_x);
    const int top = static_cast<int>(info.pic_y);
    for (int row = 0; row < height; ++row) {
        const int y = top + row;
        const unsigned char* luma = picture[0].data + static_cast<ptrdiff_t>(y) * picture[0].stride;
        // Chroma coordinates are the luma ones shifted, so in 4:2:0 luma (5,3) reads chroma (2,1).
        const ptrdiff_t chromaRow = static_cast<ptrdiff_t>(y >> YShift);
        const unsigned char* cb = picture[1].data + chromaRow * picture[1].stride;
        const unsigned char* cr = picture[2].data + chromaRow * picture[2].stride;
        // Output rows are packed at width*4 bytes, top row first; pic_x and pic_y only offset the
        // reads from the planes.
        unsigned char* dst = out + static_cast<size_t>(row) * width * 4;
        for (int col = 0; col < width; ++col) {
            const int x = left + col;
            const int32_t l = t.y[luma[x]];
            const int u = cb[x >> XShift];
            const int v = cr[x >> XShift];
            dst[0] = Channel(l + t.crToR[v]);
            dst[1] = Channel(l + t.cbToG[u] + t.crToG[v]);
            dst[2] = Channel(l + t.cbToB[u]);
            dst[3] = 255;
            dst += 4;
        }
    }
}

}  // namespace

// Any format other than 4:2:0 and 4:2:2 is read as unsubsampled 4:4:4.
void ConvertPicture(const th_ycbcr_buffer picture, const th_info& info, unsigned char* out) {
    switch (info.pixel_fmt) {
        case TH_PF_420:
            Convert<1, 1>(picture, info, out);
            break;
        case TH_PF_422:
            Convert<1, 0>(picture, info, out);
            break;
        default:
            Convert<0, 0>(picture, info, out);
            break;
    }
}
