// Pixel-type names, pixel conversions and vertical flips of in-memory images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PixelType.h"
#include "Render/Image.h"
#include "Support/ReportRecorder.h"

namespace {

// Builds an image whose buffer is exactly bytes.size() bytes, copied from bytes. Width and height
// are narrowed to uint16_t. Nothing ties the byte count to w*h*components, so tests can declare a
// layout that disagrees with the buffer, and dataSize is left unset.
Render::Image MakeImage(int w, int h, uint8_t type, int components,
                        const std::vector<uint8_t>& bytes) {
    Render::Image img{uint16_t(w), uint16_t(h)};
    img.pixelType = type;
    img.components = uint8_t(components);
    img.data = Render::Image::Allocate(bytes.size());
    std::memcpy(img.data.get(), bytes.data(), bytes.size());
    return img;
}

// Reads the i-th 16-bit pixel at byte offset i*2 in native byte order. memcpy keeps the read valid
// at any alignment.
uint16_t Pixel16(const Render::Image& img, int i) {
    uint16_t v;
    std::memcpy(&v, img.data.get() + i * 2, 2);
    return v;
}

// Copies the first n bytes of the buffer. n must not exceed what the buffer holds.
std::vector<uint8_t> FirstBytes(const Render::Image& img, size_t n) {
    return std::vector<uint8_t>(img.data.get(), img.data.get() + n);
}

}  // namespace

TEST(PixelType, FromStringNames) {
    struct Case {
        const char* text;
        uint8_t type;
    } cases[] = {{"dxt5", 11}, {"DXT5", 11},   {"GRAY-ALPHA", 8},       {"8888", 1}, {"888", 4},
                 {"565", 5},   {"DeFault", 0}, {"rgba-pvrtc-2bpp", 14}, {"ETC1", 16}};
    // Names match regardless of letter case ("dxt5" and "DXT5" both give 11, and "DeFault" gives
    // 0). Hyphenated names and packed digit layouts such as "8888" are accepted as well.
    for (const Case& c : cases) {
        EXPECT_EQ(EnginePixelType::FromString(c.text), c.type) << c.text;
    }
    EXPECT_TRUE(EnginePixelType::IsCompressed(EnginePixelType::DXT1));
    EXPECT_TRUE(EnginePixelType::IsCompressed(EnginePixelType::ETC1));
    EXPECT_FALSE(EnginePixelType::IsCompressed(EnginePixelType::GrayAlpha));
    // The raw value 17 must not count as compressed.
    EXPECT_FALSE(EnginePixelType::IsCompressed(17));
}

TEST(PixelType, UnknownOrNullNameFailsTheCheck) {
    // The recorder captures each report raised while it lives. Count, Last and Clear inspect and
    // reset what it holds.
    testsupport::ReportRecorder rec;
    EXPECT_EQ(EnginePixelType::FromString("rgba"), 0);
    // A null name returns 0 like an unknown one. Each refusal files one report, hence two in
    // total, the last with message "false".
    EXPECT_EQ(EnginePixelType::FromString(static_cast<const char*>(nullptr)), 0);
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_EQ(rec.Last().message, "false");
    // Packed layouts are digits only and matched exactly.
    rec.Clear();
    EXPECT_EQ(EnginePixelType::FromString(" 8888"), 0);
    // A leading space is enough to refuse the name, with exactly one report.
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(ImageConvert, SixteenBitLayoutsTakeTheTopBits) {
    // Each channel keeps its top four bits: 10>>4 = 0, 20>>4 = 1, 30>>4 = 1. Alpha is 0xF because
    // the source has none, which packs to 0x011F. components becomes 2, the bytes per pixel.
    Render::Image a = MakeImage(1, 1, EnginePixelType::RGB888, 3, {10, 20, 30});
    a.Convert(EnginePixelType::RGBA4444);
    EXPECT_EQ(a.components, 2);
    EXPECT_EQ(a.pixelType, EnginePixelType::RGBA4444);
    EXPECT_EQ(Pixel16(a, 0), 0x011F);

    Render::Image b = MakeImage(1, 1, EnginePixelType::RGBA8888, 4, {255, 255, 255, 127});
    b.hasAlpha = true;
    // Alpha 127 is below 128, so the one alpha bit is 0. Three 5-bit channels of 31 and A = 0 pack
    // to 0xFFFE, and hasAlpha stays set.
    b.Convert(EnginePixelType::RGBA5551);
    EXPECT_EQ(Pixel16(b, 0), 0xFFFE);
    EXPECT_TRUE(b.hasAlpha);

    Render::Image c = MakeImage(2, 1, EnginePixelType::RGB888, 3, {255, 0, 0, 8, 4, 8});
    // {255,0,0} gives 0xF800. {8,4,8} gives R 8>>3 = 1, G 4>>2 = 1 and B 8>>3 = 1, so 0x0800 |
    // 0x0020 | 0x0001 = 0x0821.
    c.Convert(EnginePixelType::RGB565);
    EXPECT_EQ(Pixel16(c, 0), 0xF800);
    EXPECT_EQ(Pixel16(c, 1), 0x0821);
}

TEST(ImageConvert, WhiteDithersToWhite) {
    for (uint8_t target :
         {EnginePixelType::RGB565, EnginePixelType::RGBA4444, EnginePixelType::RGBA5551}) {
        Render::Image img =
            MakeImage(5, 3, EnginePixelType::RGB888, 3, std::vector<uint8_t>(5 * 3 * 3, 255));
        // The true argument turns on dithering. Every all-255 pixel must still come out 0xFFFF for
        // each target, so the spread error may not move saturated channels.
        img.Convert(target, true);
        for (int i = 0; i < 15; ++i) {
            ASSERT_EQ(Pixel16(img, i), 0xFFFF) << int(target) << " pixel " << i;
        }
    }
}

TEST(ImageConvert, DitherSpreadsTheErrorOfAMidGrey) {
    // A flat grey between two 4-bit levels must come out as a mix of both levels
    // whose mean stays close to the source value.
    const int w = 16, h = 16;
    Render::Image img =
        MakeImage(w, h, EnginePixelType::RGB888, 3, std::vector<uint8_t>(w * h * 3, 120));
    img.Convert(EnginePixelType::RGBA4444, true);
    int low = 0, high = 0;
    double sum = 0;
    for (int i = 0; i < w * h; ++i) {
        // The top nibble of a 4444 pixel is red, and times 17 maps it back to 8 bits: 7 gives 119
        // and 8 gives 136. 120 lies between, so both levels must appear with a mean within 4 of
        // 120.
        const int r = Pixel16(img, i) >> 12;
        low += r == 7;
        high += r == 8;
        sum += r * 17;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(high, 0);
    EXPECT_NEAR(sum / (w * h), 120.0, 4.0);
}

TEST(ImageConvert, ChannelPicks) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    Render::Image gray = MakeImage(2, 1, EnginePixelType::RGBA8888, 4, rgba);
    // Gray takes the first byte of each pixel, not a weighted mix, so the pixels give 1 and 5.
    gray.Convert(EnginePixelType::Gray);
    EXPECT_EQ(gray.components, 1);
    EXPECT_EQ(FirstBytes(gray, 2), (std::vector<uint8_t>{1, 5}));

    Render::Image alpha = MakeImage(2, 1, EnginePixelType::RGBA8888, 4, rgba);
    alpha.Convert(EnginePixelType::Alpha);
    EXPECT_EQ(FirstBytes(alpha, 2), (std::vector<uint8_t>{4, 8}));

    Render::Image ga = MakeImage(2, 1, EnginePixelType::RGBA8888, 4, rgba);
    ga.Convert(EnginePixelType::GrayAlpha);
    EXPECT_EQ(FirstBytes(ga, 4), (std::vector<uint8_t>{1, 4, 5, 8}));

    Render::Image rgb = MakeImage(2, 1, EnginePixelType::RGBA8888, 4, rgba);
    rgb.Convert(EnginePixelType::RGB888);
    EXPECT_EQ(rgb.components, 3);
    EXPECT_EQ(FirstBytes(rgb, 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
    // Going back to four components fills alpha with 255.
    rgb.Convert(EnginePixelType::RGBA8888);
    EXPECT_EQ(FirstBytes(rgb, 8), (std::vector<uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));

    Render::Image g2 = MakeImage(2, 1, EnginePixelType::Gray, 1, {9, 10});
    g2.Convert(EnginePixelType::GrayAlpha);
    EXPECT_EQ(FirstBytes(g2, 4), (std::vector<uint8_t>{9, 255, 10, 255}));

    Render::Image a2g = MakeImage(2, 1, EnginePixelType::Alpha, 1, {9, 10});
    const uint8_t* before = a2g.data.get();
    // Alpha to Gray is a one-byte-per-pixel relabel. The type changes, but the same buffer and
    // bytes are kept.
    a2g.Convert(EnginePixelType::Gray);
    EXPECT_EQ(a2g.pixelType, EnginePixelType::Gray);
    EXPECT_EQ(a2g.data.get(), before);
    EXPECT_EQ(FirstBytes(a2g, 2), (std::vector<uint8_t>{9, 10}));
}

TEST(ImageConvert, RefusedConversionsLeaveTheImage) {
    testsupport::ReportRecorder rec;
    Render::Image img = MakeImage(1, 1, EnginePixelType::Gray, 1, {7});
    // Gray to RGBA8888 is refused with a "false" report, and the type is left as it was.
    img.Convert(EnginePixelType::RGBA8888);
    EXPECT_TRUE(rec.HasMessage("false"));
    EXPECT_EQ(img.pixelType, EnginePixelType::Gray);

    rec.Clear();
    // A compressed target is reported as an unknown type and the image is not touched.
    img.Convert(EnginePixelType::DXT1);
    EXPECT_TRUE(rec.HasMessage("Unknown pixelType"));
    EXPECT_EQ(img.pixelType, EnginePixelType::Gray);

    // Compressed images, the default target and the same type do nothing.
    rec.Clear();
    Render::Image dxt(4, 4);
    dxt.pixelType = EnginePixelType::DXT1;
    // A compressed source, the Default target and the current type each return without a report,
    // so the count stays 0.
    dxt.Convert(EnginePixelType::RGBA8888);
    img.Convert(EnginePixelType::Default);
    img.Convert(EnginePixelType::Gray);
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_EQ(dxt.pixelType, EnginePixelType::DXT1);
}

TEST(ImageConvert, ComponentCountThatIsTooSmallIsNotReadPastTheBuffer) {
    testsupport::ReportRecorder rec;
    Render::Image img = MakeImage(2, 1, EnginePixelType::RGB888, 2, {1, 2, 3, 4});
    // With components 2 the RGB888 path reports "components == 3" and stops. The 4-byte buffer is
    // never read as two 3-byte pixels.
    img.Convert(EnginePixelType::RGBA8888);
    EXPECT_TRUE(rec.HasMessage("components == 3"));
    EXPECT_EQ(img.pixelType, EnginePixelType::RGB888);

    // Straight RGB565 checks its source with checks of its own.
    rec.Clear();
    img.Convert(EnginePixelType::RGB565);
    EXPECT_TRUE(rec.HasMessage("components == 4 || components == 3"));
    // The RGB565 path files only its own report, not the general one as well.
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(img.pixelType, EnginePixelType::RGB888);
    rec.Clear();
    Render::Image gray = MakeImage(1, 1, EnginePixelType::Gray, 1, {1});
    // Gray is refused by the RGB565 path's source-type check.
    gray.Convert(EnginePixelType::RGB565);
    EXPECT_TRUE(rec.HasMessage(
        "pixelType == EnginePixelType::RGBA8888 || pixelType == EnginePixelType::RGB888"));
    EXPECT_EQ(gray.pixelType, EnginePixelType::Gray);

    // A larger count is reported and the conversion goes on.
    rec.Clear();
    Render::Image wide = MakeImage(1, 1, EnginePixelType::RGB888, 4, {1, 2, 3, 0});
    // A count above 3 is only reported, and the conversion to Gray is still carried out.
    wide.Convert(EnginePixelType::Gray);
    EXPECT_TRUE(rec.HasMessage("components == 3"));
    EXPECT_EQ(wide.pixelType, EnginePixelType::Gray);
}

TEST(ImageConvert, EmptyImageOnlyChangesItsLayout) {
    Render::Image img(0, 5);
    img.pixelType = EnginePixelType::RGBA8888;
    img.components = 4;
    // Zero width means no buffer exists. Convert still updates components and type, and data stays
    // null.
    img.Convert(EnginePixelType::RGB565);
    EXPECT_EQ(img.components, 2);
    EXPECT_EQ(img.pixelType, EnginePixelType::RGB565);
    EXPECT_FALSE(img.data);
}

TEST(ImageConvert, CopiesKeepTheirPixels) {
    Render::Image a = MakeImage(2, 1, EnginePixelType::RGBA8888, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    // A copy shares the buffer pointer. Converting and flipping b must leave a's bytes as they
    // were.
    Render::Image b = a;
    EXPECT_EQ(a.data.get(), b.data.get());
    b.Convert(EnginePixelType::RGB565);
    b.Flip();
    EXPECT_EQ(FirstBytes(a, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    Render::Image c = a;
    c.Flip();
    // Releasing c drops only c's pointer, and a keeps its buffer.
    c.ReleaseData();
    EXPECT_FALSE(c.data);
    EXPECT_TRUE(a.data);
}

TEST(ImageFlip, RowsAreExchanged) {
    Render::Image img = MakeImage(2, 3, EnginePixelType::RGB888, 3,
                                  {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    // Three rows of 6 bytes: rows 0 and 2 trade places and the middle row stays.
    img.Flip();
    EXPECT_EQ(FirstBytes(img, 18),
              (std::vector<uint8_t>{2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(ImageFlip, DxtBlocksAreMirrored) {
    // DXT1, 4 x 8: two block rows are exchanged and each block's index rows reversed.
    std::vector<uint8_t> dxt1 = {0xA0, 0xA1, 0xA2, 0xA3, 0x10, 0x11, 0x12, 0x13,
                                 0xB0, 0xB1, 0xB2, 0xB3, 0x20, 0x21, 0x22, 0x23};
    Render::Image a = MakeImage(4, 8, EnginePixelType::DXT1, 0, dxt1);
    // MakeImage leaves dataSize unset, so each DXT case sets it to the buffer length.
    a.dataSize = 16;
    // Each 8-byte DXT1 block keeps its 4 colour bytes and reverses its 4 index bytes, one per
    // texel row. The two blocks also trade places.
    a.Flip();
    EXPECT_EQ(FirstBytes(a, 16),
              (std::vector<uint8_t>{0xB0, 0xB1, 0xB2, 0xB3, 0x23, 0x22, 0x21, 0x20, 0xA0, 0xA1,
                                    0xA2, 0xA3, 0x13, 0x12, 0x11, 0x10}));

    // DXT3, 4 x 4: alpha rows of 16 bits and colour index rows reversed.
    std::vector<uint8_t> dxt3 = {0, 1, 2, 3, 4, 5, 6, 7, 0xC0, 0xC1, 0xC2, 0xC3, 8, 9, 10, 11};
    Render::Image b = MakeImage(4, 4, EnginePixelType::DXT3, 0, dxt3);
    b.dataSize = 16;
    // The first 8 bytes hold four 16-bit alpha rows, reversed as pairs. The colour half is flipped
    // as in DXT1.
    b.Flip();
    EXPECT_EQ(FirstBytes(b, 16),
              (std::vector<uint8_t>{6, 7, 4, 5, 2, 3, 0, 1, 0xC0, 0xC1, 0xC2, 0xC3, 11, 10, 9, 8}));

    // DXT5, 4 x 4: the four 12-bit alpha index rows 0x123, 0x456, 0x789, 0xABC.
    const uint64_t rows = 0x123ull | 0x456ull << 12 | 0x789ull << 24 | 0xABCull << 36;
    std::vector<uint8_t> dxt5 = {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 8, 9, 10, 11};
    // The four 12-bit rows are packed little-endian into bytes 2 to 7.
    for (int i = 0; i < 6; ++i) {
        dxt5[2 + i] = uint8_t(rows >> (8 * i));
    }
    Render::Image c = MakeImage(4, 4, EnginePixelType::DXT5, 0, dxt5);
    c.dataSize = 16;
    // Each 12-bit row is four 3-bit indices. The flip reverses the row order, keeps endpoint bytes
    // 0 and 1, and reverses the colour index bytes, so byte 12 becomes 11.
    c.Flip();
    uint64_t flipped = 0;
    for (int i = 0; i < 6; ++i) {
        flipped |= uint64_t(c.data[2 + i]) << (8 * i);
    }
    EXPECT_EQ(flipped, 0xABCull | 0x789ull << 12 | 0x456ull << 24 | 0x123ull << 36);
    EXPECT_EQ(c.data[0], 0xFF);
    EXPECT_EQ(FirstBytes(c, 16)[12], 11);
}

TEST(ImageFlip, DxtLevelsBeyondTheDataAreLeftAlone) {
    // Two levels claimed (8 x 8 and 4 x 4) but only the first level's 32 bytes held.
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i);
    }
    Render::Image img = MakeImage(8, 8, EnginePixelType::DXT1, 0, bytes);
    img.dataSize = 32;
    // Level 0 of 8x8 DXT1 is 2x2 blocks of 8 bytes, which is all 32 bytes, so the second level
    // lies beyond dataSize.
    img.levels = 2;
    // The flip exchanges block-row bytes 0 to 15 with 16 to 31, so byte 16, a colour byte the flip
    // keeps, moves to 0.
    img.Flip();
    EXPECT_EQ(img.data[0], 16);  // block rows exchanged within the held level
}

TEST(ImageFlip, OtherCompressedTypesAreRefused) {
    testsupport::ReportRecorder rec;
    Render::Image img =
        MakeImage(8, 8, EnginePixelType::RGBA_PVRTC_4BPP, 0, std::vector<uint8_t>(32, 1));
    // Flip handles only the DXT layouts among compressed types. PVRTC raises a halt report naming
    // the format instead.
    img.Flip();
    EXPECT_TRUE(rec.HasTitle("Halt occured"));
    EXPECT_TRUE(rec.HasMessage("Unsupported compressed image format!"));
}
