// Models read from binary model files written by the test writer: the tree,
// materials, shared, inline and skinned meshes, and lazy animations of a full
// model, copied; strings and versions; mesh data and channels read from the file
// only when needed; and hostile files (bad counts, deep nesting, every truncation,
// random byte changes), each reported or read, none crashing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "Render/ShaderProgramGLES2.h"
#include "SceneGraph/BinaryContentProvider.h"
#include "SceneGraph/GPUSkinnedMesh.h"
#include "SceneGraph/KeyFramedAnimation.h"
#include "SceneGraph/LazyKeyFramedAnimation.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraph/ModelFileFixture.h"
#include "SceneGraph/SceneGraphTestKit.h"
#include "SceneGraph/SoftwareSkinnedMesh.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "Support/ModelBinWriter.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

using SceneGraph::KeyFramedAnimationChannel;
using SceneGraph::LazyKeyFramedAnimation;
using SceneGraph::Mesh;
using SceneGraph::MeshNode;
using SceneGraph::ModelNode;
using SceneGraph::SceneNode;
using testsupport::BinAnimation;
using testsupport::BinMaterial;
using testsupport::BinMesh;
using testsupport::BinModel;
using testsupport::BinNode;
using testsupport::ModelBinWriter;

// A triangle; the third corner's index is stored with bits above the low 16.
BinMesh BinTriangle(const std::string& material) {
    BinMesh mesh;
    mesh.material = material;
    // Each vertex is eight floats; as read back, the first is x and the last is tv.
    mesh.vertices = {
        {0, 0, 0, 0, 0, 1, 0, 0.75f}, {20, 0, 0, 0, 0, 1, 1, 0}, {0, 20, 0, 0, 0, 1, 0, 1}};
    // 0x10002 is 65538. After Prepare, the test expects index 2 in its place, so only the low 16
    // bits are kept.
    mesh.indices = {0, 1, 0x10002};
    return mesh;
}

// Diffuse red and green vary per material, while blue is 0.125 and alpha 0.5. Specular, power and
// emissive are the same for every material built here.
BinMaterial BinMaterialOf(const std::string& name, const std::string& texture, float r, float g) {
    BinMaterial material;
    material.name = name;
    material.texture = texture;
    material.diffuse[0] = r;
    material.diffuse[1] = g;
    material.diffuse[2] = 0.125f;
    material.diffuse[3] = 0.5f;
    material.specular[0] = 0.1f;
    material.specular[1] = 0.2f;
    material.specular[2] = 0.3f;
    material.power = 16.0f;
    material.emissive[0] = 0.4f;
    material.emissive[1] = 0.5f;
    material.emissive[2] = 0.6f;
    return material;
}

// Materials (one with a texture, one replaced by a later record), a shared and an
// inline mesh on one node, a mesh of three bones, nested nodes and two animations,
// one with every kind of key and a channel for a node the model lacks.
BinModel SampleBinModel() {
    BinModel model;
    model.name = "robot";
    model.materials = {BinMaterialOf("shiny", "./metal.png", 0.5f, 0.25f),
                       BinMaterialOf("plain", "", 1.0f, 0.0f),
                       BinMaterialOf("plain", "", 0.0f, 1.0f)};
    // No material is named "nothing", so the skinned mesh ends up with none.
    BinMesh skin = BinTriangle("nothing");
    // Each bone is a name, an offset and its (vertex index, weight) pairs. The names match nodes
    // of the tree built below.
    skin.bones = {{"hip", math::Matrix4::Translation(5, 0, 0), {{0, 1.0f}, {2, 0.5f}}},
                  {"knee", math::Matrix4(), {{1, 1.0f}}},
                  {"ankle", math::Matrix4(), {{2, 0.5f}}}};
    model.meshes = {{"wide", BinTriangle("plain")}, {"skin", skin}};

    BinNode hand{"hand", math::Matrix4::Translation(0, 1, 0), {}, {}};
    BinNode arm{"arm", math::Matrix4::Translation(1, 2, 3), {}, {hand}};
    // Body holds an inline mesh with an empty name and a reference to the shared mesh "wide",
    // whose record here is left empty.
    BinNode body{"body",
                 math::Matrix4::Translation(30, 30, 0),
                 {{"", BinTriangle("shiny")}, {"wide", {}}},
                 {arm}};
    BinNode ankle{"ankle", math::Matrix4(), {}, {}};
    BinNode knee{"knee", math::Matrix4(), {}, {ankle}};
    BinNode hip{"hip", math::Matrix4(), {}, {knee}};
    BinNode skinned{"skinned", math::Matrix4(), {{"skin", {}}}, {}};
    // Read depth first, the tree gives body, arm, hand, hip, knee, ankle, skinned, the order that
    // GetNodes returns.
    model.nodes = {body, hip, skinned};

    BinAnimation walk;
    walk.name = "walk";
    walk.duration = 10.0f;
    walk.ticksPerSecond = 5.0f;
    testsupport::BinChannel armChannel;
    armChannel.node = "arm";
    // A key is a time, then x, y, z. The time-5 key is written first, yet the loaded channel's
    // first key is the time-0 one.
    armChannel.positions = {{5, 1, 2, 3}, {0, 4, 5, 6}};
    armChannel.rotations = {{0, 0, 0, 0, 1}};
    armChannel.scalings = {{0, 2, 2, 2}};
    // Node "ghost" is not in the tree, so this channel is dropped and walk ends with two channels.
    testsupport::BinChannel ghost;
    ghost.node = "ghost";
    ghost.positions = {{0, 9, 9, 9}};
    ghost.transforms = {{0, math::Matrix4::Translation(9, 9, 9)}};
    testsupport::BinChannel handChannel;
    handChannel.node = "hand";
    handChannel.transforms = {{1, math::Matrix4::Translation(7, 8, 9)}};
    walk.channels = {armChannel, ghost, handChannel};
    BinAnimation idle;
    idle.name = "idle";
    idle.duration = 4.0f;
    model.animations = {walk, idle};
    return model;
}

void ExpectColor(const SceneGraph::MaterialColor& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// Fixture that makes a new reader for each test, after the base fixture's SetUp, and drops it
// before the base TearDown. Lazy mesh data and channels are read later from the same model.bin, so
// rewriting the file changes what they read.
class BinaryModelTest : public scenegraphtest::ModelFileFixture {
protected:
    void SetUp() override {
        scenegraphtest::ModelFileFixture::SetUp();
        reader_.reset(new SceneGraph::BinaryContentProvider());
    }
    void TearDown() override {
        reader_.reset();
        scenegraphtest::ModelFileFixture::TearDown();
    }

    ModelNode::HardPtr Load(const std::string& bytes) {
        dir_.Write("model.bin", bytes);
        // The reader returns a raw pointer, null when the load fails, and the handle takes it
        // over.
        return ModelNode::HardPtr(reader_->Load("model.bin"));
    }

    // Copies the model, prepares every mesh of both, and plays and updates every
    // animation of both: whatever the file held, nothing may crash.
    static void Exercise(const ModelNode::HardPtr& model) {
        // The copy is made before the loop body runs, so it is taken from the model before any
        // mesh was prepared or animation played.
        for (const ModelNode::HardPtr& m : {model, CopyOf(model)}) {
            for (const MeshNode::HardPtr& node : m->GetMeshNodes()) {
                for (const Mesh::HardPtr& mesh : node->GetMeshes()) {
                    mesh->Prepare();
                }
            }
            for (const auto& entry : m->GetAnimations()) {
                entry.second->Play();
            }
            m->Update(0.1f);
        }
    }

    SceneGraph::BinaryContentProvider::HardPtr reader_;
};

TEST_F(BinaryModelTest, ReadsTheTreeMaterialsMeshesAndLazyAnimationsOfTheFile) {
    ModelBinWriter writer;
    writer.Model(SampleBinModel());
    // The same file is read once per skinning case. ArrangeSkinningCase sets each case up before
    // the load, and whether the case has a skinning program decides the skinned mesh's class.
    for (const scenegraphtest::SkinningCase& c : scenegraphtest::kSkinningCases) {
        SCOPED_TRACE(c.label);
        scenegraphtest::ArrangeSkinningCase(c);
        const ModelNode::HardPtr model = Load(writer.Data());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetName(), "robot");
        // Mesh data stays in the file until a mesh is prepared (a copy prepares).
        for (const MeshNode::HardPtr& node : model->GetMeshNodes()) {
            for (const Mesh::HardPtr& mesh : node->GetMeshes()) {
                EXPECT_TRUE(mesh->GetData()->IsLazy());
                EXPECT_TRUE(mesh->GetData()->vertices.empty());
            }
        }
        const ModelNode::HardPtr copy = CopyOf(model);
        for (const ModelNode::HardPtr& m : {model, copy}) {
            std::vector<std::string> names;
            for (const SceneNode::HardPtr& node : m->GetNodes()) {
                names.push_back(node->GetName());
            }
            EXPECT_EQ(names, (std::vector<std::string>{"body", "arm", "hand", "hip", "knee",
                                                       "ankle", "skinned"}));
            const SceneNode::HardPtr hand = m->FindNode("hand");
            ASSERT_TRUE(hand);
            EXPECT_EQ(hand->GetParent()->GetName(), "arm");
            // Right after loading, the base and local transforms equal the node record's matrix.
            scenegraphtest::ExpectMatrixNear(m->FindNode("arm")->GetBaseTransform(),
                                             math::Matrix4::Translation(1, 2, 3));
            scenegraphtest::ExpectMatrixNear(m->FindNode("body")->GetLocalTransform(),
                                             math::Matrix4::Translation(30, 30, 0));
            // Only nodes with meshes become mesh nodes, and they keep the tree's order.
            ASSERT_EQ(m->GetMeshNodes().size(), 2u);
            EXPECT_EQ(m->GetMeshNodes()[0]->GetName(), "body");
            EXPECT_EQ(m->GetMeshNodes()[1]->GetName(), "skinned");
        }

        const MeshNode* body = AsMeshNode(model->FindNode("body"));
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->GetMeshes().size(), 2u);
        // The inline mesh comes first, with every part of its material.
        const auto shiny = body->GetMeshes()[0]->GetMaterial();
        ASSERT_TRUE(shiny);
        ExpectColor(shiny->GetDiffuse(), 0.5f, 0.25f, 0.125f, 0.5f);
        // Ambient equals diffuse, and specular and emissive get alpha 1.
        ExpectColor(shiny->GetAmbient(), 0.5f, 0.25f, 0.125f, 0.5f);
        ExpectColor(shiny->GetSpecular(), 0.1f, 0.2f, 0.3f, 1.0f);
        EXPECT_FLOAT_EQ(shiny->GetPower(), 16.0f);
        ExpectColor(shiny->GetEmissive(), 0.4f, 0.5f, 0.6f, 1.0f);
        EXPECT_TRUE(shiny->GetTexture());
        // The shared mesh, with the later record of its material's name.
        const auto plain = body->GetMeshes()[1]->GetMaterial();
        ASSERT_TRUE(plain);
        // Red 0 and green 1 come from the third record, so a later record with the same name
        // replaces the earlier one.
        ExpectColor(plain->GetDiffuse(), 0.0f, 1.0f, 0.125f, 0.5f);
        EXPECT_FALSE(plain->GetTexture());

        const MeshNode* skinned = AsMeshNode(model->FindNode("skinned"));
        ASSERT_NE(skinned, nullptr);
        ASSERT_EQ(skinned->GetMeshes().size(), 1u);
        const Mesh* skin = skinned->GetMeshes()[0].get();
        EXPECT_EQ(typeid(*skin), c.skinningProgram ? typeid(SceneGraph::GPUSkinnedMesh)
                                                   : typeid(SceneGraph::SoftwareSkinnedMesh));
        const auto* skinnedMesh = dynamic_cast<const SceneGraph::SkinnedMesh*>(skin);
        ASSERT_NE(skinnedMesh, nullptr);
        ASSERT_EQ(skinnedMesh->GetBones().size(), 3u);
        EXPECT_EQ(skinnedMesh->GetBones()[2]->GetName(), "ankle");
        scenegraphtest::ExpectMatrixNear(skinnedMesh->GetBones()[0]->GetOffset(),
                                         math::Matrix4::Translation(5, 0, 0));
        ASSERT_EQ(skinnedMesh->GetBones()[0]->GetWeights().size(), 2u);
        EXPECT_EQ(skinnedMesh->GetBones()[0]->GetWeights()[1].index, 2u);
        EXPECT_FLOAT_EQ(skinnedMesh->GetBones()[0]->GetWeights()[1].weight, 0.5f);
        ASSERT_EQ(skinnedMesh->GetBoneNodes().size(), 3u);
        // Bone nodes are the model's own nodes, found by bone name and kept in bone order.
        EXPECT_EQ(skinnedMesh->GetBoneNodes()[1], model->FindNode("knee").get());
        EXPECT_FALSE(skin->GetMaterial());

        // Preparing reads each mesh's data. Every mesh holds the same three-vertex triangle, with
        // the index 0x10002 reduced to 2.
        for (const MeshNode::HardPtr& node : model->GetMeshNodes()) {
            for (const Mesh::HardPtr& mesh : node->GetMeshes()) {
                mesh->Prepare();
                const SceneGraph::MeshData& data = *mesh->GetData();
                ASSERT_EQ(data.vertices.size(), 3u);
                EXPECT_FLOAT_EQ(data.vertices[1].x, 20.0f);
                EXPECT_FLOAT_EQ(data.vertices[0].tv, 0.75f);
                EXPECT_EQ(data.indices, (std::vector<uint16_t>{0, 1, 2}));
            }
        }

        // Channels stay in the file until an animation is played.
        for (const ModelNode::HardPtr& m : {model, copy}) {
            const auto walk = m->GetAnimations().at("walk");
            ASSERT_NE(dynamic_cast<LazyKeyFramedAnimation*>(walk.get()), nullptr);
            EXPECT_TRUE(walk->GetChannels().empty());
            walk->Play();
            // The file holds three channels; the one for "ghost" is dropped.
            ASSERT_EQ(walk->GetChannels().size(), 2u);
            const auto arm = walk->GetChannels().find(m->FindNode("arm").get());
            ASSERT_NE(arm, walk->GetChannels().end());
            const auto* armChannel =
                dynamic_cast<const KeyFramedAnimationChannel*>(arm->second.get());
            ASSERT_NE(armChannel, nullptr);
            ASSERT_EQ(armChannel->GetPositionKeys().size(), 2u);
            EXPECT_FLOAT_EQ(armChannel->GetPositionKeys()[0].time, 0.0f);
            EXPECT_FLOAT_EQ(armChannel->GetPositionKeys()[0].value.x, 4.0f);
            ASSERT_EQ(armChannel->GetRotationKeys().size(), 1u);
            EXPECT_FLOAT_EQ(armChannel->GetRotationKeys()[0].value.w, 1.0f);
            ASSERT_EQ(armChannel->GetScalingKeys().size(), 1u);
            EXPECT_FLOAT_EQ(armChannel->GetScalingKeys()[0].value.y, 2.0f);
            const auto hand = walk->GetChannels().find(m->FindNode("hand").get());
            ASSERT_NE(hand, walk->GetChannels().end());
            const auto* handChannel =
                dynamic_cast<const KeyFramedAnimationChannel*>(hand->second.get());
            ASSERT_EQ(handChannel->GetTransformKeys().size(), 1u);
            scenegraphtest::ExpectMatrixNear(handChannel->GetTransformKeys()[0].value,
                                             math::Matrix4::Translation(7, 8, 9));
            // Ticks per second of 0 make the animation last one second.
            EXPECT_FLOAT_EQ(m->GetAnimations().at("idle")->GetTicksPerSecond(), 4.0f);
        }
    }
}

TEST_F(BinaryModelTest, StringsAreReadInChunksAndTheVersionIsChecked) {
    // 300 bytes: a zero in the first chunk of 254 cuts that chunk, not the second.
    std::string longName(300, 'b');
    longName.replace(0, 10, "aaaaaaaaaa");
    // The name is ten 'a', a zero at index 10, then 'b' up to byte 299. The first chunk covers
    // bytes 0..253 and keeps the ten bytes before the zero. The second chunk covers bytes
    // 254..299, 46 'b', and is taken whole.
    longName[10] = '\0';
    struct Case {
        const char* label;
        int32_t length;
        std::string bytes;
        std::string name;
    };
    // A length of 0 or a negative length reads no bytes and gives an empty name.
    const std::vector<Case> cases = {
        {"300 bytes in chunks of 254 and 46", 300, longName, "aaaaaaaaaa" + std::string(46, 'b')},
        {"length 0", 0, "", ""},
        {"length -5", -5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelBinWriter writer;
        // Version 1, the name, then zero materials, meshes, nodes and animations, the same count
        // order the hand-made files below use.
        writer.U32(1).I32(c.length).Bytes(c.bytes).U32(0).U32(0).U32(0).U32(0);
        const ModelNode::HardPtr model = Load(writer.Data());
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetName(), c.name);
    }

    testsupport::ReportRecorder reports;
    BinModel model = SampleBinModel();
    // Version 2 gives no model and exactly one report, raised from the binary content provider's
    // source file.
    model.version = 2;
    EXPECT_FALSE(Load(ModelBinWriter().Model(model).Data()));
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Halt occured");
    EXPECT_EQ(reports.Last().message, "Invalid binary model version");
    EXPECT_NE(reports.Last().file.find("BinaryContentProvider"), std::string::npos);
}

TEST_F(BinaryModelTest, MeshDataAndChannelsAreReadFromTheFileWhenNeeded) {
    ModelBinWriter writer;
    writer.Model(SampleBinModel());
    std::string bytes = writer.Data();
    const ModelNode::HardPtr model = Load(bytes);
    ASSERT_TRUE(model);
    const Mesh::HardPtr wide = AsMeshNode(model->FindNode("body"))->GetMeshes()[1];
    // "wide" is the first mesh of the meshes part, so its data starts at the writer's first
    // recorded mesh offset.
    ASSERT_EQ(wide->GetData()->GetOffset(), writer.MeshDataOffsets()[0]);

    // The x of the shared mesh's second vertex, changed in the file after the load.
    const size_t secondX = writer.MeshDataOffsets()[0] + 12 + 32;
    auto setSecondX = [&](float x) {
        // The float's 4 bytes replace the old ones, and the whole file is written again.
        bytes.replace(secondX, 4, ModelBinWriter().F32(x).Data());
        dir_.Write("model.bin", bytes);
    };
    setSecondX(42.0f);
    // Prepare reads the file as it is now, so the change made after loading shows up.
    wide->Prepare();
    ASSERT_EQ(wide->GetData()->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(wide->GetData()->vertices[1].x, 42.0f);
    wide->Release();
    EXPECT_TRUE(wide->GetData()->vertices.empty());
    EXPECT_TRUE(wide->GetData()->indices.empty());
    // Release emptied the data, so the next Prepare reads the file again and sees 43.
    setSecondX(43.0f);
    wide->Prepare();
    ASSERT_EQ(wide->GetData()->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(wide->GetData()->vertices[1].x, 43.0f);

    // The file cut inside the first key of the walk's second channel: the first
    // channel is kept.
    const auto walk = model->GetAnimations().at("walk");
    // Counted from the channel block start: a 4-byte field, then the name "arm" behind its 4-byte
    // length. Then two 16-byte position keys, one 20-byte rotation key and one 16-byte scaling
    // key, each list behind a 4-byte count. Last comes a 4-byte count of zero transform keys.
    const uint32_t armChannelEnd =
        writer.ChannelBlockOffsets()[0] + 4 + (4 + 3) + (4 + 2 * 16) + (4 + 20) + (4 + 16) + 4;
    {
        testsupport::ReportRecorder reports;
        // Past the arm channel: "ghost" with its length (4 + 5), the count of one position key
        // (4), and only 8 of that key's 16 bytes.
        dir_.Write("model.bin", bytes.substr(0, armChannelEnd + (4 + 5) + 4 + 8));
        // Play reads the channels at this point. It reports the cut once and keeps the channel
        // read before it.
        walk->Play();
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_NE(reports.Last().message.find("1 position keys cannot fit"), std::string::npos)
            << reports.Last().message;
        EXPECT_NE(reports.Last().file.find("BinaryContentProvider"), std::string::npos);
        ASSERT_EQ(walk->GetChannels().size(), 1u);
        EXPECT_EQ(walk->GetChannels().begin()->first, model->FindNode("arm").get());
    }
    // The file cut inside the mesh's vertices: reported, the mesh has no data.
    {
        testsupport::ReportRecorder reports;
        // Release comes first so that Prepare reads the file again. The cut at secondX ends inside
        // vertex 1.
        wide->Release();
        dir_.Write("model.bin", bytes.substr(0, secondX));
        wide->Prepare();
        // There is at least one report, and the first one names the vertex count that no longer
        // fits.
        ASSERT_GE(reports.Count(), 1u);
        EXPECT_NE(reports.Reports()[0].message.find("3 vertices cannot fit"), std::string::npos)
            << reports.Reports()[0].message;
        EXPECT_TRUE(wide->GetData()->vertices.empty());
    }
}

// A node record for hand-made files: no meshes, the given child count.
ModelBinWriter& PlainNodeHead(ModelBinWriter& writer, const std::string& name, uint32_t children) {
    // The fields are the name, an identity matrix, a mesh count of 0 and the child count.
    return writer.String(name).Matrix(math::Matrix4()).U32(0).U32(children);
}

// Each hand-made file holds one fault. The load must report it with the given texts, and when it
// still gives a model, Exercise must get through it.
TEST_F(BinaryModelTest, BadCountsDeepNestingAndShortStringsFailTheLoadWithAReport) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::string> reports;
        bool givesModel;
    };
    ModelBinWriter hugeVertexCount;
    // Mesh "mesh" has an empty material name and claims 0x7fffffff, that is 2147483647, vertices.
    hugeVertexCount.U32(1).String("m").U32(0).U32(1).String("mesh").String("");
    hugeVertexCount.U32(0x7fffffff).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0);
    ModelBinWriter hugeChildCount;
    // Node 'n' claims 2147483647 children, followed by an animation count of zero.
    PlainNodeHead(hugeChildCount.U32(1).String("m").U32(0).U32(0).U32(1), "n", 0x7fffffff);
    hugeChildCount.U32(0);
    ModelBinWriter deep;
    deep.U32(1).String("m").U32(0).U32(0).U32(1);
    // 300 nested nodes, each with one child except the last. The load reports going past 256
    // levels, yet still gives a model.
    for (int level = 0; level < 300; ++level) {
        PlainNodeHead(deep, "n" + std::to_string(level), level < 299 ? 1 : 0);
    }
    deep.U32(0);
    ModelBinWriter unknownMesh;
    unknownMesh.U32(1).String("m").U32(0).U32(0).U32(1);
    // A node names mesh "ghost" while the meshes part is empty.
    unknownMesh.String("n").Matrix(math::Matrix4()).U32(1).String("ghost").U32(0).U32(0);
    ModelBinWriter shortString;
    // A name claims 300 bytes, but only 100 follow and nothing comes after them, so no model
    // results.
    shortString.U32(1).I32(300).Bytes(std::string(100, 'x'));
    ModelBinWriter hugeMaterialCount;
    hugeMaterialCount.U32(1).String("m").U32(0x7fffffff).U32(0);
    const std::vector<Case> cases = {
        {"vertex count 2^31 - 1", hugeVertexCount.Data(), {"2147483647 vertices cannot fit"}, true},
        {"child count 2^31 - 1",
         hugeChildCount.Data(),
         {"2147483647 child nodes cannot fit"},
         true},
        {"material count 2^31 - 1", hugeMaterialCount.Data(), {"2147483647 materials"}, true},
        {"300 levels of nodes", deep.Data(), {"nest deeper than 256 levels"}, true},
        {"a mesh name the meshes part lacks", unknownMesh.Data(), {"names no mesh 'ghost'"}, true},
        {"a string cut short by the end",
         shortString.Data(),
         {"readed == math::min(strLength, 254)", "a string of 300 bytes is cut short"},
         false},
        {"no file", "", {"File not found: missing.bin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelNode::HardPtr model;
        {
            testsupport::ReportRecorder reports;
            // A case with no bytes loads missing.bin, a file that is never written, instead of an
            // empty model.bin.
            if (c.bytes.empty()) {
                model.reset(reader_->Load("missing.bin"));
            } else {
                model = Load(c.bytes);
            }
            // The recorder ends with this block, so only this load's reports are checked.
            scenegraphtest::ExpectReportsContaining(reports, c.reports, "src/SceneGraph/Binary");
        }
        ASSERT_EQ(static_cast<bool>(model), c.givesModel);
        if (model) {
            // Whatever was read must survive copying, preparing and playing.
            Exercise(model);
        }
    }
}

// Two top-level nodes are named "twin". Only the first, which has no mesh, is kept, so the model
// has no mesh nodes and its copy holds a single plain node.
TEST_F(BinaryModelTest, ASecondTopLevelNodeOfATakenNameIsLeftOutOfTheMeshNodes) {
    BinModel file;
    file.nodes = {BinNode{"twin", math::Matrix4(), {}, {}},
                  BinNode{"twin", math::Matrix4(), {{"", BinTriangle("")}}, {}}};
    const ModelNode::HardPtr model = Load(ModelBinWriter().Model(file).Data());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->GetMeshNodes().empty());
    const ModelNode::HardPtr copy = CopyOf(model);
    EXPECT_TRUE(copy->GetMeshNodes().empty());
    ASSERT_EQ(copy->GetNodes().size(), 1u);
    EXPECT_EQ(copy->GetNodes()[0]->GetType(), SceneNode::kPlainNode);
}

// Twelve thousand loads: a suite of its own, so that it runs in a process of its own.
class BinaryModelDamageTest : public BinaryModelTest {};

// Every cut of a valid file is loaded, then 10000 copies with one to four random bytes changed.
// Each load must either fail with a report or give a model that Exercise gets through.
TEST_F(BinaryModelDamageTest, EveryTruncationAndRandomByteChangesLoadOrFailWithAReport) {
    // A shader program named SkinningDefault is in the resource manager for every load below.
    ResourceManager::Instance().Add<Render::ShaderProgram>(
        new Render::ShaderProgramGLES2("SkinningDefault"));
    const std::string valid = ModelBinWriter().Model(SampleBinModel()).Data();
    testsupport::ReportRecorder reports;
    auto loadAndExercise = [&](const std::string& bytes) {
        const ModelNode::HardPtr model = Load(bytes);
        if (model) {
            Exercise(model);
        }
    };
    // Sizes run from 0 up to one byte short of the full file.
    for (size_t size = 0; size < valid.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        loadAndExercise(valid.substr(0, size));
        // Stops at the first failing cut, whose size the trace names.
        ASSERT_FALSE(HasFailure());
    }
    // A fixed seed makes every run change the same bytes.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> position(0, valid.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> changes(1, 4);
    for (int round = 0; round < 10000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes = valid;
        for (int n = changes(random); n > 0; --n) {
            // A byte may be set to the value it already had.
            bytes[position(random)] = static_cast<char>(byte(random));
        }
        loadAndExercise(bytes);
        ASSERT_FALSE(HasFailure());
    }
}

}  // namespace
