// Sheets: the atlas description (coordinate systems, folder prefix, defaults,
// malformed frames), frames by name and by index, polygon frames, the sheet element
// with its shared atlas texture, sheets made by code, and the use of the atlas.
#include <gtest/gtest.h>

#include <png.h>

#include <string>

#include "Core/ResourceManager.h"
#include "ImageFixtures.h"
#include "Render/ImageInfoTable.h"
#include "Render/Sheet.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::PartialTexture;
using Render::Sheet;
namespace Table = Render::ImageInfoTable;

namespace {

// Every test starts and ends with an empty image info table, so atlas sizes registered by one test
// cannot reach another.
class SheetTest : public fixtures::GLTest {
protected:
    void SetUp() override {
        fixtures::GLTest::SetUp();
        Table::Clear();
    }
    void TearDown() override {
        // Resources are dropped before the table and the base fixture, so an atlas texture
        // registered by one test's Create is not found and shared by the next.
        ResourceManager::Instance().RemoveAll();
        Table::Clear();
        fixtures::GLTest::TearDown();
    }

    // The atlas image's size, known without a file.
    void AtlasInfo(const std::string& name, int w, int h) {
        // Registering the size with the PNG flag lets Sheet::Create learn the atlas dimensions
        // without an image file; the casts wrap sizes above 65535.
        Render::ImageInfo info;
        info.formats = Render::FORMAT_PNG;
        info.width = uint16_t(w);
        info.height = uint16_t(h);
        Table::Register(name, info);
    }
    void Write(const std::string& name, const std::string& text) {
        fixtures::WriteFile(P(name), fixtures::Bytes(text.begin(), text.end()));
    }
    // A sheet made by code over a 256 x 256 atlas from a description text.
    Sheet::HardPtr FromFrames(const std::string& frames) {
        // The size is registered under the path without extension, while the sheet is given
        // "atlas.png"; the tests rely on that pairing.
        AtlasInfo(P("atlas"), 256, 256);
        Write("frames.xml", frames);
        return Sheet::HardPtr(
            Sheet::Create(P("frames.xml"), P("atlas.png"), "", EnginePixelType::Default, true, 0));
    }
    // The sheet of the first element of a section, parsed in place.
    Sheet::HardPtr FromElement(const std::string& section) {
        // rapidxml parses in place and needs a zero-terminated mutable buffer, so the text is
        // copied and terminated here.
        text_.assign(section.begin(), section.end());
        text_.push_back('\0');
        // Clearing frees the nodes of the previous parse before the buffer they pointed into is
        // reused.
        doc_.clear();
        doc_.parse<0>(text_.data());
        // The outer node is the section, such as <S>; its first child is the <sheet> element
        // handed to CreateFromXml, which gives null when path or xml is missing.
        return Sheet::HardPtr(Sheet::CreateFromXml(doc_.first_node()->first_node()));
    }

    // Kept as members because the parsed nodes point into this buffer and must stay valid while
    // the sheet reads them.
    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};

// A 64 x 32 frame at (10, 0) with inner offset (2, 3) in a 70 x 40 frame; the numbers make the
// turned-over values easy to tell apart.
const char* const kFrame =
    "<frame path='f.png' x='10' y='0' width='64' height='32' innerX='2' innerY='3' "
    "frameWidth='70' frameHeight='40'/>";

}  // namespace

// Each case builds a fresh sheet from kFrame. The top-based default, in any letter case, turns y
// into 256 - 0 - 32 = 224 and innerY into frameHeight 40 - height 32 - innerY 3 = 5, while
// "left-bottom" keeps 0 and 3.
TEST_F(SheetTest, TopBasedCoordinatesAreTurnedOverUnlessAnotherSystemIsNamed) {
    struct Case {
        const char* coords;
        int y, innerY;
    } cases[] = {
        {nullptr, 224, 5},
        {"LEFT-TOP", 224, 5},
        {"left-top", 224, 5},
        {"left-bottom", 0, 3},
    };
    for (const Case& c : cases) {
        const std::string root =
            c.coords ? std::string("<Frames coords='") + c.coords + "'>" : std::string("<Frames>");
        const Sheet::HardPtr sheet = FromFrames(root + kFrame + "</Frames>");
        ASSERT_EQ(sheet->GetFrameCount(), 1);
        const Sheet::Item& item = sheet->GetFrames().at("f");
        EXPECT_EQ(item.y, c.y) << (c.coords ? c.coords : "none");
        EXPECT_EQ(item.innerY, c.innerY) << (c.coords ? c.coords : "none");
        EXPECT_EQ(item.x, 10);
        EXPECT_EQ(item.innerX, 2);
        // A frame without alphaLimit gets -1.
        EXPECT_EQ(item.alphaLimit, -1);
        // Clears what this round registered, so the next case is created as after the fixture's
        // teardown.
        ResourceManager::Instance().RemoveAll();
    }
}

// The description's atlasHeight of 128 turns y within 128, giving 96. The texture then scales by
// 256 / 128 = 2 vertically only: y becomes 192, height 64, and x stays 10.
TEST_F(SheetTest, ADescriptionForAnotherAtlasHeightTurnsOverWithinThatHeight) {
    const Sheet::HardPtr sheet =
        FromFrames(std::string("<Frames atlasHeight='128'>") + kFrame + "</Frames>");
    EXPECT_EQ(sheet->GetAtlasHeight(), 128);
    EXPECT_EQ(sheet->GetFrames().at("f").y, 128 - 32);
    // The frame is then brought to the atlas's drawn height.
    const PartialTexture::HardPtr frame(sheet->GetTexture("f"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetY(), 2 * (128 - 32));
    EXPECT_EQ(frame->GetTrimmedHeight(), 64);
    EXPECT_EQ(frame->GetX(), 10);
}

// Frames are keyed by name without extension, so "a.jpg" replaces "a.png". Indexes follow key
// order, and root frameWidth and frameHeight are defaults that a frame may override.
TEST_F(SheetTest, FramesByNameAndByIndexInNameOrder) {
    const Sheet::HardPtr sheet = FromFrames(
        "<Frames frameWidth='8' frameHeight='6'>"
        "<frame path='b.png' x='0' y='0' width='8' height='6' innerX='0' innerY='0'/>"
        "<frame path='a.png' x='10' y='0' width='8' height='6' innerX='0' innerY='0'/>"
        "<frame path='a.jpg' x='20' y='0' width='8' height='6' innerX='0' innerY='0' "
        "frameWidth='9' alphaLimit='40'/>"
        "</Frames>");
    ASSERT_EQ(sheet->GetFrameCount(), 2);
    // The later "a" replaced the earlier one; index 0 is "a" although "b" came first.
    PartialTexture* first = sheet->GetTextureByIndex(0);
    PartialTexture* second = sheet->GetTextureByIndex(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetX(), 20);
    EXPECT_EQ(first->GetFrameWidth(), 9);
    EXPECT_EQ(first->GetFrameAlphaLimit(), 40);
    EXPECT_EQ(second->GetX(), 0);
    EXPECT_EQ(second->GetFrameWidth(), 8);
    EXPECT_EQ(second->GetFrameHeight(), 6);
    EXPECT_TRUE(first->textureID.empty());
    EXPECT_EQ(sheet->GetTextureByIndex(0), first);

    const PartialTexture::HardPtr byName(sheet->GetTexture("a.png"));
    const PartialTexture::HardPtr again(sheet->GetTexture("a"));
    ASSERT_TRUE(byName && again);
    // Each GetTexture call gives a distinct object whose textureID is the name asked for, though
    // all share the sheet's atlas.
    EXPECT_NE(byName, again);
    EXPECT_EQ(byName->textureID, "a.png");
    EXPECT_EQ(again->GetX(), 20);
    EXPECT_EQ(byName->GetAtlas(), sheet->GetAtlas());
    EXPECT_EQ(PartialTexture::HardPtr(sheet->GetTexture("c")), nullptr);
    // The leading "./" is stripped before lookup.
    EXPECT_TRUE(sheet->ContainsTexture("./b.png"));
    EXPECT_FALSE(sheet->ContainsTexture("c"));

    // An index out of range, above or below, reports a failed check and gives null, once per call.
    testsupport::ReportRecorder rec;
    EXPECT_EQ(sheet->GetTextureByIndex(2), nullptr);
    EXPECT_EQ(sheet->GetTextureByIndex(-1), nullptr);
    EXPECT_EQ(rec.Count(), 2);
    EXPECT_TRUE(rec.HasMessage("false"));
}

// The root is never closed. One report carries the parser's message after the file path, and the
// sheet keeps no frames instead of failing.
TEST_F(SheetTest, AMalformedDescriptionIsReportedAndGivesNoFrames) {
    testsupport::ReportRecorder rec;
    const Sheet::HardPtr sheet = FromFrames("\xEF\xBB\xBF<Frames><frame path='a.png'/>");
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message,
              "Invalid sheet description " + P("frames.xml") + ": unexpected end of data");
    EXPECT_EQ(sheet->GetFrameCount(), 0);
}

// The root path "ui" prefixes every frame and the backslash becomes '/'. The frame with a triangle
// child is a polygon, not a texture. The frames missing path or innerY are reported.
TEST_F(SheetTest, FolderPrefixPolygonsAndMalformedFrames) {
    testsupport::ReportRecorder rec;
    const Sheet::HardPtr sheet = FromFrames(
        "<Frames path='ui'>"
        "<frame path='btn.png' x='0' y='0' width='4' height='4' innerX='0' innerY='0' "
        "frameWidth='4' frameHeight='4' prescale_x='0.5'/>"
        "<frame path='icons\\star.png' x='8' y='0' width='10' height='10' innerX='0' "
        "innerY='0' frameWidth='10' frameHeight='10'><triangle>0,0 10,0 0,10</triangle></frame>"
        "<frame x='0' y='0' width='1' height='1' innerX='0' innerY='0'/>"
        "<frame path='gap.png' x='0' y='0' width='1' height='1' innerX='0'/>"
        "<frame path='' x='0' y='0' width='1' height='1' innerX='0' innerY='0'/>"
        "</Frames>");
    EXPECT_TRUE(rec.HasMessage("Invalid sheet description. Attribute 'path' required."));
    EXPECT_TRUE(rec.HasMessage("Attribute 'innerY' doesn't exist"));
    EXPECT_EQ(sheet->GetFrameCount(), 2);

    // The prefixed name is found with or without its extension; the bare name without the prefix
    // is not.
    EXPECT_TRUE(sheet->ContainsTexture("ui/btn"));
    EXPECT_TRUE(sheet->ContainsTexture("ui/btn.png"));
    EXPECT_FALSE(sheet->ContainsTexture("btn"));
    EXPECT_FALSE(sheet->ContainsPolygon("ui/btn"));

    EXPECT_FALSE(sheet->ContainsTexture("ui/icons/star"));
    EXPECT_TRUE(sheet->ContainsPolygon("ui/icons/star.png"));
    // ContainsPolygon strips the extension, but GetPolygon matches only the name without it, so
    // ".png" gives null there.
    ASSERT_NE(sheet->GetPolygon("ui/icons/star"), nullptr);
    EXPECT_EQ(sheet->GetPolygon("ui/icons/star")->GetTriangles().size(), 1u);
    EXPECT_EQ(sheet->GetPolygon("ui/icons/star.png"), nullptr);

    rec.Clear();
    // prescale_x on a frame is reported only when the texture is asked for, and it is ignored: the
    // width stays 4.
    const PartialTexture::HardPtr scaled(sheet->GetTexture("ui/btn"));
    EXPECT_TRUE(rec.HasTitle("Item prescaling not supported"));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetWidth(), 4);
}

// A missing file or a root other than <Frames> gives an empty sheet. A parse error gives an empty
// sheet plus one report.
TEST_F(SheetTest, MissingDescriptionsAndOtherRootsGiveNoFrames) {
    AtlasInfo(P("atlas"), 16, 16);
    const Sheet::HardPtr missing(
        Sheet::Create(P("none.xml"), P("atlas.png"), "", EnginePixelType::Default, true, 0));
    EXPECT_EQ(missing->GetFrameCount(), 0);
    EXPECT_FALSE(missing->ContainsTexture("f"));

    Write("other.xml", std::string("<Atlas>") + kFrame + "</Atlas>");
    const Sheet::HardPtr other(
        Sheet::Create(P("other.xml"), P("atlas.png"), "", EnginePixelType::Default, true, 0));
    EXPECT_EQ(other->GetFrameCount(), 0);

    testsupport::ReportRecorder rec;
    Write("broken.xml", "<Frames><frame path='a.png'</Frames>");
    const Sheet::HardPtr broken(
        Sheet::Create(P("broken.xml"), P("atlas.png"), "", EnginePixelType::Default, true, 0));
    EXPECT_EQ(broken->GetFrameCount(), 0);
    EXPECT_EQ(rec.Count(), 1);
}

// A sheet element needs both path and xml.
TEST_F(SheetTest, TheSheetElementAndItsSharedAtlasTexture) {
    AtlasInfo(P("atlas"), 256, 128);
    Write("frames.xml", std::string("<Frames>") + kFrame + "</Frames>");
    EXPECT_EQ(FromElement("<S><sheet path='" + P("atlas.png") + "'/></S>"), nullptr);
    EXPECT_EQ(FromElement("<S><sheet xml='" + P("frames.xml") + "'/></S>"), nullptr);

    // The "/x/../" path is normalised into the sheet's name. prescale 0.5 applies to x, and
    // prescale_y overrides y, so the 256 x 128 atlas becomes 128 x 32. The alphaLimit is read from
    // the enclosing section.
    const Sheet::HardPtr sheet =
        FromElement("<S alphaLimit='7'><sheet path='" + dir_ + "/x/../atlas.png' xml='" +
                    P("frames.xml") + "' prescale='0.5' prescale_y='0.25' pixelType='4444-'/></S>");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetName(), P("atlas.png"));
    EXPECT_FLOAT_EQ(sheet->GetPrescaleX(), 0.5f);
    EXPECT_FLOAT_EQ(sheet->GetPrescaleY(), 0.25f);
    Render::Texture* atlas = sheet->GetAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Texture>(P("atlas.png")), atlas);
    EXPECT_EQ(atlas->textureID, P("atlas.png"));
    EXPECT_EQ(atlas->GetWidth(), 128);
    EXPECT_EQ(atlas->GetHeight(), 32);
    EXPECT_EQ(atlas->pixelType, EnginePixelType::RGBA4444);
    EXPECT_FALSE(atlas->IsDithered());
    EXPECT_EQ(atlas->alphaLimit, 7);
    EXPECT_EQ(sheet->GetFrameCount(), 1);

    // A second sheet of the same image shares the texture registered first.
    const Sheet::HardPtr twin = FromElement("<S><sheet path='" + P("atlas.png") + "' xml='" +
                                            P("frames.xml") + "' alphaLimit='3'/></S>");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->GetAtlas(), atlas);
    EXPECT_EQ(atlas->alphaLimit, 7);
}

TEST_F(SheetTest, SheetsMadeByCodeFileTheirAtlasIntoTheGroup) {
    // The size is registered under the "/./" form because the image path keeps it: the name stays
    // unnormalised here, unlike through the element.
    AtlasInfo(dir_ + "/fx/./atlas", 32, 32);
    Write("fx.xml", std::string("<Frames>") + kFrame + "</Frames>");
    const std::string image = dir_ + "/fx/./atlas.png";
    const Sheet::HardPtr sheet(
        Sheet::Create(P("fx.xml"), image, "Effects", EnginePixelType::RGB565, false, 9));
    EXPECT_EQ(sheet->GetName(), image);
    Render::Texture* atlas = sheet->GetAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetName(), image);
    EXPECT_EQ(atlas->pixelType, EnginePixelType::RGB565);
    EXPECT_FALSE(atlas->IsDithered());
    EXPECT_EQ(atlas->alphaLimit, 9);
    EXPECT_EQ(atlas->GetWidth(), 32);
    EXPECT_TRUE(ResourceManager::Instance().GetOrCreateGroup("Effects")->Contains(atlas));
    // The frame was turned over within the atlas's 32 rows.
    EXPECT_EQ(sheet->GetFrames().at("f").y, 0);
}

TEST_F(SheetTest, UsingTheSheetUsesItsAtlas) {
    // A real 4 x 4 RGBA file with every byte 200, so the atlas can actually load and get a GL
    // handle.
    fixtures::PngPicture picture;
    picture.width = 4;
    picture.height = 4;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows.assign(4 * 4 * 4, 200);
    fixtures::WriteFile(P("atlas.png"), fixtures::EncodePng(picture));
    Write("frames.xml",
          "<Frames><frame path='f.png' x='0' y='0' width='2' height='2' innerX='0' innerY='0' "
          "frameWidth='2' frameHeight='2'/></Frames>");
    const Sheet::HardPtr sheet(
        Sheet::Create(P("frames.xml"), P("atlas.png"), "", EnginePixelType::Default, true, 0));
    Render::Texture* atlas = sheet->GetAtlas();
    ASSERT_EQ(atlas->GetWidth(), 4);

    // Using the sheet begins one use of the atlas and loads it at once in Sync mode; EndUse brings
    // the count back to 0 and unloads both.
    sheet->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(sheet->IsLoaded());
    EXPECT_TRUE(atlas->IsLoaded());
    EXPECT_EQ(atlas->GetUseCount(), 1);
    EXPECT_NE(atlas->GetHandle(), 0u);
    sheet->EndUse(ResourceLoadMode::Sync);
    EXPECT_FALSE(sheet->IsLoaded());
    EXPECT_FALSE(atlas->IsLoaded());
    EXPECT_EQ(atlas->GetUseCount(), 0);
}
