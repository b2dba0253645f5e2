/*
 * Tests BMP reading and writing in the Bitmap C interface, with files built byte by byte through
 * little-endian helpers and files the writer itself produces. Input passes through a temporary
 * directory, or through descriptors 0 and 1 redirected to a file for the standard-stream variants.
 * Reading tests check the return value, the code bitmap_get_error reports and, after a failure,
 * that no pixel storage remains.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rivo/Bitmap.h"
#include "Support/TempDir.h"

namespace {

// Stores v little-endian over four bytes that must already exist: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        (*s)[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
    }
}

void PutU16(std::string* s, size_t at, uint16_t v) {
    (*s)[at] = char(uint8_t(v));
    (*s)[at + 1] = char(uint8_t(v >> 8));
}

// Walks from the highest byte down, shifting earlier bytes up, so 04 03 02 01 reads back as
// 0x01020304.
uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | uint8_t(s[at + size_t(i)]);
    }
    return v;
}

// The 54-byte header of a BMP file; the fields the tests change are parameters.
std::string Header(int32_t width, int32_t height, uint16_t bpp = 24, uint32_t compression = 0,
                   uint32_t infoSize = 40, uint16_t planes = 1) {
    // Fields sit at the usual BMP offsets: pixel data offset at 10, info size at 14, width and
    // height at 18 and 22, planes and depth at 26 and 28, compression at 30; the file size at 2
    // and all later fields stay zero. A negative side is stored in two's complement.
    std::string h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    PutU32(&h, 10, 54);
    PutU32(&h, 14, infoSize);
    PutU32(&h, 18, uint32_t(width));
    PutU32(&h, 22, uint32_t(height));
    PutU16(&h, 26, planes);
    PutU16(&h, 28, bpp);
    PutU32(&h, 30, compression);
    return h;
}

// A 24-bit file of width x height whose pixel (x, y) (y from the top) is blue x,
// green y, red 7.
std::string Bmp24(int width, int height) {
    std::string file = Header(width, height);
    // Rows are padded to a multiple of four bytes: width 3 gives 9 bytes of pixels and a pad of 3,
    // for 12 per row.
    const int pad = (4 - (3 * width) % 4) % 4;
    // With a positive height, rows are stored bottom-up, so the loop starts at the last row;
    // char(x) and char(y) wrap past 255.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            file += char(x);
            file += char(y);
            file += char(7);
        }
        file.append(size_t(pad), '\0');
    }
    PutU32(&file, 2, uint32_t(file.size()));
    return file;
}

// A bitmap whose pixel (x, y) has red x * 16 + y, green y, blue 255 - x.
Bitmap* Pattern(int width, int height) {
    Bitmap* b = bitmap_create(width, height, 0, nullptr);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            bitmap_set_pixel_rgba(b, x, y, uint8_t(x * 16 + y), uint8_t(y), uint8_t(255 - x), 255);
        }
    }
    return b;
}

std::string ReadFile(const std::string& path) {
    std::string data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            data.append(buffer, n);
        }
        std::fclose(f);
    }
    return data;
}

int ReadBytes(const testsupport::TempDir& dir, const std::string& bytes, Bitmap* b) {
    dir.Write("in.bmp", bytes);
    return bitmap_read_bmp(b, (dir / "in.bmp").c_str());
}

}  // namespace

TEST(BitmapBmp, WidthThreeRowsArePaddedToTwelveBytes) {
    testsupport::TempDir dir;
    Bitmap* b = Pattern(3, 2);
    const std::string path = dir / "w3.bmp";
    ASSERT_EQ(bitmap_write_bmp_whole(b, path.c_str(), 0), 1);
    const std::string file = ReadFile(path);
    // Three pixels take 9 bytes plus 3 padding bytes, so two rows add 24 bytes to the 54-byte
    // header.
    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(GetU32(file, 2), 54u + 12u * 2u);
    EXPECT_EQ(GetU32(file, 10), 54u);
    EXPECT_EQ(GetU32(file, 14), 40u);
    EXPECT_EQ(GetU32(file, 18), 3u);
    EXPECT_EQ(GetU32(file, 22), 2u);
    // One little-endian word covers both 16-bit fields, planes in the low half and depth in the
    // high half.
    EXPECT_EQ(GetU32(file, 26), 1u | (24u << 16));  // planes, bits per pixel
    for (size_t at = 30; at < 54; at += 4) {
        EXPECT_EQ(GetU32(file, at), 0u) << "header word at " << at;
    }
    // First stored row is the bottom row (y = 1): blue, green, red per pixel.
    const uint8_t bottom[12] = {255, 1, 1, 254, 1, 17, 253, 1, 33, 0, 0, 0};
    // Pixel (0, 1) has blue 255, green 1 and red 0 * 16 + 1 = 1; then (1, 1) gives 254, 1, 17 and
    // (2, 1) gives 253, 1, 33, followed by three padding bytes.
    EXPECT_EQ(std::memcmp(file.data() + 54, bottom, 12), 0);
    const uint8_t top[12] = {255, 0, 0, 254, 0, 16, 253, 0, 32, 0, 0, 0};
    // The top row starts at 54 + 12 = 66 and has y = 0, so green is 0 and red runs 0, 16, 32.
    EXPECT_EQ(std::memcmp(file.data() + 66, top, 12), 0);
    bitmap_free(b);
}

TEST(BitmapBmp, WriteThenReadKeepsThePixels) {
    testsupport::TempDir dir;
    // Widths 1 to 7 give rows of 3, 6, 9, 12, 15 and 21 bytes, so every padding amount from 0 to 3
    // is read back.
    for (int width : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Bitmap* b = Pattern(width, 3);
        const std::string path = dir / "round.bmp";
        ASSERT_EQ(bitmap_write_bmp_whole(b, path.c_str(), 0), 1);
        Bitmap* read = bitmap_create_empty(1);
        ASSERT_EQ(bitmap_read_bmp(read, path.c_str()), 1);
        EXPECT_EQ(bitmap_get_error(read), BITMAP_OK);
        ASSERT_EQ(read->width, width);
        ASSERT_EQ(read->height, 3);
        EXPECT_EQ(read->bitsPerPixel, 24);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(read->pixels[x][y], b->pixels[x][y]) << x << "," << y;
            }
        }
        bitmap_free(read);
        bitmap_free(b);
    }
}

TEST(BitmapBmp, WritesARegionAndChecksIt) {
    testsupport::TempDir dir;
    Bitmap* b = Pattern(5, 4);
    const std::string path = dir / "region.bmp";
    // Writes the 3 x 2 region whose top-left corner is (1, 2), so read pixel (0, 0) comes from
    // source (1, 2) and (2, 1) from (3, 3).
    ASSERT_EQ(bitmap_write_bmp(b, path.c_str(), 0, 1, 2, 3, 2), 1);
    Bitmap* read = bitmap_create_empty(0);
    ASSERT_EQ(bitmap_read_bmp(read, path.c_str()), 1);
    ASSERT_EQ(read->width, 3);
    ASSERT_EQ(read->height, 2);
    EXPECT_EQ(read->pixels[0][0], b->pixels[1][2]);
    EXPECT_EQ(read->pixels[2][1], b->pixels[3][3]);

    // Each region fails on the 5 x 4 bitmap: x 3 + width 3 passes the right edge, y 3 + height 2
    // passes the bottom, x is negative, and the width is zero.
    const int outside[][4] = {{3, 0, 3, 1}, {0, 3, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}};
    for (const auto& r : outside) {
        EXPECT_EQ(bitmap_write_bmp(b, (dir / "bad.bmp").c_str(), 0, r[0], r[1], r[2], r[3]), 0);
        EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OUTSIDE);
    }
    EXPECT_EQ(ReadFile(dir / "bad.bmp"), "");  // refused before the file is made

    Bitmap* empty = bitmap_create_empty(1);
    EXPECT_EQ(bitmap_write_bmp_whole(empty, path.c_str(), 0), 0);
    EXPECT_EQ(bitmap_get_error(empty), BITMAP_ERR_NO_PIXELS);
    EXPECT_EQ(bitmap_write_bmp_whole(b, (dir / "no/such/folder.bmp").c_str(), 0), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OPEN);
    // A full device takes the open but not the data: the write is not a success.
    EXPECT_EQ(bitmap_write_bmp_whole(b, "/dev/full", 0), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OPEN);
    bitmap_free(empty);
    bitmap_free(read);
    bitmap_free(b);
}

TEST(BitmapBmp, CompressionEndsTheProcess) {
    testsupport::TempDir dir;
    Bitmap* b = Pattern(2, 2);
    const std::string path = dir / "c.bmp";
    // EXPECT_EXIT runs the call in a child process, which must print the message and exit with
    // code 1 for a nonzero compression argument; the pattern escapes the regex characters in the
    // message.
    EXPECT_EXIT(bitmap_write_bmp_whole(b, path.c_str(), 1), testing::ExitedWithCode(1),
                "No compression support in bitmap_write_\\*\\(\\)\\.");
    EXPECT_EXIT(bitmap_write_bmp(b, path.c_str(), 2, 0, 0, 1, 1), testing::ExitedWithCode(1),
                "No compression support");
    bitmap_free(b);
}

TEST(BitmapBmp, HeaderErrors) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"not BM", "XM" + Bmp24(2, 2).substr(2), BITMAP_ERR_NOT_BMP},
        {"info size 41", Header(2, 2, 24, 0, 41) + std::string(16, '\0'), BITMAP_ERR_HEADER},
        {"two planes", Header(2, 2, 24, 0, 40, 2) + std::string(16, '\0'), BITMAP_ERR_HEADER},
        {"12 bits per pixel", Header(2, 2, 12) + std::string(16, '\0'), BITMAP_ERR_DEPTH},
        {"compression 4", Header(2, 2, 24, 4) + std::string(16, '\0'), BITMAP_ERR_COMPRESSION},
        {"32 bits per pixel", Header(2, 2, 32) + std::string(16, '\0'), BITMAP_ERR_NOT_24_BIT},
        {"16 bits per pixel", Header(2, 2, 16) + std::string(16, '\0'), BITMAP_ERR_NOT_24_BIT},
        {"24 bits, compression 1", Header(2, 2, 24, 1) + std::string(16, '\0'),
         BITMAP_ERR_NOT_24_BIT},
        {"width 0", Header(0, 2) + std::string(16, '\0'), BITMAP_ERR_HEADER},
        {"height -1 (top-down rows)", Header(2, -1) + std::string(16, '\0'), BITMAP_ERR_HEADER},
        {"width 2^30", Header(1 << 30, 2) + std::string(16, '\0'), BITMAP_ERR_NOT_24_BIT},
        {"2^30 x 2^30", Header(1 << 30, 1 << 30) + std::string(16, '\0'), BITMAP_ERR_NOT_24_BIT},
        {"largest sides", Header(0x7FFFFFFF, 0x7FFFFFFF), BITMAP_ERR_NOT_24_BIT},
        {"one padding byte short", Bmp24(3, 2).substr(0, 54 + 23), BITMAP_ERR_NOT_24_BIT},
    };
    // The table fixes which code each fault yields: compression 4 gives BITMAP_ERR_COMPRESSION but
    // compression 1 on a 24-bit file gives BITMAP_ERR_NOT_24_BIT, and width 0 or a negative height
    // is a header error while huge sides are not. Each bitmap starts with 2 x 2 pixels so the test
    // sees a failed read free them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap* b = bitmap_create(2, 2, 1, nullptr);
        EXPECT_EQ(ReadBytes(dir, c.bytes, b), 0);
        EXPECT_EQ(bitmap_get_error(b), c.error);
        EXPECT_EQ(b->pixels, nullptr);  // the old pixels are gone, no new ones made
        EXPECT_EQ(bitmap_get_size(b, nullptr, nullptr), 0);
        bitmap_free(b);
    }

    Bitmap* b = bitmap_create_empty(1);
    EXPECT_EQ(bitmap_read_bmp(b, (dir / "missing.bmp").c_str()), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_OPEN);
    bitmap_free(b);
}

TEST(BitmapBmp, ThirtyTwoBitFileFailsAfterItsHeader) {
    testsupport::TempDir dir;
    std::string file = Header(5, 6, 32) + std::string(5 * 6 * 4, '\x11');
    PutU32(&file, 2, uint32_t(file.size()));
    // Offsets 38 and 50 hold the horizontal resolution and the important-colour count; the values
    // are checked only to be stored.
    PutU32(&file, 38, 2835);
    PutU32(&file, 50, 3);
    Bitmap* b = bitmap_create_empty(1);
    EXPECT_EQ(ReadBytes(dir, file, b), 0);
    EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_NOT_24_BIT);
    // The header fields are kept although the read is refused after them.
    EXPECT_EQ(b->fileSize, file.size());
    EXPECT_EQ(b->width, 5);
    EXPECT_EQ(b->height, 6);
    EXPECT_EQ(b->bitsPerPixel, 32);
    EXPECT_EQ(b->xResolution, 2835u);
    EXPECT_EQ(b->coloursImportant, 3u);
    EXPECT_EQ(b->pixels, nullptr);
    bitmap_free(b);
}

TEST(BitmapBmp, PalettesAreReadRedFirstBeforeTheDepthIsRefused) {
    testsupport::TempDir dir;
    for (int bpp : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        // A depth of bpp bits has 2^bpp palette entries of four bytes: 2, 16 or 256.
        const uint32_t entries = 1u << bpp;
        std::string file = Header(4, 4, uint16_t(bpp));
        for (uint32_t i = 0; i < entries; ++i) {
            file += char(i);       // blue
            file += char(i + 1);   // green
            file += char(i + 2);   // red
            file += char('\xEE');  // reserved
        }
        file += std::string(64, '\0');
        Bitmap* b = bitmap_create_empty(1);
        EXPECT_EQ(ReadBytes(dir, file, b), 0);
        EXPECT_EQ(bitmap_get_error(b), BITMAP_ERR_NOT_24_BIT);
        ASSERT_EQ(b->paletteSize, entries);
        const uint32_t last = entries - 1;
        // Entries pack red in the low byte, then green, then blue, with 0xFF on top; for 8 bits
        // the last entry gives red uint8_t(257) = 1, green 0, blue 255, so 0xFFFF0001.
        EXPECT_EQ(b->palette[last], uint32_t(uint8_t(last + 2)) |
                                        (uint32_t(uint8_t(last + 1)) << 8) |
                                        (uint32_t(uint8_t(last)) << 16) | 0xFF000000u);
        // Reading a 24-bit file next replaces the palette with none.
        EXPECT_EQ(ReadBytes(dir, Bmp24(1, 1), b), 1);
        EXPECT_EQ(b->palette, nullptr);
        EXPECT_EQ(b->paletteSize, 0u);
        bitmap_free(b);
    }
}

TEST(BitmapBmp, TruncatedFilesFailAtEveryLength) {
    testsupport::TempDir dir;
    const std::string whole = Bmp24(3, 3);
    // A 1-bit header, two palette entries of 0x40 bytes, then two pixel rows each padded to 4
    // bytes.
    const std::string paletted = Header(2, 2, 1) + std::string(8, '\x40') + std::string(8, '\0');
    for (const std::string* file : {&whole, &paletted}) {
        for (size_t length = 0; length < file->size(); ++length) {
            SCOPED_TRACE(testing::Message() << "length " << length);
            Bitmap* b = bitmap_create(1, 1, 1, nullptr);
            EXPECT_EQ(ReadBytes(dir, file->substr(0, length), b), 0);
            const int error = bitmap_get_error(b);
            // Fewer than 2 bytes cannot hold the BM marker and fewer than 54 cannot hold the
            // header; any longer prefix lacks palette or pixel data.
            const int expected = length < 2    ? BITMAP_ERR_NOT_BMP
                                 : length < 54 ? BITMAP_ERR_HEADER
                                               : BITMAP_ERR_NOT_24_BIT;
            EXPECT_EQ(error, expected);
            EXPECT_EQ(b->pixels, nullptr);
            bitmap_free(b);
        }
    }
    Bitmap* b = bitmap_create_empty(1);
    EXPECT_EQ(ReadBytes(dir, whole, b), 1);
    bitmap_free(b);
}

TEST(BitmapBmp, ReadsFromTheStandardInputAndWritesToTheStandardOutput) {
    testsupport::TempDir dir;
    Bitmap* b = Pattern(3, 2);

    // Standard output goes to a file for the test.
    const std::string out = dir / "stdout.bmp";
    // Flushing before descriptor 1 is swapped keeps earlier buffered output out of the file; dup
    // saves the descriptor for restoring.
    std::fflush(stdout);
    const int savedOut = ::dup(1);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(outFd, 1);
    // With compression 1 this writer returns 1 yet adds no bytes, as the size check below shows.
    const int nothing = bitmap_write_bmp_stdout_whole(b, 1);
    const int whole = bitmap_write_bmp_stdout_whole(b, 0);
    const int region = bitmap_write_bmp_stdout(b, 0, 1, 0, 1, 1);
    std::fflush(stdout);
    ::dup2(savedOut, 1);
    ::close(savedOut);
    ::close(outFd);
    EXPECT_EQ(nothing, 1);
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(region, 1);
    const std::string written = ReadFile(out);
    // 54 + 24 for the 3 x 2 bitmap (rows of 9 bytes padded to 12) and 54 + 4 for the 1 x 1 region
    // (3 bytes padded to 4).
    ASSERT_EQ(written.size(), size_t(54 + 24 + 54 + 4));  // the whole bitmap, then the region

    // The same bytes come back in through the standard input, one BMP per read.
    const int savedIn = ::dup(0);
    const int inFd = ::open(out.c_str(), O_RDONLY);
    ::dup2(inFd, 0);
    // clearerr drops any end-of-file state stdin already carried, here and again after restoring.
    std::clearerr(stdin);
    Bitmap* first = bitmap_create_empty(1);
    Bitmap* second = bitmap_create_empty(1);
    Bitmap* third = bitmap_create_empty(1);
    // Each read consumes exactly one BMP, so the third finds no data and fails with
    // BITMAP_ERR_NOT_BMP.
    const int readFirst = bitmap_read_bmp_stdin(first);
    const int readSecond = bitmap_read_bmp_stdin(second);
    const int readThird = bitmap_read_bmp_stdin(third);
    ::dup2(savedIn, 0);
    ::close(savedIn);
    ::close(inFd);
    std::clearerr(stdin);
    EXPECT_EQ(readFirst, 1);
    ASSERT_EQ(first->width, 3);
    EXPECT_EQ(first->pixels[2][1], b->pixels[2][1]);
    EXPECT_EQ(readSecond, 1);
    ASSERT_EQ(second->width, 1);
    // The region began at (1, 0), so its one pixel is source pixel (1, 0).
    EXPECT_EQ(second->pixels[0][0], b->pixels[1][0]);
    EXPECT_EQ(readThird, 0);
    EXPECT_EQ(bitmap_get_error(third), BITMAP_ERR_NOT_BMP);
    bitmap_free(first);
    bitmap_free(second);
    bitmap_free(third);
    bitmap_free(b);
}
