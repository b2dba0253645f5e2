// Pixel-layout conversion and vertical flips of in-memory images.
//
// Conversions that shrink the pixel work over the same buffer from its start;
// a buffer still shared with another image is copied first, so that converting
// one image never changes the pixels another copy holds.
#include "Render/Image.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Utils/Checks.h"

namespace Render {

namespace {

// Copies the value in host byte order through memcpy, so the destination needs no 2-byte
// alignment.
void Store16(uint8_t* dst, uint16_t v) {
    std::memcpy(dst, &v, 2);
}

// Error-diffusion dither towards a 16-bit layout. Channel values are fixed-point
// with 14 fractional bits; each pixel passes 3/16 of its error below-left, 5/16
// below, 1/16 below-right and the rest to the right.
template <typename Quantize, typename Pack>
void Dither(const uint8_t* src, int srcComponents, uint8_t* dst, int width, int height,
            Quantize quantize, Pack pack) {
    // Rows are padded by one pixel on each side, with four channels each. The below-left share of
    // x = 0 and the below-right share of the last pixel then land in padding rather than outside
    // the vector. Pixel x sits at index (x + 1) * 4.
    std::vector<int32_t> rowA(size_t(width + 2) * 4, 0);
    std::vector<int32_t> rowB(size_t(width + 2) * 4, 0);
    int32_t* above = rowA.data();  // errors passed down by the previous row
    int32_t* below = rowB.data();  // errors collected for the next row
    for (int y = 0; y < height; ++y) {
        // The buffer just swapped in still holds the errors for the row above, so it is cleared
        // before this row adds to it.
        std::fill(below, below + size_t(width + 2) * 4, 0);
        // Error carried to the right starts at zero on each row, so none flows from the end of one
        // row into the start of the next.
        int32_t carry[4] = {0, 0, 0, 0};
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = src + (size_t(y) * width + x) * srcComponents;
            // Three-component sources count as opaque, so quantize and pack always see four
            // channels.
            int c[4] = {p[0], p[1], p[2], srcComponents == 4 ? p[3] : 255};
            int q[4];
            int32_t v[4];
            for (int ch = 0; ch < 4; ++ch) {
                // Example: a channel of 100 with no incoming error gives 1638400, which shifts
                // back to 100. Incoming error can push the value outside 0..255, so it is clamped
                // before quantizing.
                v[ch] = c[ch] * 16384 + carry[ch] + above[(x + 1) * 4 + ch];
                q[ch] = std::clamp(v[ch] >> 14, 0, 255);
            }
            // Quantize turns q into the 8-bit value the target layout will really store, so the
            // error is measured against that value; pack then keeps only the top bits.
            quantize(q);
            Store16(dst + (size_t(y) * width + x) * 2, pack(q));
            for (int ch = 0; ch < 4; ++ch) {
                const int32_t e = (v[ch] - q[ch] * 16384) + (c[ch] - q[ch]) * 16384;
                // One sixteenth of the error, rounded towards minus infinity by the arithmetic
                // shift.
                const int32_t part = e >> 4;
                // Index x * 4 is pixel x - 1 of the padded row (below-left), (x + 1) * 4 is
                // directly below, and (x + 2) * 4 is below-right.
                below[x * 4 + ch] += part * 3;
                below[(x + 1) * 4 + ch] += part * 5;
                below[(x + 2) * 4 + ch] += part;
                // The right neighbour gets e minus the nine parts sent down, so the four shares
                // always add to exactly e.
                carry[ch] = e - 9 * part;
            }
        }
        // The row just filled becomes the next row's source, and the old source is reused.
        std::swap(above, below);
    }
}

// Keeps the top nibble of each channel, with red highest and alpha lowest; e.g. {255, 128, 0, 255}
// packs as 0xF80F.
uint16_t Pack4444(const int* q) {
    return uint16_t((q[0] & 0xF0) << 8 | (q[1] & 0xF0) << 4 | (q[2] & 0xF0) | q[3] >> 4);
}
// Five top bits each of red, green and blue, then one alpha bit, which is set only when alpha is
// at least 128.
uint16_t Pack5551(const int* q) {
    return uint16_t((q[0] >> 3) << 11 | (q[1] >> 3) << 6 | (q[2] >> 3) << 1 | (q[3] >> 7));
}
// Red keeps five bits, green six and blue five; alpha is dropped.
uint16_t Pack565(const int* q) {
    return uint16_t((q[0] >> 3) << 11 | (q[1] >> 2) << 5 | (q[2] >> 3));
}

// Repeats each channel's top nibble into its low nibble, which is the 8-bit value the stored
// nibble stands for; e.g. 0xB7 becomes 0xBB.
void Quantize4444(int* q) {
    for (int ch = 0; ch < 4; ++ch) {
        q[ch] = (q[ch] & 0xF0) | (q[ch] >> 4);
    }
}
// Each colour keeps its top five bits and refills the low three from its top three, so 0xB7
// becomes 0xB5. Alpha becomes 0 or 255, split at 128.
void Quantize5551(int* q) {
    for (int ch = 0; ch < 3; ++ch) {
        q[ch] = (q[ch] & 0xF8) | (q[ch] >> 5);
    }
    q[3] = q[3] < 128 ? 0 : 255;
}
void Quantize565(int* q) {
    q[0] = (q[0] & 0xF8) | (q[0] >> 5);
    q[1] = (q[1] & 0xFC) | (q[1] >> 6);
    q[2] = (q[2] & 0xF8) | (q[2] >> 5);
    // The layout has no alpha bits, so alpha is set to 255.
    q[3] = 255;
}

// Straight conversion to a 16-bit layout: the top bits of every channel.
template <typename Pack>
void Truncate16(const uint8_t* src, int srcComponents, uint8_t* dst, size_t pixels, Pack pack) {
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = src + i * srcComponents;
        const int q[4] = {p[0], p[1], p[2], srcComponents == 4 ? p[3] : 255};
        Store16(dst + i * 2, pack(q));
    }
}

}  // namespace

// The () form value-initialises and so zero-fills the array; the plain form leaves the bytes
// indeterminate.
Image::Data Image::Allocate(size_t bytes, bool zeroed) {
    return zeroed ? Data(new uint8_t[bytes]()) : Data(new uint8_t[bytes]);
}

// Returns without change for compressed images, for Default, and when the target equals the
// current layout. Otherwise it validates the source layout, rewrites the pixels, and then sets
// components and pixelType.
void Image::Convert(uint8_t target, bool dither) {
    using namespace EnginePixelType;
    if (IsCompressed(pixelType) || target == Default || target == pixelType) {
        return;
    }

    // The source layouts each target accepts, with the bytes per pixel they need.
    int need = 0;
    bool accepted = false;
    switch (target) {
        case RGBA8888:
            accepted = pixelType == RGB888;
            need = 3;
            break;
        case RGBA4444:
        case RGBA5551:
            accepted = pixelType == RGBA8888 || pixelType == RGB888;
            need = pixelType == RGBA8888 ? 4 : 3;
            break;
        case RGB565:
            accepted = pixelType == RGBA8888 || pixelType == RGB888;
            need = pixelType == RGBA8888 ? 4 : 3;
            // Straight RGB565 validates its source here and returns early on any other layout. It
            // is then excluded from the per-count Asserts below.
            if (!dither) {
                Assert(pixelType == EnginePixelType::RGBA8888 ||
                       pixelType == EnginePixelType::RGB888);
                Assert(components == 4 || components == 3);
                if (!accepted) {
                    return;
                }
            }
            break;
        case RGB888:
            accepted = pixelType == RGBA8888;
            need = 4;
            break;
        case Gray:
            accepted = pixelType == RGBA8888 || pixelType == RGB888 || pixelType == Alpha;
            need = pixelType == RGBA8888 ? 4 : pixelType == RGB888 ? 3 : 1;
            break;
        case Alpha:
            accepted = pixelType == RGBA8888 || pixelType == RGB888 || pixelType == GrayAlpha ||
                       pixelType == Gray;
            need = pixelType == RGBA8888    ? 4
                   : pixelType == RGB888    ? 3
                   : pixelType == GrayAlpha ? 2
                                            : 1;
            break;
        case GrayAlpha:
            accepted = pixelType == RGBA8888 || pixelType == RGB888 || pixelType == Gray;
            need = pixelType == RGBA8888 ? 4 : pixelType == RGB888 ? 3 : 1;
            break;
        default:
            Halt("Unknown pixelType");
            return;
    }
    // A source the target cannot be built from leaves the image unchanged.
    if (!accepted) {
        Assert(false);
        return;
    }
    // Layouts that are kept as they are only change their name.
    const bool keep =
        (target == Gray && pixelType == Alpha) || (target == Alpha && pixelType == Gray);
    // Straight RGB565 has checked its source above.
    const bool checked = target == RGB565 && !dither;
    if (!keep) {
        // need is 0 for straight RGB565, which matches no case, so only the size test below
        // applies to it.
        switch (checked ? 0 : need) {
            case 1:
                Assert(components == 1);
                break;
            case 2:
                Assert(components == 2);
                break;
            case 3:
                Assert(components == 3);
                break;
            case 4:
                Assert(components == 4);
                break;
        }
        // A buffer smaller than its layout needs would be read past its end.
        if (components < need) {
            return;
        }
    }

    // RGBA4444, RGBA5551, RGB565 and GrayAlpha all use two bytes per pixel.
    const int resultComponents = target == RGBA8888                    ? 4
                                 : target == RGB888                    ? 3
                                 : (target == Gray || target == Alpha) ? 1
                                                                       : 2;
    const size_t pixels = size_t(width) * height;
    const int stride = components;
    // With no pixels, no buffer, or a Gray/Alpha rename, only the layout fields change.
    if (pixels == 0 || !data || keep) {
        components = uint8_t(resultComponents);
        pixelType = target;
        return;
    }

    // Only RGB888 to RGBA8888 grows, and it reads the old buffer into a new one. Every other
    // target writes over the start of the buffer it reads. This works because pixel i is written
    // at i * resultComponents, never past i * stride where it was read, and each pixel is read
    // before it is written.
    const bool grows = resultComponents > stride;
    Data out;
    if (grows) {
        out = Allocate(pixels * resultComponents);
    } else if (data.use_count() > 1) {
        out = Allocate(pixels * stride);
        std::memcpy(out.get(), data.get(), pixels * stride);
    } else {
        out = data;
    }
    const uint8_t* src = grows ? data.get() : out.get();
    uint8_t* dst = out.get();

    switch (target) {
        case RGBA8888:
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t* p = src + i * stride;
                uint8_t* d = dst + i * 4;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
                d[3] = 255;
            }
            break;
        case RGB888:
            for (size_t i = 0; i < pixels; ++i) {
                // memmove is used because for pixel 0 the source and destination are the same
                // three bytes.
                std::memmove(dst + i * 3, src + i * stride, 3);
            }
            break;
        case RGBA4444:
            if (dither) {
                Dither(src, stride, dst, width, height, Quantize4444, Pack4444);
            } else {
                Truncate16(src, stride, dst, pixels, [](const int* c) {
                    return uint16_t((c[0] >> 4) << 12 | (c[1] >> 4) << 8 | (c[2] >> 4) << 4 |
                                    (c[3] >> 4));
                });
            }
            break;
        case RGBA5551:
            if (dither) {
                Dither(src, stride, dst, width, height, Quantize5551, Pack5551);
            } else {
                // Pack5551 and Pack565 already keep only the top bits, so no quantize step
                // precedes them.
                Truncate16(src, stride, dst, pixels, Pack5551);
            }
            break;
        case RGB565:
            if (dither) {
                Dither(src, stride, dst, width, height, Quantize565, Pack565);
            } else {
                Truncate16(src, stride, dst, pixels, Pack565);
            }
            break;
        case Gray:
            for (size_t i = 0; i < pixels; ++i) {
                // Keeps the first byte of each pixel, which is red for RGB and RGBA sources.
                dst[i] = src[i * stride];
            }
            break;
        case Alpha: {
            // Alpha sits in byte 3 of RGBA8888 and byte 1 of GrayAlpha; from RGB888 the red byte
            // is taken.
            const int offset = pixelType == RGBA8888 ? 3 : pixelType == GrayAlpha ? 1 : 0;
            for (size_t i = 0; i < pixels; ++i) {
                dst[i] = src[i * stride + offset];
            }
            break;
        }
        case GrayAlpha:
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t* p = src + i * stride;
                const uint8_t gray = p[0];
                // Only RGBA8888 carries an alpha; RGB888 and Gray sources become opaque.
                const uint8_t alpha = pixelType == RGBA8888 ? p[3] : 255;
                dst[i * 2] = gray;
                dst[i * 2 + 1] = alpha;
            }
            break;
    }
    data = out;
    components = uint8_t(resultComponents);
    pixelType = target;
}

namespace {

// A DXT3 alpha block holds four rows of two bytes. Swapping bytes 0-1 with 6-7 and 2-3 with 4-5
// reverses the row order.
void Reverse16Rows(uint8_t* rows) {
    std::swap(rows[0], rows[6]);
    std::swap(rows[1], rows[7]);
    std::swap(rows[2], rows[4]);
    std::swap(rows[3], rows[5]);
}

// After the two 16-bit endpoints, bytes 4..7 hold one row of indices each, so swapping 4 with 7
// and 5 with 6 flips the block vertically.
void ReverseColorRows(uint8_t* block) {
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
}

// The 48 bits of 3-bit alpha indices hold four 12-bit rows, first row lowest.
void ReverseDxt5AlphaRows(uint8_t* bits) {
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) {
        v |= uint64_t(bits[i]) << (8 * i);
    }
    uint64_t r = 0;
    for (int row = 0; row < 4; ++row) {
        // Row r moves to slot 3 - r; e.g. bits 0..11 of row 0 end at bits 36..47.
        r |= ((v >> (12 * row)) & 0xFFF) << (12 * (3 - row));
    }
    for (int i = 0; i < 6; ++i) {
        bits[i] = uint8_t(r >> (8 * i));
    }
}

}  // namespace

// Copies a buffer that another holder still shares, so later in-place changes reach only this
// image. An unshared or null buffer is left alone.
void Image::Unshare(size_t bytes) {
    if (data && data.use_count() > 1) {
        Data copy = Allocate(bytes);
        std::memcpy(copy.get(), data.get(), bytes);
        data = copy;
    }
}

void Image::Flip() {
    using namespace EnginePixelType;
    if (!IsCompressed(pixelType)) {
        if (!data) {
            return;
        }
        const size_t rowBytes = size_t(width) * components;
        Unshare(rowBytes * height);
        std::vector<uint8_t> tmp(rowBytes);
        uint8_t* base = data.get();
        // With an odd height the middle row stays where it is.
        for (int i = 0; i < height / 2; ++i) {
            uint8_t* a = base + rowBytes * i;
            uint8_t* b = base + rowBytes * (height - 1 - i);
            std::memcpy(tmp.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, tmp.data(), rowBytes);
        }
        return;
    }
    if (pixelType != DXT1 && pixelType != DXT3 && pixelType != DXT5) {
        Halt("Unsupported compressed image format!");
        return;
    }
    if (!data) {
        return;
    }
    Unshare(dataSize);
    // DXT1 blocks are 8 bytes of colour; DXT3 and DXT5 put an 8-byte alpha block in front.
    const size_t blockSize = pixelType == DXT1 ? 8 : 16;
    size_t offset = 0;
    std::vector<uint8_t> tmp;
    for (int level = 0; level < levels; ++level) {
        const int w = width >> level;
        const int h = height >> level;
        // Each block covers 4x4 pixels, so sizes round up; e.g. a DXT1 level of 10x6 has 3 blocks
        // per row (24 bytes) and 2 block rows (48 bytes).
        const size_t rowBytes = size_t((w + 3) / 4) * blockSize;
        const size_t levelBytes = size_t((h + 3) / 4) * rowBytes;
        // Levels the data does not hold in full are left as they are.
        if (offset + levelBytes > dataSize) {
            break;
        }
        uint8_t* base = data.get() + offset;
        if (h >= 8) {
            tmp.resize(rowBytes);
            // Block rows swap top with bottom; e.g. h = 16 gives four block rows and swaps 0 with
            // 3 and 1 with 2.
            for (int j = 0; j < h / 8; ++j) {
                uint8_t* a = base + rowBytes * j;
                uint8_t* b = base + rowBytes * (h / 4 - 1 - j);
                std::memcpy(tmp.data(), a, rowBytes);
                std::memcpy(a, b, rowBytes);
                std::memcpy(b, tmp.data(), rowBytes);
            }
        }
        // Reversing the pixel rows inside every block, together with the block-row swap, flips the
        // whole level.
        if (w >= 4 && h >= 4) {
            for (size_t b = 0; b < levelBytes; b += blockSize) {
                uint8_t* block = base + b;
                if (pixelType == DXT1) {
                    ReverseColorRows(block);
                } else {
                    if (pixelType == DXT3) {
                        Reverse16Rows(block);
                    } else {
                        // DXT5 alpha indices begin after the two alpha endpoint bytes.
                        ReverseDxt5AlphaRows(block + 2);
                    }
                    ReverseColorRows(block + 8);
                }
            }
        }
        offset += levelBytes;
    }
}

}  // namespace Render
