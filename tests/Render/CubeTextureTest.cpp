// Cube and volume textures: their description elements, cube maps built from six
// named or derived face images and sampled back, and the volume texture's halts.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <png.h>

#include <vector>

#include "ImageFixtures.h"
#include "Render/CubeTexture.h"
#include "Render/VolumeTexture.h"
#include "Support/HeadlessGL.h"
#include "Support/ReportRecorder.h"
#include "TextureFixtures.h"

using Render::CubeTexture;
using Render::VolumeTexture;

namespace {

// Fixture for cube and volume texture tests; the text buffer and document live here because
// rapidxml parses in place and its nodes point into text_, so each Parse call invalidates every
// element returned by the one before.
class CubeTextureTest : public fixtures::GLTest {
protected:
    // Returns the second-level element under the root, e.g. the textureCube inside <Resources><S
    // ...>; both levels must exist or the chained first_node calls dereference null.
    Xml::Element* Parse(const std::string& xml) {
        text_.assign(xml.begin(), xml.end());
        // rapidxml needs a zero-terminated, writable buffer.
        text_.push_back('\0');
        // Drops the nodes of the previous parse before text_ is reused for the new one.
        doc_.clear();
        doc_.parse<0>(text_.data());
        return doc_.first_node("Resources")->first_node()->first_node();
    }

    // A w x h RGB PNG of one colour.
    void WriteFace(const std::string& name, uint8_t r, uint8_t g, uint8_t b, int w = 1, int h = 1) {
        fixtures::PngPicture picture;
        picture.width = w;
        picture.height = h;
        picture.colorType = PNG_COLOR_TYPE_RGB;
        // Pixels are stored as one flat byte run, three bytes each, so a 2 x 2 face gives 12
        // bytes.
        for (int i = 0; i < w * h; ++i) {
            picture.rows.insert(picture.rows.end(), {r, g, b});
        }
        fixtures::WriteFile(P(name), fixtures::EncodePng(picture));
    }

    // Owns the characters the parsed nodes refer to; it must outlive any element Parse returned.
    std::vector<char> text_;
    rapidxml::xml_document<> doc_;
};

// Keeps only the colour channels of a sampled texel so faces can be compared by RGB; needs at
// least three entries.
std::vector<int> Rgb(const std::vector<uint8_t>& rgba) {
    return {rgba[0], rgba[1], rgba[2]};
}

}  // namespace

TEST_F(CubeTextureTest, CubeElements) {
    // Drains errors logged earlier so the later Take sees only this parse's messages.
    testsupport::LogRecorder::Instance().Take(Log::ERROR);
    boost::intrusive_ptr<CubeTexture> faces(CubeTexture::CreateFromXml(
        Parse("<Resources><S basePath='sky'><textureCube id='sky' filter='NEAREST'>"
              "<faces pos_x='east.png' front='f.png' neg_z='down.png'/>"
              "</textureCube></S></Resources>")));
    ASSERT_TRUE(faces);
    EXPECT_EQ(faces->GetName(), "sky");
    EXPECT_TRUE(faces->HasFaces());
    // Face attributes are joined to basePath with a slash: "sky" and "east.png" give
    // "sky/east.png".
    EXPECT_EQ(faces->GetFacePath(CubeTexture::PosX), "sky/east.png");
    EXPECT_EQ(faces->GetFacePath(CubeTexture::NegZ), "sky/down.png");
    // A face with no attribute keeps an empty path.
    EXPECT_EQ(faces->GetFacePath(CubeTexture::NegX), "");
    EXPECT_EQ(faces->GetFilter(), Render::TextureFilter::Nearest);
    // The unknown attribute 'front' is logged and skipped, not treated as a failure.
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR),
              std::vector<std::string>{"Invalid face 'front' for texture 'sky'"});
    EXPECT_EQ(faces->GetKind(), 1);
    // Describing a texture loads nothing, so it stays empty and counts no memory until BeginUse.
    EXPECT_TRUE(faces->IsEmpty());
    EXPECT_EQ(faces->GetMemoryInUse(), 0);

    // A path wins over a face list.
    boost::intrusive_ptr<CubeTexture> path(CubeTexture::CreateFromXml(
        Parse("<Resources><S basePath='sky'><textureCube id='c' path='box.png'>"
              "<faces pos_x='east.png'/></textureCube></S></Resources>")));
    ASSERT_TRUE(path);
    EXPECT_FALSE(path->HasFaces());
    // In path mode the single path sits at index 0 while PosX stays empty, showing the face list
    // was ignored.
    EXPECT_EQ(path->GetFacePath(0), "sky/box.png");
    EXPECT_EQ(path->GetFacePath(CubeTexture::PosX), "");
    // Without a filter attribute the filter is Linear.
    EXPECT_EQ(path->GetFilter(), Render::TextureFilter::Linear);

    testsupport::ReportRecorder rec;
    // An empty path makes creation fail, returning null after an assertion report.
    EXPECT_EQ(CubeTexture::CreateFromXml(
                  Parse("<Resources><S><textureCube id='e' path=''/></S></Resources>")),
              nullptr);
    EXPECT_TRUE(rec.HasMessage("false"));
}

TEST_F(CubeTextureTest, VolumeElementsAndTheirHalts) {
    boost::intrusive_ptr<VolumeTexture> volume(VolumeTexture::CreateFromXml(
        Parse("<Resources><S basePath='cubes'><texture3D id='v' path='a.png'/></S></Resources>")));
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetName(), "v");
    // Unlike cube faces, the volume path is basePath and path run together with no separator:
    // "cubes" and "a.png" give "cubesa.png".
    EXPECT_EQ(volume->GetPath(), "cubesa.png");
    EXPECT_EQ(volume->GetKind(), 2);
    EXPECT_EQ(volume->GetMemoryInUse(), 0);

    // Bind and BeginUse only raise reports; the texture stays empty and EndUse after them still
    // has to be accepted.
    testsupport::ReportRecorder rec;
    volume->Bind(0, 0);
    EXPECT_TRUE(rec.HasMessage("Not yet implemented"));
    // Cleared so the next check sees BeginUse's own report, not Bind's.
    rec.Clear();
    volume->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(rec.HasMessage("Not yet implemented"));
    EXPECT_TRUE(volume->IsEmpty());
    volume->EndUse(ResourceLoadMode::Sync);
    // A null element yields null rather than a crash.
    EXPECT_EQ(VolumeTexture::CreateFromXml(nullptr), nullptr);
}

TEST_F(CubeTextureTest, BasePathCubeSamplesEachFace) {
    // Each face gets a distinct colour so a sample along one axis identifies which file landed on
    // which face.
    WriteFace("box_x_pos.png", 255, 0, 0);
    WriteFace("box_x_neg.png", 0, 255, 0);
    WriteFace("box_y_pos.png", 0, 0, 255);
    WriteFace("box_y_neg.png", 255, 255, 0);
    WriteFace("box_z_pos.png", 0, 255, 255);
    WriteFace("box_z_neg.png", 255, 0, 255);
    boost::intrusive_ptr<CubeTexture> cube(new CubeTexture());
    cube->SetName("box");
    // From the base path "box.png" the six file names are derived by inserting _x_pos, _x_neg and
    // so on before the extension.
    cube->SetBasePath(P("box.png"));
    cube->BeginUse(ResourceLoadMode::Sync);
    ASSERT_FALSE(cube->IsEmpty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Six 1 x 1 RGB faces at three bytes each: 6 * 3 = 18 bytes.
    EXPECT_EQ(Device().GetTextureMemory(), 6u * 3u);
    const unsigned name = cube->GetHandle();
    // The direction (1, 0, 0) reads the +X face, which was loaded from box_x_pos.png (red).
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 1, 0, 0)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, -1, 0, 0)), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 1, 0)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, -1, 0)), (std::vector<int>{255, 255, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 0, 1)), (std::vector<int>{0, 255, 255}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 0, -1)), (std::vector<int>{255, 0, 255}));

    // Binding makes it the channel's cube map and leaves no current 2D texture.
    cube->Bind(1, 0x10000);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(GLuint(bound), name);
    EXPECT_EQ(Device().GetCurrentTexture(), nullptr);
    // Unbinds the cube map so no binding from this test remains on the device.
    Device().BindCubeTexture(nullptr, 0, 0);

    cube->EndUse(ResourceLoadMode::Sync);
    // EndUse returns the memory count to zero but keeps the GL texture; only destroying the object
    // deletes it.
    EXPECT_EQ(Device().GetTextureMemory(), 0u);
    EXPECT_TRUE(glIsTexture(name));
    cube.reset();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(CubeTextureTest, NamedFacesReuseTheLastImageForUnnamedOnes) {
    WriteFace("east.png", 255, 0, 0);
    WriteFace("up.png", 0, 0, 255);
    WriteFace("west.png", 0, 255, 0);
    WriteFace("big.png", 9, 9, 9, 2, 2);
    boost::intrusive_ptr<CubeTexture> cube(new CubeTexture());
    // neg_x and neg_y, unnamed before the first named face (neg_z), get its image;
    // pos_y, unnamed, gets the image read last (pos_x's).
    cube->SetFacePath(CubeTexture::NegZ, P("east.png"));
    cube->SetFacePath(CubeTexture::PosX, P("up.png"));
    cube->SetFacePath(CubeTexture::PosZ, P("west.png"));
    cube->BeginUse(ResourceLoadMode::Sync);
    const unsigned name = cube->GetHandle();
    // -X and -Y sample red: before neg_z, the first named face, they received its image
    // (east.png).
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, -1, 0, 0)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, -1, 0)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 0, -1)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 1, 0, 0)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 1, 0)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Rgb(testsupport::SampleCube(name, 0, 0, 1)), (std::vector<int>{0, 255, 0}));
    // All six faces were uploaded even though only three were named: 6 * 3 = 18 bytes.
    EXPECT_EQ(Device().GetTextureMemory(), 6u * 3u);
    cube->EndUse(ResourceLoadMode::Sync);

    // A face of another size is refused, and so are the unnamed ones after it that
    // reuse it; only the faces uploaded are counted.
    boost::intrusive_ptr<CubeTexture> mixed(new CubeTexture());
    // NegX is a 1 x 1 face; the 2 x 2 PosX differs in size, so PosX and the PosY and PosZ that
    // reuse it are all refused.
    mixed->SetFacePath(CubeTexture::NegX, P("east.png"));
    mixed->SetFacePath(CubeTexture::PosX, P("big.png"));
    testsupport::ReportRecorder rec;
    mixed->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(rec.HasMessage("image.width == w && image.height == h"));
    // Only NegX, NegY and NegZ, each 1 x 1 RGB, are counted: 3 * 3 = 9 bytes.
    EXPECT_EQ(Device().GetTextureMemory(), 3u * 3u);
    mixed->EndUse(ResourceLoadMode::Sync);
    EXPECT_EQ(Device().GetTextureMemory(), 0u);
}

TEST_F(CubeTextureTest, FacesModeWithoutAnyFaceStopsAtTheCheck) {
    boost::intrusive_ptr<CubeTexture> cube(new CubeTexture());
    // An empty face path switches to face mode with no named face, so the search for the first
    // named face runs past all six.
    cube->SetFacePath(CubeTexture::PosX, "");
    testsupport::ReportRecorder rec;
    cube->BeginUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(rec.HasMessage("i < 6"));
    // A single report: the load stops at the check instead of going on to read or upload faces.
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(Device().GetTextureMemory(), 0u);
    cube->EndUse(ResourceLoadMode::Sync);
}
