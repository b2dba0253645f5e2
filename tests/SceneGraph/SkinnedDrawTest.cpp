// Skinned meshes drawn on the headless device: the GPU path against the software
// path pixel for pixel, the bone palette, the program a GPU-skinned mesh draws
// with, a palette too small for the bones, copies drawn after the prototype's
// release, and a model that was never copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraph/MeshNode.h"
#include "SkinFixture.h"

namespace {

using namespace skintest;
using math::Matrix4;
using math::Vector3;
using SceneGraph::GPUSkinnedMesh;
using SceneGraph::SkinnedMesh;
using SceneGraph::SoftwareSkinnedMesh;

const char* const kRed = "vec4(1.0, 0.0, 0.0, 1.0)";

// A quad over pixels 8..24 on one bone, "arm".
std::vector<MeshVertex> ArmQuad() {
    return {RestVertex(8, 8, 0), RestVertex(24, 8, 0), RestVertex(8, 24, 0), RestVertex(24, 24, 0)};
}
const std::vector<uint16_t> kQuadIndices = {0, 1, 2, 2, 1, 3};
const std::vector<BoneSpec> kArmBones = {
    {"arm", Matrix4::Identity, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}}};
// The arm moved by whole pixels: the quad covers 24..40 x 16..32.
const Matrix4 kArmPose = Matrix4::Translation(16, 8, 0);

class SkinnedDrawTest : public testsupport::DrawFixture {
protected:
    void SetUp() override {
        testsupport::DrawFixture::SetUp();
        testsupport::LogRecorder::Instance().Clear();
        unskinned_ = Program(kUnskinnedVertexStage, testsupport::SolidFragment(kRed).c_str());
    }
    void TearDown() override {
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::ShaderProgram));
        testsupport::DrawFixture::TearDown();
    }

    // "SkinningDefault", drawing in colour.
    Render::ShaderProgramGLES2* RegisterSkinningDefault(const char* colour = kRed) {
        auto* program = new Render::ShaderProgramGLES2("SkinningDefault");
        EXPECT_TRUE(program->Build(kSkinningVertexStage, testsupport::SolidFragment(colour)));
        ResourceManager::Instance().Add<Render::ShaderProgram>(program);
        return program;
    }

    std::vector<uint8_t> Frame() { return testsupport::ReadPixels(0, 0, kSize, kSize); }

    // Draws the mesh on black, with the unskinned program as the caller's special
    // program, which is current again afterwards.
    std::vector<uint8_t> DrawOnBlack(SceneGraph::Mesh& mesh) {
        Background(Color(0, 0, 0, 255));
        unskinned_->Begin();
        mesh.Draw();
        EXPECT_EQ(Device().GetSpecShader(), unskinned_.get());
        unskinned_->End();
        return Frame();
    }

    void ExpectPosedArm() {
        ExpectRgb(32, 24, 255, 0, 0);
        ExpectRgb(12, 12, 0, 0, 0);
    }

    boost::intrusive_ptr<Render::ShaderProgramGLES2> unskinned_;
};

TEST_F(SkinnedDrawTest, GpuPathDrawsTheSamePixelsAsTheSoftwarePath) {
    Render::ShaderProgramGLES2* skinning = RegisterSkinningDefault();
    EXPECT_EQ(skinning->GetUniformArraySize("mBonesArray"), 12);
    EXPECT_EQ(skinning->GetUniformArraySize("mViewProj"), 1);
    EXPECT_EQ(skinning->GetUniformArraySize("missing"), 0);
    const auto model = MakeRig({"arm"});
    PoseNode(*model, "arm", kArmPose);

    const auto software = MakeSkinnedMesh<SoftwareSkinnedMesh>(ArmQuad(), kQuadIndices, kArmBones);
    software->BindToModel(model.get());
    const std::vector<uint8_t> softwarePixels = DrawOnBlack(*software);
    ExpectPosedArm();

    const auto gpu = MakeSkinnedMesh<GPUSkinnedMesh>(ArmQuad(), kQuadIndices, kArmBones);
    EXPECT_EQ(gpu->GetShader(), skinning);
    gpu->BindToModel(model.get());
    const std::vector<uint8_t> gpuPixels = DrawOnBlack(*gpu);
    EXPECT_EQ(gpuPixels, softwarePixels);

    // The palette holds the columns of the bone matrix.
    const Matrix4 b = gpu->GetBoneMatrix(0);
    ASSERT_EQ(gpu->GetPalette().size(), 1u);
    const GPUSkinnedMesh::PaletteEntry expected = {b.m[0][0], b.m[1][0], b.m[2][0], b.m[3][0],
                                                   b.m[0][1], b.m[1][1], b.m[2][1], b.m[3][1],
                                                   b.m[0][2], b.m[1][2], b.m[2][2], b.m[3][2]};
    EXPECT_EQ(gpu->GetPalette()[0], expected);
    EXPECT_FLOAT_EQ(expected[3], 16);
    EXPECT_FLOAT_EQ(expected[7], 8);

    // A caller's program that has the palette is drawn with, and stays current.
    auto green = Program(kSkinningVertexStage,
                         testsupport::SolidFragment("vec4(0.0, 1.0, 0.0, 1.0)").c_str());
    Background(Color(0, 0, 0, 255));
    green->Begin();
    gpu->Draw();
    EXPECT_EQ(Device().GetSpecShader(), green.get());
    green->End();
    ExpectRgb(32, 24, 0, 255, 0);
}

TEST_F(SkinnedDrawTest, MeshThatTheProgramCannotSkinDrawsNothingAndReportsOnce) {
    const auto model = MakeRig({"arm"});
    PoseNode(*model, "arm", kArmPose);
    // No "SkinningDefault" when the mesh is made.
    const auto withoutProgram = MakeSkinnedMesh<GPUSkinnedMesh>(ArmQuad(), kQuadIndices, kArmBones);
    RegisterSkinningDefault();
    // Five bones: fifteen palette entries, the program has twelve.
    std::vector<BoneSpec> fiveBones(5, kArmBones[0]);
    const auto tooManyBones = MakeSkinnedMesh<GPUSkinnedMesh>(ArmQuad(), kQuadIndices, fiveBones);
    for (const GPUSkinnedMesh::HardPtr& mesh : {withoutProgram, tooManyBones}) {
        mesh->BindToModel(model.get());
        std::vector<uint8_t> pixels;
        for (int frame = 0; frame < 3; ++frame) {
            pixels = DrawOnBlack(*mesh);
        }
        ExpectRgb(32, 24, 0, 0, 0);
        ExpectRgb(12, 12, 0, 0, 0);
        EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);
    }
}

// A model holding a skinned mesh on a mesh node, with lazy data read through a
// reader that counts its reads.
class SkinnedModelTest : public SkinnedDrawTest {
protected:
    void SetUp() override {
        SkinnedDrawTest::SetUp();
        previousReader_ = SceneGraph::MeshData::SetReader([this](const std::string&, uint32_t,
                                                                 std::vector<MeshVertex>* vertices,
                                                                 std::vector<uint16_t>* indices) {
            ++reads_;
            if (vertices)
                *vertices = ArmQuad();
            if (indices)
                *indices = kQuadIndices;
            return true;
        });
    }
    void TearDown() override {
        SceneGraph::MeshData::SetReader(previousReader_);
        SkinnedDrawTest::TearDown();
    }

    // The model as a reader leaves it: one mesh node, "skin", and the bone node.
    template <typename SkinnedMeshType>
    SceneGraph::ModelNode::HardPtr ReadModel() {
        SceneGraph::ModelNode::HardPtr model(new SceneGraph::ModelNode("model", nullptr, 0));
        model->AddChild(new SceneGraph::SceneNode("arm", model.get(), 0, 1));
        SceneGraph::MeshNode::HardPtr skin(new SceneGraph::MeshNode("skin", model.get(), 0));
        boost::intrusive_ptr<SkinnedMeshType> mesh(new SkinnedMeshType());
        mesh->SetData(new SceneGraph::MeshData("model.bin", 16));
        mesh->SetBones(MakeBones(kArmBones));
        skin->AddMesh(mesh);
        model->AddChild(skin);
        model->GetMeshNodes().push_back(skin);
        model->IndexNodes();
        return model;
    }

    static SkinnedMesh* SkinOf(SceneGraph::ModelNode& model) {
        auto* node = static_cast<SceneGraph::MeshNode*>(model.FindNode("skin").get());
        return static_cast<SkinnedMesh*>(node->GetMeshes().front().get());
    }

    template <typename SkinnedMeshType>
    void CheckReleasedCopy() {
        RegisterSkinningDefault();
        const auto prototype = ReadModel<SkinnedMeshType>();
        SkinOf(*prototype)->Prepare();
        const SceneGraph::ModelNode::HardPtr copy(
            static_cast<SceneGraph::ModelNode*>(prototype->Clone().get()));
        PoseNode(*copy, "arm", kArmPose);
        DrawOnBlack(*SkinOf(*copy));
        ExpectPosedArm();

        SkinOf(*prototype)->Release();
        EXPECT_FALSE(SkinOf(*copy)->HitTest(Vector3(32, 24, 1), Vector3(0, 0, -1)));
        const int readsBefore = reads_;
        DrawOnBlack(*SkinOf(*copy));
        EXPECT_EQ(reads_, readsBefore + 1);
        ExpectPosedArm();
        EXPECT_TRUE(SkinOf(*copy)->HitTest(Vector3(32, 24, 1), Vector3(0, 0, -1)));
    }

    template <typename SkinnedMeshType>
    void CheckUncopiedModel() {
        const auto model = ReadModel<SkinnedMeshType>();
        model->FindNode("arm")->SetTransform(kArmPose);
        model->Update(0);
        Background(Color(0, 0, 0, 255));
        unskinned_->Begin();
        model->Draw();
        unskinned_->End();
        ExpectPosedArm();
    }

    SceneGraph::MeshData::Reader previousReader_;
    int reads_ = 0;
};

TEST_F(SkinnedModelTest, ReleasedSoftwareCopySkinsFromRebuiltTables) {
    CheckReleasedCopy<SoftwareSkinnedMesh>();
}

TEST_F(SkinnedModelTest, ReleasedGpuCopySkinsFromRebuiltTables) {
    CheckReleasedCopy<GPUSkinnedMesh>();
}

TEST_F(SkinnedModelTest, UncopiedModelDrawsInBothPaths) {
    RegisterSkinningDefault();
    CheckUncopiedModel<SoftwareSkinnedMesh>();
    CheckUncopiedModel<GPUSkinnedMesh>();
}

}  // namespace
