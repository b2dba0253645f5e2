// Image paths that climb out of the game's folder by way of empty components are
// refused on every route that reads a picture by name: the loader itself, a
// texture description, a cube face, a sheet and a streaming animation's atlas.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/ResourceManager.h"
#include "File/Path.h"
#include "ImageFixtures.h"
#include "Render/AnimationDataProvider.h"
#include "Render/CubeTexture.h"
#include "Render/Image.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Render/Sheet.h"
#include "Render/Texture.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

namespace {

// A picture one folder above the working directory (the root the virtual file
// system serves), and paths that reach it from the test's folder.
class PathEscapeTest : public fixtures::GLTest {
protected:
    void SetUp() override {
        fixtures::GLTest::SetUp();
        Render::ImageInfoTable::Clear();
        canary_ = "escape_canary_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        canaryFile_ = std::filesystem::current_path().parent_path() / (canary_ + ".png");
        fixtures::PngPicture picture;
        picture.width = 3;
        picture.height = 2;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        picture.rows = fixtures::Pattern(3, 2, 3);
        fixtures::WriteFile(canaryFile_.string(), fixtures::EncodePng(picture));
        std::filesystem::create_directories(P("a/b"));
    }
    void TearDown() override {
        ResourceManager::Instance().RemoveAll();
        Render::ImageInfoTable::Clear();
        std::filesystem::remove(canaryFile_);
        fixtures::GLTest::TearDown();
    }

    // Each one names the canary (without extension); the host resolves each to
    // "../" + canary from the working directory.
    std::vector<std::string> EscapingNames() const {
        std::string chain = P("a");
        for (int i = 0; i < 100; ++i) {
            chain += "/b/..";
        }
        return {
            P("a//../../../") + canary_,
            P("a/.//../../../") + canary_,
            "./../" + canary_,
            P("a/b/../../../../") + canary_,
            P("a/b///..///..///../../") + canary_,
            P("a/") + "/../../../" + canary_,
            chain + "//../../../" + canary_,
        };
    }

    std::string canary_;
    std::filesystem::path canaryFile_;
};

TEST_F(PathEscapeTest, TheLoaderRefusesEveryEscape) {
    for (const std::string& name : EscapingNames()) {
        SCOPED_TRACE(name);
        testsupport::ReportRecorder rec;
        Render::Image direct;
        EXPECT_FALSE(Render::ImageLoader::LoadPNG(&direct, name + ".png"));
        EXPECT_TRUE(rec.HasMessage("ImageLoader::LoadPNG: file not found - " + name + ".png"));
        EXPECT_FALSE(direct.data);

        std::string path = name;
        std::string alpha;
        EXPECT_EQ(Render::ImageLoader::SelectImageType(path, alpha), Render::IT_NONE);
        Render::Image byName;
        EXPECT_FALSE(byName.LoadFromFile(name));
        EXPECT_TRUE(rec.HasMessage("ImageType not found for file: " + name));
        EXPECT_FALSE(byName.data);
        EXPECT_TRUE(rec.HasTitle("Path must not be out of root directory"));
    }
    // The same folder, named without the escape, is still read.
    Render::Image inside;
    fixtures::WriteFile(P("a/b/in.png"),
                        fixtures::EncodePng({2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}, {}, {}}));
    EXPECT_TRUE(inside.LoadFromFile(P("a//b/./in")));
    EXPECT_EQ(inside.width, 2);
}

TEST_F(PathEscapeTest, TextureDescriptionsCubeFacesAndSheetsRefuseEveryEscape) {
    for (const std::string& name : EscapingNames()) {
        SCOPED_TRACE(name);
        testsupport::ReportRecorder rec;
        testsupport::LogRecorder::Instance().Take(Log::ERROR);

        // <texture path=...>: the header is never read.
        std::string xml = "<Resources><S><texture id='t' path='" + name + ".png'/></S></Resources>";
        std::vector<char> text(xml.begin(), xml.end());
        text.push_back('\0');
        rapidxml::xml_document<> doc;
        doc.parse<0>(text.data());
        Render::Texture::HardPtr texture(Render::Texture::CreateFromXml(
            doc.first_node("Resources")->first_node()->first_node()));
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetWidth(), 0);
        EXPECT_FALSE(Render::ImageInfoTable::Lookup(Path::RemoveExtension(name), 0));

        // A cube face.
        boost::intrusive_ptr<Render::CubeTexture> cube(new Render::CubeTexture());
        cube->SetFacePath(Render::CubeTexture::NegX, name + ".png");
        cube->BeginUse(ResourceLoadMode::Sync);
        EXPECT_EQ(Device().GetTextureMemory(), 0u);
        cube->EndUse(ResourceLoadMode::Sync);

        // A sheet over the picture: its atlas has no size.
        const std::string frames = "<Frames/>";
        fixtures::WriteFile(P("frames.xml"), fixtures::Bytes(frames.begin(), frames.end()));
        Render::Sheet::HardPtr sheet(Render::Sheet::Create(P("frames.xml"), name + ".png", "",
                                                           EnginePixelType::Default, true, 0));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->GetAtlas());
        EXPECT_EQ(sheet->GetAtlas()->GetWidth(), 0);
        ResourceManager::Instance().RemoveAll();

        // A streaming animation's atlas.
        Render::SheetDataProvider provider(name);
        provider.Open();
        EXPECT_FALSE(provider.IsOpen());

        EXPECT_TRUE(rec.HasTitle("Path must not be out of root directory"));
        EXPECT_TRUE(rec.HasMessage("ImageType not found for file: " + name));
        const std::vector<std::string> errors =
            testsupport::LogRecorder::Instance().Take(Log::ERROR);
        EXPECT_NE(std::find(errors.begin(), errors.end(), "Image file " + name + ".* not found"),
                  errors.end());
    }
}

}  // namespace
