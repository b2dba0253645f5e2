// The PVRTC codec's bitmap image: 32-bit pixels kept column by column, with the
// header values of the BMP file it may have come from, and the operations on it:
// pixel access, region copies with turns and mirrors, resizing, filling, lines, and
// reading and writing 24-bit BMP files.
//
// The decoder writes its pixels here; the BMP file routines share the record.
// Operations report success as 1 and failure as 0 and keep the last error code in
// the bitmap. Depends on the C and C++ standard libraries only.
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

// A bitmap of size 0 without pixels (null when memory runs out).
Bitmap* bitmap_create_empty(int alpha);

// The error code of the last operation on the bitmap.
int bitmap_get_error(const Bitmap* bitmap);

// Reads one pixel as a 32-bit value; error 4 outside the bitmap.
int bitmap_get_pixel(Bitmap* bitmap, int x, int y, uint32_t* value);
// The pixel at (x, y), for callers that know it lies inside the bitmap.
inline uint32_t bitmap_get_pixel_unchecked(const Bitmap* bitmap, int x, int y) {
    return bitmap->pixels[x][y];
}
// Reads one pixel's bytes into the outputs that are not null; error 4 outside.
int bitmap_get_pixel_rgba(Bitmap* bitmap, int x, int y, uint8_t* red, uint8_t* green, uint8_t* blue,
                          uint8_t* alpha);
// Stores a 32-bit pixel (alpha 255 without the alpha flag); error 4 outside.
int bitmap_set_pixel(Bitmap* bitmap, int x, int y, uint32_t value);

// Transforms of bitmap_copy_region. With y downwards, a clockwise quarter turn
// takes the region's top-left pixel to the top right.
enum BitmapTransform : int {
    BITMAP_KEEP = 0,
    BITMAP_TURN_CLOCKWISE = 1,
    BITMAP_TURN_HALF = 2,
    BITMAP_TURN_COUNTER_CLOCKWISE = 3,
    BITMAP_MIRROR_LEFT_RIGHT = 4,
    BITMAP_MIRROR_TOP_BOTTOM = 5,
};

// Copies the region (x, y, width, height) of `source`, transformed, into
// `destination`. With `create` the destination's pixels are replaced by a new array
// of the transformed region's size and it takes the source's alpha flag; without,
// the transformed region goes to (dx, dy) of the destination's pixels, which must
// hold it (error 3 without pixels, 4 when it does not fit). The region must lie
// inside the source (error 4); an unknown transform is error 10. When the two alpha
// flags differ the copied pixels get alpha 0. Source and destination may be the
// same bitmap. The result code is recorded in the destination.
int bitmap_copy_region(Bitmap* source, int x, int y, int width, int height, Bitmap* destination,
                       int dx, int dy, int create, int transform);
// The whole source into new pixels of the destination.
int bitmap_copy(Bitmap* source, Bitmap* destination);
// A region into new pixels of the destination, transformed or as it is.
int bitmap_extract_region_transformed(Bitmap* source, int x, int y, int width, int height,
                                      Bitmap* destination, int transform);
int bitmap_extract_region(Bitmap* source, int x, int y, int width, int height, Bitmap* destination);
// A region into the destination's pixels at (dx, dy), as it is.
int bitmap_place_region(Bitmap* source, int x, int y, int width, int height, Bitmap* destination,
                        int dx, int dy);

// Anchor bits of bitmap_resize: bits 0-1 place the kept pixels horizontally, bits
// 2-3 vertically.
enum BitmapAnchor : int {
    BITMAP_ANCHOR_LEFT = 0,
    BITMAP_ANCHOR_HCENTRE = 1,
    BITMAP_ANCHOR_RIGHT = 2,
    BITMAP_ANCHOR_TOP = 0,
    BITMAP_ANCHOR_VCENTRE = 4,
    BITMAP_ANCHOR_BOTTOM = 8,
};

// Makes the bitmap width x height, keeping the overlapping pixels placed by the
// anchor (by the difference of the sizes, halved when centred) and filling new
// pixels with `*fill` (the default fill when null). Sides below 1 are error 4, lack
// of memory error 2; the same size changes nothing.
int bitmap_resize(Bitmap* bitmap, int width, int height, const uint32_t* fill, int anchor);

// Fills the part of the rectangle inside the bitmap; error 4 when none is.
int bitmap_fill_rect(int x, int y, int width, int height, Bitmap* bitmap, uint32_t value);

// Plots the line from (x0, y0) towards (x1, y1) in steps of half a pixel, skipping
// points outside the bitmap; error 3 without pixels.
int bitmap_draw_line(int x0, int y0, int x1, int y1, Bitmap* bitmap, uint32_t value);

// Reads a 24-bit uncompressed BMP file into the bitmap, replacing its pixels and
// palette and recording the file's header values. Errors: 1 the file cannot be
// opened, 5 no "BM", 6 an unsupported or truncated header or a side below 1, 7 an
// unknown pixel depth, 8 compression above 3, 9 anything but 24 bits without
// compression, or a file too short for its pixels. Palettes of 1, 4 and 8-bit files
// are read (red, green, blue, 255 per entry) before the depth is refused.
int bitmap_read_bmp(Bitmap* bitmap, const char* path);
// The same from the standard input, reading no more than the BMP holds.
int bitmap_read_bmp_stdin(Bitmap* bitmap);

// Writes the region (x, y, width, height) as a 24-bit BMP file. A non-zero
// compression ends the process with a message. Errors: 3 no pixels, 4 the region is
// not inside the bitmap, 1 the file cannot be opened or written.
int bitmap_write_bmp(Bitmap* bitmap, const char* path, int compression, int x, int y, int width,
                     int height);
int bitmap_write_bmp_whole(Bitmap* bitmap, const char* path, int compression);
// The same to the standard output; with `nullOutput` nothing is written.
int bitmap_write_bmp_stdout(Bitmap* bitmap, int nullOutput, int x, int y, int width, int height);
int bitmap_write_bmp_stdout_whole(Bitmap* bitmap, int nullOutput);
