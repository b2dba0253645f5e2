// The compressor's driver: working image, punch-through preparation, mip levels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rivo/CodecUtil.h"
#include "rivo/Compressor.h"

namespace {

// With 4 bpp the minimum width is 8; with 2 or 1 bpp it is 16.
int MinimumWidth(int bpp) {
    return bpp == 4 ? 8 : 16;
}

// With 1 bpp the minimum height is 16; otherwise it is 8.
int MinimumHeight(int bpp) {
    return bpp == 1 ? 16 : 8;
}

// Bytes of a stored level of w x h.
size_t LevelBytes(int w, int h, int bpp) {
    // An 8-byte block covers 16 pixels at 4 bpp, 32 at 2 bpp and 64 otherwise. For example, 16 x 8
    // at 2 bpp gives 128 / 32 = 4 blocks, which is 32 bytes.
    const int pixelsPerBlock = bpp == 4 ? 16 : bpp == 2 ? 32 : 64;
    return size_t(h) * size_t(w) / size_t(pixelsPerBlock) * 8;
}

ByteColour SourcePixel(const uint8_t* p, int byteOrder) {
    if (byteOrder) {
        return {{p[0], p[1], p[2], p[3]}};
    }
    // With byteOrder zero the first source byte is alpha, so it moves to channel 3 and the other
    // bytes shift down one channel.
    return {{p[1], p[2], p[3], p[0]}};
}

// Copies `height` rows of `width` pixels from `source` into the working image.
void CopyRows(ByteImage& image, const uint8_t* source, int width, int height, size_t rowBytes,
              int byteOrder) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            image.SetPixel(x, y, SourcePixel(row + size_t(x) * 4, byteOrder));
        }
    }
}

// Repeats the picture of w x h across and down until it fills `toWidth` x
// `toHeight`.
void TileUp(ByteImage& image, int w, int h, int toWidth, int toHeight) {
    for (int y = 0; y < h; ++y) {
        for (int x = w; x < toWidth; ++x) {
            // Rows are widened first, so the row copies below already carry the repeated columns.
            // For example, with w = 4 and toWidth = 8, column 5 reads column 1.
            image.SetPixel(x, y, image.Pixel(x % w, y));
        }
    }
    for (int y = h; y < toHeight; ++y) {
        std::memcpy(image.Row(y), image.Row(y % h), size_t(toWidth) * 4);
    }
}

}  // namespace

void PrepareTransparentPixels(ByteImage& image, int variant) {
    static const int kWeight[7] = {1, 2, 3, 4, 3, 2, 1};
    const int width = image.width;
    const int height = image.height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ByteColour p = image.Pixel(x, y);
            // Pixels with alpha 4 or more are left as they are.
            if (p.c[3] >= 4) {
                continue;
            }
            if (variant) {
                image.SetPixel(x, y, ByteColour{{0, 0, 0, 0}});
                continue;
            }
            double sum[3] = {0.0, 0.0, 0.0};
            double total = 0.0;
            for (int dy = -3; dy <= 3; ++dy) {
                // Adding height before the second modulo keeps negative offsets in range. For
                // example, y = 1 and dy = -3 give ny = height - 2.
                const int ny = ((y + dy) % height + height) % height;
                for (int dx = -3; dx <= 3; ++dx) {
                    if (dx == 0 && dy == 0) {
                        continue;
                    }
                    const int nx = ((x + dx) % width + width) % width;
                    const ByteColour n = image.Pixel(nx, ny);
                    // The weight is the product of the two distance weights times alpha + 1. A
                    // direct neighbour such as (1, 0) weighs 3 x 4 = 12, and a corner of the 7 x 7
                    // square weighs 1. Every weight is at least 1, so total is never 0.
                    const double w = double(kWeight[dx + 3] * kWeight[dy + 3]) * (n.c[3] + 1);
                    for (int ch = 0; ch < 3; ++ch) {
                        sum[ch] += w * n.c[ch];
                    }
                    total += w;
                }
            }
            // The reciprocal is taken in float and the product in double. Rounding adds 0.5 and
            // floors, and the result is capped at 255.
            const float inverse = 1.0f / float(total);
            for (int ch = 0; ch < 3; ++ch) {
                p.c[ch] = uint8_t(std::min(255.0, std::floor(0.5 + sum[ch] * double(inverse))));
            }
            // The alpha is set to 0 whatever its value was below 4.
            p.c[3] = 0;
            image.SetPixel(x, y, p);
        }
    }
}

int CompressLevel(const ByteImage& image, int channels, int bpp, int variant, int linear,
                  uint32_t options, int ignored, uint8_t* output, PVRTCProgress* progress) {
    (void)ignored;
    // A null output counts as failure, with nothing written.
    if (output == nullptr) {
        return 1;
    }
    const LevelParams params = MakeLevelParams(channels, bpp, variant, image.width, image.height);
    if (image.width % params.bw != 0 || image.height % params.bh != 0) {
        return 1;
    }
    // Twiddled order needs both block counts to be powers of two; otherwise this level falls back
    // to row order.
    if (!linear && (!IsPowerOfTwo(uint32_t(params.blocksAcross)) ||
                    !IsPowerOfTwo(uint32_t(params.blocksDown)))) {
        linear = 1;
    }
    std::memset(output, 0, size_t(params.blocksAcross) * params.blocksDown * 8);
    // Converts CompressBlocks' 1-for-success into this routine's 0-for-success.
    return CompressBlocks(image, channels, bpp, variant, output, linear, options, progress) ? 0 : 1;
}

int CompressTexture(const void* source, int byteOrder, int width, int height, int stride,
                    void* output, uint32_t options, int mipOption, int ignored9, int punchThrough,
                    int channels, int bpp, int variant, int ignored14, int linear, int colourLevels,
                    PVRTCProgress* progress) {
    (void)ignored14;
    const uint32_t effort = std::min(options & 0xFFu, 4u);
    // The capped effort is written back into the options word, so every level sees the same
    // effort.
    options = (options & ~0xFFu) | effort;
    if (progress != nullptr) {
        std::lock_guard<std::mutex> lock(progress->mutex);
        progress->firstCounter = 0;
        progress->secondCounter = 0;
        progress->started = 0;
        // The weight is 4/3 when mip levels are asked for, even if the size later turns out unfit
        // for them, and 1 otherwise.
        progress->weight = mipOption != 0 ? 4.0f / 3.0f : 1.0f;
    }
    // The working image holds 4096 x 4096 pixels, and tiled copies of levels at
    // the minimum size; nothing larger fits.
    if (source == nullptr || output == nullptr || width < 1 || height < 1 ||
        width > kImageMaxSide || height > kImageMaxSide) {
        // These checks run before any allocation, so an early failure leaves nothing to free.
        return 1;
    }
    ByteImage* image = AllocateByteImage();
    if (image == nullptr) {
        std::fprintf(stderr, "PANIC. Out of memory!? (L:%d) Compression failed\n\n", __LINE__);
        std::fflush(stderr);
        return 1;
    }

    const uint8_t* pixels = static_cast<const uint8_t*>(source);
    // A stride of 0 means the rows are packed at width x 4 bytes.
    const size_t rowBytes = stride != 0 ? size_t(stride) : size_t(width) * 4;
    CopyRows(*image, pixels, width, height, rowBytes, byteOrder);
    image->width = width;
    image->height = height;
    CodecMessage("\nCompressing data. Please wait...\n\n");

    int levels = 0;
    if (mipOption != 0) {
        if (IsPowerOfTwo(uint32_t(width)) && IsPowerOfTwo(uint32_t(height))) {
            // The count of further levels is log2 of the larger side. For example, 256 x 64 gives
            // 8 levels, down to 1 x 1 before the minimum size is applied.
            while ((1 << levels) < std::max(width, height)) {
                ++levels;
            }
        } else {
            CodecMessage("Warning: Size is not compatible with MIP mapping. Ignoring -m\n");
        }
    }
    if (punchThrough) {
        CodecMessage("Doing \"Punch-Through\" preprocess of top map.....\n");
        // Only the top level is prepared; further levels are built from it or read from the source
        // as they are.
        PrepareTransparentPixels(*image, variant);
    }

    // A top level below the minimum is stored repeated up to it.
    const int minWidth = MinimumWidth(bpp);
    const int minHeight = MinimumHeight(bpp);
    // For example, a 4 x 4 top level at 4 bpp becomes 8 x 8 holding four copies of the picture.
    int w = std::max(width, minWidth);
    int h = std::max(height, minHeight);
    TileUp(*image, width, height, w, h);
    image->width = w;
    image->height = h;

    uint8_t* out = static_cast<uint8_t*>(output);
    CodecMessage("Compressing top map (%d * %d).....\n", width, height);
    if (CompressLevel(*image, channels, bpp, variant, linear, options, ignored9, out, progress)) {
        FreeByteImage(image);
        return 1;
    }
    CodecMessage("\n");

    // Further source levels start right after the top level's rows, which are counted with the
    // stride.
    const uint8_t* nextSource = pixels + size_t(height) * rowBytes;
    for (int level = 1; level <= levels; ++level) {
        // The size of the previous level is taken before any doubling, so out skips exactly the
        // bytes that level used.
        const size_t previousBytes = LevelBytes(w, h, bpp);
        // At the minimum width each row is set twice side by side, so halving keeps the width at
        // the minimum. For example, w = 8 becomes 16 and then 8 again, and the filter's columns 2x
        // and 2x + 1 fall inside the doubled rows.
        if (w == minWidth) {
            for (int y = 0; y < h; ++y) {
                std::memcpy(image->Row(y) + size_t(w) * 4, image->Row(y), size_t(w) * 4);
            }
            w *= 2;
        }
        out += previousBytes;
        if (h == minHeight) {
            // At the minimum height the rows are copied below themselves in the same way, so
            // halving h keeps the minimum height.
            for (int y = 0; y < h; ++y) {
                std::memcpy(image->Row(y + h), image->Row(y), size_t(w) * 4);
            }
            h *= 2;
        }
        w /= 2;
        h /= 2;

        if (colourLevels) {
            // The code cycles from 1 to 7, and its bits 1, 2 and 4 turn channels 0, 1 and 2 fully
            // on. For example, level 3 gives 255, 255, 0, and level 8 gives code 1 again.
            const int code = (level - 1) % 7 + 1;
            const ByteColour colour{{uint8_t(code & 1 ? 255 : 0), uint8_t(code & 2 ? 255 : 0),
                                     uint8_t(code & 4 ? 255 : 0), 255}};
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    image->SetPixel(x, y, colour);
                }
            }
        } else if (mipOption == 1) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const ByteColour a = image->Pixel(2 * x, 2 * y);
                    const ByteColour b = image->Pixel(2 * x + 1, 2 * y);
                    const ByteColour c = image->Pixel(2 * x, 2 * y + 1);
                    const ByteColour d = image->Pixel(2 * x + 1, 2 * y + 1);
                    ByteColour m;
                    for (int ch = 0; ch < 4; ++ch) {
                        // This is a 2 x 2 box mean; adding 2 rounds the division by 4 to nearest.
                        m.c[ch] = uint8_t((a.c[ch] + b.c[ch] + c.c[ch] + d.c[ch] + 2) >> 2);
                    }
                    image->SetPixel(x, y, m);
                }
            }
        } else {
            // Further source levels are read as packed rows at the stored size; the stride applies
            // only to the top level.
            CopyRows(*image, nextSource, w, h, size_t(w) * 4, byteOrder);
            nextSource += size_t(w) * size_t(h) * 4;
        }
        image->width = w;
        image->height = h;

        CodecMessage("\nDoing Level %d (%d x %d).....\n", level, w, h);
        // A failure at any level frees the image and ends the whole process, leaving the levels
        // already written in the output.
        if (CompressLevel(*image, channels, bpp, variant, linear, options, ignored9, out,
                          progress)) {
            FreeByteImage(image);
            return 1;
        }
    }
    FreeByteImage(image);
    return 0;
}
