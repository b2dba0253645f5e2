// Creation, release and pixel access of the codec's bitmap image.
#include "Bitmap.h"

#include <new>

namespace {

void FreePixels(Bitmap* bitmap) {
    if (bitmap->pixels == nullptr) {
        return;
    }
    for (int x = 0; x < bitmap->width; ++x) {
        delete[] bitmap->pixels[x];
    }
    delete[] bitmap->pixels;
    bitmap->pixels = nullptr;
}

uint32_t PackPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return uint32_t(blue) | (uint32_t(green) << 8) | (uint32_t(red) << 16) |
           (uint32_t(alpha) << 24);
}

}  // namespace

Bitmap* bitmap_create(int width, int height, int alpha, const uint32_t* fill) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    Bitmap* bitmap = new (std::nothrow) Bitmap();
    if (bitmap == nullptr) {
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->alpha = alpha;

    uint32_t value = fill != nullptr ? *fill : kBitmapDefaultFill;
    if (!alpha) {
        value |= 0xFF000000u;
    }

    bitmap->pixels = new (std::nothrow) uint32_t*[width]();
    if (bitmap->pixels == nullptr) {
        delete bitmap;
        return nullptr;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t* column = new (std::nothrow) uint32_t[height];
        if (column == nullptr) {
            bitmap_free(bitmap);  // the columns not yet made are null
            return nullptr;
        }
        for (int y = 0; y < height; ++y) {
            column[y] = value;
        }
        bitmap->pixels[x] = column;
    }
    bitmap->error = BITMAP_OK;
    return bitmap;
}

void bitmap_free(Bitmap* bitmap) {
    if (bitmap == nullptr) {
        return;
    }
    FreePixels(bitmap);
    delete[] bitmap->palette;
    delete bitmap;
}

int bitmap_get_size(Bitmap* bitmap, int* width, int* height) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (bitmap->pixels == nullptr) {
        bitmap->error = BITMAP_ERR_NO_PIXELS;
        return 0;
    }
    if (bitmap->width == 0) {
        bitmap->error = BITMAP_ERR_OUTSIDE;
        return 0;
    }
    if (width != nullptr) {
        *width = bitmap->width;
    }
    if (height != nullptr) {
        *height = bitmap->height;
    }
    bitmap->error = BITMAP_OK;
    return 1;
}

int bitmap_set_pixel_rgba(Bitmap* bitmap, int x, int y, uint8_t red, uint8_t green, uint8_t blue,
                          uint8_t alpha) {
    if (bitmap == nullptr) {
        return 0;
    }
    if (bitmap->pixels == nullptr || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) {
        bitmap->error = BITMAP_ERR_OUTSIDE;
        return 0;
    }
    bitmap->pixels[x][y] = PackPixel(red, green, blue, bitmap->alpha ? alpha : 255);
    bitmap->error = BITMAP_OK;
    return 1;
}
