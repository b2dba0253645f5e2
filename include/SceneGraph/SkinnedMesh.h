// SceneGraph::SkinnedMesh: a mesh whose vertices follow bones (SceneGraph::CBone).
// The bones and the tables built from them (each vertex's bone influences, each
// bone's box of rest positions) are shared by every copy of the mesh; which model
// nodes the bones follow belongs to each copy and is set by BindToModel. The bone
// matrix of bone i is the bone's offset times the world transform of its node, or
// the identity while the bone has no node.
// The software and GPU skinned meshes derive from it; a SkinnedMesh itself cannot
// be copied. A mesh whose weight tables do not hold one entry per vertex (a bone
// weight named a vertex beyond the data, or another copy released the tables and
// this one has not prepared since) is not drawn and is never hit.
// Depends on the mesh, the bone, the scene nodes and the render device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/Bone.h"
#include "SceneGraph/Mesh.h"

namespace SceneGraph {

class SceneNode;
class ModelNode;

// Whether the ray from origin along direction hits the triangle f, g, h in front
// of the origin (two-sided; a ray in the triangle's plane misses).
bool RayHitsTriangle(const math::Vector3& origin, const math::Vector3& direction,
                     const math::Vector3& f, const math::Vector3& g, const math::Vector3& h);

class SkinnedMesh;

// A new skinned mesh of the kind the device allows for the bone count: skinned on
// the GPU when the device has a skinning program, in software otherwise.
boost::intrusive_ptr<SkinnedMesh> MakeSkinnedMesh(int boneCount);

class SkinnedMesh : public Mesh {
public:
    typedef boost::intrusive_ptr<SkinnedMesh> HardPtr;
    typedef std::vector<CBone::HardPtr> Bones;
    // For each vertex, its (bone index, weight) influences in bone order.
    typedef std::vector<std::vector<CBone::Weight>> VertexWeights;

    SkinnedMesh();

    // Only the derived classes copy: reported, null.
    Mesh::HardPtr Clone() override;
    int GetMemoryInUse() const override;
    // The ray (world space) against the triangles at their skinned positions.
    bool HitTest(const math::Vector3& origin, const math::Vector3& direction) override;
    // The bones' rest boxes, each moved by its bone matrix times the matrix; empty
    // until the weight tables are built.
    void GetBounds(AxisAlignedBoundingBox& box, const math::Matrix4& matrix) const override;
    void LoadGeometry() override;
    void ReleaseGeometry() override;

    // Takes a copy of the list as the bones of this mesh and of copies made from
    // it later; the weight tables are built again at the next preparation.
    void SetBones(const Bones& bones);
    // Appends, for every bone in order, the model's node of the bone's name (null
    // when the model has none, with a warning).
    void BindToModel(const ModelNode* model);

    const Bones& GetBones() const { return *_bones; }
    const std::vector<const SceneNode*>& GetBoneNodes() const { return _boneNodes; }
    const VertexWeights& GetVertexWeights() const { return _tables->vertexWeights; }
    const std::vector<AxisAlignedBoundingBox>& GetBoneBounds() const { return _tables->boneBounds; }
    // B(i): the offset of bone i times the world transform of its node.
    math::Matrix4 GetBoneMatrix(size_t bone) const;
    // Whether the weight tables hold one entry per vertex of the data.
    bool HasWeightTables() const;

protected:
    struct SkinTables {
        VertexWeights vertexWeights;
        std::vector<AxisAlignedBoundingBox> boneBounds;
    };

    // The mesh part and the shared bones and tables; the copy starts unbound.
    void CopySkinTo(SkinnedMesh& copy);
    // Prepares when needed; whether the mesh can be drawn.
    bool PrepareSkin();

    // The weighted sum of the bone matrices of one vertex's influences, kept as the
    // twelve elements that move a point and a direction (row vectors; the fourth
    // column is never read). Point and Direction compute what
    // math::Vector3::TransformCoord and TransformNormal give with the sum, inline,
    // since skinning runs them for every vertex.
    struct BlendedBoneMatrix {
        float m[4][3];

        void Blend(const std::vector<CBone::Weight>& influences, const math::Matrix4* matrices) {
            for (int r = 0; r < 4; ++r) {
                m[r][0] = m[r][1] = m[r][2] = 0.0f;
            }
            for (const CBone::Weight& influence : influences) {
                const float(&b)[4][4] = matrices[influence.index].m;
                const float w = influence.weight;
                for (int r = 0; r < 4; ++r) {
                    m[r][0] += w * b[r][0];
                    m[r][1] += w * b[r][1];
                    m[r][2] += w * b[r][2];
                }
            }
        }
        math::Vector3 Point(float x, float y, float z) const {
            return math::Vector3(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
                                 x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
                                 x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
        }
        math::Vector3 Direction(float x, float y, float z) const {
            return math::Vector3(x * m[0][0] + y * m[1][0] + z * m[2][0],
                                 x * m[0][1] + y * m[1][1] + z * m[2][1],
                                 x * m[0][2] + y * m[1][2] + z * m[2][2]);
        }
    };

    std::shared_ptr<const Bones> _bones;
    std::shared_ptr<SkinTables> _tables;
    std::vector<const SceneNode*> _boneNodes;
};

}  // namespace SceneGraph
