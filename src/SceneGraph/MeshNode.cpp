/*
 * A scene node that owns a list of meshes. A copy clones each mesh. Draw loads the node's world
 * transform as the model-view matrix around its meshes and restores the matrix stack and mode
 * afterwards. Bounds grow with each added mesh's data.
 */
#include "SceneGraph/MeshNode.h"

#include "Render/RenderDeviceInterface.h"

namespace SceneGraph {

MeshNode::MeshNode(const std::string& name, SceneNode* parent, int tag)
    : SceneNode(name, parent, tag, kMeshNode) {}

MeshNode::MeshNode(const MeshNode& other)
    : details::RefCounterBase(), SceneNode(other), _meshes(other._meshes) {
    // Each copy's meshes are clones, so each has its own material while sharing buffers and data.
    for (Mesh::HardPtr& mesh : _meshes) {
        mesh = mesh->Clone();
    }
}

SceneNode::HardPtr MeshNode::Clone() {
    return SceneNode::HardPtr(new MeshNode(*this));
}

int MeshNode::GetMemoryInUse() const {
    // Includes the children through PlainMemoryInUse, plus every mesh.
    int bytes = PlainMemoryInUse(sizeof(MeshNode));
    for (const Mesh::HardPtr& mesh : _meshes) {
        bytes += mesh->GetMemoryInUse();
    }
    return bytes;
}

int MeshNode::GetKindFlags() const {
    return kDrawsMeshes;
}

void MeshNode::Draw() {
    Render::RenderDeviceInterface& device = *Render::device;
    // The caller's matrix mode is saved and restored at the end.
    const MatrixMode previousMode = device.GetMatrixMode();
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PushMatrix();
    device.LoadMatrix(_worldTransform);
    for (const Mesh::HardPtr& mesh : _meshes) {
        mesh->Draw();
    }
    // ModelView is selected again because a mesh's draw may have changed the mode.
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PopMatrix();
    device.SetMatrixMode(previousMode);
}

bool MeshNode::HitTest(const math::Vector3& origin, const math::Vector3& direction) {
    for (const Mesh::HardPtr& mesh : _meshes) {
        // Stops at the first mesh that reports a hit.
        if (mesh->HitTest(origin, direction)) {
            return true;
        }
    }
    return false;
}

void MeshNode::AddMesh(const Mesh::HardPtr& mesh) {
    if (!mesh) {
        return;
    }
    _meshes.push_back(mesh);
    // Only a mesh holding data when it is added grows the bounds. Later data changes do not.
    if (const MeshData::HardPtr data = mesh->GetData()) {
        _bounds.Merge(data->GetBounds());
    }
}

}  // namespace SceneGraph
