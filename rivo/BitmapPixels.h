// Pixel-array helpers shared by the bitmap's source files: making, releasing and
// swapping the column arrays, and storing a value under the alpha flag.
// Depends on Bitmap.h.
#pragma once

#include <cstdint>

#include "rivo/Bitmap.h"

// width columns of height pixels, every pixel `value`; null when memory runs out.
uint32_t** BitmapAllocColumns(int width, int height, uint32_t value);
// Releases columns made by BitmapAllocColumns (null allowed).
void BitmapFreeColumns(uint32_t** columns, int width);
// Gives the bitmap new pixels of width x height, releasing the old ones.
void BitmapReplacePixels(Bitmap* bitmap, uint32_t** columns, int width, int height);

// The value a pixel store keeps: alpha 255 without the alpha flag.
inline uint32_t BitmapStoredValue(const Bitmap* bitmap, uint32_t value) {
    return bitmap->alpha ? value : (value | 0xFF000000u);
}

inline bool BitmapContains(const Bitmap* bitmap, int x, int y) {
    return bitmap->pixels != nullptr && x >= 0 && y >= 0 && x < bitmap->width && y < bitmap->height;
}

// Records the outcome of an operation and returns 1 for success, 0 for failure.
inline int BitmapResult(Bitmap* bitmap, int error) {
    bitmap->error = error;
    return error == BITMAP_OK ? 1 : 0;
}
