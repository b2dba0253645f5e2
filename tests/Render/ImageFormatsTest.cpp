// The table of image formats against the loader that reads it: each row's file is
// found by its extension, in the table's order, and decoded; its availability
// attribute gives its bit; bits, extensions and attribute stems are each a row's own.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <set>
#include <string>

#include "ImageFixtures.h"
#include "Render/Image.h"
#include "Render/ImageFormats.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"

using fixtures::Bytes;
using Render::Image;
using Render::ImageFormat;
using Render::ImageInfo;
using Render::ImageLoader;
namespace Formats = Render::ImageFormats;
namespace Table = Render::ImageInfoTable;

namespace {

constexpr int kSide = 8;

// A kSide x kSide picture in the format of the extension, made by the tests'
// encoders. A new format needs its picture here.
Bytes TinyPicture(const std::string& extension) {
    if (extension == ".png") {
        fixtures::PngPicture picture;
        picture.width = picture.height = kSide;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        picture.rows = fixtures::Pattern(kSide, kSide, 3);
        return fixtures::EncodePng(picture);
    }
    if (extension == ".jpg") {
        return fixtures::EncodeJpeg(kSide, kSide, 3, fixtures::Pattern(kSide, kSide, 3));
    }
    if (extension == ".webp") {
        return fixtures::EncodeWebp(kSide, kSide, 4, fixtures::Pattern(kSide, kSide, 4));
    }
    if (extension == ".dds") {
        fixtures::DdsFile dds;
        dds.width = dds.height = kSide;
        dds.pitch = kSide * 4;
        const uint32_t format[8] = {32, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000};
        std::copy(format, format + 8, dds.format);
        dds.payload = fixtures::Pattern(kSide, kSide, 4);
        return fixtures::MakeDds(dds);
    }
    if (extension == ".pvrtc") {
        return fixtures::MakePvr(kSide, kSide, 0x19, 0xff, Bytes(kSide * kSide / 2, 0x33));
    }
    ADD_FAILURE() << "no test picture for " << extension;
    return {};
}

class ImageFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table::Clear();
        dir_ = std::string("fmttest_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Table::Clear();
        std::filesystem::remove_all(dir_);
        std::filesystem::remove("GfxFileInfo.xml");
    }
    std::string P(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

}  // namespace

TEST_F(ImageFormatsTest, EachRowHasABitExtensionAndStemOfItsOwn) {
    std::set<std::string> extensions, stems;
    uint8_t bits = 0;
    for (const ImageFormat& f : Formats::All()) {
        SCOPED_TRACE(f.extension);
        // One bit of the 8-bit record, taken by no other row.
        EXPECT_NE(f.type, Render::IT_NONE);
        EXPECT_EQ(f.type & (f.type - 1), 0);
        EXPECT_EQ(bits & f.type, 0);
        bits |= f.type;
        EXPECT_EQ(f.extension[0], '.');
        EXPECT_TRUE(extensions.insert(f.extension).second);
        EXPECT_TRUE(stems.insert(f.attribute).second);
        EXPECT_NE(f.decode, nullptr);
        EXPECT_EQ(Formats::Find(f.type), &f);
    }
    EXPECT_EQ(Formats::Find(Render::IT_NONE), nullptr);
    // The types the loader names each have their row.
    for (Render::ImageType type :
         {Render::IT_PNG, Render::IT_JPG, Render::IT_WEBP, Render::IT_PVRTC, Render::IT_DDS}) {
        EXPECT_NE(Formats::Find(type), nullptr) << int(type);
    }
}

TEST_F(ImageFormatsTest, EachRowsFileIsFoundByItsExtensionAndDecoded) {
    for (const ImageFormat& f : Formats::All()) {
        SCOPED_TRACE(f.extension);
        const std::string name = P(std::string("tiny_") + f.attribute);
        fixtures::WriteFile(name + f.extension, TinyPicture(f.extension));

        std::string path = name + ".any";
        std::string alpha = "stale";
        EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), f.type);
        EXPECT_EQ(path, name + f.extension);
        EXPECT_EQ(alpha, "");

        Image image;
        ASSERT_TRUE(image.LoadFromFile(name));
        EXPECT_EQ(image.width, kSide);
        EXPECT_EQ(image.height, kSide);
        EXPECT_TRUE(image.data);

        // The header alone gives the size, and the record gets the row's bit.
        Image header;
        Image::ReadInfo(header, name);
        EXPECT_EQ(header.width, kSide);
        EXPECT_EQ(header.height, kSide);
        EXPECT_FALSE(header.data);
        ImageInfo record;
        ASSERT_TRUE(Table::Lookup(name, f.type, &record));
        EXPECT_EQ(record.formats, f.type);
    }
}

TEST_F(ImageFormatsTest, ProbeOrderIsTheTableOrder) {
    const std::vector<ImageFormat>& formats = Formats::All();
    // With every format's file present, each removal hands the choice to the
    // next row.
    for (const ImageFormat& f : formats) {
        fixtures::WriteFile(P("hero") + f.extension, {1});
    }
    for (const ImageFormat& f : formats) {
        std::string path = P("hero");
        std::string alpha;
        EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), f.type) << f.extension;
        std::filesystem::remove(P("hero") + f.extension);
    }
    std::string path = P("hero");
    std::string alpha;
    EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), Render::IT_NONE);

    // The same through the information table, with no file on disk.
    uint8_t later = 0;
    for (const ImageFormat& f : formats) {
        later |= f.type;
    }
    for (const ImageFormat& f : formats) {
        Table::Clear();
        Table::Register(P("ghost"), ImageInfo{later, 1, 1, false});
        later &= uint8_t(~f.type);
        std::string ghost = P("ghost");
        EXPECT_EQ(ImageLoader::SelectImageType(ghost, alpha), f.type) << f.extension;
        EXPECT_EQ(ghost, P("ghost") + f.extension);
    }
}

TEST_F(ImageFormatsTest, EachRowsAttributesGiveItsBit) {
    for (const ImageFormat& f : Formats::All()) {
        SCOPED_TRACE(f.attribute);
        const std::string stem = f.attribute;
        const std::string xml = "<Images><i path='a' " + stem + "=''/><i path='b' " + stem +
                                "_pcHD2x=''/><i path='c' " + stem + "_pc=''/></Images>";
        fixtures::WriteFile("GfxFileInfo.xml", Bytes(xml.begin(), xml.end()));
        ImageLoader::ReadGfxFileInfo();
        ImageInfo record;
        ASSERT_TRUE(Table::Lookup("a", 0, &record));
        EXPECT_EQ(record.formats, f.type);
        std::string path = "a";
        std::string alpha;
        EXPECT_EQ(ImageLoader::SelectImageType(path, alpha), f.type);
        EXPECT_EQ(path, std::string("a") + f.extension);
        // Every variant attribute gives the bit; the companion key its own record.
        ASSERT_TRUE(Table::Lookup("c_pc", 0, &record));
        EXPECT_EQ(record.formats, f.type);
        EXPECT_FALSE(Table::Lookup("c", 0));
        // "_pc" resolution variants register keys only for pair formats (JPEG).
        EXPECT_EQ(Table::Lookup("b_pcHD@2x", f.type), f.decodePair != nullptr);
    }
}
