// SceneGraph::MeshNode: a scene node that carries meshes, drawn with the node's
// world transform as the model-view matrix. Its box is the union of its meshes'
// data boxes, in the node's own space.
// Depends on the scene node and the mesh.
#pragma once

#include <vector>

#include "SceneGraph/Mesh.h"
#include "SceneGraph/SceneNode.h"

namespace SceneGraph {

class MeshNode : public SceneNode {
public:
    typedef boost::intrusive_ptr<MeshNode> HardPtr;
    using Meshes = std::vector<Mesh::HardPtr>;

    MeshNode(const std::string& name, SceneNode* parent, int tag);
    ~MeshNode() override = default;

    // The subtree copied, and every mesh cloned (sharing buffers and data).
    SceneNode::HardPtr Clone() override;
    int GetMemoryInUse() const override;
    int GetKindFlags() const override;
    // Loads the world transform as the model-view matrix (replacing, not
    // multiplying, the current one) around the meshes' draws, and restores it.
    void Draw() override;
    // True at the first mesh that the ray hits.
    bool HitTest(const math::Vector3& origin, const math::Vector3& direction) override;

    // Appends the mesh and merges its data's box into the node's box.
    void AddMesh(const Mesh::HardPtr& mesh);
    const Meshes& GetMeshes() const { return _meshes; }

protected:
    MeshNode(const MeshNode& other);

    Meshes _meshes;
};

}  // namespace SceneGraph
