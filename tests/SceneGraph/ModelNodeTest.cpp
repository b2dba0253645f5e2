// Model nodes: the node list and index, copies that own their nodes, meshes,
// materials and animations, mesh-node entries that name no mesh node of the tree,
// the order of the model update and the draw through the device's model-view
// matrix.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/ModelNode.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "SceneGraphTestKit.h"

namespace {

using SceneGraph::Animation;
using SceneGraph::AxisAlignedBoundingBox;
using SceneGraph::Material;
using SceneGraph::Mesh;
using SceneGraph::MeshData;
using SceneGraph::MeshNode;
using SceneGraph::MeshVertex;
using SceneGraph::ModelNode;
using SceneGraph::SceneNode;
using scenegraphtest::ActionAnimation;
using scenegraphtest::ChannelApplication;
using scenegraphtest::ExpectMatrixNear;
using scenegraphtest::MeshRecord;
using scenegraphtest::RecordingChannel;
using scenegraphtest::RecordingMesh;

// Builds the node with its parent and the parent's tag, then passes it to AddChild. The result of
// AddChild is ignored, so a refused child is still returned.
template <class Node>
boost::intrusive_ptr<Node> AddModelChild(SceneNode& parent, const std::string& name) {
    const boost::intrusive_ptr<Node> node(new Node(name, &parent, parent.GetTag()));
    parent.AddChild(node);
    return node;
}

// Vertices start at zero, so the triangle spans (0, 0), (1, 0) and (0, 1). The mesh gets a
// material so that copies can be checked for one of their own.
Mesh::HardPtr MakeTriangleMesh() {
    std::vector<MeshVertex> vertices(3);
    vertices[1].x = 1;
    vertices[2].y = 1;
    const Mesh::HardPtr mesh(new Mesh());
    mesh->SetData(MeshData::HardPtr(new MeshData(vertices, {0, 1, 2})));
    mesh->SetMaterial(Material::HardPtr(new Material()));
    return mesh;
}

AxisAlignedBoundingBox UnitBox() {
    return AxisAlignedBoundingBox(math::Vector3(-1, -1, -1), math::Vector3(1, 1, 1));
}

// Clone returns a scene node, and the cast fails the test when the copy is not a ModelNode.
ModelNode::HardPtr CopyOf(const ModelNode::HardPtr& model) {
    const ModelNode::HardPtr copy(dynamic_cast<ModelNode*>(model->Clone().get()));
    EXPECT_TRUE(copy);
    return copy;
}

TEST(ModelNodeTest, NodesAreListedParentsFirstInNameOrderAndTheFirstOfANameIsFound) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    EXPECT_EQ(model->GetType(), SceneNode::kModelNode);
    EXPECT_EQ(model->GetAnimationPoolCapacity(), 5);
    // b is added before a, so the order checked below comes from the names, not from insertion.
    const SceneNode::HardPtr b = AddModelChild<SceneNode>(*model, "b");
    const SceneNode::HardPtr a = AddModelChild<SceneNode>(*model, "a");
    // Two nodes are named twin, and b's is added first.
    const SceneNode::HardPtr laterTwin = AddModelChild<SceneNode>(*b, "twin");
    const SceneNode::HardPtr firstTwin = AddModelChild<SceneNode>(*a, "twin");
    const SceneNode::HardPtr deep = AddModelChild<SceneNode>(*firstTwin, "deep");
    // Not indexed until the tree is complete.
    EXPECT_FALSE(model->FindNode("a"));

    // The copy is indexed as it is cloned, while the prototype is not.
    const ModelNode::HardPtr copy = CopyOf(model);
    std::vector<std::string> order;
    for (const SceneNode::HardPtr& node : copy->GetNodes()) {
        order.push_back(node->GetParent()->GetName() + "/" + node->GetName());
    }
    // Depth first, parents before children, siblings in name order, and the model itself is not
    // listed.
    EXPECT_EQ(order,
              (std::vector<std::string>{"model/a", "a/twin", "twin/deep", "model/b", "b/twin"}));
    // FindNode returns the first node of that name in the list, which is a's twin even though b's
    // was added earlier.
    const SceneNode::HardPtr twin = copy->FindNode("twin");
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->GetParent()->GetName(), "a");
    EXPECT_EQ(twin->GetParent()->GetParent(), copy.get());
    EXPECT_FALSE(copy->FindNode("model"));
    EXPECT_FALSE(copy->FindNode("missing"));

    // The readers' path: the prototype indexes its own tree.
    model->IndexNodes();
    // After IndexNodes the prototype lists the same five nodes and resolves names the same way.
    EXPECT_EQ(model->FindNode("twin"), firstTwin);
    EXPECT_EQ(model->GetNodes().size(), 5u);
}

TEST(ModelNodeTest, ACopyOwnsItsNodesMeshesMaterialsAndAnimations) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    const SceneNode::HardPtr arm = AddModelChild<SceneNode>(*model, "arm");
    const MeshNode::HardPtr hand = AddModelChild<MeshNode>(*arm, "hand");
    const MeshNode::HardPtr leg = AddModelChild<MeshNode>(*model, "leg");
    hand->AddMesh(MakeTriangleMesh());
    leg->AddMesh(MakeTriangleMesh());
    // The arm's translation puts the prototype hand's world x at 1.
    arm->SetTransform(math::Matrix4::Translation(1, 0, 0));
    // The mesh-node list is filled by hand, and the copy maps each entry to its own node of the
    // same name.
    model->GetMeshNodes() = {hand, leg};
    model->IndexNodes();
    const auto applications = std::make_shared<std::vector<ChannelApplication>>();
    const Animation::HardPtr wave(new Animation("wave"));
    wave->AddChannel(hand.get(), new RecordingChannel("hand", applications));
    // Speed 2 doubles the time step the channel sees, so an update of 0.5 gives 1.0.
    wave->SetSpeed(2);
    wave->Play();
    model->AddAnimation(wave);

    const ModelNode::HardPtr copy = CopyOf(model);
    ASSERT_EQ(copy->GetMeshNodes().size(), 2u);
    const MeshNode::HardPtr copiedHand = copy->GetMeshNodes()[0];
    EXPECT_EQ(copiedHand, copy->FindNode("hand"));
    EXPECT_EQ(copy->GetMeshNodes()[1], copy->FindNode("leg"));
    EXPECT_NE(copiedHand, hand);
    EXPECT_EQ(copiedHand->GetParent(), copy->FindNode("arm").get());
    EXPECT_EQ(copiedHand->GetKindFlags(), SceneNode::kDrawsMeshes);

    // Meshes: copies sharing buffers and data, with materials of their own.
    const Mesh::HardPtr mesh = hand->GetMeshes()[0];
    const Mesh::HardPtr copiedMesh = copiedHand->GetMeshes()[0];
    EXPECT_NE(copiedMesh, mesh);
    // Data and buffers are shared by pointer, and only the material is a new object.
    EXPECT_EQ(copiedMesh->GetData(), mesh->GetData());
    EXPECT_EQ(copiedMesh->GetVertexBuffer(), mesh->GetVertexBuffer());
    EXPECT_EQ(copiedMesh->GetIndexBuffer(), mesh->GetIndexBuffer());
    ASSERT_TRUE(copiedMesh->GetMaterial());
    EXPECT_NE(copiedMesh->GetMaterial(), mesh->GetMaterial());
    EXPECT_FLOAT_EQ(copiedHand->GetBounds().GetMax().x, 1);

    // Animations: clones bound to the copy's nodes, with the source's settings.
    const Animation::HardPtr copiedWave = copy->GetAnimations().at("wave");
    EXPECT_NE(copiedWave, wave);
    EXPECT_EQ(copiedWave->GetModel(), copy.get());
    EXPECT_EQ(copiedWave->GetState(), Animation::kPlaying);
    EXPECT_FLOAT_EQ(copiedWave->GetSpeed(), 2);
    ASSERT_EQ(copiedWave->GetChannels().size(), 1u);
    // The cloned channel is keyed by the copy's hand, and the channel object is new.
    EXPECT_EQ(copiedWave->GetChannels().begin()->first, copiedHand.get());
    EXPECT_NE(copiedWave->GetChannels().begin()->second, wave->GetChannels().begin()->second);

    // Moving the copy leaves the prototype where it was.
    copy->FindNode("arm")->SetTransform(math::Matrix4::Translation(5, 0, 0));
    copy->Update(0.5f);
    model->Update(0.5f);
    EXPECT_NEAR(copiedHand->GetWorldTransform().m[3][0], 5, 1e-5f);
    EXPECT_NEAR(hand->GetWorldTransform().m[3][0], 1, 1e-5f);
    ASSERT_EQ(applications->size(), 2u);
    EXPECT_EQ((*applications)[0].node, copiedHand.get());
    EXPECT_FLOAT_EQ((*applications)[0].timeStep, 1.0f);
    EXPECT_EQ((*applications)[1].node, hand.get());

    // The copy's estimate counts its index, list and animation entries too.
    EXPECT_GT(copy->GetMemoryInUse(), model->GetMemoryInUse() - 1);
    EXPECT_GT(copy->GetMemoryInUse(), SceneNode("x", nullptr, 0).GetMemoryInUse() +
                                          hand->GetMemoryInUse() + leg->GetMemoryInUse());
}

TEST(ModelNodeTest, AddAnimationBindsByNameDropsUnknownNodesAndReplacesByName) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    const SceneNode::HardPtr head = AddModelChild<SceneNode>(*model, "head");
    model->IndexNodes();
    const auto applications = std::make_shared<std::vector<ChannelApplication>>();
    // A node outside the model, named like its head, that the channels are first attached to.
    SceneNode stray("head", nullptr, 0);

    const Animation::HardPtr first(new Animation("nod"));
    first->AddChannel(&stray, new RecordingChannel("head", applications));
    // The model has no node named tail, so this channel is dropped when the animation is added.
    first->AddChannel(&stray, new RecordingChannel("tail", applications));
    model->AddAnimation(first);
    // AddAnimation rebinds the head channel to the model's own head node, found by name, and sets
    // the animation's model.
    ASSERT_EQ(first->GetChannels().size(), 1u);
    EXPECT_EQ(first->GetChannels().begin()->first, head.get());
    EXPECT_EQ(first->GetModel(), model.get());

    const Animation::HardPtr second(new Animation("nod"));
    // A second animation under the same name replaces the first rather than adding an entry.
    model->AddAnimation(second);
    ASSERT_EQ(model->GetAnimations().size(), 1u);
    EXPECT_EQ(model->GetAnimations().at("nod"), second);
}

TEST(ModelNodeTest, AModelWithoutMeshNodesHasAnEmptyBoxAfterUpdate) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    AddModelChild<SceneNode>(*model, "bone");
    model->IndexNodes();
    // With no mesh nodes to add to them, the model's bounds stay empty.
    model->Update(0.1f);
    EXPECT_TRUE(model->GetBounds().IsEmpty());
}

TEST(ModelNodeTest, TheUpdateResetsRunsAnimationsInNameOrderThenPlacesAndBounds) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    const MeshNode::HardPtr body = AddModelChild<MeshNode>(*model, "body");
    const SceneNode::HardPtr tip = AddModelChild<SceneNode>(*body, "tip");
    const auto meshes = std::make_shared<MeshRecord>();
    body->AddMesh(new RecordingMesh("body", meshes, UnitBox()));
    body->SetTransform(math::Matrix4::Translation(0, 5, 0));
    tip->SetTransform(math::Matrix4::Translation(0, 0, 2));
    // Each update resets local transforms to the base transforms, so this scaling is gone before
    // the first animation runs.
    body->SetLocalTransform(math::Matrix4::Scaling(3, 3, 3));
    model->GetMeshNodes().push_back(body);
    model->IndexNodes();
    const math::Matrix4 placement = math::Matrix4::Translation(10, 0, 0);
    // The model's own placement, 10 along x, is kept through the update.
    model->SetLocalTransform(placement);

    std::vector<std::string> order;
    auto recordAnimation = [&](const std::string& name) {
        return [&, name](float timeStep) {
            order.push_back(name);
            EXPECT_FLOAT_EQ(timeStep, 0.25f);
            // Nodes are back at rest for the first animation, which the second one
            // finds moved, and none is placed in the world yet.
            math::Matrix4 expected = body->GetBaseTransform();
            // Each animation finds the body shifted one unit per animation already run: 0 for the
            // first, 1 for the second.
            expected.m[3][0] += static_cast<float>(order.size() - 1);
            ExpectMatrixNear(body->GetLocalTransform(), expected);
            EXPECT_TRUE(body->GetWorldTransform().IsIdentity());
            // Every entry is zero except m[3][0], so adding this moves the body one unit along x
            // and changes nothing else.
            math::Matrix4 change = math::Matrix4::Zero;
            change.m[3][0] = 1;
            body->AddToLocalTransform(change);
        };
    };
    model->AddAnimation(new ActionAnimation("walk", recordAnimation("walk")));
    model->AddAnimation(new ActionAnimation("blink", recordAnimation("blink")));

    model->Update(0.25f);
    // Animations run in name order, not in the order they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"blink", "walk"}));
    // Each animation moved the body one unit along x; the model's placement stays.
    ExpectMatrixNear(model->GetLocalTransform(), placement);
    // Body world x is 10 of placement plus 2 animation units, which gives 12, with the base's y of
    // 5. The tip adds its 2 along z.
    ExpectMatrixNear(body->GetWorldTransform(), math::Matrix4::Translation(12, 5, 0));
    ExpectMatrixNear(tip->GetWorldTransform(), math::Matrix4::Translation(12, 5, 2));
    ASSERT_EQ(meshes->boundsMatrices.size(), 1u);
    // The single bounds query receives the inverse of the model's placement.
    ExpectMatrixNear(meshes->boundsMatrices[0], math::Matrix4::Translation(-10, 0, 0));
    EXPECT_FLOAT_EQ(model->GetBounds().GetMin().x, -1);
    EXPECT_FLOAT_EQ(model->GetBounds().GetMax().z, 1);
}

class ModelNodeDrawTest : public testsupport::DrawFixture {};

TEST_F(ModelNodeDrawTest, MeshNodesLoadTheirWorldTransformAndRestoreTheMatrices) {
    const ModelNode::HardPtr model(new ModelNode("model", nullptr, 0));
    const MeshNode::HardPtr left = AddModelChild<MeshNode>(*model, "left");
    const MeshNode::HardPtr right = AddModelChild<MeshNode>(*left, "right");
    const auto meshes = std::make_shared<MeshRecord>();
    left->AddMesh(new RecordingMesh("left", meshes));
    right->AddMesh(new RecordingMesh("right 1", meshes));
    right->AddMesh(new RecordingMesh("right 2", meshes));
    // left sits 1 to the left of the model, and right, its child, adds a scaling of 2.
    left->SetTransform(math::Matrix4::Translation(-1, 0, 0));
    right->SetTransform(math::Matrix4::Scaling(2, 2, 2));
    // right is listed first, and the draws follow this list rather than the tree.
    model->GetMeshNodes() = {right, left};
    model->IndexNodes();
    model->SetLocalTransform(math::Matrix4::Translation(0, 0, -4));
    model->Update(0);

    // The camera matrix and a matrix mode other than model-view are set here so both can be
    // checked as restored afterwards.
    const math::Matrix4 camera = math::Matrix4::Translation(0, 0, -7);
    Device().SetMatrixMode(MatrixMode::ModelView);
    Device().LoadMatrix(camera);
    Device().SetMatrixMode(MatrixMode::Projection);
    // Pushes made during the draw must be popped, bringing the stack back to this depth.
    const int depth = Device().GetMatrixStackSize(MatrixMode::ModelView);

    SceneGraph::DrawVisitor visitor;
    // A mask of 0 matches no node kind, so nothing draws.
    visitor.kindMask = 0;
    model->Accept(visitor);
    EXPECT_TRUE(meshes->draws.empty());
    visitor.kindMask = SceneNode::kDrawsMeshes;
    model->Accept(visitor);
    EXPECT_EQ(meshes->draws, (std::vector<std::string>{"right 1", "right 2", "left"}));
    ASSERT_EQ(meshes->drawModelViews.size(), 3u);
    ExpectMatrixNear(meshes->drawModelViews[0], right->GetWorldTransform());
    ExpectMatrixNear(meshes->drawModelViews[1], right->GetWorldTransform());
    // Each mesh sees its node's world transform as the model-view matrix, not combined with the
    // camera. For left that is -1 along x and -4 along z.
    ExpectMatrixNear(meshes->drawModelViews[2], math::Matrix4::Translation(-1, 0, -4));

    // The matrix mode, the stack depth and the camera matrix are all back as they were.
    EXPECT_EQ(Device().GetMatrixMode(), MatrixMode::Projection);
    EXPECT_EQ(Device().GetMatrixStackSize(MatrixMode::ModelView), depth);
    ExpectMatrixNear(Device().GetMatrix(MatrixMode::ModelView), camera);
}

// Node names come from files unchecked: the tree may give an entry's name first to
// a plain node, or not hold the entry's node at all.
TEST_F(ModelNodeDrawTest, ACopyLeavesOutMeshNodeEntriesThatNameNoMeshNodeOfItsTree) {
    const ModelNode::HardPtr model(new ModelNode("robot", nullptr, 0));
    const SceneNode::HardPtr a = AddModelChild<SceneNode>(*model, "a");
    // a's plain gear comes first in name order, so a lookup of gear finds it, not the mesh node
    // under b.
    AddModelChild<SceneNode>(*a, "gear");
    const SceneNode::HardPtr b = AddModelChild<SceneNode>(*model, "b");
    const MeshNode::HardPtr hiddenGear = AddModelChild<MeshNode>(*b, "gear");
    const MeshNode::HardPtr refused(new MeshNode("a", model.get(), 0));
    // AddChild refuses this node, so the tree holds no mesh node for it, and the name a finds the
    // plain node.
    EXPECT_FALSE(model->AddChild(refused));
    const MeshNode::HardPtr good = AddModelChild<MeshNode>(*model, "c");
    const auto meshes = std::make_shared<MeshRecord>();
    hiddenGear->AddMesh(new RecordingMesh("gear", meshes));
    refused->AddMesh(new RecordingMesh("refused", meshes));
    good->AddMesh(new RecordingMesh("good", meshes, UnitBox()));
    good->AddMesh(MakeTriangleMesh());
    // Of the three entries, only c names a mesh node that a lookup in the copy finds.
    model->GetMeshNodes() = {hiddenGear, refused, good};
    // Clearing the log here leaves only the copy's errors for the count below.
    testsupport::LogRecorder::Instance().Clear();

    const ModelNode::HardPtr copy = CopyOf(model);
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    // One error per dropped entry, in list order, each quoting the entry's name.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'gear'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'a'"), std::string::npos) << errors[1];
    ASSERT_EQ(copy->GetMeshNodes().size(), 1u);
    EXPECT_EQ(copy->GetMeshNodes()[0], copy->FindNode("c"));

    copy->Update(0.1f);
    // Only c's unit box reaches the bounds, giving a minimum x of -1.
    EXPECT_FLOAT_EQ(copy->GetBounds().GetMin().x, -1);
    copy->Draw();
    // Only the recording mesh named good records a draw, because the triangle mesh on c is not a
    // recording mesh.
    EXPECT_EQ(meshes->draws, (std::vector<std::string>{"good"}));
}

}  // namespace
