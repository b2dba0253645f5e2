// Pictures, round trips, quality measures and the baseline encoder.
#include "RoundTrip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "rivo/Bitmap.h"
#include "rivo/ColourMath.h"
#include "rivo/CompressorTypes.h"
#include "rivo/Decompress.h"
#include "rivo/PVRTC.h"
#include "rivo/PackBlock.h"
#include "rivo/Quantise.h"
#include "rivo/Words.h"

namespace roundtrip {

namespace {

// A well-mixed 32-bit hash of a point and a seed: the pictures' only randomness, so
// that they are the same on every machine and library.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Each coordinate and the seed is multiplied by its own odd constant before they are XORed
    // together. Three xorshift-and-multiply rounds then spread every input bit across the whole
    // word, so neighbouring points give unrelated values.
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Rounds half up and clamps to the byte range. For example, 127.5 gives 128, -3 gives 0 and 300
// gives 255. Pixel formulas may therefore stray outside 0 to 255.
uint8_t ToByte(double v) {
    return uint8_t(std::min(255.0, std::max(0.0, std::floor(v + 0.5))));
}

// Smooth value noise in [0, 1] over a lattice of `cells` cells across the unit
// square.
double ValueNoise(double u, double v, int cells, uint32_t seed) {
    // The point in lattice units: (x0, y0) is the lattice corner at or below it, and tx, ty are
    // the fractions across the cell.
    const double fx = u * cells;
    const double fy = v * cells;
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    double tx = fx - x0;
    double ty = fy - y0;
    // Smoothstep (3t² − 2t³) has zero slope at the lattice points, so the noise shows no creases
    // along cell edges. For example, tx 0.25 becomes 0.15625 and 0.5 stays 0.5.
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    // A corner's value is the top 24 bits of its hash divided by 2^24 − 1, which lands in [0, 1].
    // The same corner always gives the same value for a given seed.
    auto at = [&](int x, int y) {
        return double(Hash(uint32_t(x), uint32_t(y), seed) >> 8) / 16777215.0;
    };
    // Bilinear blend of the four corner values, first along x and then along y. The result stays
    // in [0, 1].
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Channels on the 0 to 255 scale, held as doubles and left unclamped until ToByte.
struct Rgba {
    double r, g, b, a;
};

// The colour of a kind at the centre of pixel (x, y) of a size x size picture.
Rgba PixelOf(Kind kind, int x, int y, int size) {
    // Pixel centres, so for size 4, x = 0 gives u = 0.125 and x = 3 gives u = 0.875.
    const double u = (x + 0.5) / size;  // 0 to 1 across
    const double v = (y + 0.5) / size;  // 0 to 1 down
    switch (kind) {
        case Kind::Flat:
            return {200, 120, 37, 255};
        case Kind::Gradient:
            return {255 * u, 255 * (1 - u), 64 + 128 * u, 255};
        case Kind::Radial: {
            // Distance from the centre divided by about half the diagonal, capped at 1. The
            // corners therefore get d near 1 and the centre gets 0.
            const double d = std::min(1.0, std::hypot(u - 0.5, v - 0.5) / 0.7071);
            return {250 - 220 * d, 200 - 120 * d, 40 + 200 * d, 255};
        }
        // The tests run in order and the first match wins, so the disc covers the rectangle and
        // the band where they overlap, and the noise ground shows only where no shape is.
        case Kind::Shapes: {
            // A disc, a rectangle and a diagonal band with hard edges over a soft
            // cloudy ground.
            if (std::hypot(u - 0.3, v - 0.35) < 0.18) {
                return {230, 40, 30, 255};
            }
            if (u > 0.55 && u < 0.9 && v > 0.15 && v < 0.45) {
                return {20, 30, 160, 255};
            }
            // The band is where u − v lies within 0.04 of 0.2, a stripe running parallel to the
            // diagonal.
            if (std::fabs(u - v - 0.2) < 0.04) {
                return {250, 250, 240, 255};
            }
            return {40 + 160 * ValueNoise(u, v, 5, 1), 60 + 150 * ValueNoise(u, v, 5, 2),
                    30 + 120 * ValueNoise(u, v, 5, 3), 255};
        }
        // Each channel is one byte of the pixel's hash. The hash takes pixel indices rather than u
        // and v, so this picture differs at each size.
        case Kind::Noise: {
            const uint32_t h = Hash(uint32_t(x), uint32_t(y), 7);
            return {double(h & 255), double((h >> 8) & 255), double((h >> 16) & 255), 255};
        }
        // The star's edge radius swings between 0.12 and 0.32 with the angle around (0.4, 0.45),
        // which gives five lobes. Outside the star and the disc every channel is 0, alpha
        // included.
        case Kind::CutOut: {
            // A five-pointed star and a disc, coloured by a ramp; nothing around them.
            const double dx = u - 0.4;
            const double dy = v - 0.45;
            const double angle = std::atan2(dy, dx);
            const double star = 0.22 + 0.1 * std::cos(5.0 * angle);
            const bool inside = std::hypot(dx, dy) < star || std::hypot(u - 0.78, v - 0.75) < 0.12;
            if (!inside) {
                return {0, 0, 0, 0};
            }
            return {80 + 170 * u, 200 - 100 * v, 60 + 150 * v, 255};
        }
        // Alpha is 255 u, so it rises from near 0 at the left column to near 255 at the right.
        case Kind::AlphaRamp:
            return {240 - 100 * v, 140 + 60 * u, 40 + 180 * v, 255 * u};
    }
    // Reached only by a value outside the listed kinds; it gives opaque black.
    return {0, 0, 0, 255};
}

// The mode argument for PVRTCDataSize and PVRTCDecompress: 4 bpp gives 0 and any other value gives
// 1.
int Mode(int bpp) {
    return bpp == 4 ? 0 : 1;
}

}  // namespace

const std::vector<Kind>& AllKinds() {
    static const std::vector<Kind> kinds = {Kind::Flat,     Kind::Gradient, Kind::Radial,
                                            Kind::Shapes,   Kind::Noise,    Kind::CutOut,
                                            Kind::AlphaRamp};
    return kinds;
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Flat:
            return "flat";
        case Kind::Gradient:
            return "gradient";
        case Kind::Radial:
            return "radial";
        case Kind::Shapes:
            return "shapes";
        case Kind::Noise:
            return "noise";
        case Kind::CutOut:
            return "cutout";
        case Kind::AlphaRamp:
            return "alpha_ramp";
    }
    return "?";
}

Picture MakePicture(Kind kind, int size) {
    Picture picture;
    picture.name = KindName(kind);
    picture.width = size;
    picture.height = size;
    // Computed in size_t so that large sizes do not overflow int.
    picture.rgba.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgba c = PixelOf(kind, x, y, size);
            uint8_t* p = &picture.rgba[(size_t(y) * size + x) * 4];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
    }
    return picture;
}

// The picture is written only when every check passes, so on false it is left as it was. The
// bitmap is freed on every path once it has been created.
bool LoadBackgroundCrop(const std::string& path, int size, Picture* picture) {
    Bitmap* bitmap = bitmap_create_empty(0);
    if (bitmap == nullptr) {
        return false;
    }
    int width = 0;
    int height = 0;
    const bool read = bitmap_read_bmp(bitmap, path.c_str()) == 1 &&
                      bitmap_get_size(bitmap, &width, &height) == 1 && size >= 1 && size <= width &&
                      size <= height;
    if (read) {
        // Centred horizontally and taking the last `size` rows of the bitmap. For example, a 512 ×
        // 512 file with size 256 gives x0 = 128 and y0 = 256.
        const int x0 = (width - size) / 2;
        const int y0 = height - size;
        picture->name = "background";
        picture->width = size;
        picture->height = size;
        picture->rgba.resize(size_t(size) * size * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                uint8_t* p = &picture->rgba[(size_t(y) * size + x) * 4];
                bitmap_get_pixel_rgba(bitmap, x0 + x, y0 + y, &p[0], &p[1], &p[2], &p[3]);
            }
        }
    }
    bitmap_free(bitmap);
    return read;
}

// Rows are copied whole from `x` for `width` pixels with no bounds check, so the rectangle must
// lie inside the picture. The name is kept from the source picture.
Picture Crop(const Picture& picture, int x, int y, int width, int height) {
    Picture part;
    part.name = picture.name;
    part.width = width;
    part.height = height;
    for (int row = y; row < y + height; ++row) {
        const auto begin = picture.rgba.begin() + (ptrdiff_t(row) * picture.width + x) * 4;
        part.rgba.insert(part.rgba.end(), begin, begin + ptrdiff_t(width) * 4);
    }
    return part;
}

// Rotates each 4-byte pixel one place right; for example, (10, 20, 30, 40) becomes (40, 10, 20,
// 30).
std::vector<uint8_t> AlphaFirst(const Picture& picture) {
    std::vector<uint8_t> argb(picture.rgba.size());
    for (size_t i = 0; i < argb.size(); i += 4) {
        argb[i] = picture.rgba[i + 3];
        argb[i + 1] = picture.rgba[i];
        argb[i + 2] = picture.rgba[i + 1];
        argb[i + 3] = picture.rgba[i + 2];
    }
    return argb;
}

std::vector<uint8_t> Compress(const Picture& picture, int bpp, int effort, bool mipChain) {
    const std::vector<uint8_t> argb = AlphaFirst(picture);
    // The buffer is sized by PVRTCDataSize for the same mip flag and mode that PVRTCCompress is
    // given. This lets the data hold every level when mipChain is set.
    std::vector<uint8_t> data(
        size_t(PVRTCDataSize(picture.width, picture.height, mipChain ? 1 : 0, Mode(bpp))));
    // A result other than 1 is treated as failure, and the buffer is cleared so callers see empty
    // data rather than a partly written buffer.
    if (PVRTCCompress(argb.data(), data.data(), picture.width, picture.height, mipChain ? 1 : 0, 0,
                      bpp == 2, unsigned(effort)) != 1) {
        data.clear();
    }
    return data;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, int width, int height, int bpp) {
    // Only the top level is decoded; `data` must hold at least that level for the given size and
    // bpp.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    PVRTCDecompress(rgba.data(), data.data(), width, height, 0, Mode(bpp));
    return rgba;
}

uint64_t DataHash(const std::vector<uint8_t>& data) {
    // The standard 64-bit FNV-1a offset basis and prime. Each byte is XORed in before the
    // multiply, and empty data hashes to the offset basis.
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint8_t byte : data) {
        hash = (hash ^ byte) * 0x100000001B3ull;
    }
    return hash;
}

Quality Measure(const Picture& original, const std::vector<uint8_t>& decodedRgba) {
    double colour = 0.0;
    double alpha = 0.0;
    const size_t pixels = size_t(original.width) * original.height;
    // Squared differences go to `alpha` for channel 3 and to `colour` for the rest. `decodedRgba`
    // must be at least as large as the original's pixels.
    for (size_t i = 0; i < pixels; ++i) {
        for (int ch = 0; ch < 4; ++ch) {
            const double d = double(original.rgba[i * 4 + ch]) - double(decodedRgba[i * 4 + ch]);
            (ch == 3 ? alpha : colour) += d * d;
        }
    }
    // Zero error gives infinity instead of dividing by zero. For example, mse 1 gives 10
    // log10(65025), about 48.13 dB.
    auto psnr = [](double mse) {
        return mse == 0.0 ? std::numeric_limits<double>::infinity()
                          : 10.0 * std::log10(255.0 * 255.0 / mse);
    };
    Quality q;
    // Divided by three values per pixel, so mseColour is the mean over red, green and blue
    // together.
    q.mseColour = colour / (3.0 * double(pixels));
    q.mseAlpha = alpha / double(pixels);
    q.psnrColour = psnr(q.mseColour);
    q.psnrAlpha = psnr(q.mseAlpha);
    return q;
}

std::vector<uint8_t> BaselineEncode(const Picture& picture, int bpp) {
    // Blocks are 4 × 4 pixels at 4 bpp and 8 × 4 otherwise. Both hold 32 pixels, so one 32-bit
    // modulation word covers each block.
    const int bw = bpp == 4 ? 4 : 8;
    const int bh = 4;
    const int across = picture.width / bw;
    const int down = picture.height / bh;
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &picture.rgba[(size_t(y) * picture.width + x) * 4];
        return ByteColour{{p[0], p[1], p[2], p[3]}};
    };

    // Colours A and B of every block: the ends of its pixels' spread along their
    // principal axis.
    std::vector<ByteColour> colourA(size_t(across) * down);
    std::vector<ByteColour> colourB(colourA.size());
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            // Every pixel is added with weight 1. The first row of axes then serves as the axis
            // along which the block's pixels are projected.
            Moments moments;
            MomentsClear(moments);
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    MomentsAdd(moments, pixel(bx * bw + x, by * bh + y), 1.0);
                }
            }
            double mean[4];
            double covariance[4][4];
            MomentsMeanCovariance(moments, mean, covariance);
            float axes[4][4];
            PrincipalAxes(covariance, axes);
            // Starting at 0 keeps the mean's own projection between low and high. A flat block
            // projects every pixel to 0, so both ends fall on the mean.
            double low = 0.0;
            double high = 0.0;
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    const ByteColour c = pixel(bx * bw + x, by * bh + y);
                    double t = 0.0;
                    for (int ch = 0; ch < 4; ++ch) {
                        t += (c.c[ch] - mean[ch]) * axes[0][ch];
                    }
                    low = std::min(low, t);
                    high = std::max(high, t);
                }
            }
            FloatColour a;
            FloatColour b;
            for (int ch = 0; ch < 4; ++ch) {
                // The mean plus a step along the axis can leave the byte range, so each channel is
                // clamped to [0, 255].
                a.c[ch] = float(std::min(255.0, std::max(0.0, mean[ch] + low * axes[0][ch])));
                b.c[ch] = float(std::min(255.0, std::max(0.0, mean[ch] + high * axes[0][ch])));
            }
            const size_t i = size_t(by) * across + bx;
            if (bpp == 4) {
                QuantisePair(a, b, 0, &colourA[i], &colourB[i]);
            } else {
                // Direct modulation shows colour A or colour B and nothing between,
                // so each end is held as nearly as its slot allows. QuantisePair
                // shows a nearly flat block through a blend of a pair, which this
                // mode cannot show (a flat picture would come out at 14 dB).
                colourA[i] = FloatToByte(a);
                colourB[i] = FloatToByte(b);
                MakePairRepresentable(&colourA[i], &colourB[i], 0);
            }
        }
    }

    // Per pixel the value whose decoded colour is nearest: colours A and B mixed
    // from the four blocks around the pixel as the decoder mixes them.
    const int weights4[4] = {0, 3, 5, 8};
    const int weights2[2] = {0, 8};
    // Each word starts at zero and only gains bits. Every pixel sets its own bits once, so no
    // pixel's bits overlap another's.
    std::vector<uint32_t> modulation(colourA.size(), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Shifting by half a block puts the pixel among the four blocks whose centres surround
            // it. Adding the side before % keeps the result non-negative and wraps at the edges.
            // For example, at 4 bpp, x = 1 gives px = width − 1, so bx0 is the last column and bx1
            // wraps to 0.
            const int px = (x - bw / 2 + picture.width) % picture.width;
            const int py = (y - 2 + picture.height) % picture.height;
            const int bx0 = px / bw;
            const int by0 = py / bh;
            const int bx1 = (bx0 + 1) % across;
            const int by1 = (by0 + 1) % down;
            // The pixel's offset from the left and upper block centres, in eighths. At 4 bpp x = 1
            // gives (3 % 4) × 2 = 6; at 2 bpp the offset runs 0 to 7 one step per pixel.
            const int fx = (x + bw / 2) % bw * (8 / bw);
            const int fy = (y + 2) % bh * 2;
            auto mix = [&](const std::vector<ByteColour>& c) {
                return MixNeighbours(c[size_t(by0) * across + bx0], c[size_t(by0) * across + bx1],
                                     c[size_t(by1) * across + bx0], c[size_t(by1) * across + bx1],
                                     fx, fy);
            };
            // Colours A and B are each mixed from the neighbours separately, and only then are
            // they blended by the modulation weight.
            const ByteColour a = mix(colourA);
            const ByteColour b = mix(colourB);
            const ByteColour target = pixel(x, y);
            const int* weights = bpp == 4 ? weights4 : weights2;
            const int count = bpp == 4 ? 4 : 2;
            int best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            // The strict < keeps the lowest value on a tie.
            for (int v = 0; v < count; ++v) {
                const int d = Distance2(target, Blend8(a, b, 8 - weights[v], weights[v]));
                if (d < bestDistance) {
                    bestDistance = d;
                    best = v;
                }
            }
            // At 4 bpp each pixel takes 2 bits at 2 (4 ly + lx), so ly = 1, lx = 2 lands at bit
            // 12. At 2 bpp each pixel takes 1 bit at 8 ly + lx, set only when B is the nearer.
            const int lx = x % bw;
            const int ly = y % bh;
            uint32_t& word = modulation[size_t(y / bh) * across + x / bw];
            if (bpp == 4) {
                word |= uint32_t(best) << (2 * (4 * ly + lx));
            } else if (best != 0) {
                word |= 1u << (8 * ly + lx);
            }
        }
    }

    const LevelParams params = MakeLevelParams(4, bpp, 0, picture.width, picture.height);
    // The mode follows bpp in the same way as the quantisation above: standard weights at 4 bpp
    // and direct modulation otherwise.
    const int mode = bpp == 4 ? kModeStandard : kModeDirect;
    std::vector<uint8_t> data(size_t(across) * down * 8);
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const size_t i = size_t(by) * across + bx;
            // Each block takes 8 bytes at the index PVRTCTwiddledIndex gives for its position, not
            // in row order.
            uint8_t* block = &data[size_t(PVRTCTwiddledIndex(uint32_t(bx), uint32_t(by),
                                                             uint32_t(across), uint32_t(down))) *
                                   8];
            // The modulation word goes in the first 4 bytes and the packed colours A and B in the
            // next 4.
            StoreU32(block, modulation[i]);
            StoreU32(block + 4, PackColourWord(colourA[i], colourB[i], mode, params));
        }
    }
    return data;
}

}  // namespace roundtrip
