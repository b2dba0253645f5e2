// Scene nodes without a device: unique child names, rest transforms and their
// split, world transforms down a tree, copies of a subtree and the Accept walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraph/MeshNode.h"
#include "SceneGraph/SceneNode.h"
#include "SceneGraphTestKit.h"
#include "Utils/Quaternion.h"

namespace {

using SceneGraph::DrawVisitor;
using SceneGraph::MeshNode;
using SceneGraph::SceneNode;
using scenegraphtest::ExpectMatrixNear;

// Children are keyed by name: AddChild returns false for a second "arm" and keeps the first one
// stored, while "Arm" differs by case and is added, so the root ends with two children.
TEST(SceneNodeTest, AChildNamedLikeASiblingIsRefusedAndTheFirstStays) {
    const SceneNode::HardPtr root(new SceneNode("root", nullptr, 0));
    const SceneNode::HardPtr first(new SceneNode("arm", root.get(), 7));
    const SceneNode::HardPtr second(new SceneNode("arm", root.get(), 8));
    const SceneNode::HardPtr other(new SceneNode("Arm", root.get(), 9));
    EXPECT_TRUE(root->AddChild(first));
    EXPECT_FALSE(root->AddChild(second));
    EXPECT_TRUE(root->AddChild(other));
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_EQ(root->GetChildren().at("arm"), first);
    // Byte-wise order: capitals first.
    EXPECT_EQ(root->GetChildren().begin()->first, "Arm");
    EXPECT_EQ(first->GetType(), SceneNode::kPlainNode);
    EXPECT_EQ(first->GetTag(), 7);
}

TEST(SceneNodeTest, ANodeWithoutAMatrixIsIdentityAndSplitsTheIdentityIntoUnitParts) {
    SceneNode node("n", nullptr, 0);
    EXPECT_TRUE(node.GetBaseTransform().IsIdentity());
    EXPECT_TRUE(node.GetLocalTransform().IsIdentity());
    EXPECT_TRUE(node.GetWorldTransform().IsIdentity());
    EXPECT_TRUE(node.GetBounds().IsEmpty());

    // Splitting the identity gives translation zero, the default quaternion as rotation and scale
    // one on each axis.
    node.SetTransform(math::Matrix4::Identity);
    EXPECT_FLOAT_EQ(node.GetTranslation().x, 0);
    EXPECT_FLOAT_EQ(node.GetTranslation().y, 0);
    EXPECT_FLOAT_EQ(node.GetTranslation().z, 0);
    EXPECT_TRUE(node.GetRotation().IsEqual(math::Quaternion(), 1e-6f));
    EXPECT_FLOAT_EQ(node.GetScale().x, 1);
    EXPECT_FLOAT_EQ(node.GetScale().y, 1);
    EXPECT_FLOAT_EQ(node.GetScale().z, 1);
}

// SetTransform sets only the rest (base) matrix and its split; the local transform stays identity
// until it is set on its own.
TEST(SceneNodeTest, SetTransformSplitsScaleAndTranslationAndLeavesTheLocalTransform) {
    SceneNode node("n", nullptr, 0);
    // Scaling comes first, then translation, so the translation row keeps (5, 6, 7) unscaled and
    // the split reads scale (2, 3, 4) and translation (5, 6, 7).
    const math::Matrix4 rest =
        math::Matrix4::Scaling(2, 3, 4) * math::Matrix4::Translation(5, 6, 7);
    node.SetTransform(rest);
    ExpectMatrixNear(node.GetBaseTransform(), rest);
    EXPECT_TRUE(node.GetLocalTransform().IsIdentity());
    EXPECT_NEAR(node.GetScale().y, 3, 1e-5f);
    EXPECT_NEAR(node.GetScale().z, 4, 1e-5f);
    EXPECT_NEAR(node.GetTranslation().x, 5, 1e-5f);
    EXPECT_NEAR(node.GetTranslation().z, 7, 1e-5f);

    // AddToLocalTransform adds element by element: the change is zero except the y translation, so
    // the local y translation goes from 6 to 6 + 2.5 = 8.5 and the scaling is untouched.
    math::Matrix4 change = math::Matrix4::Zero;
    change.m[3][1] = 2.5f;
    node.SetLocalTransform(rest);
    node.AddToLocalTransform(change);
    ExpectMatrixNear(node.GetLocalTransform(),
                     math::Matrix4::Scaling(2, 3, 4) * math::Matrix4::Translation(5, 8.5f, 7));
}

// Update walks down from the root, giving each node its local transform followed by its parent's
// world transform.
TEST(SceneNodeTest, UpdateComposesLocalBeforeTheParentsWorldDownTheTree) {
    const SceneNode::HardPtr root(new SceneNode("root", nullptr, 0));
    const SceneNode::HardPtr child(new SceneNode("child", root.get(), 0));
    const SceneNode::HardPtr leaf(new SceneNode("leaf", child.get(), 0));
    root->AddChild(child);
    child->AddChild(leaf);
    root->SetLocalTransform(math::Matrix4::RotationAxis(math::Vector3(0, 0, 1), 1.5707964f));
    child->SetLocalTransform(math::Matrix4::Translation(1, 0, 0));
    leaf->SetLocalTransform(math::Matrix4::Scaling(2, 2, 2));

    root->Update(0.1f);
    // The child's offset is turned by the root: (1, 0, 0) goes to (0, 1, 0).
    const math::Vector3 childOrigin = math::Vector3().TransformCoord(child->GetWorldTransform());
    EXPECT_NEAR(childOrigin.x, 0, 1e-5f);
    EXPECT_NEAR(childOrigin.y, 1, 1e-5f);
    // Leaf point (1, 0, 0): scaled by the leaf to (2, 0, 0), moved by the child to (3, 0, 0), then
    // turned by the root to (0, 3, 0).
    const math::Vector3 leafPoint =
        math::Vector3(1, 0, 0).TransformCoord(leaf->GetWorldTransform());
    EXPECT_NEAR(leafPoint.x, 0, 1e-5f);
    EXPECT_NEAR(leafPoint.y, 3, 1e-5f);
}

// Clone makes new nodes for the whole subtree, each parented to its copied parent, while the top
// copy keeps the source's parent and tag.
TEST(SceneNodeTest, ACopyOwnsItsSubtreeAndKeepsTheSourcesParent) {
    const SceneNode::HardPtr holder(new SceneNode("holder", nullptr, 0));
    const SceneNode::HardPtr root(new SceneNode("root", holder.get(), 3));
    const SceneNode::HardPtr child(new SceneNode("child", root.get(), 3));
    const SceneNode::HardPtr leaf(new SceneNode("leaf", child.get(), 3));
    holder->AddChild(root);
    root->AddChild(child);
    child->AddChild(leaf);
    child->SetTransform(math::Matrix4::Translation(1, 2, 3));
    child->SetLocalTransform(math::Matrix4::Translation(1, 2, 3));

    const SceneNode::HardPtr copy = root->Clone();
    EXPECT_EQ(copy->GetParent(), holder.get());
    EXPECT_EQ(copy->GetTag(), 3);
    const SceneNode::HardPtr copiedChild = copy->GetChildren().at("child");
    const SceneNode::HardPtr copiedLeaf = copiedChild->GetChildren().at("leaf");
    EXPECT_NE(copiedChild, child);
    EXPECT_NE(copiedLeaf, leaf);
    EXPECT_EQ(copiedChild->GetParent(), copy.get());
    EXPECT_EQ(copiedLeaf->GetParent(), copiedChild.get());
    ExpectMatrixNear(copiedChild->GetBaseTransform(), child->GetBaseTransform());
    EXPECT_NEAR(copiedChild->GetTranslation().y, 2, 1e-5f);

    // Only the copy's child is moved, yet after both updates the source leaf stays at x = 1 and
    // the copied leaf is at x = 9, so source and copy share no transforms.
    copiedChild->SetLocalTransform(math::Matrix4::Translation(9, 0, 0));
    copy->Update(0);
    root->Update(0);
    EXPECT_NEAR(leaf->GetWorldTransform().m[3][0], 1, 1e-5f);
    EXPECT_NEAR(copiedLeaf->GetWorldTransform().m[3][0], 9, 1e-5f);
}

// Nodes that record their visits and draws.
std::vector<std::string>* g_sceneNodeWalk = nullptr;

// Wraps any node type so that Accept logs "visit" before the base walk and Draw logs "draw"
// instead of drawing; g_sceneNodeWalk must point at a live vector while such a node is visited.
template <class Base>
class Walked : public Base {
public:
    Walked(const std::string& name, SceneNode* parent) : Base(name, parent, 0) {}
    void Accept(DrawVisitor& visitor) override {
        g_sceneNodeWalk->push_back("visit " + this->GetName());
        // The base Accept decides whether this node draws and then walks its children, so a logged
        // draw comes between the node's own visit and its children's.
        Base::Accept(visitor);
    }
    void Draw() override { g_sceneNodeWalk->push_back("draw " + this->GetName()); }
};
using WalkedNode = Walked<SceneNode>;
using WalkedMeshNode = Walked<MeshNode>;

// Children are visited in name order, so "mesh" comes before "plain" even though "plain" was added
// first; the children of a mesh node are walked too.
TEST(SceneNodeTest, AcceptDrawsTheMatchingKindsAndWalksEveryPlainAndMeshNode) {
    std::vector<std::string> walk;
    g_sceneNodeWalk = &walk;
    const SceneNode::HardPtr root(new WalkedNode("root", nullptr));
    const SceneNode::HardPtr mesh(new WalkedMeshNode("mesh", root.get()));
    const SceneNode::HardPtr below(new WalkedNode("below", mesh.get()));
    const SceneNode::HardPtr after(new WalkedNode("plain", root.get()));
    root->AddChild(after);
    root->AddChild(mesh);
    mesh->AddChild(below);

    struct Case {
        int mask;
        std::vector<std::string> walk;
    };
    // Only a mask holding kDrawsMeshes draws the mesh node; with no bits, or with every bit but
    // that one, nothing draws and the walk is the same.
    const Case cases[] = {
        {0, {"visit root", "visit mesh", "visit below", "visit plain"}},
        {SceneNode::kDrawsMeshes,
         {"visit root", "visit mesh", "draw mesh", "visit below", "visit plain"}},
        {~SceneNode::kDrawsMeshes, {"visit root", "visit mesh", "visit below", "visit plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        walk.clear();
        DrawVisitor visitor;
        visitor.kindMask = c.mask;
        root->Accept(visitor);
        EXPECT_EQ(walk, c.walk);
    }
    // Cleared so that the global does not outlive the local vector it points at.
    g_sceneNodeWalk = nullptr;
}

}  // namespace
