// The skinned mesh: shared bones and weight tables, their preparation and release,
// bounds from the bones' rest boxes, and the hit test on skinned triangles.
#include "SceneGraph/SkinnedMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/Log.h"
#include "Render/RenderDeviceInterface.h"
#include "SceneGraph/GPUSkinnedMesh.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraph/SoftwareSkinnedMesh.h"
#include "Utils/Checks.h"

namespace SceneGraph {

// The GPU-skinned variant is used when the device has a skinning shader for this many bones.
// Otherwise the software one is.
SkinnedMesh::HardPtr MakeSkinnedMesh(int boneCount) {
    if (Render::device->IsSkinningShaderAvailable(boneCount)) {
        return SkinnedMesh::HardPtr(new GPUSkinnedMesh());
    }
    return SkinnedMesh::HardPtr(new SoftwareSkinnedMesh());
}

namespace {
constexpr float kRayTriangleEpsilon = 0.00001f;
}

// The Möller–Trumbore test. For triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,1)
// along (0,0,-1): det = 1, u = 0.25, v = 0.25, t = 1, so it hits.
bool RayHitsTriangle(const math::Vector3& origin, const math::Vector3& direction,
                     const math::Vector3& f, const math::Vector3& g, const math::Vector3& h) {
    const math::Vector3 e1 = g - f;
    const math::Vector3 e2 = h - f;
    const math::Vector3 p = direction.Cross(e2);
    const float det = p.Dot(e1);
    // A near-zero determinant means the ray runs parallel to the triangle's plane.
    if (std::fabs(det) <= kRayTriangleEpsilon) {
        return false;
    }
    const float inv = 1.0f / det;
    const math::Vector3 s = origin - f;
    const float u = p.Dot(s) * inv;
    // u and v are barycentric coordinates. Outside [0,1], or with u + v above 1, the point lies
    // off the triangle.
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const math::Vector3 q = s.Cross(e1);
    const float v = q.Dot(direction) * inv;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float t = q.Dot(e2) * inv;
    // Only hits in front of the origin count. A hit within epsilon of it is rejected.
    return t > kRayTriangleEpsilon;
}

SkinnedMesh::SkinnedMesh()
    : _bones(std::make_shared<const Bones>()), _tables(std::make_shared<SkinTables>()) {}

Mesh::HardPtr SkinnedMesh::Clone() {
    // Only the concrete skinned meshes clone. This one halts.
    Halt("This class method mustn't be called. Use base or derived classes instead.");
    return nullptr;
}

void SkinnedMesh::CopySkinTo(SkinnedMesh& copy) {
    // Bones and tables are shared by pointer, so building or releasing tables in one copy affects
    // every copy.
    CopyMeshPartTo(copy);
    copy._bones = _bones;
    copy._tables = _tables;
}

int SkinnedMesh::GetMemoryInUse() const {
    // Swaps the base size of Mesh for that of SkinnedMesh, then adds bones, bone-node slots and
    // table capacities.
    size_t bytes = static_cast<size_t>(Mesh::GetMemoryInUse()) - sizeof(Mesh) +
                   sizeof(SkinnedMesh) + _bones->capacity() * sizeof(CBone::HardPtr) +
                   _boneNodes.capacity() * sizeof(const SceneNode*);
    for (const CBone::HardPtr& bone : *_bones) {
        bytes += static_cast<size_t>(bone->GetMemoryInUse());
    }
    bytes += _tables->vertexWeights.capacity() * sizeof(std::vector<CBone::Weight>);
    for (const std::vector<CBone::Weight>& influences : _tables->vertexWeights) {
        bytes += influences.capacity() * sizeof(CBone::Weight);
    }
    bytes += _tables->boneBounds.capacity() * sizeof(AxisAlignedBoundingBox);
    return static_cast<int>(bytes);
}

void SkinnedMesh::SetBones(const Bones& bones) {
    // The bones are copied into a new shared list, so other copies keep the old bones.
    _bones = std::make_shared<const Bones>(bones);
    // Tables of other bones are not this mesh's: they are built again.
    _tables = std::make_shared<SkinTables>();
    _prepared = false;
}

void SkinnedMesh::BindToModel(const ModelNode* model) {
    // One entry is appended per bone, null when the model has no node of that name.
    for (const CBone::HardPtr& bone : *_bones) {
        const SceneNode* node = model ? model->FindNode(bone->GetName()).get() : nullptr;
        if (!node) {
            WriteWarning("Bone '" + bone->GetName() + "' follows no node of model '" +
                         (model ? model->GetName() : std::string()) +
                         "'; its vertices stay at rest");
        }
        _boneNodes.push_back(node);
    }
}

math::Matrix4 SkinnedMesh::GetBoneMatrix(size_t bone) const {
    // A bone with no bound node, or an index past the lists, gets the identity matrix.
    const SceneNode* node = bone < _boneNodes.size() ? _boneNodes[bone] : nullptr;
    if (!node || bone >= _bones->size()) {
        // A bone without its node: the rest pose.
        return math::Matrix4::Identity;
    }
    // The bone's offset is applied first, then its node's world transform.
    return (*_bones)[bone]->GetOffset() * node->GetWorldTransform();
}

bool SkinnedMesh::HasWeightTables() const {
    // The tables count only when sized to the current vertices and bones. After ReleaseGeometry
    // both are empty, so this is false.
    return _data && !_data->vertices.empty() &&
           _tables->vertexWeights.size() == _data->vertices.size() &&
           _tables->boneBounds.size() == _bones->size();
}

void SkinnedMesh::LoadGeometry() {
    Mesh::LoadGeometry();
    if (!_data) {
        return;
    }
    const std::vector<MeshVertex>& vertices = _data->vertices;
    if (vertices.empty()) {
        Assert(vertices.size() > 0);
        return;
    }
    // The shared tables may already have been built by another copy.
    if (HasWeightTables()) {
        return;
    }
    // One list of (bone, weight) pairs per vertex.
    VertexWeights vertexWeights(vertices.size());
    std::vector<AxisAlignedBoundingBox> boneBounds;
    boneBounds.reserve(_bones->size());
    for (size_t i = 0; i < _bones->size(); ++i) {
        const CBone& bone = *(*_bones)[i];
        AxisAlignedBoundingBox box;
        for (const CBone::Weight& weight : bone.GetWeights()) {
            if (weight.index >= vertices.size()) {
                // The tables stay empty: this mesh is not drawn, the rest of the
                // model still is.
                WriteError("Bone '" + bone.GetName() + "' weights vertex " +
                           std::to_string(weight.index) + ", beyond the " +
                           std::to_string(vertices.size()) +
                           " vertices of its mesh; the mesh is not drawn");
                // Returning here leaves the tables as they were, so HasWeightTables stays false.
                return;
            }
            vertexWeights[weight.index].push_back({static_cast<uint32_t>(i), weight.weight});
            const MeshVertex& v = vertices[weight.index];
            // Each bone's box is the rest-pose box of the vertices it weights. A bone with no
            // weights keeps an empty box.
            box.Extend(math::Vector3(v.x, v.y, v.z));
        }
        boneBounds.push_back(box);
    }
    // The tables are built in locals and swapped in only when every bone passes.
    _tables->vertexWeights.swap(vertexWeights);
    _tables->boneBounds.swap(boneBounds);
}

void SkinnedMesh::ReleaseGeometry() {
    // Shared: every copy loses them, and prepares again before it draws.
    VertexWeights().swap(_tables->vertexWeights);
    std::vector<AxisAlignedBoundingBox>().swap(_tables->boneBounds);
    Mesh::ReleaseGeometry();
}

bool SkinnedMesh::PrepareSkin() {
    if (!IsPrepared()) {
        Prepare();
    }
    // Prepare rebuilds the tables through LoadGeometry when they were released. False means this
    // mesh cannot be skinned.
    return HasWeightTables();
}

void SkinnedMesh::GetBounds(AxisAlignedBoundingBox& box, const math::Matrix4& matrix) const {
    box.Reset();
    const std::vector<AxisAlignedBoundingBox>& boneBounds = _tables->boneBounds;
    // The minimum guards against tables built for another bone count.
    const size_t count = std::min(boneBounds.size(), _bones->size());
    for (size_t i = 0; i < count; ++i) {
        // Each bone's rest box is moved by its current bone matrix, then by the given matrix, and
        // the results are merged.
        box.Merge(boneBounds[i].Transform(GetBoneMatrix(i) * matrix));
    }
}

bool SkinnedMesh::HitTest(const math::Vector3& origin, const math::Vector3& direction) {
    if (!_data) {
        Assert(!!_data);
        return false;
    }
    if (!HasWeightTables()) {
        return false;
    }
    // Bone matrices are computed once, not per vertex.
    std::vector<math::Matrix4> boneMatrices(_bones->size());
    for (size_t i = 0; i < boneMatrices.size(); ++i) {
        boneMatrices[i] = GetBoneMatrix(i);
    }
    const std::vector<MeshVertex>& vertices = _data->vertices;
    std::vector<math::Vector3> skinned(vertices.size());
    BlendedBoneMatrix s;
    for (size_t j = 0; j < vertices.size(); ++j) {
        // Each vertex is moved by the blend of its bones' matrices, weighted as in its table
        // entry.
        s.Blend(_tables->vertexWeights[j], boneMatrices.data());
        skinned[j] = s.Point(vertices[j].x, vertices[j].y, vertices[j].z);
    }
    const std::vector<uint16_t>& indices = _data->indices;
    if (indices.size() % 3 != 0) {
        Assert(indices.size() % 3 == 0);
    }
    // Indices were checked against the vertices when the data was filled.
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        if (RayHitsTriangle(origin, direction, skinned[indices[k]], skinned[indices[k + 1]],
                            skinned[indices[k + 2]])) {
            return true;
        }
    }
    return false;
}

}  // namespace SceneGraph
