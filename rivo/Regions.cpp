// Region growing over a block window.
#include "rivo/Regions.h"

#include <new>

#include "rivo/CompressorTypes.h"

namespace {

// Sums the squared second difference over the four channels, and below 17 counts as smooth. With
// before 10, self 20 and after 30 in every channel the sum is 0, so a steady gradient is smooth; a
// step of 5 in one channel (10, 10, 15) gives 25 and is not.
bool SecondDifferenceSmall(ByteColour before, ByteColour self, ByteColour after) {
    int sum = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int d = int(before.c[ch]) + int(after.c[ch]) - 2 * int(self.c[ch]);
        sum += d * d;
    }
    return sum < 17;
}

// Turns an allocation failure into PanicOutOfMemory with the given number instead of letting
// bad_alloc escape.
template <class T>
void ResizeOrPanic(std::vector<T>& v, size_t n, int line) {
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        PanicOutOfMemory(line);
    }
}

}  // namespace

int CountRegions(const ByteColour* window, int width, int height, RegionBuffers& b) {
    const size_t n = size_t(width) * height;
    ResizeOrPanic(b.region, n, 1127);
    ResizeOrPanic(b.order, n, 1127);
    ResizeOrPanic(b.stack, n, 1134);
    ResizeOrPanic(b.rowSmooth, n, 1134);
    ResizeOrPanic(b.columnSmooth, n, 1134);
    // The buffers are reused across calls; start is cleared because it grows by push_back, while
    // the others are overwritten in full.
    b.start.clear();

    // Each pixel's column and row, for the pixels taken from the stack.
    ResizeOrPanic(b.column, n, 1134);
    ResizeOrPanic(b.row, n, 1134);
    auto at = [&](int x, int y) { return window[size_t(y) * width + x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            b.column[i] = x;
            b.row[i] = y;
            b.rowSmooth[i] = x > 0 && x < width - 1 &&
                             SecondDifferenceSmall(at(x - 1, y), at(x, y), at(x + 1, y));
            b.columnSmooth[i] = y > 0 && y < height - 1 &&
                                SecondDifferenceSmall(at(x, y - 1), at(x, y), at(x, y + 1));
        }
    }
    // The edges take the flags of their inner neighbours.
    for (int y = 0; y < height && width > 2; ++y) {
        const size_t row = size_t(y) * width;
        b.rowSmooth[row] = b.rowSmooth[row + 1];
        b.rowSmooth[row + width - 1] = b.rowSmooth[row + width - 2];
    }
    // Same copy for the top and bottom rows, only when there is an inner row (height > 2).
    for (int x = 0; x < width && height > 2; ++x) {
        b.columnSmooth[x] = b.columnSmooth[size_t(width) + x];
        b.columnSmooth[size_t(height - 1) * width + x] =
            b.columnSmooth[size_t(height - 2) * width + x];
    }

    for (size_t i = 0; i < n; ++i) {
        b.region[i] = -1;
    }
    int count = 0;
    size_t joined = 0;
    // Seeds are taken in rows-first order, so regions are numbered by their first pixel. Region r
    // holds order[start[r]] up to order[start[r + 1] - 1].
    for (size_t seed = 0; seed < n; ++seed) {
        if (b.region[seed] >= 0) {
            continue;
        }
        b.start.push_back(int(joined));
        const ByteColour seedColour = window[seed];
        b.region[seed] = count;
        b.order[joined++] = int(seed);
        size_t top = 0;
        // Each pixel is marked before it is pushed, so it is pushed at most once and a stack of n
        // entries is enough.
        b.stack[top++] = int(seed);
        while (top > 0) {
            const int p = b.stack[--top];
            const int px = b.column[size_t(p)];
            const int py = b.row[size_t(p)];
            // Growth is eight-connected. A neighbour joins when its squared distance to the seed
            // (not to the pixel it was reached from) is below 17, or when it continues a smooth
            // run in the step's direction: row smoothness for horizontal steps, column smoothness
            // for vertical ones; diagonal steps go by colour only.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = px + dx;
                    const int y = py + dy;
                    if (x < 0 || y < 0 || x >= width || y >= height) {
                        continue;
                    }
                    const size_t q = size_t(y) * width + x;
                    if (b.region[q] >= 0) {
                        continue;
                    }
                    const bool joins = Distance2(window[q], seedColour) < 17 ||
                                       (dy == 0 && b.rowSmooth[q]) ||
                                       (dx == 0 && b.columnSmooth[q]);
                    if (joins) {
                        b.region[q] = count;
                        b.order[joined++] = int(q);
                        b.stack[top++] = int(q);
                    }
                }
            }
        }
        ++count;
    }
    b.start.push_back(int(joined));
    b.count = count;
    return count;
}
