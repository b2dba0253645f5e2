// The decoders on byte streams: pixel layouts, row order, header-only reads and
// clean failure on truncated and corrupted files.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <functional>

#include "IO/MemoryStream.h"
#include "ImageFixtures.h"
#include "ImageLoader/ImageDecoders.h"
#include "Render/Image.h"
#include "Support/ReportRecorder.h"

using fixtures::Bytes;
using Render::Image;
using Render::ImageInfo;

namespace {

using Decoder = std::function<bool(IO::InputStream&, const std::string&, Image*, ImageInfo*)>;

// Wraps the bytes in a reference-counted MemoryStream held by boost::intrusive_ptr, and passes
// "test" as the name that decoders put into their reports. A null image together with a non-null
// info asks for the header only, as the header tests do.
bool Decode(const Decoder& decoder, const Bytes& file, Image* image, ImageInfo* info = nullptr) {
    boost::intrusive_ptr<IO::MemoryStream> stream(
        new IO::MemoryStream(file.data(), uint32_t(file.size())));
    return decoder(*stream, "test", image, info);
}

// The decoders are held as std::function so that all of them share one type and can sit in the
// Sample table below.
const Decoder kPng = Render::Decoders::PNG;
const Decoder kJpg = Render::Decoders::JPG;
const Decoder kWebp = Render::Decoders::WEBP;
const Decoder kDds = Render::Decoders::DDS;

// Row y of the decoded image holds row (height - 1 - y) of the picture.
Bytes BottomUp(const Bytes& topDown, int width, int height, int components) {
    Bytes out(topDown.size());
    // A row is width * components bytes. For a 5 x 3 RGB picture, row 0 of out is bytes 30 to 44
    // of the input.
    const size_t row = size_t(width) * components;
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.data() + row * y, topDown.data() + row * (height - 1 - y), row);
    }
    return out;
}

Bytes Pixels(const Image& img) {
    // Copies exactly PixelBytes bytes, so comparisons cover the pixels and nothing beyond them.
    return Bytes(img.data.get(), img.data.get() + img.PixelBytes());
}

fixtures::PngPicture PngOf(int w, int h, int colorType, int depth, Bytes rows) {
    fixtures::PngPicture s;
    s.width = w;
    s.height = h;
    s.colorType = colorType;
    s.bitDepth = depth;
    s.rows = std::move(rows);
    return s;
}

}  // namespace

// The same 5 x 3 pattern is encoded in each 8-bit PNG colour type. The decoder has to keep the
// component count, set the pixel type and the alpha flag, and store the last picture row first.
TEST(PngDecoder, LayoutsAndBottomRowFirst) {
    struct Case {
        int colorType, components;
        uint8_t pixelType;
        bool alpha;
    } cases[] = {{PNG_COLOR_TYPE_GRAY, 1, EnginePixelType::Gray, false},
                 {PNG_COLOR_TYPE_GRAY_ALPHA, 2, EnginePixelType::GrayAlpha, true},
                 {PNG_COLOR_TYPE_RGB, 3, EnginePixelType::RGB888, false},
                 {PNG_COLOR_TYPE_RGB_ALPHA, 4, EnginePixelType::RGBA8888, true}};
    for (const Case& c : cases) {
        const Bytes top = fixtures::Pattern(5, 3, c.components);
        Image img;
        ASSERT_TRUE(Decode(kPng, fixtures::EncodePng(PngOf(5, 3, c.colorType, 8, top)), &img));
        EXPECT_EQ(img.width, 5);
        EXPECT_EQ(img.height, 3);
        EXPECT_EQ(img.components, c.components);
        EXPECT_EQ(img.pixelType, c.pixelType);
        EXPECT_EQ(img.hasAlpha, c.alpha);
        EXPECT_EQ(Pixels(img), BottomUp(top, 5, 3, c.components)) << c.colorType;
    }
}

TEST(PngDecoder, PaletteWithTransparencyGivesRgba) {
    // The two palette indices 0 and 1 point at the colours (10, 20, 30) and (40, 50, 60). The tRNS
    // chunk gives alpha 128 to entry 0 only. Entry 1 has no tRNS value, so PNG treats its alpha as
    // 255.
    fixtures::PngPicture s = PngOf(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    s.palette = {10, 20, 30, 40, 50, 60};
    s.trns = {128};
    Image img;
    ASSERT_TRUE(Decode(kPng, fixtures::EncodePng(s), &img));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGBA8888);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(Pixels(img), (Bytes{10, 20, 30, 128, 40, 50, 60, 255}));

    ImageInfo info;
    // A header-only decode of the same file: no image is passed, and only the size and alpha flag
    // come back in info.
    ASSERT_TRUE(Decode(kPng, fixtures::EncodePng(s), nullptr, &info));
    EXPECT_EQ(info.width, 2);
    EXPECT_TRUE(info.hasAlpha);
}

TEST(PngDecoder, GrayOfEveryDepthBecomesEightBits) {
    // 16 bits: the high byte is kept.
    Image g16;
    ASSERT_TRUE(Decode(
        kPng, fixtures::EncodePng(PngOf(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD})),
        &g16));
    EXPECT_EQ(g16.pixelType, EnginePixelType::Gray);
    EXPECT_EQ(g16.components, 1);
    // The 16-bit samples 0x1234 and 0xABCD keep only their high bytes, 0x12 and 0xAB.
    EXPECT_EQ(Pixels(g16), (Bytes{0x12, 0xAB}));

    // Lower depths are scaled to 0..255. With 2 bits the step is 255 / 3 = 85, so 0x1B (0 1 2 3)
    // gives 0, 85, 170, 255. With 4 bits the step is 17, so each 0x3C (3, 12) gives 51, 204; the
    // row needs two such bytes to cover four pixels.
    struct Case {
        int depth;
        uint8_t packed;
        Bytes expected;
    } cases[] = {{1, 0xA0, {255, 0, 255, 0}},   // 1 0 1 0
                 {2, 0x1B, {0, 85, 170, 255}},  // 0 1 2 3
                 {4, 0x3C, {51, 204, 51, 204}}};
    for (const Case& c : cases) {
        const int w = 4;
        Bytes rows = c.depth == 4 ? Bytes{c.packed, c.packed} : Bytes{c.packed};
        if (c.depth == 1) {
            rows = {0xA0};
        }
        Image img;
        ASSERT_TRUE(Decode(
            kPng, fixtures::EncodePng(PngOf(w, 1, PNG_COLOR_TYPE_GRAY, c.depth, rows)), &img));
        EXPECT_EQ(img.components, 1);
        EXPECT_EQ(Pixels(img), c.expected) << "depth " << c.depth;
    }
}

TEST(PngDecoder, HeaderOnlyReadsSizeAndAlpha) {
    ImageInfo info;
    ASSERT_TRUE(Decode(
        kPng, fixtures::EncodePng(PngOf(7, 2, PNG_COLOR_TYPE_RGB, 8, fixtures::Pattern(7, 2, 3))),
        nullptr, &info));
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 2);
    // An RGB picture has no alpha, so hasAlpha stays false when only the header is read.
    EXPECT_FALSE(info.hasAlpha);
}

TEST(PngDecoder, BadSignatureIsReported) {
    testsupport::ReportRecorder rec;
    Image img;
    // Twenty bytes of value 7 lack the PNG signature. The report names the stream, and the image
    // is left without pixel memory.
    EXPECT_FALSE(Decode(kPng, Bytes(20, 7), &img));
    EXPECT_TRUE(rec.HasMessage("Error while checking signature: test"));
    EXPECT_FALSE(img.data);
}

// Each picture row holds one flat value, y * 15, so the top row is 0 and the bottom row is 15 * 15
// = 225. With the bottom row stored first, 225 is in the first byte and 0 in the last. A tolerance
// of 3 absorbs JPEG loss.
TEST(JpegDecoder, GrayAndRgbBottomRowFirst) {
    for (int components : {1, 3}) {
        // Flat bands per row, so compression keeps the values close.
        const int w = 16, h = 16;
        Bytes top(size_t(w) * h * components);
        for (int y = 0; y < h; ++y) {
            std::memset(top.data() + size_t(y) * w * components, y * 15, size_t(w) * components);
        }
        Image img;
        ASSERT_TRUE(Decode(kJpg, fixtures::EncodeJpeg(w, h, components, top, 100), &img));
        EXPECT_EQ(img.components, components);
        EXPECT_EQ(img.pixelType, components == 1 ? EnginePixelType::Gray : EnginePixelType::RGB888);
        EXPECT_FALSE(img.hasAlpha);
        EXPECT_NEAR(img.data[0], 15 * 15, 3);
        EXPECT_NEAR(img.data[img.PixelBytes() - 1], 0, 3);
    }
}

// The colour is a flat 200. The first 8 * 4 bytes of the alpha JPEG, its top four rows of eight
// pixels, are 255 and the rest are 0. After the flip, the first pixel comes from the bottom row
// (alpha near 0), and the last byte is the alpha of a top-row pixel (near 255).
TEST(JpegDecoder, PairPutsAlphaIntoTheAlphaChannel) {
    const int w = 8, h = 8;
    const Bytes color(size_t(w) * h * 3, 200);
    Bytes alphaTop(size_t(w) * h, 0);
    std::memset(alphaTop.data(), 255, size_t(w) * 4);  // the picture's top half opaque
    const Bytes colorFile = fixtures::EncodeJpeg(w, h, 3, color, 100);
    const Bytes alphaFile = fixtures::EncodeJpeg(w, h, 1, alphaTop, 100);
    IO::MemoryStream c(colorFile.data(), uint32_t(colorFile.size()));
    IO::MemoryStream a(alphaFile.data(), uint32_t(alphaFile.size()));
    Image img;
    ASSERT_TRUE(Render::Decoders::JPGPair(c, "c", a, "a", &img));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGBA8888);
    EXPECT_EQ(img.components, 4);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_NEAR(img.data[0], 200, 3);
    EXPECT_NEAR(img.data[3], 0, 3);  // bottom row first: transparent
    EXPECT_NEAR(img.data[img.PixelBytes() - 1], 255, 3);
}

// An 8 x 8 colour file and a 16 x 4 alpha file differ in both width and height. Both checks
// report, and no image is kept.
TEST(JpegDecoder, PairOfDifferentSizesFails) {
    testsupport::ReportRecorder rec;
    const Bytes colorFile = fixtures::EncodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 100));
    const Bytes alphaFile = fixtures::EncodeJpeg(16, 4, 1, Bytes(16 * 4, 100));
    IO::MemoryStream c(colorFile.data(), uint32_t(colorFile.size()));
    IO::MemoryStream a(alphaFile.data(), uint32_t(alphaFile.size()));
    Image img;
    EXPECT_FALSE(Render::Decoders::JPGPair(c, "c", a, "a", &img));
    EXPECT_TRUE(rec.HasMessage("reader.GetWidth() == image->width"));
    EXPECT_TRUE(rec.HasMessage("reader.GetHeight() == image->height"));
    EXPECT_FALSE(img.data);
}

// WebP lossless round-trips exactly, so the pixels must equal the flipped pattern. Only the
// 4-component input has alpha. A second, header-only decode reads back the size and the alpha
// flag.
TEST(WebpDecoder, LosslessPicturesBottomRowFirst) {
    for (int components : {3, 4}) {
        const Bytes top = fixtures::Pattern(6, 4, components);
        Image img;
        ASSERT_TRUE(Decode(kWebp, fixtures::EncodeWebp(6, 4, components, top), &img));
        EXPECT_EQ(img.components, components);
        EXPECT_EQ(img.hasAlpha, components == 4);
        EXPECT_EQ(img.pixelType,
                  components == 4 ? EnginePixelType::RGBA8888 : EnginePixelType::RGB888);
        EXPECT_EQ(Pixels(img), BottomUp(top, 6, 4, components));
        ImageInfo info;
        ASSERT_TRUE(Decode(kWebp, fixtures::EncodeWebp(6, 4, components, top), nullptr, &info));
        EXPECT_EQ(info.width, 6);
        EXPECT_EQ(info.height, 4);
        EXPECT_EQ(info.hasAlpha, components == 4);
    }
}

TEST(WebpDecoder, LargePictureIsFedInPieces) {
    // Noise does not compress, so the file spans many 1024-byte pieces.
    const int w = 64, h = 64;
    Bytes top(size_t(w) * h * 4);
    uint32_t seed = 1;
    for (size_t i = 0; i < top.size(); ++i) {
        // A linear congruential generator started from seed 1 gives the same noise on every run.
        // Bits 16 to 23 of each state become one byte.
        seed = seed * 1103515245u + 12345u;
        top[i] = uint8_t(seed >> 16);
        if (i % 4 == 3) {
            top[i] |= 1;  // the encoder may change the colour of transparent pixels
        }
    }
    const Bytes file = fixtures::EncodeWebp(w, h, 4, top);
    // At more than 4096 bytes, the stream is read in at least five 1024-byte pieces, and the
    // decoded result must still match exactly.
    ASSERT_GT(file.size(), 4096u);
    Image img;
    ASSERT_TRUE(Decode(kWebp, file, &img));
    EXPECT_EQ(Pixels(img), BottomUp(top, w, h, 4));
}

namespace {

// Copies the given format values into the file's format field. The payload, pitch and mip count
// are set by each caller.
fixtures::DdsFile DdsOf(uint32_t w, uint32_t h, std::initializer_list<uint32_t> format) {
    fixtures::DdsFile s;
    s.width = w;
    s.height = h;
    std::copy(format.begin(), format.end(), s.format);
    return s;
}

}  // namespace

// Each uncompressed layout is written at 3 x 2 with a pitch two bytes wider than a row, filled
// with 0xEE. The decoder must step by the pitch, skip the padding and store rows bottom first. For
// 4 components the pitch is 3 * 4 + 2 = 14.
TEST(DdsDecoder, UncompressedLayoutsBottomRowFirstWithPitch) {
    struct Case {
        std::initializer_list<uint32_t> format;
        int components;
        uint8_t pixelType;
        bool alpha;
    } cases[] = {
        {{32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, 4, EnginePixelType::RGBA8888, true},
        {{32, 0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0}, 3, EnginePixelType::RGB888, false},
        {{32, 0x40, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, 2, EnginePixelType::RGB565, false},
        {{32, 0x40, 0, 32, 0xff0000, 0xff00, 0xff, 0}, 4, EnginePixelType::RGBA8888, false},
        {{32, 0x20000, 0, 8, 0xff, 0, 0, 0}, 1, EnginePixelType::Gray, false},
        {{32, 0x2, 0, 8, 0, 0, 0, 0xff}, 1, EnginePixelType::Alpha, false},
        {{32, 0x20001, 0, 16, 0xff, 0, 0, 0xff00}, 2, EnginePixelType::GrayAlpha, true},
    };
    for (const Case& c : cases) {
        fixtures::DdsFile s = DdsOf(3, 2, c.format);
        s.pitch = 3 * c.components + 2;  // two padding bytes per row
        const Bytes top = fixtures::Pattern(3, 2, c.components);
        for (int y = 0; y < 2; ++y) {
            s.payload.insert(s.payload.end(), top.begin() + y * 3 * c.components,
                             top.begin() + (y + 1) * 3 * c.components);
            s.payload.insert(s.payload.end(), {0xEE, 0xEE});
        }
        Image img;
        ASSERT_TRUE(Decode(kDds, fixtures::MakeDds(s), &img));
        EXPECT_EQ(img.pixelType, c.pixelType);
        EXPECT_EQ(img.components, c.components);
        EXPECT_EQ(img.hasAlpha, c.alpha);
        Bytes expected = BottomUp(top, 3, 2, c.components);
        // For three or four components, the expected bytes swap the first and third byte of each
        // pixel. One- and two-component layouts are compared unchanged.
        if (c.components >= 3) {
            for (size_t i = 0; i < expected.size(); i += c.components) {
                std::swap(expected[i], expected[i + 2]);  // the file holds B, G, R
            }
        }
        EXPECT_EQ(Pixels(img), expected) << int(c.pixelType);
    }
}

// Each file holds a single pixel, with a pitch equal to the pixel size. For the 4444 case, the
// bytes 0x23, 0xA1 read as 0xA123 (A, R, G, B = A, 1, 2, 3). Reordered to R G B A this becomes
// 0x123A, stored as 0x3A, 0x12. For the 1555 case, 0x11 << 11 | 0x05 << 6 | 0x1F << 1 | 1 =
// 0x897F, stored as 0x7F, 0x89.
TEST(DdsDecoder, ChannelsArePutInTheEngineOrder) {
    struct Case {
        std::initializer_list<uint32_t> format;
        int bits;
        Bytes file;
        Bytes expected;
    } cases[] = {
        // B, G, R, A in the file.
        {{32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000}, 32, {3, 2, 1, 4}, {1, 2, 3, 4}},
        {{32, 0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0}, 24, {3, 2, 1}, {1, 2, 3}},
        // ARGB 1555: A=1, R=0x11, G=0x05, B=0x1F, to R G B A 5551.
        {{32, 0x41, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000}, 16, {0xBF, 0xC4}, {0x7F, 0x89}},
        // ARGB 4444: A=0xA, R=0x1, G=0x2, B=0x3, to R G B A 4444.
        {{32, 0x41, 0, 16, 0xf00, 0xf0, 0xf, 0xf000}, 16, {0x23, 0xA1}, {0x3A, 0x12}},
        // RGB 565 is already the engine's layout.
        {{32, 0x40, 0, 16, 0xf800, 0x7e0, 0x1f, 0}, 16, {0x34, 0x12}, {0x34, 0x12}},
    };
    for (const Case& c : cases) {
        fixtures::DdsFile s = DdsOf(1, 1, c.format);
        s.pitch = uint32_t(c.bits / 8);
        s.payload = c.file;
        Image img;
        ASSERT_TRUE(Decode(kDds, fixtures::MakeDds(s), &img));
        EXPECT_EQ(Pixels(img), c.expected) << c.bits;
    }
}

TEST(DdsDecoder, Dxt5KeepsItsLevelsAndIsFlipped) {
    fixtures::DdsFile s = DdsOf(8, 8, {32, 4, fixtures::FourCC("DXT5"), 0, 0, 0, 0, 0});
    s.mipMaps = 4;  // 8x8 (4 blocks), 4x4, 2x2, 1x1 (one block each)
    // Seven 16-byte blocks, each filled with its own index and ending in 1, 2, 3, 4, make 112
    // bytes, which dataSize must match.
    for (int block = 0; block < 7; ++block) {
        Bytes b(16, uint8_t(block));
        b[12] = 1, b[13] = 2, b[14] = 3, b[15] = 4;
        s.payload.insert(s.payload.end(), b.begin(), b.end());
    }
    Image img;
    ASSERT_TRUE(Decode(kDds, fixtures::MakeDds(s), &img));
    EXPECT_EQ(img.pixelType, EnginePixelType::DXT5);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.components, 0);
    EXPECT_EQ(img.levels, 4);
    EXPECT_EQ(img.dataSize, 7u * 16);
    // Block rows of the first level exchanged, colour index rows reversed.
    EXPECT_EQ(img.data[0], 2);
    // In that leading block, the bytes 12 to 15 now run 4, 3, 2, 1.
    EXPECT_EQ(img.data[12], 4);
    EXPECT_EQ(img.data[15], 1);

    ImageInfo info;
    ASSERT_TRUE(Decode(kDds, fixtures::MakeDds(s), nullptr, &info));
    EXPECT_EQ(info.width, 8);
    EXPECT_TRUE(info.hasAlpha);
}

// A 4 x 8 image is two 4 x 4 blocks stacked. The ETC data is decoded to RGBA8888 with a dataSize
// of 0, and its rows are not flipped. The first 16 bytes are therefore the top row of block 1, and
// row 4 begins at byte 4 * 4 * 4 = 64.
TEST(DdsDecoder, Etc1IsDecodedTopRowFirst) {
    fixtures::DdsFile s = DdsOf(4, 8, {32, 4, fixtures::FourCC("ETC0"), 0, 0, 0, 0, 0});
    // Block 1: individual colours 0x88 / 0x88, tables 0 and 7, side by side,
    // every pixel index 3 (negative large). Block 2: all indices 0 (positive small).
    s.payload = {0x88, 0x88, 0x88, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF,
                 0x88, 0x88, 0x88, 0x00, 0x00, 0x00, 0x00, 0x00};
    Image img;
    ASSERT_TRUE(Decode(kDds, fixtures::MakeDds(s), &img));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGBA8888);
    EXPECT_EQ(img.components, 4);
    EXPECT_EQ(img.dataSize, 0u);
    EXPECT_EQ(Bytes(img.data.get(), img.data.get() + 16),
              (Bytes{128, 128, 128, 255, 128, 128, 128, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
    // Rows 4 to 7 come from the second block.
    EXPECT_EQ(img.data[4 * 4 * 4], 138);
}

// ATI2 is refused first. Then come three bad headers: a pitch of 8 under a 4 * 4 = 16-byte row,
// 200 mip levels where a 4 x 4 image allows three (4, 2, 1), and three DXT1 levels of one 8-byte
// block each given only 16 bytes. Each adds one report, three in all, and no pixels are kept.
TEST(DdsDecoder, UnsupportedFormatsAndBadHeadersAreRefused) {
    testsupport::ReportRecorder rec;
    Image img;
    fixtures::DdsFile s = DdsOf(4, 4, {32, 4, fixtures::FourCC("ATI2"), 0, 0, 0, 0, 0});
    s.payload = Bytes(16, 0);
    EXPECT_FALSE(Decode(kDds, fixtures::MakeDds(s), &img));
    EXPECT_TRUE(rec.HasMessage("Unsupported pixel format!"));

    // A pitch shorter than a row, a mip-map count beyond the sides, missing data.
    rec.Clear();
    fixtures::DdsFile p = DdsOf(4, 1, {32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000});
    p.pitch = 8;
    p.payload = Bytes(64, 1);
    EXPECT_FALSE(Decode(kDds, fixtures::MakeDds(p), &img));
    fixtures::DdsFile m = DdsOf(4, 4, {32, 4, fixtures::FourCC("DXT1"), 0, 0, 0, 0, 0});
    m.mipMaps = 200;
    m.payload = Bytes(4096, 0);
    EXPECT_FALSE(Decode(kDds, fixtures::MakeDds(m), &img));
    m.mipMaps = 3;
    m.payload = Bytes(8 * 2, 0);  // three levels need three blocks
    EXPECT_FALSE(Decode(kDds, fixtures::MakeDds(m), &img));
    EXPECT_EQ(rec.Count(), 3u);
    EXPECT_FALSE(img.data);

    // A wrong magic is reported and the file is still read.
    rec.Clear();
    // With three 8-byte blocks the file is complete, so only the altered magic is wrong. The
    // decoder reports it and still decodes the rest.
    m.payload = Bytes(8 * 3, 0);
    Bytes file = fixtures::MakeDds(m);
    file[0] = 'X';
    EXPECT_TRUE(Decode(kDds, file, &img));
    EXPECT_TRUE(rec.HasMessage("magic == DDS_MAGIC"));
}

namespace {

// Holds one decodable file per decoder and format. These files are the starting point for the
// truncation and corruption sweeps below.
struct Sample {
    const char* name;
    Decoder decoder;
    Bytes file;
};

std::vector<Sample> Samples() {
    fixtures::PngPicture s =
        PngOf(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, fixtures::Pattern(16, 16, 4));
    // A 16 x 16 DXT1 image with 5 levels (16, 8, 4, 2, 1 pixels) needs 16 + 4 + 1 + 1 + 1 = 23
    // blocks of 8 bytes.
    fixtures::DdsFile d = DdsOf(16, 16, {32, 4, fixtures::FourCC("DXT1"), 0, 0, 0, 0, 0});
    d.mipMaps = 5;
    d.payload = Bytes(8 * (16 + 4 + 1 + 1 + 1), 0x5A);
    fixtures::DdsFile u = DdsOf(16, 16, {32, 0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0});
    // A pitch of 48 equals 16 pixels * 3 bytes, so the rows carry no padding.
    u.pitch = 48;
    u.payload = fixtures::Pattern(16, 16, 3);
    return {
        {"png", kPng, fixtures::EncodePng(s)},
        {"jpg", kJpg, fixtures::EncodeJpeg(16, 16, 3, fixtures::Pattern(16, 16, 3))},
        {"webp", kWebp, fixtures::EncodeWebp(16, 16, 4, fixtures::Pattern(16, 16, 4))},
        {"dds-dxt1", kDds, fixtures::MakeDds(d)},
        {"dds-rgb", kDds, fixtures::MakeDds(u)},
    };
}

}  // namespace

// Every prefix, from 1 byte up to one byte short of the whole file, is decoded. A success must
// give the full width and, except for JPEG, the same pixels as the whole file. A failure must make
// at least one report and leave no pixel data.
TEST(ImageDecoders, TruncatedFilesFailCleanly) {
    for (const Sample& sample : Samples()) {
        Image whole;
        ASSERT_TRUE(Decode(sample.decoder, sample.file, &whole));
        for (size_t cut = 1; cut < sample.file.size(); ++cut) {
            testsupport::ReportRecorder rec;
            // The cut copy lives in a buffer of its own size, so a read past it is caught.
            Bytes part(sample.file.begin(), sample.file.begin() + cut);
            Image img;
            const bool ok = Decode(sample.decoder, part, &img);
            if (ok) {
                // A JPEG cut inside its scan data is finished by the library; other
                // files load only when the cut leaves every pixel (a PNG's end chunk).
                EXPECT_EQ(img.width, 16);
                ASSERT_TRUE(img.data);
                if (std::string(sample.name) != "jpg") {
                    EXPECT_EQ(Pixels(img), Pixels(whole)) << sample.name << " cut " << cut;
                }
            } else {
                EXPECT_GT(rec.Count(), 0u) << sample.name << " cut " << cut;
                EXPECT_FALSE(img.data) << sample.name << " cut " << cut;
            }
        }
    }
}

// Every third byte is set in turn to 0x00, 0xFF and 0x7F. A success must yield pixel data and a
// positive width, and a failure must yield none. Unlike the truncation sweep, the number of
// reports is not checked.
TEST(ImageDecoders, CorruptedFilesFailCleanly) {
    for (const Sample& sample : Samples()) {
        for (size_t at = 0; at < sample.file.size(); at += 3) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F)}) {
                testsupport::ReportRecorder rec;
                Bytes bad = sample.file;
                bad[at] = value;
                Image img;
                if (Decode(sample.decoder, bad, &img)) {
                    ASSERT_TRUE(img.data) << sample.name << " at " << at;
                    EXPECT_GT(img.width, 0);
                } else {
                    EXPECT_FALSE(img.data);
                }
            }
        }
    }
}
