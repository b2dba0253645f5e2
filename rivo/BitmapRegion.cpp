// Region operations of the codec's bitmap image: copies with turns and mirrors,
// resizing around an anchor, rectangle fills and lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "rivo/Bitmap.h"
#include "rivo/BitmapPixels.h"
#include "rivo/CodecUtil.h"

namespace {

// 64-bit arithmetic keeps x + width from overflowing. A region with a side of 0 or less, or a
// bitmap without pixels, never counts as inside.
bool RegionInside(const Bitmap* bitmap, int64_t x, int64_t y, int64_t width, int64_t height) {
    return bitmap->pixels != nullptr && width >= 1 && height >= 1 && x >= 0 && y >= 0 &&
           x + width <= bitmap->width && y + height <= bitmap->height;
}

// Where pixel (i, j) of a width x height region lands in the transformed region.
void TransformPosition(int transform, int i, int j, int width, int height, int* ti, int* tj) {
    // width and height here are the source region's sides. Turned clockwise, a 3 x 2 region
    // becomes 2 x 3, and its pixel (0, 0) lands at (1, 0), the top right.
    switch (transform) {
        case BITMAP_TURN_CLOCKWISE:
            *ti = height - 1 - j;
            *tj = i;
            break;
        case BITMAP_TURN_HALF:
            *ti = width - 1 - i;
            *tj = height - 1 - j;
            break;
        case BITMAP_TURN_COUNTER_CLOCKWISE:
            *ti = j;
            *tj = width - 1 - i;
            break;
        case BITMAP_MIRROR_LEFT_RIGHT:
            *ti = width - 1 - i;
            *tj = j;
            break;
        case BITMAP_MIRROR_TOP_BOTTOM:
            *ti = i;
            *tj = height - 1 - j;
            break;
        // BITMAP_KEEP maps a pixel to itself, and so would any other code, but the caller rejects
        // unknown codes before calling.
        default:
            *ti = i;
            *tj = j;
            break;
    }
}

}  // namespace

int bitmap_copy_region(Bitmap* source, int x, int y, int width, int height, Bitmap* destination,
                       int dx, int dy, int create, int transform) {
    if (source == nullptr || destination == nullptr) {
        return 0;
    }
    // Checked first, so an unknown transform gives error 10 even when the region is also outside.
    if (transform < BITMAP_KEEP || transform > BITMAP_MIRROR_TOP_BOTTOM) {
        return BitmapResult(destination, BITMAP_ERR_TRANSFORM);
    }
    if (!RegionInside(source, x, y, width, height)) {
        return BitmapResult(destination, BITMAP_ERR_OUTSIDE);
    }
    const bool turned =
        transform == BITMAP_TURN_CLOCKWISE || transform == BITMAP_TURN_COUNTER_CLOCKWISE;
    // A quarter turn exchanges the sides, so a 3 x 2 region comes out 2 x 3.
    const int outWidth = turned ? height : width;
    const int outHeight = turned ? width : height;
    if (!create) {
        if (destination->pixels == nullptr) {
            return BitmapResult(destination, BITMAP_ERR_NO_PIXELS);
        }
        // The placement is checked against the transformed size, not the source region's.
        if (!RegionInside(destination, dx, dy, outWidth, outHeight)) {
            return BitmapResult(destination, BITMAP_ERR_OUTSIDE);
        }
    }
    // Between bitmaps of different alpha flags the copied pixels get alpha 0. A
    // created destination takes the source's flag, so its pixels keep theirs.
    const int targetAlpha = create ? source->alpha : destination->alpha;
    // Clearing the top byte drops alpha: copying 0xFF112233 from a bitmap with the flag to one
    // without it stores 0x00112233, not the 0xFF that BitmapStoredValue would give.
    const uint32_t alphaMask = targetAlpha == source->alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;

    // The transformed region is gathered first, so that a copy within one bitmap
    // reads none of the pixels it has already written.
    std::vector<uint32_t> region;
    uint32_t** created = nullptr;
    if (create) {
        // A created destination is written straight into its new array, since reads come from the
        // source's old pixels, which stay in place until BitmapReplacePixels below.
        created = BitmapAllocColumns(outWidth, outHeight, 0);
        if (created == nullptr) {
            return BitmapResult(destination, BITMAP_ERR_MEMORY);
        }
    } else {
        // Laid out column by column like the pixels, at index ti x outHeight + tj.
        region.resize(size_t(outWidth) * size_t(outHeight));
    }
    for (int i = 0; i < width; ++i) {
        const uint32_t* column = source->pixels[x + i];
        for (int j = 0; j < height; ++j) {
            int ti = 0;
            int tj = 0;
            TransformPosition(transform, i, j, width, height, &ti, &tj);
            const uint32_t value = column[y + j] & alphaMask;
            if (created != nullptr) {
                created[ti][tj] = value;
            } else {
                region[size_t(ti) * size_t(outHeight) + size_t(tj)] = value;
            }
        }
    }
    if (created != nullptr) {
        // Set before the pixels are replaced; with create the flags match, so alphaMask kept every
        // byte.
        destination->alpha = source->alpha;
        // When source and destination are the same bitmap, the old columns being read are released
        // only here, after the loop.
        BitmapReplacePixels(destination, created, outWidth, outHeight);
    } else {
        for (int i = 0; i < outWidth; ++i) {
            uint32_t* column = destination->pixels[dx + i];
            for (int j = 0; j < outHeight; ++j) {
                // Written only after every source pixel has been read, so overlapping regions of
                // one bitmap receive the original pixels.
                column[dy + j] = region[size_t(i) * size_t(outHeight) + size_t(j)];
            }
        }
    }
    return BitmapResult(destination, BITMAP_OK);
}

int bitmap_copy(Bitmap* source, Bitmap* destination) {
    if (source == nullptr) {
        return 0;
    }
    // Without pixels the size passed is 0, so the copy fails with error 4 recorded in the
    // destination.
    return bitmap_copy_region(source, 0, 0, source->pixels != nullptr ? source->width : 0,
                              source->pixels != nullptr ? source->height : 0, destination, 0, 0, 1,
                              BITMAP_KEEP);
}

int bitmap_extract_region_transformed(Bitmap* source, int x, int y, int width, int height,
                                      Bitmap* destination, int transform) {
    return bitmap_copy_region(source, x, y, width, height, destination, 0, 0, 1, transform);
}

int bitmap_extract_region(Bitmap* source, int x, int y, int width, int height,
                          Bitmap* destination) {
    return bitmap_copy_region(source, x, y, width, height, destination, 0, 0, 1, BITMAP_KEEP);
}

int bitmap_place_region(Bitmap* source, int x, int y, int width, int height, Bitmap* destination,
                        int dx, int dy) {
    return bitmap_copy_region(source, x, y, width, height, destination, dx, dy, 0, BITMAP_KEEP);
}

int bitmap_resize(Bitmap* bitmap, int width, int height, const uint32_t* fill, int anchor) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (width < 1 || height < 1) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    // A bitmap without pixels counts as 0 x 0, so resizing it just makes a filled bitmap.
    const int oldWidth = bitmap->pixels != nullptr ? bitmap->width : 0;
    const int oldHeight = bitmap->pixels != nullptr ? bitmap->height : 0;
    if (width == oldWidth && height == oldHeight) {
        return BitmapResult(bitmap, BITMAP_OK);
    }
    // The fill obeys the alpha flag, while the kept old pixels are copied as they are.
    const uint32_t fillValue =
        BitmapStoredValue(bitmap, fill != nullptr ? *fill : kBitmapDefaultFill);
    uint32_t** columns = BitmapAllocColumns(width, height, fillValue);
    if (columns == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_MEMORY);
    }
    // Offsets of the old pixels in the new bitmap: 0, half or all of the growth.
    auto offset = [](int anchorBits, int difference) {
        // Anchor values 2 and 3 both place the kept pixels against the far side.
        switch (anchorBits & 3) {
            case 0:
                return 0;
            case 1:
                // Integer division truncates toward zero, so growing by 5 gives 2 and shrinking by
                // 3 gives -1.
                return difference / 2;
            default:
                return difference;
        }
    };
    // Shrinking gives a negative offset: cutting 10 columns to 6 with the right anchor gives -4,
    // so old columns 4-9 become new columns 0-5.
    const int ox = offset(anchor, width - oldWidth);
    const int oy = offset(anchor >> 2, height - oldHeight);
    for (int x = 0; x < oldWidth; ++x) {
        const int nx = x + ox;
        // Old columns that land outside the new width are skipped whole; rows are clipped the same
        // way below.
        if (nx < 0 || nx >= width) {
            continue;
        }
        for (int y = 0; y < oldHeight; ++y) {
            const int ny = y + oy;
            if (ny >= 0 && ny < height) {
                columns[nx][ny] = bitmap->pixels[x][y];
            }
        }
    }
    BitmapReplacePixels(bitmap, columns, width, height);
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_fill_rect(int x, int y, int width, int height, Bitmap* bitmap, uint32_t value) {
    if (bitmap == nullptr) {
        return 0;
    }
    // A bitmap without pixels has nothing inside it, so this is error 4 rather than 3.
    if (bitmap->pixels == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    const int64_t x0 = x > 0 ? x : 0;
    const int64_t y0 = y > 0 ? y : 0;
    // 64-bit sums avoid overflow. For example, x -2 with width 5 on a 10-wide bitmap fills columns
    // 0 to 2, while a width of 0 or less leaves x1 at or below x0 and the call fails.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, bitmap->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, bitmap->height);
    if (x0 >= x1 || y0 >= y1) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    const uint32_t stored = BitmapStoredValue(bitmap, value);
    for (int64_t i = x0; i < x1; ++i) {
        for (int64_t j = y0; j < y1; ++j) {
            bitmap->pixels[i][j] = stored;
        }
    }
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_draw_line(int x0, int y0, int x1, int y1, Bitmap* bitmap, uint32_t value) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (bitmap->pixels == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_NO_PIXELS);
    }
    const double ddx = double(x1) - double(x0);
    const double ddy = double(y1) - double(y0);
    // A step of 0.5 divided by the length gives about two points per pixel: from (0, 0) to (3, 4)
    // the length is 5 and the step 0.1. The 1e-11 keeps equal endpoints from dividing by zero; the
    // step is then huge and only t = 0 is drawn.
    const double step = 0.5 / (std::sqrt(ddx * ddx + ddy * ddy) + 1e-11);
    const uint32_t stored = BitmapStoredValue(bitmap, value);
    // t stays below 1, so the end point (x1, y1) itself may not be plotted.
    for (double t = 0.0; t < 1.0; t += step) {
        const double px = RoundHalfAwayFromZero(x0 + t * ddx);
        const double py = RoundHalfAwayFromZero(y0 + t * ddy);
        // The coordinates are compared as doubles before the int conversion, so points far off the
        // bitmap are skipped without being converted.
        if (px >= 0 && py >= 0 && px < bitmap->width && py < bitmap->height) {
            bitmap->pixels[int(px)][int(py)] = stored;
        }
    }
    return BitmapResult(bitmap, BITMAP_OK);
}
