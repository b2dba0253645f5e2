// Creation, release and pixel access of the codec's bitmap image.
#include "rivo/Bitmap.h"

#include <new>

#include "rivo/BitmapPixels.h"

namespace {

// Packs the bytes as 0xAARRGGBB, the layout bitmap_get_pixel_rgba unpacks: red 0x12, green 0x34,
// blue 0x56 and alpha 0x78 give 0x78123456.
uint32_t PackPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return uint32_t(blue) | (uint32_t(green) << 8) | (uint32_t(red) << 16) |
           (uint32_t(alpha) << 24);
}

}  // namespace

uint32_t** BitmapAllocColumns(int width, int height, uint32_t value) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    // The trailing () sets every column pointer to null, so BitmapFreeColumns can release a partly
    // filled array.
    uint32_t** columns = new (std::nothrow) uint32_t*[width]();
    if (columns == nullptr) {
        return nullptr;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t* column = new (std::nothrow) uint32_t[height];
        if (column == nullptr) {
            // Only columns 0 to x-1 exist at this point, so passing x releases them and the
            // pointer array, leaving nothing allocated.
            BitmapFreeColumns(columns, x);
            return nullptr;
        }
        for (int y = 0; y < height; ++y) {
            column[y] = value;
        }
        columns[x] = column;
    }
    return columns;
}

// width must be the number of columns the array holds: a smaller count leaves the rest unreleased,
// and a larger one frees pointers past the array's end.
void BitmapFreeColumns(uint32_t** columns, int width) {
    if (columns == nullptr) {
        return;
    }
    for (int x = 0; x < width; ++x) {
        delete[] columns[x];
    }
    delete[] columns;
}

void BitmapReplacePixels(Bitmap* bitmap, uint32_t** columns, int width, int height) {
    // The old array is freed with the old recorded width before the fields change, so the recorded
    // width must always match the array in pixels. Passing null with 0, 0 leaves the bitmap
    // without pixels.
    if (bitmap->pixels != nullptr) {
        BitmapFreeColumns(bitmap->pixels, bitmap->width);
    }
    bitmap->pixels = columns;
    bitmap->width = width;
    bitmap->height = height;
}

Bitmap* bitmap_create(int width, int height, int alpha, const uint32_t* fill) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    // Value-initialisation zeroes every field, so pixels and palette start null, the error starts
    // as BITMAP_OK, and BitmapReplacePixels below has nothing to release.
    Bitmap* bitmap = new (std::nothrow) Bitmap();
    if (bitmap == nullptr) {
        return nullptr;
    }
    // Set before the fill is computed, since BitmapStoredValue reads the flag: with alpha 0, a
    // fill of 0x00112233 is stored as 0xFF112233.
    bitmap->alpha = alpha;
    uint32_t** columns = BitmapAllocColumns(
        width, height, BitmapStoredValue(bitmap, fill != nullptr ? *fill : kBitmapDefaultFill));
    if (columns == nullptr) {
        delete bitmap;
        return nullptr;
    }
    BitmapReplacePixels(bitmap, columns, width, height);
    bitmap->error = BITMAP_OK;
    return bitmap;
}

Bitmap* bitmap_create_empty(int alpha) {
    Bitmap* bitmap = new (std::nothrow) Bitmap();
    if (bitmap != nullptr) {
        bitmap->alpha = alpha;
    }
    return bitmap;
}

void bitmap_free(Bitmap* bitmap) {
    if (bitmap == nullptr) {
        return;
    }
    // Clearing through BitmapReplacePixels releases the columns using the recorded width.
    BitmapReplacePixels(bitmap, nullptr, 0, 0);
    delete[] bitmap->palette;
    delete bitmap;
}

int bitmap_get_error(const Bitmap* bitmap) {
    // A null bitmap has no recorded error, so it reads as BITMAP_OK.
    return bitmap != nullptr ? bitmap->error : BITMAP_OK;
}

int bitmap_get_size(Bitmap* bitmap, int* width, int* height) {
    // A null bitmap returns 0 with no error recorded anywhere; the accessors below behave the same
    // way.
    if (bitmap == nullptr) {
        return 0;
    }
    if (bitmap->pixels == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_NO_PIXELS);
    }
    if (bitmap->width == 0) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    if (width != nullptr) {
        *width = bitmap->width;
    }
    if (height != nullptr) {
        *height = bitmap->height;
    }
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_get_pixel(Bitmap* bitmap, int x, int y, uint32_t* value) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (!BitmapContains(bitmap, x, y)) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    // The stored value is returned as it is; the alpha flag only affects stores.
    if (value != nullptr) {
        *value = bitmap->pixels[x][y];
    }
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_get_pixel_rgba(Bitmap* bitmap, int x, int y, uint8_t* red, uint8_t* green, uint8_t* blue,
                          uint8_t* alpha) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (!BitmapContains(bitmap, x, y)) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    // The shifts undo PackPixel: bits 16-23 are red, 8-15 green, 0-7 blue and 24-31 alpha.
    const uint32_t v = bitmap->pixels[x][y];
    if (red != nullptr) {
        *red = uint8_t(v >> 16);
    }
    if (green != nullptr) {
        *green = uint8_t(v >> 8);
    }
    if (blue != nullptr) {
        *blue = uint8_t(v);
    }
    if (alpha != nullptr) {
        *alpha = uint8_t(v >> 24);
    }
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_set_pixel(Bitmap* bitmap, int x, int y, uint32_t value) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (!BitmapContains(bitmap, x, y)) {
        return BitmapResult(bitmap, BITMAP_ERR_OUTSIDE);
    }
    // The alpha byte is forced to 255 here when the bitmap's alpha flag is 0.
    bitmap->pixels[x][y] = BitmapStoredValue(bitmap, value);
    return BitmapResult(bitmap, BITMAP_OK);
}

int bitmap_set_pixel_rgba(Bitmap* bitmap, int x, int y, uint8_t red, uint8_t green, uint8_t blue,
                          uint8_t alpha) {
    // Because this goes through bitmap_set_pixel, the alpha argument is also replaced by 255 when
    // the flag is 0.
    return bitmap_set_pixel(bitmap, x, y, PackPixel(red, green, blue, alpha));
}
