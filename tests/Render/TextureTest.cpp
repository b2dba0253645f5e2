// Textures as resources: the texture element of resource descriptions, sizes and
// texture-coordinate scaling, loading a real image file through the loader,
// opacity masks built or read for it, and the hit test.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

#include <GLES2/gl2.h>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceManager.h"
#include "ImageFixtures.h"
#include "Render/ImageInfoTable.h"
#include "Render/Texture.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::Texture;
namespace Table = Render::ImageInfoTable;

namespace {

// Each test gets GLTest's device and folder plus an empty image information table, cleared on both
// sides so that sizes registered by one test's texture elements cannot be found by another.
class TextureTest : public fixtures::GLTest {
protected:
    void SetUp() override {
        fixtures::GLTest::SetUp();
        Table::Clear();
    }
    void TearDown() override {
        Table::Clear();
        fixtures::GLTest::TearDown();
    }

    // The first texture element of a "Resources" document, parsed in place.
    Texture::HardPtr FromXml(const std::string& xml) {
        // rapidxml parses in place and its nodes point into the buffer, so the text lives in a
        // member that stays valid until the next call; the pushed zero ends the string for the
        // parser.
        text_.assign(xml.begin(), xml.end());
        text_.push_back('\0');
        doc_.clear();
        doc_.parse<0>(text_.data());
        // There are no null checks: the text must hold a Resources element whose first child is a
        // section holding the texture element. Only the texture element is passed on, yet the
        // cases below show the section's basePath and prescale taking effect.
        Xml::Element* section = doc_.first_node("Resources")->first_node();
        return Texture::HardPtr(Texture::CreateFromXml(section->first_node()));
    }

    // An RGBA PNG of the test's own; alpha rows from the top.
    void WriteRgbaPng(const std::string& name, int w, int h, const std::vector<uint8_t>& alpha) {
        fixtures::PngPicture picture;
        picture.width = w;
        picture.height = h;
        picture.colorType = PNG_COLOR_TYPE_RGBA;
        // Texel i gets red i * 10, green 100, blue 200 and alpha[i], row by row from the top. So
        // alpha needs w * h entries, and red fits in a byte only up to 26 texels.
        for (int i = 0; i < w * h; ++i) {
            picture.rows.insert(picture.rows.end(), {uint8_t(i * 10), 100, 200, alpha[size_t(i)]});
        }
        fixtures::WriteFile(P(name), fixtures::EncodePng(picture));
    }

    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};

// Exposes the GPU rectangle, as a padded upload would set it.
class PaddedTexture : public Texture {
public:
    // The sizes are narrowed to int16_t to fit the fields they set.
    PaddedTexture(int bitmapWidth, int bitmapHeight, int rectWidth, int rectHeight) {
        _bitmap_width = int16_t(bitmapWidth);
        _bitmap_height = int16_t(bitmapHeight);
        _rect_width = int16_t(rectWidth);
        _rect_height = int16_t(rectHeight);
    }
};

}  // namespace

TEST_F(TextureTest, TextureElementAttributes) {
    struct Case {
        const char* section;
        const char* element;
        const char* id;
        const char* path;
        uint8_t filter;
        uint8_t pixelType;
        bool dither;
        float prescaleX, prescaleY;
        int alphaLimit;
        int width, height;
    } cases[] = {
        {"<S basePath='gfx'>", "<texture id='a' path='a.png' width='8' height='4' png=''/>", "a",
         "gfx/a.png", 1, 0, true, 1.0f, 1.0f, 0, 8, 4},
        // Only the exact "NEAREST" picks nearest filtering.
        {"<S>", "<texture id='b' path='b' filter='NEAREST' width='8' height='4' png=''/>", "b", "b",
         0, 0, true, 1.0f, 1.0f, 0, 8, 4},
        {"<S>", "<texture id='c' path='c' filter='nearest' width='8' height='4' png=''/>", "c", "c",
         1, 0, true, 1.0f, 1.0f, 0, 8, 4},
        // A trailing minus turns dithering off.
        {"<S>", "<texture id='d' path='d' pixelType='4444-' width='8' height='4' png=''/>", "d",
         "d", 1, EnginePixelType::RGBA4444, false, 1.0f, 1.0f, 0, 8, 4},
        {"<S>", "<texture id='e' path='e' pixelType='4444' width='8' height='4' png=''/>", "e", "e",
         1, EnginePixelType::RGBA4444, true, 1.0f, 1.0f, 0, 8, 4},
        // The section's prescale, overridden in x only.
        {"<S prescale='0.5'>", "<texture id='f' path='f' width='1024' height='512' png=''/>", "f",
         "f", 1, 0, true, 0.5f, 0.5f, 0, 512, 256},
        {"<S prescale='0.5'>",
         "<texture id='g' path='g' prescale_x='2' width='10' height='10' png=''/>", "g", "g", 1, 0,
         true, 2.0f, 0.5f, 0, 20, 5},
        {"<S prescale='0.5'>",
         "<texture id='h' path='h' prescale='0.25' width='8' height='8' png=''/>", "h", "h", 1, 0,
         true, 0.25f, 0.25f, 0, 2, 2},
        // The alpha limit is kept in 8 bits.
        {"<S>", "<texture id='i' path='i' alphaLimit='300' width='8' height='4' png=''/>", "i", "i",
         1, 0, true, 1.0f, 1.0f, 44, 8, 4},
    };
    // The table is cleared per case because every element here carries sizes and a format
    // attribute, which register image information.
    for (const Case& c : cases) {
        Table::Clear();
        const Texture::HardPtr tex =
            FromXml(std::string("<Resources>") + c.section + c.element + "</S></Resources>");
        ASSERT_TRUE(tex) << c.element;
        EXPECT_EQ(tex->GetName(), c.id) << c.element;
        EXPECT_EQ(tex->path, c.path) << c.element;
        // Filter 1 is the default. Only the exact upper-case 'NEAREST' gives 0, so the lower-case
        // case keeps 1.
        EXPECT_EQ(tex->GetFilter(), c.filter) << c.element;
        // Every element marks its filtering as changed, whether or not it names a filter.
        EXPECT_TRUE(tex->_filteringChanged) << c.element;
        EXPECT_EQ(tex->pixelType, c.pixelType) << c.element;
        EXPECT_EQ(tex->IsDithered(), c.dither) << c.element;
        EXPECT_EQ(tex->GetPrescaleX(), c.prescaleX) << c.element;
        EXPECT_EQ(tex->GetPrescaleY(), c.prescaleY) << c.element;
        // 300 kept in 8 bits is 300 - 256 = 44.
        EXPECT_EQ(tex->alphaLimit, c.alphaLimit) << c.element;
        // The size is the attribute times the prescale: 1024 * 0.5 = 512 for f; 10 * 2 = 20 wide
        // and 10 * 0.5 = 5 high for g; 8 * 0.25 = 2 for h.
        EXPECT_EQ(tex->GetWidth(), c.width) << c.element;
        EXPECT_EQ(tex->GetHeight(), c.height) << c.element;
        // This device pads nothing, so no texture coordinate needs scaling.
        EXPECT_EQ(tex->GetRectWidth(), c.width) << c.element;
        EXPECT_FALSE(tex->NeedsUvScale()) << c.element;
        // Parsing uploads nothing. The memory in use is 148 before any load, and loads add their
        // texel bytes to it.
        EXPECT_FALSE(tex->IsLoaded());
        EXPECT_EQ(tex->GetMemoryInUse(), 148);
    }
}

// Only elements with both width and height register anything. Each format attribute adds its
// suffix to the key: pngHD gives t/heroHD, and ddsHD2x gives t/heroHD@2x. The base key drops the
// path's extension, as do _pa and _pb, while _pc keeps it. Every key of one element holds the
// union of all its formats, for example PNG | JPG under t/hero, t/hero_pa and t/hero_pb.
TEST_F(TextureTest, InlineSizesRegisterImageInformationUnderTheKeysTheirAttributesName) {
    struct Case {
        const char* attributes;
        std::vector<std::pair<std::string, uint8_t>> registered;  // key, format bits
        std::vector<std::string> absent;
    } cases[] = {
        {"width='16' height='8' pngHD='x'",
         {{"t/hero"
           "HD",
           Render::FORMAT_PNG}},
         {"t/hero", "t/hero@2x"}},
        {"width='16' pngHD='x'", {}, {"t/hero", "t/heroHD"}},
        {"width='16' height='8' png='' jpg_pa='' jpg_pb=''",
         {{"t/hero", Render::FORMAT_PNG | Render::FORMAT_JPG},
          {"t/hero_pa", Render::FORMAT_PNG | Render::FORMAT_JPG},
          {"t/hero_pb", Render::FORMAT_PNG | Render::FORMAT_JPG}},
         {"t/heroHD"}},
        // Companion keys follow the full path as written, extension included.
        {"width='16' height='8' webp_pc='' ddsHD2x=''",
         {{"t/hero.png_pc", Render::FORMAT_WEBP | Render::FORMAT_DDS},
          {"t/heroHD@2x", Render::FORMAT_WEBP | Render::FORMAT_DDS}},
         {"t/hero"}},
        {"width='16' height='8' jpg_pcHD2x='' pvrtc2x=''",
         {{"t/hero.png_pcHD@2x", Render::FORMAT_JPG | Render::FORMAT_PVRTC},
          {"t/hero@2x", Render::FORMAT_JPG | Render::FORMAT_PVRTC}},
         {}},
    };
    for (const Case& c : cases) {
        Table::Clear();
        const std::string xml = std::string("<Resources><S basePath='t'><texture id='x' ") +
                                "path='hero.png' " + c.attributes + "/></S></Resources>";
        // The texture itself is dropped; only what parsing put in the table is checked.
        FromXml(xml);
        for (const auto& entry : c.registered) {
            Render::ImageInfo info;
            ASSERT_TRUE(Table::Lookup(entry.first, 0, &info)) << c.attributes << " " << entry.first;
            EXPECT_EQ(info.formats, entry.second) << c.attributes << " " << entry.first;
            EXPECT_EQ(info.width, 16);
            EXPECT_EQ(info.height, 8);
            // The sizes come from attributes alone, so no alpha is known and hasAlpha stays false.
            EXPECT_FALSE(info.hasAlpha);
        }
        for (const std::string& key : c.absent) {
            EXPECT_FALSE(Table::Lookup(key, 0)) << c.attributes << " " << key;
        }
    }
}

TEST_F(TextureTest, MalformedElementsAreReportedAndStillGiveTextures) {
    testsupport::ReportRecorder rec;
    // A null element gives no texture and reports its failed check, whose text is "false".
    EXPECT_EQ(Texture::CreateFromXml(nullptr), nullptr);
    EXPECT_TRUE(rec.HasMessage("false"));
    rec.Clear();
    // An element with neither path nor id still becomes a texture; each gap is reported under its
    // check's text.
    const Texture::HardPtr tex =
        FromXml("<Resources><S><texture width='2' height='2' png=''/></S></Resources>");
    ASSERT_TRUE(tex);
    EXPECT_TRUE(rec.HasMessage("!tex->path.empty()"));
    EXPECT_TRUE(rec.HasMessage("!tex->textureID.empty()"));
}

TEST_F(TextureTest, CreateTextureKeepsThePathAsGiven) {
    // The path is kept verbatim, extension included, and no name is set, since no id was given.
    const Texture::HardPtr tex(resourceFactory->CreateTexture("ui/button.png"));
    EXPECT_EQ(tex->path, "ui/button.png");
    EXPECT_EQ(tex->GetKind(), Render::BindableKind::Texture);
    EXPECT_TRUE(tex->GetName().empty());
    EXPECT_FALSE(tex->IsLoaded());
}

TEST_F(TextureTest, UvScalingMapsIntoThePaddedRectangle) {
    // A 100 x 60 bitmap inside a 128 x 64 GPU rectangle, so the sizes differ and coordinates need
    // scaling.
    PaddedTexture tex(100, 60, 128, 64);
    ASSERT_TRUE(tex.NeedsUvScale());
    FRect rect(1, 2, 3, 4);
    FRect uv(0, 1, 0.5f, 1);
    // Only uv moves, each coordinate times bitmap over rect: x by 100/128 = 0.78125 and y by 60/64
    // = 0.9375, so yStart 0.5 becomes 0.46875. The rect passed with it is left as it was.
    tex.ScaleUvRect2(rect, uv);
    EXPECT_FLOAT_EQ(uv.xEnd, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(uv.yStart, 0.5f * 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(uv.yEnd, 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(rect.xStart, 1);
    EXPECT_FLOAT_EQ(rect.yEnd, 4);
    FPoint point(1, 1);
    tex.ScaleUvPoint(point);
    EXPECT_FLOAT_EQ(point.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(point.y, 60.0f / 64.0f);
}

TEST_F(TextureTest, LoadsItsImageFileThroughTheLoaderAndHitTestsItsMask) {
    // Top row: transparent, opaque, opaque, transparent; bottom row: opaque at 0.
    WriteRgbaPng("sprite.png", 4, 2, {0, 255, 255, 0, 255, 0, 0, 0});
    // basePath is the test folder, so the path resolves to the file just written. The element
    // gives no sizes, so width and height come from the file. alphaLimit 128 asks for a mask.
    const Texture::HardPtr tex = FromXml("<Resources><S basePath='" + dir_ +
                                         "'><texture id='sprite' path='sprite.png' "
                                         "alphaLimit='128'/></S></Resources>");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetWidth(), 4);
    EXPECT_EQ(tex->GetHeight(), 2);
    tex->BeginUse(ResourceLoadMode::Sync);
    ASSERT_TRUE(tex->IsLoaded());
    EXPECT_FALSE(tex->IsEmpty());
    // 4 x 2 RGBA8888 texels add 4 * 2 * 4 = 32 bytes to the 148.
    EXPECT_EQ(tex->GetMemoryInUse(), 148 + 4 * 2 * 4);
    const std::vector<uint8_t> texels = testsupport::ReadTexels(tex->GetHandle(), 4, 2);
    // Row 0 of the texture is the image's bottom row.
    EXPECT_EQ(std::vector<int>(texels.begin(), texels.begin() + 4),
              (std::vector<int>{40, 100, 200, 255}));
    // Byte 19 is the alpha of texel 0 in texture row 1, which is the image's top row, where alpha
    // is 0.
    EXPECT_EQ(texels[4 * 4 + 3], 0);

    ASSERT_NE(tex->GetMask(), nullptr);
    struct Case {
        int x, y;
        bool transparent;
    } cases[] = {
        {0, 0, false}, {1, 0, true}, {0, 1, true},  {1, 1, false}, {2, 1, false},
        {3, 1, true},  {4, 2, true}, {-1, 0, true}, {0, 3, true},
    };
    // y counts from the image bottom: (0, 0) is bottom-left with alpha 255, (0, 1) is top-left
    // with alpha 0. Points outside 0..3 by 0..1, such as (4, 2), (-1, 0) and (0, 3), read as
    // transparent, and HitTest is always the opposite.
    for (const Case& c : cases) {
        EXPECT_EQ(tex->IsTransparentAt(c.x, c.y), c.transparent) << c.x << "," << c.y;
        EXPECT_EQ(tex->HitTest(c.x, c.y), !c.transparent) << c.x << "," << c.y;
    }
    // Without an alpha limit the mask is not asked: all of the rectangle counts,
    // its far edges included.
    tex->alphaLimit = 0;
    // With alphaLimit 0, any point from 0 to width and 0 to height inclusive counts: (4, 2) is
    // inside, (5, 2) is not.
    EXPECT_FALSE(tex->IsTransparentAt(1, 0));
    EXPECT_FALSE(tex->IsTransparentAt(4, 2));
    EXPECT_TRUE(tex->IsTransparentAt(5, 2));

    // Unloading drops the mask with the GPU texture; the sizes stay.
    tex->EndUse(ResourceLoadMode::Sync);
    // One BeginUse was matched, so the GPU texture goes and the mask with it.
    EXPECT_EQ(tex->GetMask(), nullptr);
    EXPECT_EQ(tex->GetWidth(), 4);
}

TEST_F(TextureTest, MaskFilesBesideTheImageWinOverTheAlpha) {
    // Both texels are opaque, so any transparency can come only from a mask file.
    WriteRgbaPng("heroHD@2x.png", 2, 1, {255, 255});
    // The mask named like the image, and one without the resolution suffix, which
    // is preferred: its only run is at column 1.
    fixtures::WriteFile(P("heroHD@2x.mask"), {'M', 'A', 'S', 'K', 2, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    fixtures::WriteFile(P("hero.mask"), {'M', 'A', 'S', 'K', 2, 0, 1, 0, 1, 0, 1, 0, 1, 0});
    Texture tex;
    tex.alphaLimit = 1;
    // The path is given without extension and the .png beside it is loaded. alphaLimit 1 makes the
    // load look for a mask.
    tex.LoadImage(P("heroHD@2x"));
    ASSERT_NE(tex.GetMask(), nullptr);
    // Column 0 reads as transparent although its alpha is 255, so the mask file decides, not the
    // image.
    EXPECT_TRUE(tex.IsTransparentAt(0, 0));
    EXPECT_FALSE(tex.IsTransparentAt(1, 0));

    // Without the alpha limit no mask is made or read.
    Texture plain;
    // Even without a mask, the image's sizes are still read.
    plain.LoadImageWithoutMask(P("heroHD@2x"));
    EXPECT_EQ(plain.GetMask(), nullptr);
    EXPECT_EQ(plain.GetWidth(), 2);
}

TEST_F(TextureTest, AnImageWithoutAlphaCannotGiveAMask) {
    fixtures::PngPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    picture.rows = fixtures::Pattern(2, 2, 3);
    fixtures::WriteFile(P("flat.png"), fixtures::EncodePng(picture));
    testsupport::ReportRecorder rec;
    Texture tex;
    tex.alphaLimit = 10;
    // The RGB file has no alpha, so the mask that alphaLimit 10 asks for cannot be built; the load
    // reports it and keeps going.
    tex.LoadImage(P("flat"));
    EXPECT_TRUE(rec.HasMessage("There is no alpha channel in texture"));
    EXPECT_EQ(tex.GetMask(), nullptr);
    // With no mask, a point inside the image counts as opaque.
    EXPECT_FALSE(tex.IsTransparentAt(1, 1));
}

TEST_F(TextureTest, ImagesAreConvertedToTheRequestedLayoutBeforeUpload) {
    WriteRgbaPng("small.png", 2, 2, {255, 0, 255, 0});
    Texture tex;
    tex.pixelType = EnginePixelType::RGBA4444;
    tex.SetDither(false);
    // The image is converted to two-byte RGBA4444 as it loads, before any upload.
    tex.LoadImage(P("small"));
    // The path is stored as passed, with no extension added.
    EXPECT_EQ(tex.path, P("small"));
    EXPECT_EQ(tex.image.pixelType, EnginePixelType::RGBA4444);
    EXPECT_EQ(tex.image.components, 2);
    tex.BeginUse(ResourceLoadMode::Sync);
    // 2 x 2 texels at 2 bytes each add 8 bytes to the 148.
    EXPECT_EQ(tex.GetMemoryInUse(), 148 + 2 * 2 * 2);
    const std::vector<uint8_t> texels = testsupport::ReadTexels(tex.GetHandle(), 2, 2);
    // The read back gives 4 bytes per texel. Texels 0 and 1 carry alpha 255 and 0, the values of
    // columns 0 and 1 in both rows, so row order does not matter here.
    EXPECT_EQ(texels[3], 255);
    EXPECT_EQ(texels[7], 0);
    tex.EndUse(ResourceLoadMode::Sync);

    // SetImage takes an image from memory the same way, without a mask.
    Texture fromMemory;
    fromMemory.pixelType = EnginePixelType::RGB565;
    fromMemory.alphaLimit = 5;
    // SetImage converts to the texture's RGB565 and builds no mask, although alphaLimit is 5.
    fromMemory.SetImage(tex.image.data ? tex.image : [] {
        Render::Image image(3, 1);
        image.pixelType = EnginePixelType::RGBA8888;
        image.components = 4;
        image.data = Render::Image::Allocate(12, true);
        return image;
    }());
    EXPECT_EQ(fromMemory.image.pixelType, EnginePixelType::RGB565);
    EXPECT_EQ(fromMemory.GetWidth(), 3);
    EXPECT_EQ(fromMemory.GetMask(), nullptr);
}

TEST_F(TextureTest, BackgroundLoadDecodesOnAWorkerAndABindWaitsForIt) {
    AsyncWorkingQueue::Instance().Start(0);
    WriteRgbaPng("late.png", 2, 1, {255, 255});
    Texture::HardPtr tex(resourceFactory->CreateTexture(P("late.png")));
    tex->textureID = "late";
    // An async begin leaves decoding to a worker, so the texture reports that it is still loading.
    tex->BeginUse(ResourceLoadMode::Async);
    EXPECT_TRUE(tex->IsLoading());
    // Warnings logged so far are drained, so that the check after the bind sees only the bind's
    // own.
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    tex->Bind(0, 0);
    // The use was begun: the bind finishes the load without a warning.
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());
    EXPECT_TRUE(tex->IsLoaded());
    // The bind waited for the load but added no use; the count is still the one from BeginUse.
    EXPECT_EQ(tex->GetUseCount(), 1);
    EXPECT_EQ(Device().GetCurrentTexture(), tex.get());
    GLint bound = 0;
    // GL's own binding is checked as well as the device's record of it.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex->GetHandle());
    EXPECT_EQ(testsupport::ReadTexels(tex->GetHandle(), 2, 1)[3], 255);
    // The device's current texture is cleared before the use ends.
    Device().BindTexture(nullptr, 0, 0);
    tex->EndUse(ResourceLoadMode::Sync);
    // The worker has no work left queued after the load.
    EXPECT_EQ(AsyncWorkingQueue::Instance().HasPending(0), 0);
}

TEST_F(TextureTest, ATextureStillRegisteredAtExitIsReleasedBeforeTheDevice) {
    // The resource manager is built after the render device, so at exit its textures
    // release their GPU objects while the device still exists. The child runs the
    // test afresh (threads of this process do not survive a fork).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The texture is left registered and in use, so its release happens during process exit. Exit
    // code 3 would mean the load gave an empty texture, and a crash while exiting would also fail
    // the expected code 0.
    EXPECT_EXIT(
        {
            WriteRgbaPng("kept.png", 2, 2, {255, 255, 255, 255});
            boost::intrusive_ptr<Texture> tex(resourceFactory->CreateTexture(P("kept.png")));
            tex->textureID = "kept";
            ResourceManager::Instance().Add<Texture>(tex.get());
            tex->BeginUse(ResourceLoadMode::Sync);
            std::exit(tex->IsEmpty() ? 3 : 0);
        },
        testing::ExitedWithCode(0), "");
}
