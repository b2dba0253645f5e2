// The PVRTC codec's bitmap image: 32-bit pixels kept column by column, with the
// header values of the BMP file it may have come from.
//
// The decoder writes its pixels here; the BMP file routines share the record.
// Operations report success as 1 and failure as 0 and keep the last error code in
// the bitmap. Plain C++ with no engine dependencies.
#pragma once

#include <cstdint>

enum BitmapError : int {
    BITMAP_OK = 0,
    BITMAP_ERR_OPEN = 1,         // file could not be opened
    BITMAP_ERR_MEMORY = 2,       // out of memory
    BITMAP_ERR_NO_PIXELS = 3,    // the bitmap has no pixels
    BITMAP_ERR_OUTSIDE = 4,      // a coordinate or region lies outside the bitmap
    BITMAP_ERR_NOT_BMP = 5,      // the file does not begin with "BM"
    BITMAP_ERR_HEADER = 6,       // info-header size other than 40 or planes other than 1
    BITMAP_ERR_DEPTH = 7,        // bits per pixel not 1, 4, 8, 16, 24 or 32
    BITMAP_ERR_COMPRESSION = 8,  // compression above 3
    BITMAP_ERR_NOT_24_BIT = 9,   // not 24 bits per pixel without compression
    BITMAP_ERR_TRANSFORM = 10,   // unknown transform code
};

struct Bitmap {
    // BMP header values.
    uint32_t fileSize;
    uint32_t dataOffset;
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t imageSize;
    uint32_t xResolution;
    uint32_t yResolution;
    uint32_t coloursUsed;
    uint32_t coloursImportant;

    // Palette entries of 4 bytes.
    uint32_t* palette;
    uint32_t paletteSize;

    // One array per column, each of `height` pixels; a pixel is the bytes blue,
    // green, red, alpha (a little-endian 0xAARRGGBB). Null when there are no pixels.
    uint32_t** pixels;

    // 1 keeps the alpha given when a pixel is stored; 0 stores 255 instead.
    int alpha;
    int error;  // BitmapError of the last operation
};

// The fill used when bitmap_create is given none: opaque magenta.
constexpr uint32_t kBitmapDefaultFill = 0xFFFF00FFu;

// A new bitmap of width x height pixels, every pixel `*fill` (the default fill when
// fill is null; alpha forced to 255 without the alpha flag). Null when a side is
// below 1 or memory runs out.
Bitmap* bitmap_create(int width, int height, int alpha, const uint32_t* fill);

// Releases the pixels, the palette and the record. Null is allowed.
void bitmap_free(Bitmap* bitmap);

// Writes the sizes to the outputs that are not null. Error 3 without pixels, 4 with
// pixels but a width of 0.
int bitmap_get_size(Bitmap* bitmap, int* width, int* height);

// Stores one pixel; error 4 outside the bitmap.
int bitmap_set_pixel_rgba(Bitmap* bitmap, int x, int y, uint8_t red, uint8_t green, uint8_t blue,
                          uint8_t alpha);
