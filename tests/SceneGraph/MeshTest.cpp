// Meshes on the headless device: preparing, releasing and drawing lazy and
// in-memory data, copies sharing buffers and data, refused geometry, and a
// textured triangle seen through a camera. The device records what meshes ask of
// it, so that every draw is counted against the indices uploaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraph/Mesh.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace {

using SceneGraph::Material;
using SceneGraph::Mesh;
using SceneGraph::MeshData;
using SceneGraph::MeshVertex;

// The GLES2 device, recording the materials applied and the indexed draws.
class MeshRecordingDevice : public Render::RenderDeviceGLES2 {
public:
    // Counts each material applied and passes it on to the GLES2 device, so the GL state the
    // drawing needs is still set.
    void ApplyMaterial(const boost::intrusive_ptr<Material>& material) override {
        ++applied;
        Render::RenderDeviceGLES2::ApplyMaterial(material);
    }
    // Records the count of every indexed draw and checks that it fits in the index buffer
    // uploaded, then draws through the base device.
    void DrawIndexed(PrimitiveType type, Render::VertexBuffer* vertices,
                     Render::IndexBuffer* indices, int startIndex, int count) override {
        drawnCounts.push_back(count);
        EXPECT_LE(startIndex + count, indices->GetSize()) << "more indices than uploaded";
        Render::RenderDeviceGLES2::DrawIndexed(type, vertices, indices, startIndex, count);
    }
    int applied = 0;
    std::vector<int> drawnCounts;
};

// The normal points along +z, towards a camera looking down -z.
MeshVertex MakeMeshVertex(float x, float y, float z, float u, float v) {
    MeshVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.nz = 1.0f;
    vertex.tu = u;
    vertex.tv = v;
    return vertex;
}

// A triangle facing the camera at z = -2, covering the middle of the view.
std::vector<MeshVertex> CameraTriangle() {
    return {MakeMeshVertex(-1, -1, -2, 0, 0), MakeMeshVertex(1, -1, -2, 1, 0),
            MakeMeshVertex(0, 1, -2, 0.5f, 1)};
}

// The vertex stage only applies u_modelview to the position and passes the texture coordinate on.
// The fragment stage paints the sampled colour fully opaque.
const char* const kMeshVertexStage = R"(attribute vec4 a_vertex;
attribute vec2 a_texcoord;
uniform mat4 u_modelview;
varying vec2 v_uv;
void main() {
    gl_Position = u_modelview * a_vertex;
    v_uv = a_texcoord;
}
)";
const char* const kMeshFragmentStage = R"(precision mediump float;
uniform sampler2D sampler;
varying vec2 v_uv;
void main() { gl_FragColor = vec4(texture2D(sampler, v_uv).rgb, 1.0); }
)";

class MeshTest : public testsupport::DrawFixture {
protected:
    // The recorder is installed before the base fixture's SetUp, and the old device comes back
    // only after the base TearDown, so the fixture's whole life runs on the recorder.
    void SetUp() override {
        previousDevice_ = Render::device;
        Render::device = &recorder_;
        testsupport::DrawFixture::SetUp();
        // Serves the camera triangle. With failReads_ set, it logs one error and fails, which lets
        // a test count how often a failing mesh tries again.
        previousReader_ = MeshData::SetReader([this](const std::string&, uint32_t,
                                                     std::vector<MeshVertex>* vertices,
                                                     std::vector<uint16_t>* indices) {
            ++reads_;
            if (failReads_) {
                WriteError("unreadable mesh record");
                return false;
            }
            if (vertices)
                *vertices = CameraTriangle();
            if (indices)
                *indices = {0, 1, 2};
            return true;
        });
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override {
        MeshData::SetReader(previousReader_);
        testsupport::DrawFixture::TearDown();
        Render::device = previousDevice_;
    }

    // Looks down -z through a frustum of half-width 0.5 at the near plane 1.
    void UseCamera() {
        Device().SetMatrixMode(MatrixMode::Projection);
        Device().LoadIdentity();
        // Trace: half-width 0.5 at distance 1 becomes 1 at distance 2. At z = -2 the view
        // therefore spans -1 to 1 in x and y, so the triangle's base runs along the bottom edge
        // and its apex reaches the top middle.
        Device().SetFrustum(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 10.0f);
        Device().SetMatrixMode(MatrixMode::ModelView);
        Device().LoadIdentity();
    }

    MeshRecordingDevice recorder_;
    Render::RenderDeviceInterface* previousDevice_ = nullptr;
    MeshData::Reader previousReader_;
    int reads_ = 0;
    bool failReads_ = false;
};

// A lazy mesh reads its data at Prepare and builds a valid vertex buffer and a three-index buffer.
// Release invalidates the buffers and frees the data's arrays, so the next Prepare reads again.
TEST_F(MeshTest, LazyMeshReadsAtPrepareFreesAtReleaseAndReadsAgain) {
    const Mesh::HardPtr mesh(new Mesh());
    const MeshData::HardPtr data(new MeshData("model.bin", 16));
    mesh->SetData(data);
    mesh->Prepare();
    EXPECT_EQ(reads_, 1);
    EXPECT_TRUE(mesh->IsPrepared());
    EXPECT_TRUE(mesh->GetVertexBuffer()->IsValid());
    EXPECT_EQ(mesh->GetIndexBuffer()->GetSize(), 3);

    mesh->Release();
    EXPECT_FALSE(mesh->IsPrepared());
    EXPECT_FALSE(mesh->GetVertexBuffer()->IsValid());
    EXPECT_EQ(data->vertices.capacity(), 0u);

    mesh->Prepare();
    EXPECT_EQ(reads_, 2);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetSize(), 3);

    // Bounds come from the data whatever the matrix.
    SceneGraph::AxisAlignedBoundingBox box;
    // The bounds stay those of the data, x from -1 and y up to 1, even though a translation of 100
    // is passed in.
    mesh->GetBounds(box, math::Matrix4::Translation(100, 0, 0));
    EXPECT_FLOAT_EQ(box.GetMin().x, -1);
    EXPECT_FLOAT_EQ(box.GetMax().y, 1);
}

// In-memory data keeps its vertices through Release. Draw then prepares the mesh again by itself,
// uploading without calling the reader, and draws the three indices once.
TEST_F(MeshTest, InMemoryMeshKeepsItsVerticesAndUploadsThemAgainWithoutReading) {
    const Mesh::HardPtr mesh(new Mesh());
    mesh->SetData(new MeshData(CameraTriangle(), {0, 1, 2}));
    mesh->Prepare();
    mesh->Release();
    EXPECT_EQ(mesh->GetData()->vertices.size(), 3u);
    EXPECT_FALSE(mesh->GetIndexBuffer()->IsValid());
    mesh->Draw();
    EXPECT_EQ(reads_, 0);
    EXPECT_TRUE(mesh->GetIndexBuffer()->IsValid());
    EXPECT_EQ(recorder_.drawnCounts, std::vector<int>({3}));
    // Without a material nothing is applied.
    EXPECT_EQ(recorder_.applied, 0);
}

// A clone shares the buffers, the data and the prepared state but gets its own material object, so
// cloning triggers no read.
TEST_F(MeshTest, ReleaseOfOneCopyIsSeenByTheOther) {
    const Mesh::HardPtr original(new Mesh());
    original->SetData(new MeshData("model.bin", 16));
    original->SetMaterial(new Material());
    original->Prepare();
    const Mesh::HardPtr copy = original->Clone();
    EXPECT_EQ(copy->GetVertexBuffer(), original->GetVertexBuffer());
    EXPECT_EQ(copy->GetIndexBuffer(), original->GetIndexBuffer());
    EXPECT_EQ(copy->GetData(), original->GetData());
    ASSERT_TRUE(copy->GetMaterial());
    EXPECT_NE(copy->GetMaterial(), original->GetMaterial());
    EXPECT_TRUE(copy->IsPrepared());
    EXPECT_EQ(reads_, 1);

    // Releasing the original invalidates the shared buffers, and the copy sees itself as
    // unprepared.
    original->Release();
    EXPECT_FALSE(copy->GetVertexBuffer()->IsValid());
    EXPECT_FALSE(copy->IsPrepared());

    // The copy's Draw prepares again and reads once. The second Draw and the later Prepare calls
    // on either mesh find the shared state ready and read nothing.
    copy->Draw();
    EXPECT_EQ(reads_, 2);
    copy->Draw();
    copy->Prepare();
    original->Prepare();
    EXPECT_EQ(reads_, 2);
    EXPECT_EQ(recorder_.drawnCounts, std::vector<int>({3, 3}));
    // Two draws with a material give two materials applied.
    EXPECT_EQ(recorder_.applied, 2);
}

// Each of the two bad data sets logs its error when built, and their meshes then draw nothing.
TEST_F(MeshTest, RefusedGeometryAndFailingReadsDrawNothingAndReportOnce) {
    const Mesh::HardPtr badIndex(new Mesh());
    badIndex->SetData(new MeshData(CameraTriangle(), {0, 1, 3}));
    const Mesh::HardPtr tooMany(new Mesh());
    tooMany->SetData(new MeshData(std::vector<MeshVertex>(70000), {0, 1, 2}));
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 2u);
    badIndex->Draw();
    tooMany->Draw();

    failReads_ = true;
    const Mesh::HardPtr unreadable(new Mesh());
    unreadable->SetData(new MeshData("model.bin", 16));
    // A hundred frames with a failing read call the reader once and log only that one error.
    for (int frame = 0; frame < 100; ++frame) {
        unreadable->Draw();
    }
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);

    // A mesh without data reports once and draws nothing.
    const Mesh::HardPtr empty(new Mesh());
    {
        testsupport::ReportRecorder reports;
        for (int frame = 0; frame < 3; ++frame) {
            empty->Draw();
        }
        // Three draws without data give a single report, naming the missing-data check.
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.HasMessage("!!_data"));
        // HitTest on a mesh without data answers false and raises a report of its own.
        EXPECT_FALSE(empty->HitTest(math::Vector3(), math::Vector3(0, 0, -1)));
        EXPECT_TRUE(reports.HasMessage("false"));
    }
    EXPECT_TRUE(recorder_.drawnCounts.empty());
}

// Neither a material with no texture or bindable nor a null material changes the texture that was
// bound before them.
TEST_F(MeshTest, AMaterialWithoutTextureOrBindableBindsNothing) {
    const GLuint marker = MakeTexture(0, 1, 1, {Color(1, 2, 3, 255)});
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, marker);
    Device().ApplyMaterial(new Material());
    Device().ApplyMaterial(nullptr);
    EXPECT_EQ(testsupport::GlInteger(GL_TEXTURE_BINDING_2D), static_cast<int>(marker));
}

// Draws the triangle through the camera over a red background. The pixel at (32, 28) lies inside
// and shows the texture's 0x80 grey; the other two pixels fall outside and stay red.
TEST_F(MeshTest, TexturedTriangleThroughACameraAndTheExtraBindable) {
    const Render::Texture::HardPtr texture(new Render::Texture(4, 4, 0x80));
    texture->SetAddressMode(Render::TextureAddress::Repeat);
    const Render::Texture::HardPtr extra(new Render::Texture(4, 4, 0x40));
    const Material::HardPtr material(new Material());
    material->SetTexture(texture);
    const Mesh::HardPtr mesh(new Mesh());
    mesh->SetData(new MeshData(CameraTriangle(), {0, 1, 2}));
    mesh->SetMaterial(material);

    const auto program = Program(kMeshVertexStage, kMeshFragmentStage);
    Background(Color(255, 0, 0, 255));
    UseCamera();
    Device().BeginShader(program.get());
    mesh->Draw();
    ExpectRgb(32, 28, 0x80, 0x80, 0x80);
    ExpectRgb(2, 60, 255, 0, 0);
    ExpectRgb(62, 40, 255, 0, 0);

    // Once a bindable is set, the next draw samples it instead of the texture, giving 0x40 grey at
    // the same pixel.
    material->SetBindable(extra);
    mesh->Draw();
    ExpectRgb(32, 28, 0x40, 0x40, 0x40);
    Device().EndShader(program.get());
    // One material is applied per Draw.
    EXPECT_EQ(recorder_.applied, 2);
}

}  // namespace
