/*
 * The base node of the scene tree. Children live in a map keyed by name. Each node has a base
 * transform and its parts, a local transform, and a world transform derived from its parent's.
 * Update and Accept recurse through the children. Copying clones every child and re-parents it to
 * the copy.
 */
#include "SceneGraph/SceneNode.h"

namespace SceneGraph {

namespace {
// What one child costs its parent's map besides the key's characters: a string
// key and a reference.
constexpr int kSceneNodeMapEntryBytes = 28;
}  // namespace

SceneNode::SceneNode(const std::string& name, SceneNode* parent, int tag, int type)
    : _type(type), _name(name), _tag(tag), _parent(parent) {}

SceneNode::SceneNode(const SceneNode& other)
    : details::RefCounterBase(),
      RefCounter(other),
      _type(other._type),
      _name(other._name),
      _tag(other._tag),
      _parent(other._parent),
      _children(other._children),
      _translation(other._translation),
      _rotation(other._rotation),
      _scale(other._scale),
      _baseTransform(other._baseTransform),
      _localTransform(other._localTransform),
      _worldTransform(other._worldTransform),
      _bounds(other._bounds) {
    for (auto& entry : _children) {
        entry.second = entry.second->Clone();
        // Each cloned child points back at this copy. The copy itself keeps the source's parent.
        entry.second->_parent = this;
    }
}

SceneNode::HardPtr SceneNode::Clone() {
    return HardPtr(new SceneNode(*this));
}

int SceneNode::PlainMemoryInUse(size_t objectSize) const {
    // Recurses into every child's own estimate, plus a fixed cost per map entry and the key's
    // capacity.
    int bytes = static_cast<int>(objectSize + _name.capacity());
    for (const auto& entry : _children) {
        bytes += kSceneNodeMapEntryBytes + static_cast<int>(entry.first.capacity()) +
                 entry.second->GetMemoryInUse();
    }
    return bytes;
}

int SceneNode::GetMemoryInUse() const {
    return PlainMemoryInUse(sizeof(SceneNode));
}

int SceneNode::GetKindFlags() const {
    return 0;
}

void SceneNode::Update(float timeStep) {
    // The world transform is set before the children update, so they combine with this frame's
    // value.
    UpdateWorldTransform();
    for (const auto& entry : _children) {
        // The child is held for the length of its update.
        const HardPtr child = entry.second;
        child->Update(timeStep);
    }
}

void SceneNode::Draw() {}

bool SceneNode::HitTest(const math::Vector3&, const math::Vector3&) {
    return false;
}

void SceneNode::DrawIfMatching(const DrawVisitor& visitor) {
    // Draws only when the node's kind flags share a bit with the visitor's mask. The base node's
    // flags are 0, so it never draws.
    if (GetKindFlags() & visitor.kindMask) {
        Draw();
    }
}

void SceneNode::Accept(DrawVisitor& visitor) {
    DrawIfMatching(visitor);
    for (const auto& entry : _children) {
        const HardPtr child = entry.second;
        child->Accept(visitor);
    }
}

bool SceneNode::AddChild(const HardPtr& child) {
    if (!child) {
        return false;
    }
    // A duplicate name is refused: false is returned and the existing child stays. The child's
    // parent pointer is not set here.
    return _children.emplace(child->GetName(), child).second;
}

void SceneNode::SetTransform(const math::Matrix4& transform) {
    _baseTransform = transform;
    // Also splits the matrix into scale, rotation and translation. The local transform is left as
    // it was.
    transform.Decompose(_scale, _rotation, _translation);
}

void SceneNode::SetLocalTransform(const math::Matrix4& transform) {
    _localTransform = transform;
}

void SceneNode::AddToLocalTransform(const math::Matrix4& change) {
    // Changes accumulate until SetLocalTransform replaces the matrix, which ModelNode::Update does
    // each frame with the base transform.
    _localTransform += change;
}

void SceneNode::UpdateWorldTransform() {
    // The local transform comes first, then the parent's current world transform, so the parent
    // must have been updated earlier in the frame.
    _worldTransform = _localTransform;
    if (_parent) {
        _worldTransform *= _parent->_worldTransform;
    }
}

}  // namespace SceneGraph
