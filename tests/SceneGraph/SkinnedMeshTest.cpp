// Skinned meshes on the headless device: the ray-triangle test, weight tables and
// bounds, hit tests on moved bones, the software blend against hand-computed
// vertices, the GPU vertex layout, bones without nodes, bad bone weights and the
// base class's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkinFixture.h"
#include "Support/ReportRecorder.h"

namespace {

using namespace skintest;
using math::Matrix4;
using math::Vector3;
using SceneGraph::AxisAlignedBoundingBox;
using SceneGraph::GPUSkinnedMesh;
using SceneGraph::SkinnedMesh;
using SceneGraph::SoftwareSkinnedMesh;

// Each component must lie within 1e-5 of the expected value.
void ExpectVector(const Vector3& actual, float x, float y, float z) {
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
    EXPECT_NEAR(actual.z, z, 1e-5f);
}

// Triangle f, g, h lies in the z = 0 plane; the cases show the test is two-sided and that it
// misses points outside the triangle, rays parallel to its plane, and triangles behind the ray's
// origin.
TEST(RayTriangleTest, HitsOnlyInsideAndInFront) {
    const Vector3 f(0, 0, 0), g(1, 0, 0), h(0, 1, 0);
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hit;
    };
    const Case cases[] = {
        {"hit from above", Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), true},
        {"hit from below (two-sided)", Vector3(0.25f, 0.25f, -1), Vector3(0, 0, 1), true},
        {"miss outside (u > 1)", Vector3(2, 0.1f, 1), Vector3(0, 0, -1), false},
        {"miss outside (u + v > 1)", Vector3(0.6f, 0.6f, 1), Vector3(0, 0, -1), false},
        {"parallel ray", Vector3(0.25f, 0.25f, 0), Vector3(1, 0, 0), false},
        {"triangle behind the origin", Vector3(0.25f, 0.25f, -1), Vector3(0, 0, -1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SceneGraph::RayHitsTriangle(c.origin, c.direction, f, g, h), c.hit);
    }
}

// The log recorder is cleared so that each test's Take sees only its own messages.
class SkinnedMeshTest : public testsupport::DrawFixture {
protected:
    void SetUp() override {
        testsupport::DrawFixture::SetUp();
        testsupport::LogRecorder::Instance().Clear();
    }
};

// Bone "a": offset scaling x by 2, node moved by (2, 0, 0); bone "b": node scaling
// y by 3. Vertex 0 half on each; vertex 1 a fifth on each of five bones; vertex 2
// on none.
TEST_F(SkinnedMeshTest, SoftwareSkinningBlendsEveryInfluenceAsStoredAndOnlyWhenABoneMoves) {
    const auto model = MakeRig({"a", "b", "c", "d", "e"});
    const std::vector<BoneSpec> bones = {{"a", Matrix4::Scaling(2, 1, 1), {{0, 0.5f}, {1, 0.2f}}},
                                         {"b", Matrix4::Identity, {{0, 0.5f}, {1, 0.2f}}},
                                         {"c", Matrix4::Identity, {{1, 0.2f}}},
                                         {"d", Matrix4::Identity, {{1, 0.2f}}},
                                         {"e", Matrix4::Identity, {{1, 0.2f}}}};
    const std::vector<MeshVertex> rest = {RestVertex(1, 1, 0, 1, 1, 0), RestVertex(0, 0, 0),
                                          RestVertex(0, 1, 0)};
    const auto mesh = MakeSkinnedMesh<SoftwareSkinnedMesh>(rest, {0, 1, 2}, bones);
    // Bones are bound by name before posing; PoseNode updates each node's world transform, which
    // the next draw reads.
    mesh->BindToModel(model.get());
    PoseNode(*model, "a", Matrix4::Translation(2, 0, 0));
    PoseNode(*model, "b", Matrix4::Scaling(1, 3, 1));
    PoseNode(*model, "c", Matrix4::Translation(0, 5, 0));
    PoseNode(*model, "d", Matrix4::Translation(0, 0, 10));
    PoseNode(*model, "e", Matrix4::Translation(1, 1, 1));

    // A model-view that is not the identity checks that Draw restores the caller's matrix, and
    // that the skinned vertices stay in model space without the (1, 2, 3) translation.
    Device().SetMatrixMode(MatrixMode::ModelView);
    Device().LoadMatrix(Matrix4::Translation(1, 2, 3));
    mesh->Draw();
    // The caller's model-view matrix is back.
    EXPECT_EQ(Device().GetMatrix(MatrixMode::ModelView).m[3][2], 3);
    const std::vector<MeshVertex>& skinned = mesh->GetSkinnedVertices();
    // There is one skinned vertex per rest vertex, including vertex 2, which no bone weights.
    ASSERT_EQ(skinned.size(), 3u);
    // a: (1,1,0) -> (2,1,0) -> (4,1,0); b: (1,3,0); half of each.
    ExpectVector(Vector3(skinned[0].x, skinned[0].y, skinned[0].z), 2.5f, 2, 0);
    // Normal (1,1,0): a gives (2,1,0), b (1,3,0); (1.5,2,0) normalised.
    ExpectVector(Vector3(skinned[0].nx, skinned[0].ny, skinned[0].nz), 0.6f, 0.8f, 0);
    // Texture coordinates pass through skinning unchanged.
    EXPECT_FLOAT_EQ(skinned[0].tu, rest[0].tu);
    // The origin: (2,0,0) + 0 + (0,5,0) + (0,0,10) + (1,1,1), a fifth each.
    ExpectVector(Vector3(skinned[1].x, skinned[1].y, skinned[1].z), 0.6f, 1.2f, 2.2f);
    // No influence: the zero matrix; the zero normal stays zero.
    ExpectVector(Vector3(skinned[2].x, skinned[2].y, skinned[2].z), 0, 0, 0);
    ExpectVector(Vector3(skinned[2].nx, skinned[2].ny, skinned[2].nz), 0, 0, 0);

    // Rest upload and one skinning; nothing more while no bone moves.
    const uint32_t writes = mesh->GetVertexBuffer()->GetWriteCount();
    EXPECT_EQ(writes, 2u);
    mesh->Draw();
    EXPECT_EQ(mesh->GetVertexBuffer()->GetWriteCount(), writes);
    // A move of only 0.0001 in z counts as a move and costs one more write.
    PoseNode(*model, "e", Matrix4::Translation(1, 1, 1.0001f));
    mesh->Draw();
    EXPECT_EQ(mesh->GetVertexBuffer()->GetWriteCount(), writes + 1);

    // The GPU layout of the same bones keeps the first four influences.
    const auto gpu = MakeSkinnedMesh<GPUSkinnedMesh>(rest, {0, 1, 2}, bones);
    // Prepared first: before Prepare the mesh has no weight tables.
    gpu->Prepare();
    // Each GPU vertex has four (index, weight) slots filled in bone order: vertex 0 uses two and
    // pads the rest with index 0 and weight 0; vertex 1 keeps bones 0 to 3, drops bone 4, and
    // keeps its weights at 0.2, so they sum to 0.8.
    const std::vector<SceneGraph::SkinnedVertex> vertices = gpu->BuildSkinnedVertices();
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(std::vector<int>(vertices[0].indices, vertices[0].indices + 4),
              std::vector<int>({0, 1, 0, 0}));
    EXPECT_EQ(std::vector<float>(vertices[0].weights, vertices[0].weights + 4),
              std::vector<float>({0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(std::vector<int>(vertices[1].indices, vertices[1].indices + 4),
              std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(std::vector<float>(vertices[1].weights, vertices[1].weights + 4),
              std::vector<float>({0.2f, 0.2f, 0.2f, 0.2f}));
    // Normal and texture coordinates are copied from the rest vertex.
    EXPECT_FLOAT_EQ(vertices[0].nx, 1);
    EXPECT_FLOAT_EQ(vertices[0].tv, rest[0].tv);
}

// Bone 3 fills the first slot and bone 256 the second, following bone order; the slot of bone 256
// holds index 0 with its 0.75 weight.
TEST_F(SkinnedMeshTest, GpuVertexOfBone256CarriesIndexZero) {
    std::vector<BoneSpec> bones(257, BoneSpec{"bone", Matrix4::Identity, {}});
    bones[256].weights = {{0, 0.75f}};
    bones[3].weights = {{0, 0.25f}};
    const auto mesh = MakeSkinnedMesh<GPUSkinnedMesh>(
        {RestVertex(0, 0, 0), RestVertex(1, 0, 0), RestVertex(0, 1, 0)}, {0, 1, 2}, bones);
    mesh->Prepare();
    const SceneGraph::SkinnedVertex vertex = mesh->BuildSkinnedVertices()[0];
    EXPECT_EQ(vertex.indices[0], 3);
    EXPECT_EQ(vertex.indices[1], 0);
    EXPECT_FLOAT_EQ(vertex.weights[1], 0.75f);
}

// Bone "a" moves vertices 0 and 1, bone "b" vertex 2, bone "c" nothing.
TEST_F(SkinnedMeshTest, BoundsAndHitTestsFollowTheBones) {
    const auto model = MakeRig({"a", "b", "c"});
    const auto mesh = MakeSkinnedMesh<SoftwareSkinnedMesh>(
        {RestVertex(0, 0, 0), RestVertex(1, 0, 0), RestVertex(0, 1, 0)}, {0, 1, 2},
        {{"a", Matrix4::Identity, {{0, 1}, {1, 1}}},
         {"b", Matrix4::Identity, {{2, 1}}},
         {"c", Matrix4::Translation(100, 100, 100), {}}});
    mesh->BindToModel(model.get());
    PoseNode(*model, "a", Matrix4::Translation(10, 0, 0));
    // Bone "c" is posed far away to check that a bone without weights cannot widen the bounds.
    PoseNode(*model, "c", Matrix4::Translation(-50, 0, 0));

    // The box starts out non-empty, so an empty result shows that GetBounds overwrites it.
    AxisAlignedBoundingBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    mesh->GetBounds(box, Matrix4::Identity);
    EXPECT_TRUE(box.IsEmpty()) << "no weight tables yet";

    // Prepare gives one bounds box per bone; "c" weights no vertex, so its box is empty and
    // neither its offset nor its pose reaches the mesh bounds.
    mesh->Prepare();
    ASSERT_EQ(mesh->GetBoneBounds().size(), 3u);
    EXPECT_TRUE(mesh->GetBoneBounds()[2].IsEmpty());
    mesh->GetBounds(box, Matrix4::Translation(0, 0, 1));
    // a: (0..1, 0, 0) moved to (10..11, 0, 1); b: (0, 1, 0) to (0, 1, 1); c adds nothing.
    ExpectVector(box.GetMin(), 0, 0, 1);
    ExpectVector(box.GetMax(), 11, 1, 1);

    // The skinned triangle runs from (10,0,0) and (11,0,0) to (0,1,0): at x = 9 it
    // spans y = 0.1 to 0.18.
    const Vector3 down(0, 0, -1);
    // Hit tests use the skinned triangle, not the rest one; each ray points straight down from z =
    // 1.
    EXPECT_TRUE(mesh->HitTest(Vector3(9, 0.15f, 1), down));
    EXPECT_FALSE(mesh->HitTest(Vector3(9, 0.05f, 1), down));
    EXPECT_FALSE(mesh->HitTest(Vector3(0.2f, 0.2f, 1), down)) << "the rest position";
    // The next hit test sees "a" moved back, with no draw in between.
    PoseNode(*model, "a", Matrix4::Identity);
    EXPECT_TRUE(mesh->HitTest(Vector3(0.2f, 0.2f, 1), down));
}

// For a bone named after no node, BindToModel warns once naming it, keeps a null entry in its
// place, and leaves its vertices at rest without the (7, 7, 7) offset.
TEST_F(SkinnedMeshTest, BoneWithoutNodeLeavesItsVerticesAtRest) {
    const auto model = MakeRig({"a"});
    const auto mesh = MakeSkinnedMesh<SoftwareSkinnedMesh>(
        {RestVertex(3, 4, 5), RestVertex(1, 0, 0), RestVertex(0, 1, 0)}, {0, 1, 2},
        {{"ghost", Matrix4::Translation(7, 7, 7), {{0, 1}}},
         {"a", Matrix4::Identity, {{1, 1}, {2, 1}}}});
    mesh->BindToModel(model.get());
    const std::vector<std::string> warnings = testsupport::LogRecorder::Instance().Take(Log::WARN);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'ghost'"), std::string::npos) << warnings[0];
    ASSERT_EQ(mesh->GetBoneNodes().size(), 2u);
    EXPECT_EQ(mesh->GetBoneNodes()[0], nullptr);
    EXPECT_NE(mesh->GetBoneNodes()[1], nullptr);

    PoseNode(*model, "a", Matrix4::Translation(0, 0, 1));
    mesh->Draw();
    const MeshVertex& v = mesh->GetSkinnedVertices()[0];
    ExpectVector(Vector3(v.x, v.y, v.z), 3, 4, 5);
    // Vertex 1, which is on bone "a", does follow its pose to z = 1.
    EXPECT_FLOAT_EQ(mesh->GetSkinnedVertices()[1].z, 1);
}

// Vertex 7 does not exist in a three-vertex mesh; in both paths this gives one error naming the
// bone and the vertex across Prepare and three draws, no exception, and empty weight tables.
TEST_F(SkinnedMeshTest, WeightBeyondTheVerticesIsReportedOnceAndTheMeshIsNotDrawn) {
    const auto model = MakeRig({"a"});
    const std::vector<MeshVertex> rest = {RestVertex(8, 8, 0), RestVertex(40, 8, 0),
                                          RestVertex(8, 40, 0)};
    const std::vector<BoneSpec> bones = {
        {"a", Matrix4::Identity, {{0, 1}, {1, 1}, {7, 1}, {2, 1}}}};
    std::vector<SkinnedMesh::HardPtr> meshes = {
        MakeSkinnedMesh<SoftwareSkinnedMesh>(rest, {0, 1, 2}, bones),
        MakeSkinnedMesh<GPUSkinnedMesh>(rest, {0, 1, 2}, bones)};
    for (const SkinnedMesh::HardPtr& mesh : meshes) {
        // Labels failures with the mesh's dynamic type.
        SCOPED_TRACE(typeid(*mesh).name());
        mesh->BindToModel(model.get());
        Background(Color(0, 0, 0, 255));
        EXPECT_NO_THROW(mesh->Prepare());
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_NO_THROW(mesh->Draw());
        }
        const std::vector<std::string> errors =
            testsupport::LogRecorder::Instance().Take(Log::ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("'a'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("vertex 7"), std::string::npos) << errors[0];
        EXPECT_TRUE(mesh->GetVertexWeights().empty());
        // Pixel (12, 12) lies inside the rest triangle, so black there means the mesh drew
        // nothing; hit tests and bounds come up empty too.
        ExpectRgb(12, 12, 0, 0, 0);
        EXPECT_FALSE(mesh->HitTest(Vector3(12, 12, 1), Vector3(0, 0, -1)));
        AxisAlignedBoundingBox box;
        mesh->GetBounds(box, Matrix4::Identity);
        EXPECT_TRUE(box.IsEmpty());
    }
}

// The recorder is made first so it catches what Clone raises: the base class returns null and
// reports instead of copying.
TEST_F(SkinnedMeshTest, BaseClassCannotBeCopied) {
    testsupport::ReportRecorder reports;
    const SkinnedMesh::HardPtr mesh(new SkinnedMesh());
    EXPECT_EQ(mesh->Clone(), nullptr);
    EXPECT_TRUE(reports.HasMessage(
        "This class method mustn't be called. Use base or derived classes instead."));
}

}  // namespace
