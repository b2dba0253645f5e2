// SceneGraph::SoftwareSkinnedMesh: a skinned mesh blended on the CPU. Each copy
// has a vertex buffer of its own and rewrites it with the skinned vertices (world
// space) whenever a bone matrix has changed since the last skinning; it draws them
// with an identity model-view matrix.
// Depends on the skinned mesh and the render device.
#pragma once

#include <vector>

#include "SceneGraph/SkinnedMesh.h"

namespace SceneGraph {

class SoftwareSkinnedMesh : public SkinnedMesh {
public:
    typedef boost::intrusive_ptr<SoftwareSkinnedMesh> HardPtr;

    SoftwareSkinnedMesh() = default;

    // A copy with a vertex buffer of its own.
    Mesh::HardPtr Clone() override;
    int GetMemoryInUse() const override;
    void Draw() override;
    void LoadGeometry() override;
    void UploadVertices(Render::VertexBuffer& buffer) override;
    // Skins and rewrites the vertex buffer when a bone matrix changed.
    void BeforeDraw() override;

    // Takes the current bone matrices; whether any differs from the stored one by
    // more than 0.00001 in some element.
    bool UpdateBoneMatrices();

    const std::vector<math::Matrix4>& GetBoneMatrices() const { return _boneMatrices; }
    const std::vector<MeshVertex>& GetSkinnedVertices() const { return _skinnedVertices; }

private:
    // Sizes the per-copy arrays to the bones and the vertices.
    void FitSkinningArrays();

    std::vector<math::Matrix4> _boneMatrices;
    std::vector<MeshVertex> _skinnedVertices;
    // False until the vertex buffer holds skinned vertices of its last fill.
    bool _bufferSkinned = false;
};

}  // namespace SceneGraph
