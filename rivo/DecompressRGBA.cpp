// Tiles of bw x 4 pixels between block centres, mixed incrementally in SSE2 lanes.
//
// A tile's colours: lanes 0-3 hold colour A's red, green, blue and alpha, lanes
// 4-7 colour B's, each as its small value (alpha doubled, so that both kinds of
// channel need the same shift after the mix). Along a tile row the mix is
// start + hx x step; down the tile both start and step move by a fixed amount.
#include "rivo/DecompressRGBA.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rivo/Decompress.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// A pixel's weight code: the weight in eighths (bits 0-3) and the punch-through
// flag (bit 4).
const uint8_t kPunchThrough = 0x10;

uint32_t ReadBlockWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int WidenFour(uint32_t v) {
    return int((v << 1) | (v >> 3));
}
int WidenThree(uint32_t v) {
    return int((v << 2) | (v >> 1));
}

// Colours A and B of a colour word, alpha doubled.
__m128i UnpackColourLanes(uint32_t c) {
    int a[4];
    int b[4];
    if ((c >> 15) & 1) {
        a[0] = int((c >> 10) & 31);
        a[1] = int((c >> 5) & 31);
        a[2] = WidenFour((c >> 1) & 15);
        a[3] = 15;
    } else {
        a[0] = WidenFour((c >> 8) & 15);
        a[1] = WidenFour((c >> 4) & 15);
        a[2] = WidenThree((c >> 1) & 7);
        a[3] = int((c >> 12) & 7) * 2;
    }
    if ((c >> 31) & 1) {
        b[0] = int((c >> 26) & 31);
        b[1] = int((c >> 21) & 31);
        b[2] = int((c >> 16) & 31);
        b[3] = 15;
    } else {
        b[0] = WidenFour((c >> 24) & 15);
        b[1] = WidenFour((c >> 20) & 15);
        b[2] = WidenFour((c >> 16) & 15);
        b[3] = int((c >> 28) & 7) * 2;
    }
    return _mm_setr_epi16(short(a[0]), short(a[1]), short(a[2]), short(a[3] * 2), short(b[0]),
                          short(b[1]), short(b[2]), short(b[3] * 2));
}

// Per-row tables of the modulation word's bytes.
struct RgbaModulationTables {
    // 4 bpp: a byte holds a row's four 2-bit values; the four weight codes, by the
    // colour word's mode bit.
    uint32_t fourBpp[2][256];
    // 2 bpp direct: a byte holds a row's eight 1-bit values; their weights (0 or 8).
    uint64_t direct[256];
    // 2 bpp interpolated: a byte holds the four values of a row's carrying pixels.
    uint32_t carried[256];

    RgbaModulationTables() {
        const uint8_t standard[4] = {0, 3, 5, 8};
        const uint8_t punched[4] = {0, 4, 4 | kPunchThrough, 8};
        for (int byte = 0; byte < 256; ++byte) {
            fourBpp[0][byte] = fourBpp[1][byte] = carried[byte] = 0;
            direct[byte] = 0;
            for (int i = 0; i < 4; ++i) {
                const int value = (byte >> (2 * i)) & 3;
                fourBpp[0][byte] |= uint32_t(standard[value]) << (8 * i);
                fourBpp[1][byte] |= uint32_t(punched[value]) << (8 * i);
                carried[byte] |= uint32_t(standard[value]) << (8 * i);
            }
            for (int i = 0; i < 8; ++i) {
                direct[byte] |= uint64_t((byte >> i) & 1 ? 8 : 0) << (8 * i);
            }
        }
    }
};

const RgbaModulationTables& RgbaModulationTableSet() {
    static const RgbaModulationTables tables;
    return tables;
}

// The block layout of a level: where block (bx, by) lies.
struct BlockGrid {
    const uint8_t* data;
    int across;
    int down;
    std::vector<uint32_t> columnPart;  // index bits from bx

    uint32_t RowPart(int by, bool linear) const {
        return linear ? uint32_t(across) * uint32_t(by)
                      : PVRTCTwiddledIndex(0, uint32_t(by), uint32_t(across), uint32_t(down));
    }
    const uint8_t* Block(int bx, uint32_t rowPart) const {
        return data + size_t(columnPart[size_t(bx)] + rowPart) * 8;
    }
};

// What a block row gives its tiles: both colours of every block, and a weight code
// for each of its 4 x width pixels.
struct ColourLanes {
    __m128i lanes;
};

struct BlockRowData {
    int by = -1;
    std::vector<ColourLanes> colours;
    std::vector<uint8_t> codes;  // 4 rows of width
};

// 2 bpp: the standard weight of each pixel's own value, and each block's averaging
// mode (0 direct, 1 four neighbours, 2 left and right, 3 above and below).
struct StandardRow {
    int by = -1;
    std::vector<uint8_t> weights;  // 4 rows of width
    std::vector<uint8_t> kinds;    // one per block
};

class TileDecoder {
public:
    TileDecoder(const uint8_t* data, int bpp, int width, int height, bool linear)
        : _bpp(bpp), _bw(bpp == 4 ? 4 : 8), _width(width), _height(height), _linear(linear) {
        _grid.data = data;
        _grid.across = width / _bw;
        _grid.down = height / 4;
        _grid.columnPart.resize(size_t(_grid.across));
        for (int bx = 0; bx < _grid.across; ++bx) {
            _grid.columnPart[size_t(bx)] =
                linear ? uint32_t(bx)
                       : PVRTCTwiddledIndex(uint32_t(bx), 0, uint32_t(_grid.across),
                                            uint32_t(_grid.down));
        }
        for (BlockRowData& r : _rows) {
            r.colours.resize(size_t(_grid.across));
            r.codes.resize(size_t(width) * 4);
        }
        for (StandardRow& r : _standard) {
            r.weights.resize(size_t(width) * 4);
            r.kinds.resize(size_t(_grid.across));
        }
        for (int w = 0; w <= 8; ++w) {
            _weightLanes[w] = _mm_setr_epi16(short(8 - w), short(8 - w), short(8 - w), short(8 - w),
                                             short(w), short(w), short(w), short(w));
        }
    }

    void Run(uint8_t* destination, size_t stride) {
        for (int by0 = 0; by0 < _grid.down; ++by0) {
            const int by1 = by0 + 1 < _grid.down ? by0 + 1 : 0;
            const BlockRowData& top = Row(by0, by1);
            const BlockRowData& bottom = Row(by1, by0);
            uint8_t* rows[4];
            const uint8_t* codes[4];
            for (int vy = 0; vy < 4; ++vy) {
                const int y = (by0 * 4 + 2 + vy) % _height;
                rows[vy] = destination + size_t(y) * stride;
                codes[vy] = vy < 2 ? &top.codes[size_t(vy + 2) * size_t(_width)]
                                   : &bottom.codes[size_t(vy - 2) * size_t(_width)];
            }
            if (_bw == 4) {
                TileRow<4>(top, bottom, rows, codes);
            } else {
                TileRow<8>(top, bottom, rows, codes);
            }
        }
    }

private:
    template <int BW>
    void TileRow(const BlockRowData& top, const BlockRowData& bottom, uint8_t* const rows[4],
                 const uint8_t* const codes[4]) {
        constexpr int kHalf = BW / 2;
        constexpr int kShift = BW == 4 ? 2 : 3;
        // The mix is scaled by 4 x bw: 8 x the 5-bit value at 4 bpp after >> 1, at
        // 2 bpp after >> 2.
        const __m128i mixShift = _mm_cvtsi32_si128(BW == 4 ? 1 : 2);
        // v + (v >> 5) for the colour lanes, v + (v >> 4) for alpha.
        const __m128i widen = _mm_setr_epi16(2048, 2048, 2048, 4096, 2048, 2048, 2048, 4096);
        const int across = _grid.across;
        for (int bx0 = 0; bx0 < across; ++bx0) {
            const int bx1 = bx0 + 1 < across ? bx0 + 1 : 0;
            const __m128i p = top.colours[size_t(bx0)].lanes;
            const __m128i q = top.colours[size_t(bx1)].lanes;
            const __m128i r = bottom.colours[size_t(bx0)].lanes;
            const __m128i s = bottom.colours[size_t(bx1)].lanes;
            const __m128i topStart = _mm_slli_epi16(p, kShift);
            const __m128i bottomStart = _mm_slli_epi16(r, kShift);
            const __m128i topStep = _mm_sub_epi16(q, p);
            const __m128i bottomStep = _mm_sub_epi16(s, r);
            // Row vy of the tile: start = top x 4 + (bottom - top) x vy, and the
            // step along the row likewise.
            __m128i start = _mm_slli_epi16(topStart, 2);
            __m128i step = _mm_slli_epi16(topStep, 2);
            const __m128i startDown = _mm_sub_epi16(bottomStart, topStart);
            const __m128i stepDown = _mm_sub_epi16(bottomStep, topStep);
            const int x0 = bx0 * BW + kHalf;
            const int x1 = bx1 * BW;
            for (int vy = 0; vy < 4; ++vy) {
                __m128i sum = start;
                Segment<kHalf>(sum, step, mixShift, widen, codes[vy] + x0,
                               rows[vy] + size_t(x0) * 4);
                Segment<kHalf>(sum, step, mixShift, widen, codes[vy] + x1,
                               rows[vy] + size_t(x1) * 4);
                start = _mm_add_epi16(start, startDown);
                step = _mm_add_epi16(step, stepDown);
            }
        }
    }

    // `count` pixels of a tile row, two at a time.
    template <int count>
    void Segment(__m128i& sum, __m128i step, __m128i mixShift, __m128i widen, const uint8_t* codes,
                 uint8_t* out) const {
        for (int i = 0; i < count; i += 2) {
            const __m128i v0 = _mm_srl_epi16(sum, mixShift);
            sum = _mm_add_epi16(sum, step);
            const __m128i v1 = _mm_srl_epi16(sum, mixShift);
            sum = _mm_add_epi16(sum, step);
            const __m128i w0 = _mm_add_epi16(v0, _mm_mulhi_epu16(v0, widen));
            const __m128i w1 = _mm_add_epi16(v1, _mm_mulhi_epu16(v1, widen));
            const int c0 = codes[i];
            const int c1 = codes[i + 1];
            // A x (8 - w) in the low half, B x w in the high half.
            const __m128i m0 = _mm_mullo_epi16(w0, _weightLanes[c0 & 15]);
            const __m128i m1 = _mm_mullo_epi16(w1, _weightLanes[c1 & 15]);
            const __m128i blended = _mm_srli_epi16(
                _mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1)), 3);
            uint64_t pixels = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(blended, blended)));
            // A punched-through pixel keeps its colour with alpha 0.
            const uint64_t keep0 = (c0 & kPunchThrough) ? 0x00FFFFFFull : 0xFFFFFFFFull;
            const uint64_t keep1 = (c1 & kPunchThrough) ? 0x00FFFFFFull : 0xFFFFFFFFull;
            pixels &= keep0 | (keep1 << 32);
            std::memcpy(out + size_t(i) * 4, &pixels, 8);
        }
    }

    // The block row `by`, unpacked; `keep` is the other row in use, left alone.
    const BlockRowData& Row(int by, int keep) {
        for (BlockRowData& r : _rows) {
            if (r.by == by) {
                return r;
            }
        }
        BlockRowData& r = _rows[0].by == keep ? _rows[1] : _rows[0];
        const uint32_t rowPart = _grid.RowPart(by, _linear);
        for (int bx = 0; bx < _grid.across; ++bx) {
            r.colours[size_t(bx)].lanes =
                UnpackColourLanes(ReadBlockWord(_grid.Block(bx, rowPart) + 4));
        }
        if (_bpp == 4) {
            FourBppCodes(rowPart, r.codes.data());
        } else {
            TwoBppCodes(by, r.codes.data());
        }
        r.by = by;
        return r;
    }

    void FourBppCodes(uint32_t rowPart, uint8_t* codes) const {
        const RgbaModulationTables& tables = RgbaModulationTableSet();
        const size_t width = size_t(_width);
        for (int bx = 0; bx < _grid.across; ++bx) {
            const uint8_t* block = _grid.Block(bx, rowPart);
            const uint32_t modulation = ReadBlockWord(block);
            const int mode = block[4] & 1;
            for (int y = 0; y < 4; ++y) {
                const uint32_t four = tables.fourBpp[mode][(modulation >> (8 * y)) & 255];
                std::memcpy(codes + size_t(y) * width + size_t(bx) * 4, &four, 4);
            }
        }
    }

    const StandardRow& Standard(int by) {
        StandardRow* oldest = &_standard[0];
        for (StandardRow& r : _standard) {
            if (r.by == by) {
                return r;
            }
        }
        // Of the three rows around the one being finished, the one furthest from it.
        for (StandardRow& r : _standard) {
            if (r.by < 0) {
                oldest = &r;
                break;
            }
            if (r.by != Wrap(by - 1) && r.by != Wrap(by + 1) && r.by != Wrap(by - 2)) {
                oldest = &r;
            }
        }
        StandardRow& r = *oldest;
        const RgbaModulationTables& tables = RgbaModulationTableSet();
        const uint32_t rowPart = _grid.RowPart(by, _linear);
        const size_t width = size_t(_width);
        for (int bx = 0; bx < _grid.across; ++bx) {
            const uint8_t* block = _grid.Block(bx, rowPart);
            uint32_t m = ReadBlockWord(block);
            uint8_t* weights = &r.weights[size_t(bx) * 8];
            if ((block[4] & 1) == 0) {
                r.kinds[size_t(bx)] = 0;
                for (int y = 0; y < 4; ++y) {
                    std::memcpy(weights + size_t(y) * width, &tables.direct[(m >> (8 * y)) & 255],
                                8);
                }
                continue;
            }
            r.kinds[size_t(bx)] = uint8_t((m & 1) == 0 ? 1 : ((m >> 20) & 1) == 0 ? 2 : 3);
            if (m & 1) {
                m = (m & ~(1u << 20)) | (((m >> 21) & 1) << 20);
            }
            m = (m & ~1u) | ((m >> 1) & 1);
            for (int y = 0; y < 4; ++y) {
                const uint32_t four = tables.carried[(m >> (8 * y)) & 255];
                uint8_t* row = weights + size_t(y) * width;
                // Carrying pixels at x + y even; the others hold 0 until averaged.
                for (int j = 0; j < 4; ++j) {
                    const uint8_t w = uint8_t(four >> (8 * j));
                    row[2 * j + (y & 1)] = w;
                    row[2 * j + 1 - (y & 1)] = 0;
                }
            }
        }
        r.by = by;
        return r;
    }

    int Wrap(int by) const { return (by + _grid.down) % _grid.down; }

    // 2 bpp: a pixel of an interpolated block with x + y odd averages the standard
    // weights of its neighbours, across block edges and around the texture's.
    void TwoBppCodes(int by, uint8_t* codes) {
        const StandardRow& above = Standard(Wrap(by - 1));
        const StandardRow& below = Standard(Wrap(by + 1));
        const StandardRow& own = Standard(by);
        const int width = _width;
        for (int y = 0; y < 4; ++y) {
            const uint8_t* row = &own.weights[size_t(y) * size_t(width)];
            const uint8_t* up = y > 0 ? row - width : &above.weights[size_t(3) * size_t(width)];
            const uint8_t* down = y < 3 ? row + width : &below.weights[0];
            uint8_t* out = codes + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const int kind = own.kinds[size_t(x >> 3)];
                if (kind == 0 || ((x + y) & 1) == 0) {
                    out[x] = row[x];
                    continue;
                }
                const int left = row[x > 0 ? x - 1 : width - 1];
                const int right = row[x + 1 < width ? x + 1 : 0];
                switch (kind) {
                    case 1:
                        out[x] = uint8_t((up[x] + down[x] + left + right + 2) / 4);
                        break;
                    case 2:
                        out[x] = uint8_t((left + right + 1) / 2);
                        break;
                    default:
                        out[x] = uint8_t((up[x] + down[x] + 1) / 2);
                        break;
                }
            }
        }
    }

    int _bpp;
    int _bw;
    int _width;
    int _height;
    bool _linear;
    BlockGrid _grid;
    BlockRowData _rows[2];
    StandardRow _standard[4];
    __m128i _weightLanes[9];
};

}  // namespace

bool DecompressToRGBA(const void* source, int bpp, int width, int height, int linear,
                      uint8_t* destination, size_t stride) {
    const int bw = bpp == 4 ? 4 : 8;
    if ((bpp != 4 && bpp != 2) || width < 2 * bw || height < 8 || width % bw != 0 ||
        height % 4 != 0) {
        return false;
    }
    TileDecoder decoder(static_cast<const uint8_t*>(source), bpp, width, height, linear != 0);
    decoder.Run(destination, stride);
    return true;
}

#else

bool DecompressToRGBA(const void*, int, int, int, int, uint8_t*, size_t) {
    return false;
}

#endif
