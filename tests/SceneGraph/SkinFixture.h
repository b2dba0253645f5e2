// What the skinned-mesh tests share: a model whose plain nodes the bones follow,
// meshes built from a vertex list and bones, and the "SkinningDefault" program
// of the skinning interface (attributes "a_vertex", "a_weights", "a_indices";
// uniforms "mBonesArray" and "mViewProj") registered with the resource manager.
#pragma once

#include <string>
#include <vector>

#include "Core/ResourceManager.h"
#include "SceneGraph/GPUSkinnedMesh.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraph/SoftwareSkinnedMesh.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"

namespace skintest {

using SceneGraph::CBone;
using SceneGraph::MeshVertex;

inline MeshVertex RestVertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1) {
    MeshVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
    v.tu = x / 64.0f;
    v.tv = y / 64.0f;
    return v;
}

// One bone: its node name, offset and (vertex, weight) list.
struct BoneSpec {
    std::string name;
    math::Matrix4 offset;
    std::vector<CBone::Weight> weights;
};

inline SceneGraph::SkinnedMesh::Bones MakeBones(const std::vector<BoneSpec>& specs) {
    SceneGraph::SkinnedMesh::Bones bones;
    for (const BoneSpec& spec : specs) {
        CBone::HardPtr bone(new CBone(spec.name, spec.offset));
        for (const CBone::Weight& w : spec.weights) {
            bone->AddWeight(w.index, w.weight);
        }
        bones.push_back(bone);
    }
    return bones;
}

template <typename SkinnedMeshType>
boost::intrusive_ptr<SkinnedMeshType> MakeSkinnedMesh(const std::vector<MeshVertex>& vertices,
                                                      const std::vector<uint16_t>& indices,
                                                      const std::vector<BoneSpec>& bones) {
    boost::intrusive_ptr<SkinnedMeshType> mesh(new SkinnedMeshType());
    mesh->SetData(new SceneGraph::MeshData(vertices, indices));
    mesh->SetBones(MakeBones(bones));
    return mesh;
}

// A model with one plain node per name, indexed as a reader leaves it.
inline SceneGraph::ModelNode::HardPtr MakeRig(const std::vector<std::string>& names) {
    SceneGraph::ModelNode::HardPtr model(new SceneGraph::ModelNode("rig", nullptr, 0));
    for (const std::string& name : names) {
        model->AddChild(new SceneGraph::SceneNode(name, model.get(), 0, 1));
    }
    model->IndexNodes();
    return model;
}

// Gives the model's node of that name the local transform and updates its world
// transform.
inline void PoseNode(SceneGraph::ModelNode& model, const std::string& name,
                     const math::Matrix4& local) {
    SceneGraph::SceneNode* node = model.FindNode(name).get();
    ASSERT_NE(node, nullptr) << name;
    node->SetLocalTransform(local);
    node->UpdateWorldTransform();
}

// The skinning interface with twelve palette entries (four bones): the weighted
// sum of three palette columns per influence, then the projection.
extern const char* const kSkinningVertexStage;
// A vertex stage without skinning: the position through "u_modelview".
extern const char* const kUnskinnedVertexStage;

}  // namespace skintest
