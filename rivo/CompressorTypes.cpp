// Level parameters, mode lists, block records and windows.
#include "rivo/CompressorTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Block size follows the bit rate: 4 bpp gives 4 x 4 blocks, 2 bpp gives 8 x 4, and any other rate
// gives 8 x 8. The window spans two blocks plus one pixel, so at 2 bpp it is 17 x 9. The block
// counts truncate: a width of 100 at bw 8 gives 12 blocks across.
LevelParams MakeLevelParams(int channels, int bpp, int variant, int width, int height) {
    LevelParams p{};
    p.channels = channels;
    p.bpp = bpp;
    p.bw = bpp == 4 ? 4 : 8;
    p.bh = bpp == 1 ? 8 : 4;
    p.windowWidth = 2 * p.bw + 1;
    p.windowHeight = 2 * p.bh + 1;
    p.variant = variant;
    p.blocksAcross = width / p.bw;
    p.blocksDown = height / p.bh;
    return p;
}

int ModeList(const LevelParams& params, bool extended, int modes[8]) {
    // Hard modes join the list only when the level has the variant flag and the caller asks for
    // the extended list.
    const bool withHard = params.variant && extended;
    int n = 0;
    if (params.bpp == 4) {
        if (params.channels == 3 && params.variant) {
            // With n 4 the copy takes {0, 1, 4, 5}. With n 8 it takes all eight, and the sort puts
            // them in the order 0 to 7.
            const int list[8] = {0, 1, 4, 5, 2, 3, 6, 7};
            n = withHard ? 8 : 4;
            std::copy(list, list + n, modes);
            std::sort(modes, modes + n);
        } else if ((params.channels == 1 || params.channels == 2) && params.variant) {
            for (int m = 4; m < (withHard ? 8 : 6); ++m) {
                modes[n++] = m;
            }
        } else {
            // Three-channel levels without the variant also land here. They get modes 0 and 1, or
            // 0 to 3 only when withHard is set and there are four channels.
            for (int m = 0; m < (withHard && params.channels == 4 ? 4 : 2); ++m) {
                modes[n++] = m;
            }
        }
        return n;
    }
    if (params.bpp == 2) {
        // 2 bpp gives 8 to 11, or 8 to 15 with the hard modes.
        for (int m = 8; m < (withHard ? 16 : 12); ++m) {
            modes[n++] = m;
        }
        return n;
    }
    std::fputs("Exiting! 1bpp not yet implemented (OptimiseRegion)\n", stderr);
    std::fflush(stderr);
    std::exit(1);
}

void SortRepresentations(Representation* reps, int count) {
    // A stable sort keeps candidates with equal error in their insertion order.
    std::stable_sort(reps, reps + count, [](const Representation& x, const Representation& y) {
        return x.error < y.error;
    });
}

const ModeEntry& EntryOfMode(const BlockRecord& record, int mode) {
    for (int i = 0; i < record.entryCount; ++i) {
        if (record.entries[i].mode == mode) {
            return record.entries[i];
        }
    }
    // This also returns entries[0] when entryCount is zero.
    return record.entries[0];
}

bool AllocateBlockRecords(BlockRecords& records, int across, int down) {
    records.across = across;
    records.down = down;
    // Rows start as null, so a failed allocation part way through can free only the rows already
    // made.
    records.rows.assign(size_t(down), nullptr);
    for (int row = 0; row < down; ++row) {
        // The trailing () value-initialises each record, so counts and flags start at zero.
        records.rows[size_t(row)] = new (std::nothrow) BlockRecord[size_t(across)]();
        if (records.rows[size_t(row)] == nullptr) {
            FreeBlockRecords(records);
            return false;
        }
    }
    return true;
}

void FreeBlockRecords(BlockRecords& records) {
    for (BlockRecord* row : records.rows) {
        delete[] row;
    }
    // Clearing the row list means a second call deletes nothing. The across and down values are
    // kept.
    records.rows.clear();
}

namespace {

const float kContrastTaps9[9] = {-32, 8, 28, 64, 127, 64, 28, 8, -32};
const float kContrastTaps17[17] = {-24, -6, 7,  9,  12, 23, 29, 48, 80,
                                   48,  29, 23, 12, 9,  7,  -6, -24};
const float kSmoothTaps9[9] = {8, 16, 32, 64, 127, 64, 32, 16, 8};
const float kSmoothTaps17[17] = {1, 1, 2, 4, 8, 16, 32, 64, 127, 64, 32, 16, 8, 4, 2, 1, 1};

// Builds the outer product of the two tap lists and divides it by the product of their sums, so
// the weights add up to one.
void OuterKernel(const float* vertical, int rows, const float* horizontal, int cols,
                 std::vector<float>& out) {
    float sv = 0.0f;
    float sh = 0.0f;
    for (int j = 0; j < rows; ++j) {
        sv += vertical[j];
    }
    for (int i = 0; i < cols; ++i) {
        sh += horizontal[i];
    }
    out.resize(size_t(rows) * cols);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            out[size_t(j) * cols + i] = vertical[j] * horizontal[i] / (sv * sh);
        }
    }
}

}  // namespace

void BuildKernels(const LevelParams& params, BlockKernels& kernels) {
    const int ww = params.windowWidth;
    const int wh = params.windowHeight;
    // A window side is 17 only when the block side is 8, and 9 when it is 4.
    const bool wide = ww == 17;
    const bool tall = wh == 17;
    OuterKernel(tall ? kContrastTaps17 : kContrastTaps9, wh,
                wide ? kContrastTaps17 : kContrastTaps9, ww, kernels.contrast);
    OuterKernel(tall ? kSmoothTaps17 : kSmoothTaps9, wh, wide ? kSmoothTaps17 : kSmoothTaps9, ww,
                kernels.smooth);
    kernels.mask.assign(size_t(ww) * wh, 0);
    // The block sits half a block in from the window edge. With bw 4 it covers columns 2 to 5 of
    // 9.
    for (int j = params.bh / 2; j < params.bh / 2 + params.bh; ++j) {
        for (int i = params.bw / 2; i < params.bw / 2 + params.bw; ++i) {
            kernels.mask[size_t(j) * ww + i] = 1;
        }
    }
}

void CopyBlockWindow(const ByteImage& image, const LevelParams& params, int row, int col,
                     ByteColour* window) {
    const int width = image.width;
    const int height = image.height;
    const int ww = params.windowWidth;
    // The window starts half a block before the block. For col 0 and bw 4, x0 is -2.
    const int x0 = col * params.bw - params.bw / 2;
    const int y0 = row * params.bh - params.bh / 2;
    for (int j = 0; j < params.windowHeight; ++j) {
        // Adding height before the second modulo turns negative rows into wrapped ones: -2 becomes
        // height - 2.
        const int y = ((y0 + j) % height + height) % height;
        ByteColour* out = window + size_t(j) * ww;
        // When the whole window row lies inside the image, it is copied in one step at 4 bytes per
        // pixel.
        if (x0 >= 0 && x0 + ww <= width) {
            std::memcpy(out, image.Row(y) + size_t(x0) * 4, size_t(ww) * 4);
            continue;
        }
        for (int i = 0; i < ww; ++i) {
            // Columns outside the image wrap around to the other side.
            const int x = ((x0 + i) % width + width) % width;
            out[i] = image.Pixel(x, y);
        }
    }
}

void PanicOutOfMemory(int line) {
    std::fprintf(stderr, "PANIC!: Out of mem at %s:%d\n", "rivo/rivo_localised", line);
    std::fflush(stderr);
    std::exit(1);
}
