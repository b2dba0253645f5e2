// SceneGraph::SceneNode: a node of a model's tree. It has a name (unique among its
// siblings), a parent, a rest transform (the base transform, also kept split into
// scale, rotation and translation), a current transform (the local transform,
// which animations change every frame), a world transform and a bounding box.
// Mesh nodes (SceneGraph::MeshNode) carry meshes; a model node
// (SceneGraph::ModelNode) is the root of a loaded model.
// Transforms are row-vector matrices: world = local x parent's world.
// Main thread only. Depends on RefCounter, the matrix types and the bounding box.
#pragma once

#include <map>
#include <string>

#include "RefCounter.h"
#include "SceneGraph/AxisAlignedBoundingBox.h"
#include "Utils/Matrix4.h"
#include "Utils/Quaternion.h"
#include "Utils/Vector3.h"

namespace SceneGraph {

// Chooses which kinds of node draw during an Accept walk: a node draws when its
// GetKindFlags() shares a bit with kindMask.
struct DrawVisitor {
    int kindMask = 0;
};

class SceneNode : public RefCounter {
public:
    typedef boost::intrusive_ptr<SceneNode> HardPtr;
    // Children by name, in byte-wise name order.
    using Children = std::map<std::string, HardPtr>;

    // Type codes, kept in every node.
    static constexpr int kPlainNode = 1;
    static constexpr int kMeshNode = 2;
    static constexpr int kModelNode = 3;
    // Kind flag of nodes that draw meshes.
    static constexpr int kDrawsMeshes = 4;

    // The parent is not held: it holds this node once it adds it as a child.
    SceneNode(const std::string& name, SceneNode* parent, int tag, int type = kPlainNode);
    ~SceneNode() override = default;

    // A copy of the node and its whole subtree; the copy keeps this node's parent.
    virtual HardPtr Clone();
    // An estimate in bytes of the node and its subtree.
    virtual int GetMemoryInUse() const;
    virtual int GetKindFlags() const;
    // The world transform, then every child's update.
    virtual void Update(float timeStep);
    virtual void Draw();
    virtual bool HitTest(const math::Vector3& origin, const math::Vector3& direction);
    // Draws when the kind matches the visitor's mask, then walks the children.
    virtual void Accept(DrawVisitor& visitor);

    // Inserts the child under its name; when a sibling already has that name the
    // child is refused and false returned.
    bool AddChild(const HardPtr& child);
    // The rest transform, split into scale, rotation and translation.
    void SetTransform(const math::Matrix4& transform);
    void SetLocalTransform(const math::Matrix4& transform);
    // Adds the matrix element by element to the local transform.
    void AddToLocalTransform(const math::Matrix4& change);
    void UpdateWorldTransform();

    const std::string& GetName() const { return _name; }
    int GetType() const { return _type; }
    int GetTag() const { return _tag; }
    SceneNode* GetParent() const { return _parent; }
    const Children& GetChildren() const { return _children; }
    const math::Vector3& GetTranslation() const { return _translation; }
    const math::Quaternion& GetRotation() const { return _rotation; }
    const math::Vector3& GetScale() const { return _scale; }
    const math::Matrix4& GetBaseTransform() const { return _baseTransform; }
    const math::Matrix4& GetLocalTransform() const { return _localTransform; }
    const math::Matrix4& GetWorldTransform() const { return _worldTransform; }
    const AxisAlignedBoundingBox& GetBounds() const { return _bounds; }

protected:
    // Copies every field, then replaces each child by its clone, parented here.
    SceneNode(const SceneNode& other);

    // The estimate of a node of the given object size: name, children and their
    // subtrees.
    int PlainMemoryInUse(size_t objectSize) const;
    // Draws when the kind matches the visitor's mask.
    void DrawIfMatching(const DrawVisitor& visitor);

    int _type;
    std::string _name;
    int _tag;
    SceneNode* _parent;
    Children _children;
    math::Vector3 _translation;
    math::Quaternion _rotation;
    math::Vector3 _scale;
    math::Matrix4 _baseTransform;
    math::Matrix4 _localTransform;
    math::Matrix4 _worldTransform;
    AxisAlignedBoundingBox _bounds;
};

}  // namespace SceneGraph
