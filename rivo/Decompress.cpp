// The PVRTC block decoder: unpacks the colours and modulation of each 2 x 2 block
// neighbourhood, mixes the low-precision colours bilinearly and blends them by the
// modulation weights, all in integer arithmetic.
//
// Every pixel lies between the centres of four blocks P (top left), Q (top right),
// R (bottom left) and S (bottom right), read together as a window of 8 rows by 16
// columns (P, Q over R, S) so that a pixel's neighbours in other blocks can be read
// for the 2 bpp averaging. Blocks are unpacked a block row at a time, and a block
// row is kept for all the pixel rows that use it. All state is local to the call:
// the decoder runs on several threads at once.
#include "rivo/Decompress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int kStandardWeight[4] = {0, 3, 5, 8};
// 4 bpp with the mode bit set; value 2 is also punched through.
const int kPunchThroughWeight[4] = {0, 4, 4, 8};
// One- and two-channel layouts (3-bit values), by mode.
const int kExtendedWeight[2][8] = {{0, 3, 5, 8, 1, 2, 6, 7}, {0, 4, 4, 8, 2, 6, 6, 8}};
// One- and two-channel 2 bpp direct blocks: the two values a 2 x 2 group chooses from.
const int kGroupPair[8][2] = {{0, 3}, {0, 2}, {1, 3}, {1, 2}, {3, 0}, {2, 0}, {3, 1}, {2, 1}};

// Hard neighbourhoods. The eight colours are numbered 0 A of P, 1 B of P, 2 A of S,
// 3 B of S, 4 A of Q, 5 B of Q, 6 A of R, 7 B of R.
const int kHardColourBlock[8] = {0, 0, 3, 3, 1, 1, 2, 2};  // P=0, Q=1, R=2, S=3
// Four channels at 4 bpp: colour by [y mod 4][x mod 4][value]; the centre blends.
const int kHardPalette[4][4][4] = {
    {{0, 3, 6, 5}, {2, 3, 4, 5}, {0, 1, 6, 7}, {0, 1, 6, 7}},
    {{2, 3, 6, 7}, {2, 3, 6, 5}, {0, 1, 6, 7}, {0, 3, 6, 7}},
    {{0, 1, 4, 5}, {0, 1, 4, 5}, {0, 1, 4, 5}, {0, 1, 4, 5}},
    {{0, 1, 4, 5}, {2, 1, 4, 5}, {0, 1, 6, 7}, {0, 1, 4, 7}},
};
// One and two channels at 4 bpp, by value: 0-7 a colour, 8-14 colours 0 and 1
// blended, 15-17 a constant.
const int kExtendedPaletteCentreColumn[8] = {8, 9, 10, 11, 0, 1, 6, 7};  // x mod 4 = 2
const int kExtendedPaletteCentreRow[8] = {8, 9, 10, 11, 0, 1, 4, 5};     // y mod 4 = 2
const int kExtendedPaletteOther[8] = {0, 1, 4, 5, 6, 7, 2, 3};
const int kExtendedPaletteWeight[7] = {0, 3, 5, 8, 2, 4, 6};
const int kExtendedConstant[3] = {0, 128, 255};

struct Params {
    int bpp;        // 4 or 2
    int bw;         // block width: 4 or 8
    int channels;   // 4, 2 or 1
    bool extended;  // one- or two-channel layout
    bool variant;
};

// Channels 0-2 in 5 bits, channel 3 (alpha) in 4 bits.
struct Colour {
    int v[4];
};

struct BlockColours {
    Colour a;
    Colour b;
    bool hard;
};

// One block unpacked: its two colours and each pixel's modulation value and mode.
struct UnpackedBlock {
    BlockColours colours;
    uint8_t value[4][8];  // [y][x]
    uint8_t mode[4][8];
    // At 4 bpp the pixel's weight; at 2 bpp the standard weight of its value.
    uint8_t weight[4][8];
    // 4 bpp with the mode bit set: 1 punched through (four channels), or code 1-3
    // (one and two channels) stored as 2-4.
    uint8_t special[4][8];
};

// The four blocks around a pixel, seen as one window of 8 rows by 2 bw columns:
// P at the top left, Q top right, R bottom left, S bottom right.
struct DecodeNeighbourhood {
    const UnpackedBlock* block[4];  // P, Q, R, S
    int bw;

    const UnpackedBlock& At(int row, int col) const {
        return *block[(row >= 4 ? 2 : 0) + (col >= bw ? 1 : 0)];
    }
    int Value(int row, int col) const {
        return At(row, col).value[row & 3][col >= bw ? col - bw : col];
    }
    int Mode(int row, int col) const {
        return At(row, col).mode[row & 3][col >= bw ? col - bw : col];
    }
    int Weight(int row, int col) const {
        return At(row, col).weight[row & 3][col >= bw ? col - bw : col];
    }
    int Special(int row, int col) const {
        return At(row, col).special[row & 3][col >= bw ? col - bw : col];
    }
    const BlockColours& Colours(int k) const { return block[k]->colours; }
};

uint32_t ReadWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int Widen4(uint32_t v) {
    return int((v << 1) | (v >> 3));
}
int Widen3(uint32_t v) {
    return int((v << 2) | (v >> 1));
}

// Colour-word bits 1-14 then 16-17: the extra modulation bits of the one- and
// two-channel layouts.
uint32_t ExtraBits(uint32_t c) {
    return ((c >> 1) & 0x3FFFu) | (((c >> 16) & 3u) << 14);
}

BlockColours UnpackColours(uint32_t c, const Params& p) {
    BlockColours r{};
    if (p.channels == 1) {
        r.a.v[0] = int((c >> 22) & 31);
        r.b.v[0] = int((c >> 27) & 31);
        r.a.v[1] = r.b.v[1] = int((c >> 18) & 15) * 2;
        r.a.v[3] = r.b.v[3] = 15;
        r.hard = (c >> 15) & 1;
        return r;
    }
    if (p.channels == 2) {
        r.a.v[0] = Widen3((c >> 18) & 7);
        r.a.v[1] = Widen3((c >> 21) & 7);
        r.b.v[0] = Widen4((c >> 24) & 15);
        r.b.v[1] = Widen4((c >> 28) & 15);
        r.hard = (c >> 15) & 1;
        return r;
    }
    const bool aOpaque = p.variant ? (c >> 31) & 1 : (c >> 15) & 1;
    if (aOpaque) {
        r.a = {{int((c >> 10) & 31), int((c >> 5) & 31), Widen4((c >> 1) & 15), 15}};
    } else {
        r.a = {{Widen4((c >> 8) & 15), Widen4((c >> 4) & 15), Widen3((c >> 1) & 7),
                int((c >> 12) & 7) * 2}};
    }
    if ((c >> 31) & 1) {
        r.b = {{int((c >> 26) & 31), int((c >> 21) & 31), int((c >> 16) & 31), 15}};
    } else {
        r.b = {{Widen4((c >> 24) & 15), Widen4((c >> 20) & 15), Widen4((c >> 16) & 15),
                int((c >> 28) & 7) * 2 + (p.variant ? 1 : 0)}};
    }
    r.hard = p.variant && ((c >> 15) & 1);
    return r;
}

// Unpacks the block's modulation values and modes.
void UnpackModulation(uint32_t m, uint32_t c, const Params& p, UnpackedBlock& b) {
    const int modeBit = int(c & 1);
    const uint32_t extra = ExtraBits(c);
    if (p.bpp == 4) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int i = 4 * y + x;
                int value = int((m >> (2 * i)) & 3);
                if (p.extended) {
                    value |= int((extra >> i) & 1) << 2;
                }
                b.value[y][x] = uint8_t(value);
                b.mode[y][x] = uint8_t(modeBit);
            }
        }
        return;
    }

    if (!p.extended && modeBit == 0) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                b.value[y][x] = ((m >> (8 * y + x)) & 1) ? 3 : 0;
                b.mode[y][x] = 0;
            }
        }
        return;
    }

    if (p.extended && modeBit == 0) {
        // Eight 2 x 2 groups, four across in each row pair, 6 bits each from the
        // modulation word followed by the extra bits.
        const uint64_t stream = uint64_t(m) | (uint64_t(extra) << 32);
        for (int g = 0; g < 8; ++g) {
            const int h = int((stream >> (6 * g)) & 63);
            const int i = h >> 3;
            int v[4];  // top left, top right, bottom left, bottom right
            if ((h & 7) == 0) {
                v[0] = v[1] = v[2] = v[3] = i;
            } else {
                const int first = kGroupPair[i][0];
                const int second = kGroupPair[i][1];
                v[0] = first;
                v[1] = (h & 1) ? second : first;
                v[2] = (h & 2) ? second : first;
                v[3] = (h & 4) ? second : first;
            }
            const int gx = 2 * (g % 4);
            const int gy = 2 * (g / 4);
            for (int k = 0; k < 4; ++k) {
                const int r = gy + k / 2;
                const int col = gx + k % 2;
                b.value[r][col] = uint8_t(v[k]);
                b.mode[r][col] = 0;
            }
        }
        return;
    }

    // Interpolated 2 bpp: the pixels with x + y even carry sixteen 2-bit values in
    // row order; the others are averaged from their neighbours.
    int kind = 0;
    if (!p.extended) {
        kind = (m & 1) == 0 ? 1 : ((m >> 20) & 1) == 0 ? 2 : 3;
        if (m & 1) {
            m = (m & ~(1u << 20)) | (((m >> 21) & 1) << 20);
        }
        m = (m & ~1u) | ((m >> 1) & 1);
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int i = 4 * y + x / 2;
            const bool carries = ((x + y) & 1) == 0;
            int value = 0;
            int mode = kind;
            if (carries) {
                value = int((m >> (2 * i)) & 3);
                if (p.extended) {
                    mode = 0;
                }
            } else if (p.extended) {
                mode = ((extra >> i) & 1) ? 3 : 2;
            }
            b.value[y][x] = uint8_t(value);
            b.mode[y][x] = uint8_t(mode);
        }
    }
}

int StandardWeight(const Params& p, int value) {
    return p.extended ? kExtendedWeight[0][value] : kStandardWeight[value & 3];
}

// The weights of a block's pixels as far as they depend on the block alone.
void UnpackWeights(const Params& p, UnpackedBlock& b) {
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < p.bw; ++x) {
            const int value = b.value[y][x];
            int weight = StandardWeight(p, value);
            int special = 0;
            if (p.bpp == 4 && b.mode[y][x] != 0) {
                if (p.extended) {
                    weight = kExtendedWeight[1][value];
                    special = value == 2 ? 2 : value == 6 ? 3 : value == 7 ? 4 : 0;
                } else {
                    weight = kPunchThroughWeight[value];
                    special = value == 2 ? 1 : 0;
                }
            }
            b.weight[y][x] = uint8_t(weight);
            b.special[y][x] = uint8_t(special);
        }
    }
}

// The weight of the pixel at (row, col) of the window, image position (x, y).
int PixelWeight(const DecodeNeighbourhood& n, const Params& p, int row, int col, int x, int y) {
    if (p.bpp == 4) {
        return n.Weight(row, col);
    }
    const int mode = n.Mode(row, col);
    if (mode == 0 || ((x + y) & 1) == 0) {
        return n.Weight(row, col);
    }
    const int above = n.Weight(row - 1, col);
    const int below = n.Weight(row + 1, col);
    const int left = n.Weight(row, col - 1);
    const int right = n.Weight(row, col + 1);
    switch (mode) {
        case 1:
            return (above + below + left + right + 2) / 4;
        case 2:
            return (left + right + 1) / 2;
        default:
            return (above + below + 1) / 2;
    }
}

// One channel of the four blocks' colours mixed bilinearly and widened to 8 bits.
int Mix(int P, int Q, int R, int S, int hx, int vy, const Params& p, bool alpha) {
    const int top = P * p.bw + (Q - P) * hx;
    const int bottom = R * p.bw + (S - R) * hx;
    const int sum = top * 4 + (bottom - top) * vy;
    if (alpha) {
        const int v = p.bpp == 4 ? sum : sum >> 1;
        return v + (v >> 4);
    }
    const int v = p.bpp == 4 ? sum >> 1 : sum >> 2;
    return v + (v >> 5);
}

int Blend(int a, int b, int w) {
    return (a * 8 + (b - a) * w) >> 3;
}

void WidenColour(const Colour& c, int out[4]) {
    for (int ch = 0; ch < 3; ++ch) {
        out[ch] = (c.v[ch] << 3) | (c.v[ch] >> 2);
    }
    out[3] = (c.v[3] << 4) | c.v[3];
}

// A pixel of a neighbourhood whose top-left block carries the hard flag: no
// bilinear mix, but the colours of the blocks themselves.
void HardPixel(const DecodeNeighbourhood& n, const Params& p, int row, int col, int x, int y,
               int out[4]) {
    int colours[8][4];
    for (int k = 0; k < 8; ++k) {
        const BlockColours& b = n.Colours(kHardColourBlock[k]);
        WidenColour((k & 1) ? b.b : b.a, colours[k]);
    }
    const int xm = x & 3;
    const int ym = y & 3;
    const bool centre = p.bpp == 4 && xm == 2 && ym == 2;
    if (p.bpp != 4 || centre || n.Mode(row, col) == 0) {
        const int block = (row >= 4 ? 2 : 0) + (col >= p.bw ? 1 : 0);
        const int first = block == 0 ? 0 : block == 1 ? 4 : block == 2 ? 6 : 2;
        const int w =
            centre ? StandardWeight(p, n.Value(row, col)) : PixelWeight(n, p, row, col, x, y);
        for (int ch = 0; ch < 4; ++ch) {
            out[ch] = Blend(colours[first][ch], colours[first + 1][ch], w);
        }
        return;
    }

    const int value = n.Value(row, col);
    if (!p.extended) {
        const int k = kHardPalette[ym][xm][value & 3];
        for (int ch = 0; ch < 4; ++ch) {
            out[ch] = colours[k][ch];
        }
        return;
    }

    const int* table = xm == 2   ? kExtendedPaletteCentreColumn
                       : ym == 2 ? kExtendedPaletteCentreRow
                                 : kExtendedPaletteOther;
    const int entry = table[value];
    int c[2];
    for (int ch = 0; ch < 2; ++ch) {
        if (entry < 8) {
            c[ch] = colours[entry][ch];
        } else if (entry < 15) {
            c[ch] = Blend(colours[0][ch], colours[1][ch], kExtendedPaletteWeight[entry - 8]);
        } else {
            c[ch] = kExtendedConstant[entry - 15];
        }
    }
    out[0] = c[0];
    out[1] = p.channels == 2 ? c[1] : 0;
    out[2] = 0;
    out[3] = p.channels == 2 ? 0 : 255;
}

void SoftPixel(const DecodeNeighbourhood& n, const Params& p, int row, int col, int x, int y, int hx,
               int vy, int out[4]) {
    const BlockColours& P = n.Colours(0);
    const BlockColours& Q = n.Colours(1);
    const BlockColours& R = n.Colours(2);
    const BlockColours& S = n.Colours(3);
    int a[4];
    int b[4];
    for (int ch = 0; ch < 4; ++ch) {
        const bool alpha = ch == 3;
        a[ch] = Mix(P.a.v[ch], Q.a.v[ch], R.a.v[ch], S.a.v[ch], hx, vy, p, alpha);
        b[ch] = Mix(P.b.v[ch], Q.b.v[ch], R.b.v[ch], S.b.v[ch], hx, vy, p, alpha);
    }
    if (p.extended) {
        for (int ch = p.channels; ch < 3; ++ch) {
            a[ch] = b[ch] = 0;
        }
        a[3] = b[3] = 255;
    }

    const int w = PixelWeight(n, p, row, col, x, y);
    for (int ch = 0; ch < 4; ++ch) {
        out[ch] = Blend(a[ch], b[ch], w);
    }
    const int special = p.bpp == 4 ? n.Special(row, col) : 0;
    if (special == 1) {
        if (p.variant) {
            out[0] = out[1] = out[2] = 0;
        }
        out[3] = 0;
    } else if (special > 1) {
        out[0] = out[1] = kExtendedConstant[special - 2];
        out[2] = 0;
        out[3] = 255;
    }
}

[[noreturn]] void RefuseOneBitPerPixel(const Params& p) {
    std::fputs(p.extended ? "EXITING! 1BPP UnpackExtendedMods not yet implemented!\n"
                          : "EXITING! 1BPP UnpackMods not yet implemented!\n",
               stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

uint32_t PVRTCTwiddledIndex(uint32_t bx, uint32_t by, uint32_t across, uint32_t down) {
    const uint64_t shorter = std::min(across, down);
    int k = 0;
    while ((uint64_t(1) << k) < shorter) {
        ++k;
    }
    uint64_t index = 0;
    for (int i = 0; i < k; ++i) {
        index |= uint64_t((by >> i) & 1) << (2 * i);
        index |= uint64_t((bx >> i) & 1) << (2 * i + 1);
    }
    const uint64_t longer = down < across ? bx : by;
    index |= (longer >> k) << (2 * k);
    return uint32_t(index);
}

void Decompress(const void* source, int pad, int variant, int channels, int bpp, int width,
                int height, int wrap, int linear, Bitmap* bitmap) {
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    if (!bitmap_get_size(bitmap, &bitmapWidth, &bitmapHeight) || bitmapWidth != width ||
        bitmapHeight != height) {
        return;
    }

    Params p{};
    p.channels = channels == 1 || channels == 2 ? channels : 4;
    p.extended = p.channels != 4;
    p.variant = variant != 0;
    if (bpp == 1) {
        RefuseOneBitPerPixel(p);
    }
    p.bpp = bpp == 4 ? 4 : 2;
    p.bw = p.bpp == 4 ? 4 : 8;

    int across = (width + p.bw - 1) / p.bw;
    int down = (height + 3) / 4;
    if (pad) {
        across = std::max(across, 2);
        down = std::max(down, 2);
    }
    const uint8_t* data = static_cast<const uint8_t*>(source);

    // The two block rows a pixel row needs, each unpacked once for all the pixel rows
    // that share it.
    struct BlockRow {
        int by = -1;
        std::vector<UnpackedBlock> blocks;
    };
    BlockRow rows[2];
    for (BlockRow& r : rows) {
        r.blocks.resize(size_t(across));
    }
    auto fetchRow = [&](int by, int keep) -> const UnpackedBlock* {
        for (BlockRow& r : rows) {
            if (r.by == by) {
                return r.blocks.data();
            }
        }
        BlockRow& r = rows[0].by == keep ? rows[1] : rows[0];
        for (int bx = 0; bx < across; ++bx) {
            const uint32_t index = linear ? uint32_t(bx) + uint32_t(across) * uint32_t(by)
                                          : PVRTCTwiddledIndex(bx, by, across, down);
            const uint8_t* block = data + size_t(index) * 8;
            const uint32_t modulation = ReadWord(block);
            const uint32_t colour = ReadWord(block + 4);
            r.blocks[bx].colours = UnpackColours(colour, p);
            UnpackModulation(modulation, colour, p, r.blocks[bx]);
            UnpackWeights(p, r.blocks[bx]);
        }
        r.by = by;
        return r.blocks.data();
    };

    const bool hardLayout = p.variant || p.extended;
    const int half = p.bw / 2;
    const int shift = p.bpp == 4 ? 2 : 3;  // log2 of the block width
    DecodeNeighbourhood n{};
    n.bw = p.bw;
    for (int y = 0; y < height; ++y) {
        int py = y - 2;
        if (wrap) {
            while (py < 0) {
                py += height;
            }
        } else {
            py = std::max(py, 0);
        }
        const int by0 = py >> 2;
        const int by1 = by0 + 1 < down ? by0 + 1 : (wrap ? 0 : by0);
        const UnpackedBlock* top = fetchRow(by0, by1);
        const UnpackedBlock* bottom = fetchRow(by1, by0);
        const int vy = (y + 2) & 3;
        const int row = vy + 2;
        for (int x = 0; x < width; ++x) {
            int px = x - half;
            if (wrap) {
                while (px < 0) {
                    px += width;
                }
            } else {
                px = std::max(px, 0);
            }
            const int bx0 = px >> shift;
            const int bx1 = bx0 + 1 < across ? bx0 + 1 : (wrap ? 0 : bx0);
            n.block[0] = &top[bx0];
            n.block[1] = &top[bx1];
            n.block[2] = &bottom[bx0];
            n.block[3] = &bottom[bx1];

            const int hx = (x + half) & (p.bw - 1);
            const int col = hx + half;
            int out[4];
            if (hardLayout && n.block[0]->colours.hard) {
                HardPixel(n, p, row, col, x, y, out);
            } else {
                SoftPixel(n, p, row, col, x, y, hx, vy, out);
            }
            bitmap_set_pixel_rgba(bitmap, x, y, uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]),
                                  uint8_t(out[3]));
        }
    }
}
