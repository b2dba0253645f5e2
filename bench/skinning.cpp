// Software skinning of a 10,000-vertex mesh with four influences per vertex, on
// Mesa's software GL through a headless pbuffer.
//
// BM_SoftwareSkinningVsLoop: one bone moves every iteration; the engine path is the
//   mesh's BeforeDraw (bone matrices from the nodes, the blend of positions and
//   normals, the vertex buffer rewritten), the reference a plain loop that blends
//   the same matrices for the same vertices and makes the same upload. Both are
//   timed on the calling thread's CPU; prints both per vertex and their ratio.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <vector>

#include "Render/RenderDeviceGLES2.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraph/SoftwareSkinnedMesh.h"
#include "SideBySide.h"

namespace {

// A 100-column grid of vertices, so there are 100 rows; vertex j sits at (j % 100, j / 100).
constexpr int kVertices = 10000;
constexpr int kBones = 16;
// Each vertex takes four bones at 0.25 each, so its weights sum to 1.
constexpr int kInfluences = 4;

struct SkinningScene {
    SkinningScene() {
        // The GL context must be bound here, before the glGenBuffers and glBufferData calls below.
        static_cast<Render::RenderDeviceGLES2&>(*Render::device).BindHeadlessGL(64, 64);
        model = new SceneGraph::ModelNode("model", nullptr, 0);
        SceneGraph::SkinnedMesh::Bones bones;
        for (int b = 0; b < kBones; ++b) {
            const std::string name = "bone" + std::to_string(b);
            // Each bone node and its CBone share a name; the CBone's matrix is offset by 0.1 per
            // bone index along z.
            model->AddChild(new SceneGraph::SceneNode(name, model.get(), 0, 1));
            bones.push_back(
                new SceneGraph::CBone(name, math::Matrix4::Translation(0, 0, 0.1f * b)));
        }
        model->IndexNodes();
        std::vector<SceneGraph::MeshVertex> vertices(kVertices);
        std::vector<uint16_t> indices;
        for (int j = 0; j < kVertices; ++j) {
            SceneGraph::MeshVertex& v = vertices[j];
            // For example, j = 250 gives x = 50 and y = 2, with a normal of (0, 0, 1).
            v.x = static_cast<float>(j % 100);
            v.y = static_cast<float>(j / 100);
            v.nz = 1.0f;
            for (int k = 0; k < kInfluences; ++k) {
                // Bones (j + 5k) % 16 for k = 0..3 are always four distinct bones, since 0, 5, 10
                // and 15 differ mod 16; j = 3 gives bones 3, 8, 13 and 2.
                bones[(j + 5 * k) % kBones]->AddWeight(static_cast<uint32_t>(j), 0.25f);
            }
        }
        // Consecutive triples form 3333 triangles, and vertex 9999 belongs to none; every index is
        // below 65536, so uint16_t holds it.
        for (int j = 0; j + 2 < kVertices; j += 3) {
            indices.insert(indices.end(), {uint16_t(j), uint16_t(j + 1), uint16_t(j + 2)});
        }
        mesh = new SceneGraph::SoftwareSkinnedMesh();
        mesh->SetData(new SceneGraph::MeshData(vertices, indices));
        mesh->SetBones(bones);
        mesh->BindToModel(model.get());
        mesh->Prepare();
        // Runs the engine path once at setup, so the first timed iteration is not also the first
        // skinning.
        mesh->BeforeDraw();
        glGenBuffers(1, &referenceBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, referenceBuffer);
        // Storage is allocated without data at the full upload size; each ReferenceSkin call then
        // only overwrites it with glBufferSubData.
        glBufferData(GL_ARRAY_BUFFER, kVertices * sizeof(SceneGraph::MeshVertex), nullptr,
                     GL_STATIC_DRAW);
    }

    void MoveBone(int step) {
        SceneGraph::SceneNode* node = model->FindNode("bone3").get();
        // The x offset grows by 0.001 each step, so every iteration has a new pose; vertices with
        // j % 16 in {3, 4, 9, 14} are weighted to bone3.
        node->SetLocalTransform(math::Matrix4::Translation(0.001f * step, 0, 0));
        node->UpdateWorldTransform();
    }

    // The same blend written out by hand over the mesh's own tables.
    void ReferenceSkin() {
        const std::vector<SceneGraph::MeshVertex>& rest = mesh->GetData()->vertices;
        const SceneGraph::SkinnedMesh::VertexWeights& weights = mesh->GetVertexWeights();
        for (int b = 0; b < kBones; ++b) {
            // Copied once per call, then indexed by each weight's bone index.
            boneMatrices[b] = mesh->GetBoneMatrix(b);
        }
        for (size_t j = 0; j < rest.size(); ++j) {
            // s is the weighted sum of the bone matrices' first three columns; rows 0 to 2
            // transform, and row 3 is the translation.
            float s[4][3] = {};
            for (const SceneGraph::CBone::Weight& w : weights[j]) {
                const math::Matrix4& m = boneMatrices[w.index];
                for (int r = 0; r < 4; ++r) {
                    s[r][0] += w.weight * m.m[r][0];
                    s[r][1] += w.weight * m.m[r][1];
                    s[r][2] += w.weight * m.m[r][2];
                }
            }
            const SceneGraph::MeshVertex& in = rest[j];
            SceneGraph::MeshVertex& out = skinned[j];
            out.x = in.x * s[0][0] + in.y * s[1][0] + in.z * s[2][0] + s[3][0];
            out.y = in.x * s[0][1] + in.y * s[1][1] + in.z * s[2][1] + s[3][1];
            out.z = in.x * s[0][2] + in.y * s[1][2] + in.z * s[2][2] + s[3][2];
            // Normals skip row 3 so they are not translated; they are renormalised because a blend
            // can change their length.
            float nx = in.nx * s[0][0] + in.ny * s[1][0] + in.nz * s[2][0];
            float ny = in.nx * s[0][1] + in.ny * s[1][1] + in.nz * s[2][1];
            float nz = in.nx * s[0][2] + in.ny * s[1][2] + in.nz * s[2][2];
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            // A zero-length normal is left as it is, so there is no division by zero.
            if (length > 0.0f) {
                nx /= length;
                ny /= length;
                nz /= length;
            }
            out.nx = nx;
            out.ny = ny;
            out.nz = nz;
            out.tu = in.tu;
            out.tv = in.tv;
        }
        glBindBuffer(GL_ARRAY_BUFFER, referenceBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, kVertices * sizeof(SceneGraph::MeshVertex),
                        skinned.data());
    }

    SceneGraph::ModelNode::HardPtr model;
    SceneGraph::SoftwareSkinnedMesh::HardPtr mesh;
    // Both vectors are sized here and indexed without bounds checks, so the mesh must have at most
    // kVertices vertices and bone indices below kBones.
    std::vector<math::Matrix4> boneMatrices = std::vector<math::Matrix4>(kBones);
    std::vector<SceneGraph::MeshVertex> skinned = std::vector<SceneGraph::MeshVertex>(kVertices);
    GLuint referenceBuffer = 0;
};

SkinningScene& GetSkinningScene() {
    // Built on first use, shared by every run, and never destroyed.
    static SkinningScene* scene = new SkinningScene;
    return *scene;
}

void BM_SoftwareSkinningVsLoop(benchmark::State& state) {
    SkinningScene& scene = GetSkinningScene();
    benchside::SideBySide side(state, kVertices, benchside::Clock::ThreadCpu);
    int step = 0;
    for (auto _ : state) {
        // Moved outside both timed sections, so neither path pays for the transform update.
        scene.MoveBone(++step);
        side.Engine([&] { scene.mesh->BeforeDraw(); });
        side.Reference([&] { scene.ReferenceSkin(); });
    }
    side.Report();
    state.SetItemsProcessed(state.iterations() * kVertices);
}
// UseManualTime makes the library use the iteration times the code reports instead of the wall
// clock.
BENCHMARK(BM_SoftwareSkinningVsLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
