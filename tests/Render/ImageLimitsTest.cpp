// Pictures whose headers claim more than the loader accepts are refused before
// their pixels are allocated, by every decoder; a JPEG of too many scans is
// refused; a truncated JPEG still loads with its warning.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "IO/MemoryStream.h"
#include "ImageFixtures.h"
#include "ImageLoader/ImageDecoders.h"
#include "Render/Image.h"
#include "Render/ImageLoader.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using fixtures::Bytes;
using Render::Image;
using Render::ImageInfo;
using Render::ImageLoader;

namespace {

using LimitsDecoder = std::function<bool(IO::InputStream&, const std::string&, Image*, ImageInfo*)>;

// Wraps the bytes in a memory stream and decodes them under the name "huge", which is why every
// expected message ends in "huge (w x h)"; the tests pass an info only for their header-only
// reads.
bool DecodeBytes(const LimitsDecoder& decoder, const Bytes& file, Image* image, ImageInfo* info) {
    boost::intrusive_ptr<IO::MemoryStream> stream(
        new IO::MemoryStream(file.data(), uint32_t(file.size())));
    return decoder(*stream, "huge", image, info);
}

// Big-endian, the byte order of PNG header fields and CRCs.
void PutBe32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Little-endian over the given number of bytes; 3 fits the 24-bit canvas fields of a WebP VP8X
// chunk.
void PutLe(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// A 1 x 1 PNG whose header then claims width x height (its CRC made right again).
Bytes PngClaiming(uint32_t width, uint32_t height) {
    fixtures::PngPicture picture;
    picture.width = 1;
    picture.height = 1;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.rows = {1, 2, 3};
    Bytes png = fixtures::EncodePng(picture);
    // After the 8-byte signature the IHDR chunk has its length at 8, its type at 12, the width at
    // 16 and the height at 20.
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    // The CRC covers the 4-byte type and the 13 data bytes, 17 bytes from offset 12, and sits
    // right after them at 29, so the header stays valid and the decoder can refuse the file on its
    // size alone.
    PutBe32(png, 29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// An 8 x 8 JPEG whose frame header then claims width x height.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
    Bytes jpg = fixtures::EncodeJpeg(8, 8, 3, fixtures::Pattern(8, 8, 3));
    // Starts after the start-of-image marker and looks for the baseline frame marker FF C0; after
    // its two length bytes and one precision byte, the height is at i + 5 and the width at i + 7.
    // The bound i + 9 < size keeps i + 8 in range, and without a match the JPEG comes back
    // unchanged.
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            jpg[i + 5] = uint8_t(height >> 8);
            jpg[i + 6] = uint8_t(height);
            jpg[i + 7] = uint8_t(width >> 8);
            jpg[i + 8] = uint8_t(width);
            break;
        }
    }
    return jpg;
}

// A WebP file of its extended header alone, claiming a canvas of width x height.
Bytes WebpClaiming(uint32_t width, uint32_t height) {
    // 30 bytes: the RIFF tag and size, WEBP, the VP8X tag and its size, four flag bytes left zero
    // at 20, then the canvas sides as 24-bit fields.
    Bytes webp(30, 0);
    const char* tags[] = {"RIFF", "WEBP", "VP8X"};
    const size_t at[] = {0, 8, 12};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c) {
            webp[at[i] + size_t(c)] = uint8_t(tags[i][c]);
        }
    }
    PutLe(webp, 4, 22, 4);   // RIFF size: the rest of the file
    PutLe(webp, 16, 10, 4);  // VP8X chunk size
    // The sides are stored minus one, so 40000 is written as 39999.
    PutLe(webp, 24, width - 1, 3);
    PutLe(webp, 27, height - 1, 3);
    return webp;
}

// The JPEG with its last scan written `copies` more times.
Bytes WithRepeatedLastScan(const Bytes& jpg, int copies) {
    size_t lastScan = 0;
    size_t i = 2;
    // Walks the segments after start of image; i + 4 <= size keeps the two length bytes readable,
    // and stray bytes between segments are skipped one at a time.
    while (i + 4 <= jpg.size()) {
        if (jpg[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = jpg[i + 1];
        if (marker == 0xD9) {
            break;
        }
        const size_t length = size_t(jpg[i + 2]) << 8 | jpg[i + 3];
        // A start-of-scan segment: its start is remembered, its header skipped by its length, and
        // then its entropy-coded data is run through.
        if (marker == 0xDA) {
            lastScan = i;
            i += 2 + length;
            // Entropy-coded data runs to the next marker that is no stuffed byte
            // and no restart marker.
            while (i + 1 < jpg.size() && !(jpg[i] == 0xFF && jpg[i + 1] != 0 &&
                                           (jpg[i + 1] < 0xD0 || jpg[i + 1] > 0xD7))) {
                ++i;
            }
            continue;
        }
        // Other segments are skipped by their length, which counts its own two bytes but not the
        // marker.
        i += 2 + length;
    }
    // end is the end-of-image marker's position, so [lastScan, end) is the last scan from its
    // marker to the end of its data, and each copy goes in just before end of image.
    const size_t end = i;
    Bytes out(jpg.begin(), jpg.begin() + long(end));
    for (int n = 0; n < copies; ++n) {
        out.insert(out.end(), jpg.begin() + long(lastScan), jpg.begin() + long(end));
    }
    out.insert(out.end(), jpg.begin() + long(end), jpg.end());
    return out;
}

// An uncompressed RGBA DDS header claiming width x height, without pixels.
Bytes DdsClaiming(uint32_t width, uint32_t height) {
    // Only the 128-byte header with a pitch of 80000; the decoder has to refuse on the claimed
    // sides without any pixel data present.
    fixtures::DdsFile dds;
    dds.width = width;
    dds.height = height;
    dds.pitch = width * 4;
    const uint32_t format[8] = {32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
    std::copy(format, format + 8, dds.format);
    return fixtures::MakeDds(dds);
}

// The default largest side for the test, whatever a device said before.
class ImageLimitsTest : public ::testing::Test {
protected:
    // The largest side is set to 0, which the next test reads back as the default; draining both
    // log levels leaves later Take calls with only this test's lines.
    void SetUp() override {
        saved_ = ImageLoader::GetLargestSide();
        ImageLoader::SetLargestSide(0);
        testsupport::LogRecorder::Instance().Take(Log::ERROR);
        testsupport::LogRecorder::Instance().Take(Log::WARN);
    }
    // Puts back whatever a device or an earlier test had set, so other tests keep their limit.
    void TearDown() override { ImageLoader::SetLargestSide(saved_); }
    int saved_ = 0;
};

}  // namespace

TEST_F(ImageLimitsTest, HugeHeadersAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        LimitsDecoder decoder;
        Bytes file;
        std::string message;
    } cases[] = {
        {"PNG 65535 x 65535", Render::Decoders::PNG, PngClaiming(65535, 65535),
         "ImageLoader::LoadPNG: image too large - huge (65535 x 65535)"},
        {"PNG 20000 x 20000", Render::Decoders::PNG, PngClaiming(20000, 20000),
         "ImageLoader::LoadPNG: image too large - huge (20000 x 20000)"},
        {"JPEG 65500 x 65500", Render::Decoders::JPG, JpegClaiming(65500, 65500),
         "ImageLoader::LoadJPG: image too large - huge (65500 x 65500)"},
        {"WebP 40000 x 40000", Render::Decoders::WEBP, WebpClaiming(40000, 40000),
         "ImageLoader::LoadWEBP: image too large - huge (40000 x 40000)"},
        {"DDS 20000 x 20000", Render::Decoders::DDS, DdsClaiming(20000, 20000),
         "ImageLoader::LoadDDS: image too large - huge (20000 x 20000)"},
        {"PVRTC 65535 x 65535", Render::Decoders::PVRTC,
         fixtures::MakePvr(65535, 65535, 0x18, 0, Bytes(64, 0)),
         "ImageLoader::LoadPVRTC: image too large - huge (65535 x 65535)"},
    };
    // The PVRTC file holds only 64 bytes of data, yet the expected message is the size one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each file goes through a full decode and a header-only read; both must fail with the
        // same message and leave the image unallocated with width 0.
        for (bool headerOnly : {false, true}) {
            testsupport::ReportRecorder rec;
            Image image;
            ImageInfo info;
            EXPECT_FALSE(DecodeBytes(c.decoder, c.file, &image, headerOnly ? &info : nullptr));
            EXPECT_TRUE(rec.HasMessage(c.message)) << rec.Last().message;
            EXPECT_FALSE(image.data);
            EXPECT_EQ(image.width, 0);
        }
    }
    // A JPEG pair is refused on its colour picture.
    testsupport::ReportRecorder rec;
    // Only the colour picture claims the huge size; the alpha is a valid 8 x 8 grey JPEG, and the
    // message names the colour stream "c".
    const Bytes color = JpegClaiming(65500, 65500);
    const Bytes alpha = fixtures::EncodeJpeg(8, 8, 1, fixtures::Pattern(8, 8, 1));
    boost::intrusive_ptr<IO::MemoryStream> colorStream(
        new IO::MemoryStream(color.data(), uint32_t(color.size())));
    boost::intrusive_ptr<IO::MemoryStream> alphaStream(
        new IO::MemoryStream(alpha.data(), uint32_t(alpha.size())));
    Image pair;
    EXPECT_FALSE(Render::Decoders::JPGPair(*colorStream, "c", *alphaStream, "a", &pair));
    EXPECT_TRUE(
        rec.HasMessage("ImageLoader::LoadJPGWithMask: image too large - c (65500 x 65500)"));
    EXPECT_FALSE(pair.data);
}

TEST_F(ImageLimitsTest, TheLargestSideCanBeSetAndRestored) {
    // After SetUp set 0, the largest side reads back as the default.
    EXPECT_EQ(ImageLoader::GetLargestSide(), ImageLoader::kDefaultLargestSide);
    // 16384 x 16384 is exactly the pixel limit; one more row is beyond it.
    EXPECT_TRUE(ImageLoader::SizeAllowed(16384, 16384));
    EXPECT_FALSE(ImageLoader::SizeAllowed(16385, 1));
    // With a side of 32768 the pixel total still stops at 16384 * 16384 = 268435456: 32768 x 8192
    // is exactly that, and 32768 x 8193 is 32768 pixels more.
    ImageLoader::SetLargestSide(32768);
    EXPECT_TRUE(ImageLoader::SizeAllowed(32768, 8192));
    EXPECT_FALSE(ImageLoader::SizeAllowed(32768, 8193));

    // A side of 4 refuses a 5 x 1 grey PNG and accepts a 4 x 1 one.
    ImageLoader::SetLargestSide(4);
    fixtures::PngPicture picture;
    picture.width = 5;
    picture.height = 1;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.rows = {1, 2, 3, 4, 5};
    const Bytes wide = fixtures::EncodePng(picture);
    // The same picture one pixel narrower: width 4 and the last grey byte dropped.
    picture.width = 4;
    picture.rows.pop_back();
    const Bytes fits = fixtures::EncodePng(picture);
    testsupport::ReportRecorder rec;
    Image image;
    EXPECT_FALSE(DecodeBytes(Render::Decoders::PNG, wide, &image, nullptr));
    EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPNG: image too large - huge (5 x 1)"));
    EXPECT_TRUE(DecodeBytes(Render::Decoders::PNG, fits, &image, nullptr));
    EXPECT_EQ(image.width, 4);
}

TEST_F(ImageLimitsTest, JpegScansAreCappedAndTruncatedFilesStillLoad) {
    // A 16 x 16 grey progressive JPEG, the base for the repeated scans below.
    const Bytes progressive =
        fixtures::EncodeJpeg(16, 16, 1, fixtures::Pattern(16, 16, 1), 90, true);
    Image image;
    ASSERT_TRUE(DecodeBytes(Render::Decoders::JPG, progressive, &image, nullptr));
    EXPECT_EQ(image.width, 16);

    // Repeated scans are only warned about by the library; a few are decoded, too
    // many are refused.
    {
        // 20 extra copies of the last scan decode with library warnings, which are drained here.
        Image repeated;
        EXPECT_TRUE(DecodeBytes(Render::Decoders::JPG, WithRepeatedLastScan(progressive, 20),
                                &repeated, nullptr));
        EXPECT_EQ(repeated.width, 16);
        testsupport::LogRecorder::Instance().Take(Log::WARN);
    }
    {
        // 600 extra copies pass the 500-scan cap: the decode is reported as an error under "huge",
        // and exactly one error line, the library's own message, is logged.
        testsupport::ReportRecorder rec;
        Image refused;
        EXPECT_FALSE(DecodeBytes(Render::Decoders::JPG, WithRepeatedLastScan(progressive, 600),
                                 &refused, nullptr));
        EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadJPG: error while decoding - huge"));
        EXPECT_FALSE(refused.data);
        const std::vector<std::string> errors =
            testsupport::LogRecorder::Instance().Take(Log::ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0],
                  "Error while reading jpg: 'Progressive JPEG image has more than 500 scans'");
        testsupport::LogRecorder::Instance().Take(Log::WARN);
    }

    // A file cut short decodes with the library's warning.
    const Bytes whole = fixtures::EncodeJpeg(64, 64, 3, fixtures::Pattern(64, 64, 3));
    // Half of a 64 x 64 JPEG: the header is whole, so the width is still 64, and the missing data
    // only brings the library's warning.
    const Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    Image truncated;
    EXPECT_TRUE(DecodeBytes(Render::Decoders::JPG, cut, &truncated, nullptr));
    EXPECT_EQ(truncated.width, 64);
    const std::vector<std::string> warnings = testsupport::LogRecorder::Instance().Take(Log::WARN);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "Warning while reading jpg: 'Premature end of JPEG file'");
}

namespace {
class ImageLimitsOnDeviceTest : public fixtures::GLTest {};
}  // namespace

// With the fixture's device bound, the largest side equals that device's maximum texture size,
// which must be positive.
TEST_F(ImageLimitsOnDeviceTest, TheBoundDeviceGivesTheLargestSide) {
    ASSERT_GT(Device().GetMaxTextureSize(), 0);
    EXPECT_EQ(ImageLoader::GetLargestSide(), Device().GetMaxTextureSize());
}
