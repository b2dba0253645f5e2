// Models read from XML files: the tree, meshes, materials and animations a
// well-formed file gives, an animation read from the file moving its node, and a
// table of malformed files, each reported, none crashing, every model copied and
// drawn.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Core/ResourceManager.h"
#include "IO/VirtualFileSystem.h"
#include "Render/ShaderProgramGLES2.h"
#include "SceneGraph/GPUSkinnedMesh.h"
#include "SceneGraph/KeyFramedAnimation.h"
#include "SceneGraph/XmlContentProvider.h"
#include "SceneGraph/ModelNode.h"
#include "SceneGraph/SoftwareSkinnedMesh.h"
#include "SceneGraph/ModelFileFixture.h"
#include "SceneGraph/SceneGraphTestKit.h"
#include "Support/DrawFixture.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"

namespace {

using SceneGraph::KeyFramedAnimation;
using SceneGraph::KeyFramedAnimationChannel;
using SceneGraph::Mesh;
using SceneGraph::MeshNode;
using SceneGraph::ModelNode;
using SceneGraph::SceneNode;

// The sixteen attributes of an identity matrix, spliced into the "matrix" and "transform" elements
// below. The 'body' node's own matrix, with _41 and _42 set to 30, reads back as Translation(30,
// 30, 0), which shows that those two attributes carry the translation.
const char* const kIdentityMatrixAttributes =
    R"(_11="1" _12="0" _13="0" _14="0" _21="0" _22="1" _23="0" _24="0" )"
    R"(_31="0" _32="0" _33="1" _34="0" _41="0" _42="0" _43="0" _44="1")";

// A triangle in the drawing's pixel coordinates, its right angle at the origin.
std::string XmlModelTriangle(const std::string& vertexCount = "3",
                             const std::string& faceCount = "1",
                             const std::string& faces = R"(<face a="0" b="1" c="2"/>)") {
    // Vertex and face counts are parameters, so the malformed-count cases can change only those
    // attributes while the three vertex elements stay the same. The tv of 0.25 on vertex 0 and the
    // x of 20 on vertex 1 are read back by the first test to prove that attributes come from the
    // file. Both legs are 20 long, along x and y.
    return R"(<vertices count=")" + vertexCount + R"(">
  <vertex x="0" y="0" z="0" nx="0" ny="0" nz="1" tu="0" tv="0.25"/>
  <vertex x="20" y="0" z="0" nx="0" ny="0" nz="1" tu="1" tv="0"/>
  <vertex x="0" y="20" z="0" nx="0" ny="0" nz="1" tu="0" tv="1"/>
</vertices>
<faces count=")" +
           faceCount + R"(">)" + faces + "</faces>";
}

// Each test writes its XML to model.xml in the fixture's directory and reads it back. The reader's
// Load returns a raw pointer, which Load here wraps in a HardPtr, so a null result becomes an
// empty pointer that the tests check with ASSERT_TRUE.
class XmlModelTest : public scenegraphtest::ModelFileFixture {
protected:
    ModelNode::HardPtr Load(const std::string& text) {
        // Overwrites model.xml on every call, so the looping tests reuse one file name and each
        // load sees only the latest text.
        dir_.Write("model.xml", text);
        // A fresh reader is made for each load.
        const SceneGraph::XmlContentProvider::HardPtr reader(new SceneGraph::XmlContentProvider());
        return ModelNode::HardPtr(reader->Load("model.xml"));
    }

    // Clears to red and draws the model in white with the pixel projection.
    void DrawInWhite(ModelNode& model) {
        const auto program =
            Program(testsupport::kPlainVertex,
                    testsupport::SolidFragment("vec4(1.0, 1.0, 1.0, 1.0)").c_str());
        // A red background lets ExpectRgb tell covered pixels, which are white, from uncovered
        // ones, which stay red.
        Background(Color(255, 0, 0, 255));
        Device().BeginShader(program.get());
        // Update with zero elapsed time runs before Draw, so the drawing shows the model after an
        // update without moving any playing animation forward. Draw sits between BeginShader and
        // EndShader so that it uses the white program.
        model.Update(0.0f);
        model.Draw();
        Device().EndShader(program.get());
    }
};

TEST_F(XmlModelTest, ReadsTheTreeMeshesMaterialsAndAnimationsOfTheFile) {
    // 4465 vertices, so that a face index of 70000 (low bits 4464) is in range.
    std::string manyVertices = "<vertices count=\"3\">";
    // The vertices element claims a count of 3 but gets 4465 entries, so the load shows that the
    // count does not limit how many vertices are read.
    for (int i = 0; i < 4465; ++i) {
        manyVertices += "<vertex x=\"" + std::to_string(i) +
                        "\" y=\"0\" z=\"0\" nx=\"0\" ny=\"0\" nz=\"1\" tu=\"0\" tv=\"0\"/>";
    }
    manyVertices += "</vertices>";
    // One file packs every feature: the 'body' node with two matrix elements; a mesh with a bone
    // list of count 0; a referring mesh that names its own material 'plain'; the 'alpha' and
    // 'beta' nodes with face index 70000; a mesh library with an empty entry 'wid' beside 'wide';
    // two materials; and an animation. The animation's 'arm' channel has a second positions list
    // and unsorted keys, and a sibling channel targets the unknown node 'nobody'.
    const std::string text =
        std::string(R"(<?xml version="1.0"?>
<model name="robot">
  <node name="body">
    <matrix _11="1" _12="0" _13="0" _14="0" _21="0" _22="1" _23="0" _24="0"
            _31="0" _32="0" _33="1" _34="0" _41="30" _42="30" _43="0" _44="1"/>
    <matrix )") +
        kIdentityMatrixAttributes +
        R"(/>
    <mesh material="shiny">)" +
        XmlModelTriangle() +
        R"(<bones count="0"><bone node="arm"/></bones></mesh>
    <mesh ref="wide" material="plain">)" +
        XmlModelTriangle() +
        R"(</mesh>
    <node name="zeta"><mesh ref="wide"/></node>
    <node name="arm"/>
  </node>
  <node name="alpha"><mesh>)" +
        manyVertices +
        R"(<faces count="-1"><face a="0" b="70000" c="2"/></faces></mesh></node>
  <node name="beta"><mesh>)" +
        XmlModelTriangle("3", "1", R"(<face a="0" b="1" c="70000"/>)") +
        R"(</mesh></node>
  <meshes>
    <mesh id="wid"/>
    <mesh id="wide" material="shiny">)" +
        XmlModelTriangle() +
        R"(</mesh>
  </meshes>
  <materials>
    <material id="plain"/>
    <material id="shiny">
      <diffuse r="0.5" g="0.25" b="0.125" a="0.5"/>
      <specular r="0.1" g="0.2" b="0.3" a="0.0" power="16"/>
      <emissive r="0.4" g="0.5" b="0.6" a="0.0"/>
      <texture name="./metal.png"/>
    </material>
  </materials>
  <animations>
    <animation name="wave" duration="20" ticksPerSec="10">
      <channel node="arm">
        <positions>
          <position time="10" x="1" y="0" z="0"/>
          <position time="0" x="0" y="0" z="0"/>
        </positions>
        <positions><position time="5" x="9" y="9" z="9"/></positions>
        <rotations><rotation time="0" x="0" y="0" z="0" w="1"/></rotations>
        <scalings><scaling time="0" x="1" y="1" z="1"/></scalings>
        <transforms><transform time="3" )" +
        kIdentityMatrixAttributes + R"(/></transforms>
      </channel>
      <channel node="nobody"><positions><position time="0" x="1" y="1" z="1"/></positions></channel>
    </animation>
  </animations>
</model>)";
    const ModelNode::HardPtr model = Load(text);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetName(), "robot");
    EXPECT_EQ(model->GetType(), SceneNode::kModelNode);
    EXPECT_EQ(model->GetTag(), 0);

    // Mesh nodes in walk order: a top-level node, then its children by name.
    std::vector<std::string> meshNodeNames;
    // GetMeshNodes lists only nodes that hold meshes, so 'arm' is absent while the nested 'zeta'
    // comes right after its parent 'body'.
    for (const MeshNode::HardPtr& node : model->GetMeshNodes()) {
        meshNodeNames.push_back(node->GetName());
    }
    EXPECT_EQ(meshNodeNames, (std::vector<std::string>{"body", "zeta", "alpha", "beta"}));

    const SceneNode::HardPtr body = model->FindNode("body");
    const MeshNode* bodyMeshes = AsMeshNode(body);
    ASSERT_NE(bodyMeshes, nullptr);
    EXPECT_EQ(body->GetType(), SceneNode::kMeshNode);
    EXPECT_EQ(body->GetParent(), model.get());
    // Right after loading, the base and local transforms agree: both are the translation read from
    // _41 and _42 of the first matrix element.
    scenegraphtest::ExpectMatrixNear(body->GetBaseTransform(),
                                     math::Matrix4::Translation(30, 30, 0));
    scenegraphtest::ExpectMatrixNear(body->GetLocalTransform(),
                                     math::Matrix4::Translation(30, 30, 0));
    // 'arm' has no mesh and no matrix, so it is a plain node under 'body' with an identity base
    // transform.
    EXPECT_EQ(model->FindNode("arm")->GetType(), SceneNode::kPlainNode);
    EXPECT_EQ(model->FindNode("arm")->GetParent(), body.get());
    scenegraphtest::ExpectMatrixNear(model->FindNode("arm")->GetBaseTransform(),
                                     math::Matrix4::Identity);

    // Two "mesh" children: one mesh node with two meshes; "count" 0 bones: plain.
    ASSERT_EQ(bodyMeshes->GetMeshes().size(), 2u);
    const Mesh::HardPtr own = bodyMeshes->GetMeshes()[0];
    // typeid of the dereferenced pointer compares the dynamic type, so a subclass such as a
    // skinned mesh would fail here even though a bone element is present.
    EXPECT_EQ(typeid(*own), typeid(Mesh));
    ASSERT_EQ(own->GetData()->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(own->GetData()->vertices[0].tv, 0.25f);
    EXPECT_FLOAT_EQ(own->GetData()->vertices[1].x, 20.0f);
    // Indices are 16-bit, and the face a=0 b=1 c=2 becomes exactly 0, 1, 2.
    EXPECT_EQ(own->GetData()->indices, (std::vector<uint16_t>{0, 1, 2}));

    // The material: diffuse as ambient and diffuse, opaque specular and emissive.
    const SceneGraph::Material::HardPtr shiny = own->GetMaterial();
    ASSERT_TRUE(shiny);
    EXPECT_FLOAT_EQ(shiny->GetAmbient().g, 0.25f);
    EXPECT_FLOAT_EQ(shiny->GetDiffuse().a, 0.5f);
    EXPECT_FLOAT_EQ(shiny->GetSpecular().b, 0.3f);
    EXPECT_FLOAT_EQ(shiny->GetSpecular().a, 1.0f);
    EXPECT_FLOAT_EQ(shiny->GetPower(), 16.0f);
    EXPECT_FLOAT_EQ(shiny->GetEmissive().r, 0.4f);
    EXPECT_FLOAT_EQ(shiny->GetEmissive().a, 1.0f);
    ASSERT_TRUE(shiny->GetTexture());
    // The file names the texture "./metal.png", yet the resource manager finds it under
    // "metal.png". The equal pointers show that the material holds the managed texture.
    EXPECT_EQ(shiny->GetTexture().get(),
              ResourceManager::Instance().Find<Render::Texture>("metal.png"));

    // "ref": data and material of the referenced element, not of the referring one;
    // each mesh its own material, sharing the texture.
    const Mesh::HardPtr referred = bodyMeshes->GetMeshes()[1];
    ASSERT_TRUE(referred->GetMaterial());
    // Power 16 and the shared texture come from 'shiny', the material of the referenced 'wide'
    // entry, not from 'plain', which the referring element names. EXPECT_NE on the pointers shows
    // that the mesh got a separate Material object.
    EXPECT_NE(referred->GetMaterial(), shiny);
    EXPECT_FLOAT_EQ(referred->GetMaterial()->GetPower(), 16.0f);
    EXPECT_EQ(referred->GetMaterial()->GetTexture(), shiny->GetTexture());
    const MeshNode* zeta = AsMeshNode(model->FindNode("zeta"));
    ASSERT_NE(zeta, nullptr);
    ASSERT_EQ(zeta->GetMeshes().size(), 1u);
    // 'zeta' refers to 'wide' without a material of its own and still gets the three vertices of
    // the referenced entry.
    EXPECT_EQ(zeta->GetMeshes()[0]->GetData()->vertices.size(), 3u);

    // Counts only reserved room: every vertex is read; 70000 is kept as 4464.
    const MeshNode* alpha = AsMeshNode(model->FindNode("alpha"));
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(alpha->GetMeshes().size(), 1u);
    // Worked number: 70000 does not fit in 16 bits, and 70000 - 65536 = 4464. With 4465 vertices,
    // the kept index 4464 is the last vertex, so the face stays. A faces count of -1 does not stop
    // the reading either.
    EXPECT_EQ(alpha->GetMeshes()[0]->GetData()->vertices.size(), 4465u);
    EXPECT_EQ(alpha->GetMeshes()[0]->GetData()->indices, (std::vector<uint16_t>{0, 4464, 2}));
    // The alpha mesh names no material, so it has none.
    EXPECT_FALSE(alpha->GetMeshes()[0]->GetMaterial());
    // ... and refused by the mesh data when the mesh has fewer vertices.
    const MeshNode* beta = AsMeshNode(model->FindNode("beta"));
    ASSERT_NE(beta, nullptr);
    ASSERT_EQ(beta->GetMeshes().size(), 1u);
    // In 'beta' the same 70000 becomes 4464 against only 3 vertices, so the mesh data rejects the
    // face and the indices stay empty. That rejection is the single logged error, and it names
    // 4464.
    EXPECT_TRUE(beta->GetMeshes()[0]->GetData()->indices.empty());
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("4464"), std::string::npos) << errors[0];

    // The animation: the first list of each kind, sorted; unknown nodes skipped.
    ASSERT_EQ(model->GetAnimations().count("wave"), 1u);
    // dynamic_cast checks that the animation read is the key-framed kind before its channels are
    // inspected.
    const auto* wave = dynamic_cast<KeyFramedAnimation*>(model->GetAnimations().at("wave").get());
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->GetDuration(), 20.0f);
    EXPECT_FLOAT_EQ(wave->GetTicksPerSecond(), 10.0f);
    ASSERT_EQ(wave->GetChannels().size(), 1u);
    // Channels are keyed by node pointer. The 'nobody' channel is dropped, so the only channel
    // belongs to the model's own 'arm' node.
    EXPECT_EQ(wave->GetChannels().begin()->first, model->FindNode("arm").get());
    const auto* channel =
        dynamic_cast<KeyFramedAnimationChannel*>(wave->GetChannels().begin()->second.get());
    ASSERT_NE(channel, nullptr);
    // Only the first positions list counts, so the time-5 key of the second list is absent. The
    // two keys are sorted: time 0 comes first and the time-10 key with x=1 second.
    ASSERT_EQ(channel->GetPositionKeys().size(), 2u);
    EXPECT_FLOAT_EQ(channel->GetPositionKeys()[0].time, 0.0f);
    EXPECT_FLOAT_EQ(channel->GetPositionKeys()[1].value.x, 1.0f);
    EXPECT_EQ(channel->GetRotationKeys().size(), 1u);
    EXPECT_EQ(channel->GetScalingKeys().size(), 1u);
    // The one transform key keeps its time of 3.
    EXPECT_EQ(channel->GetTransformKeys().size(), 1u);
    EXPECT_FLOAT_EQ(channel->GetTransformKeys()[0].time, 3.0f);
}

TEST_F(XmlModelTest, AnAnimationReadFromTheFileMovesItsNodeWhenPlayed) {
    // 'base' is translated by 30 in y and holds 'arm'. The slide moves arm's x from 0 at tick 0 to
    // 40 at tick 10, and at 10 ticks per second the whole animation lasts one second.
    const ModelNode::HardPtr model = Load(std::string(R"(<model name="m">
  <node name="base"><matrix _11="1" _12="0" _13="0" _14="0" _21="0" _22="1" _23="0" _24="0"
    _31="0" _32="0" _33="1" _34="0" _41="0" _42="30" _43="0" _44="1"/><node name="arm"><mesh>)") +
                                          XmlModelTriangle() + R"(</mesh></node></node>
  <animations>
    <animation name="slide" duration="10" ticksPerSec="10">
      <channel node="arm"><positions>
        <position time="10" x="40" y="0" z="0"/>
        <position time="0" x="0" y="0" z="0"/>
      </positions><scalings><scaling time="0" x="1" y="1" z="1"/></scalings></channel>
    </animation>
  </animations>
</model>)");
    ASSERT_TRUE(model);
    // The same checks run on the model read and on a copy, so the copy's animation must drive the
    // copy's own 'arm'.
    for (const ModelNode::HardPtr& m : {model, CopyOf(model)}) {
        SCOPED_TRACE(m == model ? "the model read" : "its copy");
        const SceneNode::HardPtr arm = m->FindNode("arm");
        ASSERT_TRUE(arm);
        m->GetAnimations().at("slide")->Play();
        // Worked number: 0.5 s at 10 ticks per second is tick 5, halfway between the keys at 0 and
        // 10, so x = 40 * 5 / 10 = 20. The world transform adds the parent's y of 30.
        m->Update(0.5f);
        EXPECT_NEAR(arm->GetLocalTransform().m[3][0], 20.0f, 1e-3f);
        EXPECT_NEAR(arm->GetWorldTransform().m[3][0], 20.0f, 1e-3f);
        EXPECT_NEAR(arm->GetWorldTransform().m[3][1], 30.0f, 1e-3f);
    }
    // Drawn where the parent's matrix and the pose put it.
    DrawInWhite(*model);
    // The triangle's right angle now sits at (20, 30) with legs of 20, covering x 20..40 and y
    // 30..50. So (23, 33) is white, while (3, 33) lies left of the triangle and (23, 10) above it,
    // and both stay red.
    ExpectRgb(23, 33, 255, 255, 255);
    ExpectRgb(3, 33, 255, 0, 0);
    ExpectRgb(23, 10, 255, 0, 0);
}

TEST_F(XmlModelTest, BonesMakeASkinnedMeshOfTheKindTheDeviceAllowsBoundToTheModelsNodes) {
    // 'hip' is a node of the model and 'knee' is not. The hip bone carries an offset matrix
    // translating by 5 in x and two weights; the knee bone has one weight and no matrix.
    const std::string text = std::string(R"(<model>
  <node name="hip"/>
  <node name="skin"><mesh>)") +
                             XmlModelTriangle() +
                             R"(<bones count="2">
      <bone node="hip">
        <matrix _11="1" _12="0" _13="0" _14="0" _21="0" _22="1" _23="0" _24="0"
                _31="0" _32="0" _33="1" _34="0" _41="5" _42="0" _43="0" _44="1"/>
        <weight vertex="0" weight="1"/><weight vertex="2" weight="0.5"/>
      </bone>
      <bone node="knee"><weight vertex="1" weight="1"/></bone>
    </bones></mesh></node>
</model>)";
    // Each case from kSkinningCases prepares the device through ArrangeSkinningCase before
    // loading, so the mesh type expected below follows the case's skinningProgram flag.
    for (const scenegraphtest::SkinningCase& c : scenegraphtest::kSkinningCases) {
        SCOPED_TRACE(c.label);
        scenegraphtest::ArrangeSkinningCase(c);
        // Clears the log so that the warning count below covers only this case's load.
        testsupport::LogRecorder::Instance().Clear();
        const ModelNode::HardPtr model = Load(text);
        ASSERT_TRUE(model);
        // "knee" names no node of the model: its bone follows nothing, with a warning.
        EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN).size(), 1u);
        const MeshNode* skin = AsMeshNode(model->FindNode("skin"));
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->GetMeshes().size(), 1u);
        const Mesh* mesh = skin->GetMeshes()[0].get();
        // With a skinning program the mesh must be a GPUSkinnedMesh, otherwise a
        // SoftwareSkinnedMesh, and both checks compare the exact dynamic type.
        if (c.skinningProgram) {
            EXPECT_EQ(typeid(*mesh), typeid(SceneGraph::GPUSkinnedMesh));
        } else {
            EXPECT_EQ(typeid(*mesh), typeid(SceneGraph::SoftwareSkinnedMesh));
        }
        const auto* skinned = dynamic_cast<const SceneGraph::SkinnedMesh*>(mesh);
        ASSERT_NE(skinned, nullptr);
        ASSERT_EQ(skinned->GetBones().size(), 2u);
        const SceneGraph::CBone& hip = *skinned->GetBones()[0];
        EXPECT_EQ(hip.GetName(), "hip");
        // The hip offset comes from its matrix, while the knee bone has no matrix and gets the
        // identity.
        scenegraphtest::ExpectMatrixNear(hip.GetOffset(), math::Matrix4::Translation(5, 0, 0));
        ASSERT_EQ(hip.GetWeights().size(), 2u);
        // The second weight of 'hip' keeps vertex 2 and weight 0.5, in file order.
        EXPECT_EQ(hip.GetWeights()[1].index, 2u);
        EXPECT_FLOAT_EQ(hip.GetWeights()[1].weight, 0.5f);
        scenegraphtest::ExpectMatrixNear(skinned->GetBones()[1]->GetOffset(),
                                         math::Matrix4::Identity);
        // Bound by the model's index: the bones follow the model's own nodes.
        EXPECT_EQ(skinned->GetBoneNodes(),
                  (std::vector<const SceneNode*>{model->FindNode("hip").get(), nullptr}));
    }
}

TEST_F(XmlModelTest, MalformedFilesAreReportedAndTheRestIsReadCopiedAndDrawn) {
    const std::string triangle = XmlModelTriangle();
    // One malformed file per case, recording four things: what is reported while loading, whether
    // a model results, how many meshes survive into a copy, and what the first draw of that copy
    // logs.
    struct Case {
        const char* label;
        std::string text;                  // empty: no file
        std::vector<std::string> reports;  // a part of each report's message, in order
        bool givesModel;
        size_t drawnMeshes;               // meshes of the copy's mesh nodes
        const char* drawError = nullptr;  // a part of the error logged at the first draw
    };
    // Cases to note. The huge and negative counts cause neither a report nor a failure. 'mesh
    // without faces' and the second same-named top-level node each lose their mesh, leaving 0.
    // With a nameless node, one of the two meshes is lost. 'material without id' gives two reports
    // because the mesh then finds no 'm'. The out-of-range bone weights load silently and are
    // reported only at the first draw.
    const std::vector<Case> cases = {
        {"missing file", "", {"File not found: model.xml"}, false, 0},
        {"syntax error",
         "<model><node name='a'></model>",
         {"Failed to parse document: model.xml"},
         false,
         0},
        {"no model element", "<models/>", {}, false, 0},
        {"node without name",
         "<model><node><mesh>" + triangle + "</mesh></node><node name='b'><mesh>" + triangle +
             "</mesh></node></model>",
         {"'node' without attribute 'name'"},
         true,
         1},
        {"vertex without a coordinate",
         "<model><node name='a'><mesh><vertices count='1'>"
         "<vertex x='0' z='0' nx='0' ny='0' nz='1' tu='0' tv='0'/></vertices>"
         "<faces count='0'/></mesh></node></model>",
         {"'vertex' without attribute 'y'"},
         true,
         1},
        {"face without a corner",
         "<model><node name='a'><mesh>" +
             XmlModelTriangle("3", "2", R"(<face a="0" b="1"/><face a="2" b="1" c="0"/>)") +
             "</mesh></node></model>",
         {"'face' without attribute 'c'"},
         true,
         1},
        {"mesh without faces",
         "<model><node name='a'><mesh><vertices count='0'/></mesh></node></model>",
         {"'mesh' without element 'faces'"},
         true,
         0},
        {"material without id",
         "<model><node name='a'><mesh material='m'>" + triangle +
             "</mesh></node><materials><material><diffuse r='1' g='0' b='0' a='1'/></material>"
             "</materials></model>",
         {"'material' without attribute 'id'", "no material of id 'm'"},
         true,
         1},
        {"material of an unknown id",
         "<model><node name='a'><mesh material='m'>" + triangle + "</mesh></node></model>",
         {"no material of id 'm'"},
         true,
         1},
        {"unmatched ref",
         "<model><node name='a'><mesh ref='x'/><mesh>" + triangle +
             "</mesh></node><meshes><mesh id='y'>" + triangle + "</mesh></meshes></model>",
         {"no mesh of id 'x'"},
         true,
         1},
        {"counts of -1 and 2,000,000,000",
         "<model><node name='a'><mesh>" + XmlModelTriangle("-1", "2000000000") +
             "</mesh></node></model>",
         {},
         true,
         1},
        {"bone without node",
         "<model><node name='a'/><node name='b'><mesh>" + triangle +
             "<bones count='2'><bone><weight vertex='0' weight='1'/></bone>"
             "<bone node='a'><weight vertex='1' weight='1'/></bone></bones></mesh></node></model>",
         {"'bone' without attribute 'node'"},
         true,
         1},
        {"bone weight of a vertex beyond the mesh",
         "<model><node name='a'/><node name='b'><mesh>" + triangle +
             "<bones count='1'><bone node='a'><weight vertex='3' weight='1'/>"
             "<weight vertex='-1' weight='1'/></bone></bones></mesh></node></model>",
         {},
         true,
         1,
         "beyond the"},
        {"two top-level nodes of one name, the second a mesh node",
         "<model><node name='a'/><node name='a'><mesh>" + triangle + "</mesh></node></model>",
         {"a second top-level node named 'a'"},
         true,
         0},
        {"key and animation without attributes",
         "<model><node name='a'/><animations><animation name='x' duration='1'/>"
         "<animation name='y' duration='1' ticksPerSec='1'><channel node='a'><positions>"
         "<position x='0' y='0' z='0'/></positions></channel><channel/></animation>"
         "</animations></model>",
         {"'animation' without attribute 'ticksPerSec'", "'position' without attribute 'time'",
          "'channel' without attribute 'node'"},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ModelNode::HardPtr model;
        {
            // The recorder lives only in this block, so only reports raised while loading are
            // compared, in order, against the case's list under the source "XmlContentProvider".
            testsupport::ReportRecorder reports;
            // Empty text writes nothing, so this case must stay first. Load writes model.xml for
            // every other case and nothing here removes it, so a later empty case would read the
            // previous file.
            if (c.text.empty()) {
                const SceneGraph::XmlContentProvider::HardPtr reader(
                    new SceneGraph::XmlContentProvider());
                model.reset(reader->Load("model.xml"));
            } else {
                model = Load(c.text);
            }
            scenegraphtest::ExpectReportsContaining(reports, c.reports, "XmlContentProvider");
        }
        // Only nodes in the tree are listed, so indexing leaves none out.
        EXPECT_TRUE(testsupport::LogRecorder::Instance().Take(Log::ERROR).empty());
        ASSERT_EQ(static_cast<bool>(model), c.givesModel);
        if (!model) {
            continue;
        }
        // The copy, not the model, is counted and drawn, so a fault in copying shows as a wrong
        // mesh count or a draw error.
        const ModelNode::HardPtr copy = CopyOf(model);
        size_t meshes = 0;
        for (const MeshNode::HardPtr& node : copy->GetMeshNodes()) {
            meshes += node->GetMeshes().size();
        }
        EXPECT_EQ(meshes, c.drawnMeshes);
        DrawInWhite(*copy);
        const std::vector<std::string> errors =
            testsupport::LogRecorder::Instance().Take(Log::ERROR);
        if (c.drawError == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            // Only the bone-weight case expects a draw error: one message containing "beyond the".
            // Every other case must draw without logging any error.
            EXPECT_NE(errors[0].find(c.drawError), std::string::npos) << errors[0];
        }
    }
}

}  // namespace
