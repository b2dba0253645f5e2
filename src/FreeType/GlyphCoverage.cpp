// FreeType glyph bitmaps to coloured raster pixels (see FreeType/GlyphCoverage.h).
#include "FreeType/GlyphCoverage.h"

#include FT_BITMAP_H

#include "FreeType/FreeTypeLibrary.h"

namespace freetype {

namespace {

// The start of row y counted from the top. FreeType keeps a bitmap with a negative
// pitch bottom row first, `buffer` pointing at the start of that memory.
const uint8_t* Row(const FT_Bitmap& bitmap, unsigned y) {
    const long pitch = bitmap.pitch;
    // Example: pitch -8 with 3 rows gives first = 16. Row 0 then starts at buffer + 16 and row 2
    // at buffer + 0. With a positive pitch, row y starts at y * pitch.
    const long first = pitch < 0 ? -pitch * (static_cast<long>(bitmap.rows) - 1) : 0;
    return bitmap.buffer + first + pitch * static_cast<long>(y);
}

inline void Put(uint32_t* dst, size_t index, Color color, unsigned coverage) {
    // Coverage scales the colour's alpha. Example: coverage 128 with alpha 200 gives 128 * 200 /
    // 255 = 100.
    color.alpha = static_cast<uint8_t>(coverage * color.alpha / 255);
    // Bytes are written red, green, blue, alpha in memory order, whatever the host byte order is.
    uint8_t* p = reinterpret_cast<uint8_t*>(dst + index);
    p[0] = color.red;
    p[1] = color.green;
    p[2] = color.blue;
    p[3] = color.alpha;
}

}  // namespace

bool CopyCoverage(const FT_Bitmap& bitmap, Color color, uint32_t* dst) {
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    // An empty bitmap succeeds without writing anything. `dst` is expected to hold width * rows
    // pixels, filled row by row.
    if (width == 0 || rows == 0) {
        return true;
    }
    if (bitmap.buffer == nullptr) {
        return false;
    }
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY: {
            // With 256 grays, values are used as they are. Fewer grays are stretched to 0..255:
            // with 5 grays (levels 4), a value of 2 gives 127. A count of 0 or 1 is treated as
            // full range.
            const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (unsigned y = 0; y < rows; ++y) {
                const uint8_t* row = Row(bitmap, y);
                for (unsigned x = 0; x < width; ++x) {
                    const unsigned v = levels == 255 ? row[x] : row[x] * 255u / levels;
                    // The clamp catches values above the stated level count.
                    Put(dst, static_cast<size_t>(y) * width + x, color, v > 255 ? 255 : v);
                }
            }
            return true;
        }
        case FT_PIXEL_MODE_MONO:
            for (unsigned y = 0; y < rows; ++y) {
                const uint8_t* row = Row(bitmap, y);
                for (unsigned x = 0; x < width; ++x) {
                    // Mono rows pack 8 pixels per byte, most significant bit first. Example: x = 9
                    // reads byte 1 with mask 0x40.
                    const bool on = (row[x >> 3] & (0x80u >> (x & 7))) != 0;
                    Put(dst, static_cast<size_t>(y) * width + x, color, on ? 255u : 0u);
                }
            }
            return true;
        case FT_PIXEL_MODE_BGRA:
            for (unsigned y = 0; y < rows; ++y) {
                const uint8_t* row = Row(bitmap, y);
                for (unsigned x = 0; x < width; ++x) {
                    // Only the alpha byte of each BGRA pixel is used as coverage. The bitmap's own
                    // colour is replaced by `color`.
                    Put(dst, static_cast<size_t>(y) * width + x, color, row[x * 4 + 3]);
                }
            }
            return true;
        case FT_PIXEL_MODE_GRAY2:
        case FT_PIXEL_MODE_GRAY4:
        case FT_PIXEL_MODE_LCD:
        case FT_PIXEL_MODE_LCD_V: {
            FT_Library library = GetFreeTypeLibrary();
            if (library == nullptr) {
                return false;
            }
            FT_Bitmap grey;
            FT_Bitmap_Init(&grey);
            // The bitmap is converted to 8-bit gray with alignment 1, then written through the
            // gray case. A conversion that changes the size fails, because `dst` is laid out for
            // the original width and rows.
            bool ok = FT_Bitmap_Convert(library, &bitmap, &grey, 1) == 0 && grey.width == width &&
                      grey.rows == rows && grey.pixel_mode == FT_PIXEL_MODE_GRAY;
            if (ok) {
                ok = CopyCoverage(grey, color, dst);
            }
            // The converted bitmap is freed whether or not the copy succeeded.
            FT_Bitmap_Done(library, &grey);
            return ok;
        }
        default:
            // Any other pixel mode is reported as a failure, with nothing written.
            return false;
    }
}

}  // namespace freetype
