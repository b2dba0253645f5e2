// Reading and writing 24-bit uncompressed BMP files for the codec's bitmap image.
//
// The reader trusts nothing in the file: every field is checked before use, the
// pixel rows are read in full before any pixel is made, and reading stops at the
// end of the data, so a short or hostile file fails with an error code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "rivo/Bitmap.h"
#include "rivo/BitmapPixels.h"
#include "rivo/Words.h"

namespace {

// The 14-byte BMP file header followed by the 40-byte info header; only this layout is read or
// written.
constexpr size_t kHeaderSize = 54;
constexpr uint32_t kInfoHeaderSize = 40;
// Pixel data is read in pieces of this size, so that memory grows only with the
// data the file really holds.
constexpr size_t kReadChunk = size_t(1) << 20;

// Bytes of one pixel row of a 24-bit BMP: 3 per pixel, padded to a multiple of 4.
uint64_t RowBytes(int64_t width) {
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 gives 15 bytes,
    // padded to 16, while width 4 gives exactly 12.
    return (uint64_t(width) * 3 + 3) & ~uint64_t(3);
}

// Reads exactly `size` bytes into `data`, in pieces; false when the stream ends first.
bool ReadAll(FILE* stream, uint64_t size, std::vector<uint8_t>* data) {
    // Guards the narrowing to size_t below on platforms where size_t is 32 bits.
    if (size > SIZE_MAX) {
        return false;
    }
    while (data->size() < size) {
        const size_t old = data->size();
        // A header that claims a huge image fails on the first piece that comes up short, instead
        // of allocating the full size up front.
        const size_t piece = size - old < kReadChunk ? size_t(size - old) : kReadChunk;
        data->resize(old + piece);
        if (std::fread(data->data() + old, 1, piece, stream) != piece) {
            return false;
        }
    }
    return true;
}

// Takes ownership of palette, which must come from new[]; the previous palette is released first.
void SetPalette(Bitmap* bitmap, uint32_t* palette, uint32_t size) {
    delete[] bitmap->palette;
    bitmap->palette = palette;
    bitmap->paletteSize = size;
}

int ReadBmp(Bitmap* bitmap, FILE* stream) {
    uint8_t header[kHeaderSize];
    // got records how many header bytes arrived, so each field below is read only once the bytes
    // up to its end are present.
    const size_t got = std::fread(header, 1, kHeaderSize, stream);
    if (got < 2 || header[0] != 'B' || header[1] != 'M') {
        return BITMAP_ERR_NOT_BMP;
    }
    // A header cut short is as unreadable as an unsupported one.
    auto has = [got](size_t end) { return got >= end; };
    if (!has(18)) {
        return BITMAP_ERR_HEADER;
    }
    bitmap->fileSize = LoadU32(header + 2);
    bitmap->dataOffset = LoadU32(header + 10);
    // The info-header size at offset 14 is checked before width and height are trusted. Fields are
    // written into the bitmap as they are read, so a file refused later still leaves its earlier
    // header values recorded.
    if (LoadU32(header + 14) != kInfoHeaderSize || !has(28)) {
        return BITMAP_ERR_HEADER;
    }
    bitmap->width = int32_t(LoadU32(header + 18));
    bitmap->height = int32_t(LoadU32(header + 22));
    // Offset 26 holds the plane count, which must be 1. Width and height are signed, so a negative
    // height, as in a top-down BMP, is refused here.
    if (LoadU16(header + 26) != 1 || bitmap->width < 1 || bitmap->height < 1 || !has(30)) {
        return BITMAP_ERR_HEADER;
    }
    bitmap->bitsPerPixel = LoadU16(header + 28);
    switch (bitmap->bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return BITMAP_ERR_DEPTH;
    }
    if (!has(34)) {
        return BITMAP_ERR_HEADER;
    }
    bitmap->compression = LoadU32(header + 30);
    if (bitmap->compression > 3) {
        return BITMAP_ERR_COMPRESSION;
    }
    if (!has(kHeaderSize)) {
        return BITMAP_ERR_HEADER;
    }
    bitmap->imageSize = LoadU32(header + 34);
    bitmap->xResolution = LoadU32(header + 38);
    bitmap->yResolution = LoadU32(header + 42);
    bitmap->coloursUsed = LoadU32(header + 46);
    bitmap->coloursImportant = LoadU32(header + 50);

    if (bitmap->bitsPerPixel <= 8) {
        // The entry count always comes from the depth alone (2, 16 or 256 entries); the
        // coloursUsed field does not shorten it. The entries are read straight after the 54-byte
        // header.
        const uint32_t entries = uint32_t(1) << bitmap->bitsPerPixel;
        std::vector<uint8_t> file;
        if (!ReadAll(stream, uint64_t(entries) * 4, &file)) {
            // A stream that ends inside the palette is reported as error 9, the same code as a
            // short pixel block.
            return BITMAP_ERR_NOT_24_BIT;
        }
        uint32_t* palette = new (std::nothrow) uint32_t[entries];
        if (palette == nullptr) {
            return BITMAP_ERR_MEMORY;
        }
        // Blue, green, red, reserved in the file; kept as red, green, blue, 255.
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = file.data() + 4 * i;
            // The file's first byte (blue) lands in bits 16-23 and its third byte (red) in bits
            // 0-7, the opposite order to the pixel layout.
            palette[i] =
                uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16) | 0xFF000000u;
        }
        SetPalette(bitmap, palette, entries);
    }
    // Depths 1, 4, 8, 16 and 32 pass the depth check only to be refused here, after any palette
    // has been read and stored.
    if (bitmap->bitsPerPixel != 24 || bitmap->compression != 0) {
        return BITMAP_ERR_NOT_24_BIT;
    }

    // The rows follow the header whatever offset the file states.
    const int width = bitmap->width;
    const int height = bitmap->height;
    const uint64_t rowBytes = RowBytes(width);
    std::vector<uint8_t> data;
    // A row holds at most about 6.4e9 bytes and there are fewer than 2^31 rows, so the product
    // stays within 64 bits; ReadAll then refuses any size that size_t cannot hold.
    if (!ReadAll(stream, rowBytes * uint64_t(height), &data)) {
        return BITMAP_ERR_NOT_24_BIT;
    }
    // Columns are made only after the whole pixel block has arrived, so a short file never
    // allocates the image.
    uint32_t** columns = BitmapAllocColumns(width, height, 0);
    if (columns == nullptr) {
        return BITMAP_ERR_MEMORY;
    }
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = data.data() + size_t(row) * size_t(rowBytes);
        const int y = height - 1 - row;  // rows are stored from the bottom up
        for (int x = 0; x < width; ++x, p += 3) {
            // File bytes come in the order blue, green, red; alpha is set to 255 whatever the
            // alpha flag.
            columns[x][y] =
                uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | 0xFF000000u;
        }
    }
    // Both public readers clear the old pixels beforehand, so this only installs the new array.
    BitmapReplacePixels(bitmap, columns, width, height);
    return BITMAP_OK;
}

bool WriteBmp(const Bitmap* bitmap, FILE* stream, int x, int y, int width, int height) {
    const size_t rowBytes = size_t(RowBytes(width));
    // Every byte not stored below stays zero: compression 0, image size 0, both resolutions 0 and
    // no colours used.
    uint8_t header[kHeaderSize] = {'B', 'M'};
    // The file size is the header plus the padded rows; for example, 2 x 2 pixels give 54 + 2 x 8
    // = 70.
    StoreU32(header + 2, uint32_t(kHeaderSize + uint64_t(height) * rowBytes));
    StoreU32(header + 10, uint32_t(kHeaderSize));
    StoreU32(header + 14, kInfoHeaderSize);
    StoreU32(header + 18, uint32_t(width));
    StoreU32(header + 22, uint32_t(height));
    StoreU16(header + 26, 1);
    StoreU16(header + 28, 24);
    if (std::fwrite(header, 1, kHeaderSize, stream) != kHeaderSize) {
        return false;
    }
    // The buffer is zeroed once and each row overwrites only its first width x 3 bytes, so the
    // padding bytes stay zero on every row.
    std::vector<uint8_t> row(rowBytes, 0);
    // Rows go out from the region's bottom row upwards, as BMP stores them, and the alpha byte of
    // each pixel is dropped.
    for (int j = height - 1; j >= 0; --j) {
        uint8_t* p = row.data();
        for (int i = 0; i < width; ++i, p += 3) {
            const uint32_t v = bitmap->pixels[x + i][y + j];
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
        if (std::fwrite(row.data(), 1, rowBytes, stream) != rowBytes) {
            return false;
        }
    }
    return true;
}

// The checks every writer makes before it touches a file.
int CheckWriteRegion(const Bitmap* bitmap, int64_t x, int64_t y, int64_t width, int64_t height) {
    // The parameters are 64-bit so that x + width cannot overflow when compared with the bitmap's
    // sides.
    if (bitmap->pixels == nullptr) {
        return BITMAP_ERR_NO_PIXELS;
    }
    if (width < 1 || height < 1 || x < 0 || y < 0 || x + width > bitmap->width ||
        y + height > bitmap->height) {
        return BITMAP_ERR_OUTSIDE;
    }
    return BITMAP_OK;
}

// Ends the whole process instead of returning an error code.
void RefuseCompression(int compression) {
    if (compression != 0) {
        std::fputs("No compression support in bitmap_write_*().\n", stderr);
        std::fflush(stderr);
        std::exit(1);
    }
}

}  // namespace

int bitmap_read_bmp(Bitmap* bitmap, const char* path) {
    if (bitmap == nullptr) {
        return 0;
    }
    // Pixels and palette are cleared before the file is opened, so any failure leaves the bitmap
    // without them.
    BitmapReplacePixels(bitmap, nullptr, 0, 0);
    SetPalette(bitmap, nullptr, 0);
    FILE* stream = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (stream == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_OPEN);
    }
    const int error = ReadBmp(bitmap, stream);
    std::fclose(stream);
    return BitmapResult(bitmap, error);
}

int bitmap_read_bmp_stdin(Bitmap* bitmap) {
    if (bitmap == nullptr) {
        return 0;
    }
    BitmapReplacePixels(bitmap, nullptr, 0, 0);
    SetPalette(bitmap, nullptr, 0);
    return BitmapResult(bitmap, ReadBmp(bitmap, stdin));
}

int bitmap_write_bmp(Bitmap* bitmap, const char* path, int compression, int x, int y, int width,
                     int height) {
    RefuseCompression(compression);
    if (bitmap == nullptr) {
        return 0;
    }
    const int error = CheckWriteRegion(bitmap, x, y, width, height);
    if (error != BITMAP_OK) {
        return BitmapResult(bitmap, error);
    }
    FILE* stream = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (stream == nullptr) {
        return BitmapResult(bitmap, BITMAP_ERR_OPEN);
    }
    bool written = WriteBmp(bitmap, stream, x, y, width, height);
    // The close result counts because buffered bytes may only be written at close; a write failure
    // is reported as error 1, like an open failure.
    written = std::fclose(stream) == 0 && written;
    return BitmapResult(bitmap, written ? BITMAP_OK : BITMAP_ERR_OPEN);
}

int bitmap_write_bmp_whole(Bitmap* bitmap, const char* path, int compression) {
    // This runs before the null check, so a non-zero compression ends the process even for a null
    // bitmap.
    RefuseCompression(compression);
    if (bitmap == nullptr) {
        return 0;
    }
    // Without pixels, width and height may be 0, but CheckWriteRegion reports error 3 before it
    // checks the region.
    return bitmap_write_bmp(bitmap, path, compression, 0, 0, bitmap->width, bitmap->height);
}

int bitmap_write_bmp_stdout(Bitmap* bitmap, int nullOutput, int x, int y, int width, int height) {
    if (bitmap == nullptr) {
        return 0;
    }
    const int error = CheckWriteRegion(bitmap, x, y, width, height);
    // With nullOutput the region is still checked and the result recorded, but nothing reaches the
    // standard output.
    if (error != BITMAP_OK || nullOutput) {
        return BitmapResult(bitmap, error);
    }
    const bool written = WriteBmp(bitmap, stdout, x, y, width, height) && std::fflush(stdout) == 0;
    return BitmapResult(bitmap, written ? BITMAP_OK : BITMAP_ERR_OPEN);
}

int bitmap_write_bmp_stdout_whole(Bitmap* bitmap, int nullOutput) {
    if (bitmap == nullptr) {
        return 0;
    }
    return bitmap_write_bmp_stdout(bitmap, nullOutput, 0, 0, bitmap->width, bitmap->height);
}
