// Combined textures: the factory's choice of class by the "_pc" companion, loading
// and uploading both images once, drawing them combined on channels 0 and 1, the
// sizes and settings of a texture element, and binding misuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <png.h>

#include "AtlasFixtures.h"
#include "Core/ResourceFactory.h"
#include "ImageFixtures.h"
#include "Render/CombinedTexture.h"
#include "Render/ImageInfoTable.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::CombinedTexture;
using Render::Texture;
namespace Table = Render::ImageInfoTable;

namespace {

// The image information table is cleared before and after each test, so that a table left behind
// cannot choose the texture class in another test.
class CombinedTextureTest : public atlastest::FileDrawingTest {
protected:
    void SetUp() override {
        atlastest::FileDrawingTest::SetUp();
        Table::Clear();
    }
    void TearDown() override {
        Table::Clear();
        atlastest::FileDrawingTest::TearDown();
    }

    // A 4 x 4 PNG of one opaque colour.
    void WritePng(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        fixtures::PngPicture picture;
        picture.width = 4;
        picture.height = 4;
        picture.colorType = PNG_COLOR_TYPE_RGBA;
        // 16 pixels of 4 bytes each, so rows holds 64 bytes for the 4 x 4 picture.
        for (int i = 0; i < 16; ++i) {
            picture.rows.insert(picture.rows.end(), {r, g, b, 255});
        }
        fixtures::WriteFile(P(name), fixtures::EncodePng(picture));
    }

    CombinedTexture* AsCombined(const Texture::HardPtr& tex) {
        // Null when the factory made a plain texture.
        return dynamic_cast<CombinedTexture*>(tex.get());
    }
};

}  // namespace

TEST_F(CombinedTextureTest, TheFactoryMakesACombinedTextureWhenTheCompanionExists) {
    WritePng("pic.png", 1, 2, 3);
    // With no pic_pc file on disk yet, the factory makes a plain texture.
    const Texture::HardPtr plain(resourceFactory->CreateTexture(P("pic.png")));
    EXPECT_EQ(plain->GetKind(), Render::BindableKind::Texture);

    WritePng("pic_pc.png", 1, 2, 3);
    const Texture::HardPtr combined(resourceFactory->CreateTexture(P("pic.png")));
    ASSERT_NE(AsCombined(combined), nullptr);
    EXPECT_EQ(combined->GetKind(), Render::BindableKind::CombinedTexture);
    EXPECT_EQ(combined->path, P("pic.png"));
    // The companion path is the main path with _pc added and without the extension.
    EXPECT_EQ(AsCombined(combined)->companionPath, P("pic_pc"));
    EXPECT_TRUE(combined->GetName().empty());

    // Once the image information table is read, it alone decides.
    Render::ImageInfo info;
    // The table now has an entry for other_pc alone. That makes other.jpg combined with no file on
    // disk, and pic.png plain although pic_pc.png exists.
    info.formats = Render::FORMAT_JPG;
    Table::Replace({{P("other_pc"), info}}, true);
    EXPECT_EQ(Texture::HardPtr(resourceFactory->CreateTexture(P("other.jpg")))->GetKind(),
              Render::BindableKind::CombinedTexture);
    EXPECT_EQ(Texture::HardPtr(resourceFactory->CreateTexture(P("pic.png")))->GetKind(),
              Render::BindableKind::Texture);
}

TEST_F(CombinedTextureTest, BothImagesLoadOnceAndDrawCombined) {
    WritePng("pic.png", 100, 50, 200);
    WritePng("pic_pc.png", 60, 123, 10);
    const Texture::HardPtr tex(resourceFactory->CreateTexture(P("pic.png")));
    CombinedTexture* combined = AsCombined(tex);
    ASSERT_NE(combined, nullptr);
    tex->textureID = "pic";
    // Earlier warnings are drained so that the check after drawing sees only warnings from the
    // bind and draw.
    testsupport::LogRecorder::Instance().Take(Log::WARN);

    // The second round shows that a texture unloaded by EndUse loads and draws again.
    for (int round = 0; round < 2; ++round) {
        tex->BeginUse(ResourceLoadMode::Sync);
        ASSERT_TRUE(tex->IsLoaded());
        EXPECT_TRUE(combined->GetMain()->IsLoaded());
        EXPECT_TRUE(combined->GetCompanion()->IsLoaded());
        EXPECT_EQ(tex->GetWidth(), 4);
        // Two 4 x 4 images of 4 bytes per texel: 2 * 64 = 128 bytes on the device.
        EXPECT_EQ(Device().GetTextureMemory(), 2u * 4 * 4 * 4);
        // 148 + 32 + 2 * (148 + 64) = 604; after EndUse 476, so exactly the two images' 64 pixel
        // bytes each are released.
        EXPECT_EQ(tex->GetMemoryInUse(), 148 + 32 + 2 * (148 + 4 * 4 * 4));

        Background(Color(0, 0, 0, 255));
        // Drawn at (2, 2), the 4 x 4 texture covers pixels 2 to 5, so (6, 6) keeps the background.
        tex->Draw(IPoint(2, 2));
        EXPECT_EQ(Device().GetDrawMode(), ShaderType::AddBiased);
        // Both images and the bias: 100 + 60 - 123, 50 + 123 - 123, 200 + 10 - 123.
        ExpectRgb(3, 3, 37, 50, 87);
        ExpectRgb(5, 5, 37, 50, 87);
        ExpectRgb(6, 6, 0, 0, 0);
        // Nothing was decoded, uploaded or counted again by the bind.
        EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());
        EXPECT_EQ(Device().GetTextureMemory(), 2u * 4 * 4 * 4);

        tex->EndUse(ResourceLoadMode::Sync);
        EXPECT_FALSE(tex->IsLoaded());
        EXPECT_FALSE(combined->GetMain()->IsLoaded());
        EXPECT_FALSE(combined->GetCompanion()->IsLoaded());
        EXPECT_EQ(Device().GetTextureMemory(), 0u);
        EXPECT_EQ(tex->GetMemoryInUse(), 148 + 32 + 2 * 148);
    }

    EXPECT_FALSE(tex->IsTransparentAt(4, 4));
    EXPECT_TRUE(tex->IsTransparentAt(5, 0));
}

TEST_F(CombinedTextureTest, ATextureElementSetsTheCombinedTextureOnly) {
    WritePng("pic.png", 10, 20, 30);
    WritePng("pic_pc.png", 10, 20, 30);
    std::string xml = "<Resources><S basePath='" + dir_ +
                      "'><texture id='pic' path='pic.png' filter='NEAREST' prescale='0.5'/>"
                      "</S></Resources>";
    rapidxml::xml_document<> doc;
    doc.parse<0>(&xml[0]);
    const Texture::HardPtr tex(
        Texture::CreateFromXml(doc.first_node("Resources")->first_node()->first_node()));
    CombinedTexture* combined = AsCombined(tex);
    ASSERT_NE(combined, nullptr);
    // The NEAREST filter goes to the combined texture only; its main and companion images stay
    // linear.
    EXPECT_EQ(tex->GetFilter(), Render::TextureFilter::Nearest);
    EXPECT_EQ(combined->GetMain()->GetFilter(), Render::TextureFilter::Linear);
    EXPECT_EQ(combined->GetCompanion()->GetFilter(), Render::TextureFilter::Linear);
    // Half size from the image information, the main image's own size once loaded.
    EXPECT_EQ(tex->GetWidth(), 2);
    tex->BeginUse(ResourceLoadMode::Sync);
    EXPECT_EQ(tex->GetWidth(), 4);
    EXPECT_EQ(tex->GetHeight(), 4);
    // Once the images are loaded, the prescale factor reads 1.
    EXPECT_FLOAT_EQ(tex->GetPrescaleX(), 1.0f);
    tex->EndUse(ResourceLoadMode::Sync);
}

TEST_F(CombinedTextureTest, MisuseIsReportedAndTheTextureStillDraws) {
    WritePng("pic.png", 100, 50, 200);
    WritePng("pic_pc.png", 60, 123, 10);
    const Texture::HardPtr tex(resourceFactory->CreateTexture(P("pic.png")));
    tex->textureID = "pic";
    testsupport::ReportRecorder rec;
    // Giving a combined texture an image directly is reported once, from the combined texture's
    // header.
    tex->SetImage(Render::Image());
    ASSERT_EQ(rec.Count(), 1);
    EXPECT_EQ(rec.Last().message, "false");
    EXPECT_EQ(rec.Last().file, "include/Render/CombinedTexture.h");

    // Bound without a use, on the wrong channel, with draw flags: reported, loaded
    // once, and bound to channels 0 and 1.
    testsupport::LogRecorder::Instance().Take(Log::WARN);
    // The recorder is cleared so that the count of two covers the bind alone.
    rec.Clear();
    tex->Bind(1, 2);
    EXPECT_EQ(rec.Count(), 2);
    EXPECT_THAT(
        testsupport::LogRecorder::Instance().Take(Log::WARN),
        testing::Contains("Bind without BeginUse texture path=" + P("pic.png") + ", id=pic"));
    EXPECT_TRUE(tex->IsLoaded());
    EXPECT_EQ(Device().GetDrawMode(), ShaderType::AddBiased);
    Background(Color(0, 0, 0, 255));
    tex->DrawRect(FRect(0, 8, 0, 8), FRect(0, 1, 0, 1));
    ExpectRgb(4, 4, 37, 50, 87);
    // The bind already loaded both images, so the draw logs no further warning.
    EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::WARN).empty());
    tex->EndUse(ResourceLoadMode::Sync);
}
