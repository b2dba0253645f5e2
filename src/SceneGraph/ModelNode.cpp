/*
 * The root of a loaded model. It indexes every descendant by name and in a flat pre-order list,
 * keeps a checked list of mesh nodes, holds animations by name, and creates on first request a
 * pool for lazily read animations. Update resets each listed node to its base transform, runs the
 * animations, recomputes world transforms parent-first, and rebuilds the bounds in model space.
 * Clone copies the tree through SceneNode, then re-indexes against the copied nodes and clones
 * each animation, binding it to the copy.
 */
#include "SceneGraph/ModelNode.h"

#include <utility>

#include "Core/Log.h"
#include "SceneGraph/SkinnedMesh.h"

namespace SceneGraph {

namespace {
// What one entry of a map keyed by name, or of the mesh-node list, is counted as.
constexpr int kModelNodeMapEntryBytes = 28;
constexpr int kModelNodeListEntryBytes = 4;
}  // namespace

ModelNode::ModelNode(const std::string& name, SceneNode* parent, int tag)
    : SceneNode(name, parent, tag, kModelNode) {}

// The copied mesh-node list still points at the source's nodes. Clone's IndexNodes matches it by
// name to the copied tree.
ModelNode::ModelNode(const ModelNode& other)
    : details::RefCounterBase(),
      SceneNode(other),
      _meshNodes(other._meshNodes),
      _animations(other._animations),
      _animationPoolCapacity(other._animationPoolCapacity) {}

SceneNode::HardPtr ModelNode::Clone() {
    const HardPtr copy(new ModelNode(*this));
    // Indexing has to come before the animations are bound, so they see the copy's own nodes.
    copy->IndexNodes();
    for (auto& entry : copy->_animations) {
        entry.second = entry.second->Clone();
        // Binding to the copy gives the cloned animation the copy's pool, not the source's.
        entry.second->Bind(copy.get());
    }
    return copy;
}

void ModelNode::IndexSubtree(const SceneNode::HardPtr& node) {
    // emplace keeps the first node of a name in the index, but every node goes into _nodes.
    // Pre-order puts a parent before its children.
    _nodeIndex.emplace(node->GetName(), node);
    _nodes.push_back(node);
    for (const auto& entry : node->GetChildren()) {
        IndexSubtree(entry.second);
    }
}

void ModelNode::AppendMeshNodes(const SceneNode::HardPtr& subtree) {
    if (subtree->GetType() == SceneNode::kMeshNode) {
        _meshNodes.emplace_back(static_cast<MeshNode*>(subtree.get()));
    }
    for (const auto& entry : subtree->GetChildren()) {
        AppendMeshNodes(entry.second);
    }
}

void ModelNode::IndexNodes() {
    // The index and list are rebuilt from scratch on each call.
    _nodeIndex.clear();
    _nodes.clear();
    for (const auto& entry : _children) {
        IndexSubtree(entry.second);
    }
    // Names come from model files unchecked: the node of an entry's name may be
    // another kind of node, or the entry's node may not be in the tree at all.
    MeshNodes matched;
    matched.reserve(_meshNodes.size());
    for (const MeshNode::HardPtr& entry : _meshNodes) {
        const std::string name = entry ? entry->GetName() : std::string();
        const auto found = _nodeIndex.find(name);
        MeshNode* meshNode =
            found == _nodeIndex.end() ? nullptr : dynamic_cast<MeshNode*>(found->second.get());
        if (!meshNode) {
            WriteError("Model '" + _name + "': mesh node '" + name +
                       "' is not a mesh node of its tree and is left out");
            continue;
        }
        matched.emplace_back(meshNode);
    }
    // The mesh-node list now holds only nodes of this model's own tree.
    _meshNodes.swap(matched);
    // Each skinned mesh follows the nodes of this model.
    for (const MeshNode::HardPtr& meshNode : _meshNodes) {
        for (const Mesh::HardPtr& mesh : meshNode->GetMeshes()) {
            if (auto* skinned = dynamic_cast<SkinnedMesh*>(mesh.get())) {
                // BindToModel appends one bone-node lookup per bone, looked up by name in the
                // index just built.
                skinned->BindToModel(this);
            }
        }
    }
}

int ModelNode::GetMemoryInUse() const {
    int bytes = PlainMemoryInUse(sizeof(ModelNode));
    for (const auto& entry : _nodeIndex) {
        // Per-entry costs are fixed estimates plus each key's capacity.
        bytes += kModelNodeMapEntryBytes + static_cast<int>(entry.first.capacity());
    }
    for (const auto& entry : _animations) {
        bytes += kModelNodeMapEntryBytes + static_cast<int>(entry.first.capacity());
    }
    bytes += static_cast<int>(_meshNodes.size()) * kModelNodeMapEntryBytes;
    bytes += static_cast<int>(_nodes.size()) * kModelNodeListEntryBytes;
    return bytes;
}

int ModelNode::GetKindFlags() const {
    return kDrawsMeshes;
}

void ModelNode::Update(float timeStep) {
    for (const SceneNode::HardPtr& node : _nodes) {
        // Each frame starts from the base transform, so animation changes do not build up from
        // frame to frame.
        node->SetLocalTransform(node->GetBaseTransform());
    }
    // Listeners may add animations while one runs; map insertions keep the walk
    // valid, and the running animation is held.
    for (auto it = _animations.begin(); it != _animations.end(); ++it) {
        const Animation::HardPtr animation = it->second;
        animation->Update(timeStep);
    }
    // The model's world transform is set first. Pre-order then gives each node its parent's fresh
    // world transform before its own.
    UpdateWorldTransform();
    for (const SceneNode::HardPtr& node : _nodes) {
        node->UpdateWorldTransform();
    }
    _bounds.Reset();
    // Mesh bounds are mapped by the inverse world transform into model space. A plain Mesh ignores
    // the matrix.
    const math::Matrix4 toModel = _worldTransform.Inverse();
    AxisAlignedBoundingBox meshBox;
    for (const MeshNode::HardPtr& meshNode : _meshNodes) {
        for (const Mesh::HardPtr& mesh : meshNode->GetMeshes()) {
            mesh->GetBounds(meshBox, toModel);
            _bounds.Merge(meshBox);
        }
    }
}

void ModelNode::Draw() {
    for (const MeshNode::HardPtr& meshNode : _meshNodes) {
        meshNode->Draw();
    }
}

bool ModelNode::HitTest(const math::Vector3&, const math::Vector3&) {
    // The model itself never reports a hit.
    return false;
}

void ModelNode::Accept(DrawVisitor& visitor) {
    // Children are not visited here: Draw reaches meshes through the mesh-node list.
    DrawIfMatching(visitor);
}

void ModelNode::AddAnimation(const Animation::HardPtr& animation) {
    animation->Bind(this);
    // A second animation of the same name replaces the first in the map.
    _animations[animation->GetName()] = animation;
}

LazyKeyFramedAnimationPool::HardPtr ModelNode::GetAnimationPool() {
    // The pool is made only for a capacity above 1. Otherwise null is returned, and lazy
    // animations drop their channels on every Stop.
    if (!_animationPool && _animationPoolCapacity > 1) {
        _animationPool = new LazyKeyFramedAnimationPool(_animationPoolCapacity);
    }
    return _animationPool;
}

SceneNode::HardPtr ModelNode::FindNode(const std::string& name) const {
    const auto found = _nodeIndex.find(name);
    // Gives the first node indexed under the name, or null.
    return found == _nodeIndex.end() ? SceneNode::HardPtr() : found->second;
}

}  // namespace SceneGraph
