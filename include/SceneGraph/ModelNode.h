// SceneGraph::ModelNode: the root of a loaded model. Besides its tree it keeps flat
// lists that let it update and draw the whole model without walking the tree or
// looking names up per frame: every node below it (parents first), an index of
// them by name, and its mesh nodes; and it owns the model's animations by name.
// A model is made by a reader, which calls IndexNodes once the tree is complete,
// and copied with Clone, which gives the copy its own nodes, meshes (sharing
// buffers and data), animations and lists.
// Main thread only. Depends on the scene and mesh nodes, the animation and the
// pool of lazy animations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SceneGraph/Animation.h"
#include "SceneGraph/LazyKeyFramedAnimationPool.h"
#include "SceneGraph/MeshNode.h"
#include "SceneGraph/SceneNode.h"

namespace SceneGraph {

class ModelNode : public SceneNode {
public:
    typedef boost::intrusive_ptr<ModelNode> HardPtr;
    using MeshNodes = std::vector<MeshNode::HardPtr>;
    using NodeIndex = std::map<std::string, SceneNode::HardPtr>;
    using Nodes = std::vector<SceneNode::HardPtr>;
    using Animations = std::map<std::string, Animation::HardPtr>;

    static constexpr int kDefaultAnimationPoolCapacity = 5;

    ModelNode(const std::string& name, SceneNode* parent, int tag);
    ~ModelNode() override = default;

    // The tree copied, then the lists rebuilt over the copy's own nodes and the
    // animations cloned and bound to the copy.
    SceneNode::HardPtr Clone() override;
    // The plain estimate plus the model's lists and maps (not the animations').
    int GetMemoryInUse() const override;
    int GetKindFlags() const override;
    // Resets every node to its rest transform, runs the animations in name order,
    // updates the world transforms (the model's own local transform is kept) and
    // bounds the meshes in the model's own space. The children's Update is not
    // called.
    void Update(float timeStep) override;
    // Draws the mesh nodes in list order.
    void Draw() override;
    bool HitTest(const math::Vector3& origin, const math::Vector3& direction) override;
    // Draws when the kind matches; the children are not walked (the draw covers
    // the mesh nodes).
    void Accept(DrawVisitor& visitor) override;

    // Rebuilds the node list and the index from the tree (the model's children in
    // name order, each node before its children; the first node of a name is the
    // one indexed), then matches every mesh-node entry to the node of its name.
    // An entry whose name names no mesh node of the tree is reported and left out.
    // Every skinned mesh of the listed mesh nodes is then bound to this model's
    // nodes; run once per model (a binding is appended, not replaced).
    void IndexNodes();

    // Binds the animation to this model, then keeps it under its name, replacing
    // an animation of that name.
    void AddAnimation(const Animation::HardPtr& animation);
    // The first node of the name in walk order, or null.
    SceneNode::HardPtr FindNode(const std::string& name) const;

    // Appends the mesh nodes of a subtree the reader has just added to the tree:
    // a node before its children, children in name order. Only a node the tree
    // accepted may be listed, since a copy finds its mesh nodes by name.
    void AppendMeshNodes(const SceneNode::HardPtr& subtree);
    // The readers append the mesh nodes they meet.
    MeshNodes& GetMeshNodes() { return _meshNodes; }
    const MeshNodes& GetMeshNodes() const { return _meshNodes; }
    const Nodes& GetNodes() const { return _nodes; }
    const Animations& GetAnimations() const { return _animations; }
    // The pool of the model's lazy animations, made on the first request when the
    // capacity is above 1; none otherwise. A copy starts without one.
    LazyKeyFramedAnimationPool::HardPtr GetAnimationPool();
    int GetAnimationPoolCapacity() const { return _animationPoolCapacity; }
    void SetAnimationPoolCapacity(int capacity) { _animationPoolCapacity = capacity; }

protected:
    // Copies the tree, the mesh-node entries (still the source's nodes), the
    // animations (still the source's) and the pool capacity, but not the pool.
    ModelNode(const ModelNode& other);

    MeshNodes _meshNodes;
    NodeIndex _nodeIndex;
    Nodes _nodes;
    Animations _animations;
    LazyKeyFramedAnimationPool::HardPtr _animationPool;
    int _animationPoolCapacity = kDefaultAnimationPoolCapacity;

private:
    void IndexSubtree(const SceneNode::HardPtr& node);
};

}  // namespace SceneGraph
