// The model-animation resource: which model file it reads, its placement, a file
// that is missing, its use counts driving the meshes through its loader (lazy data
// read again after a release, a copy drawing the same pixels), its copies, and the
// resource descriptions that declare it.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "SceneGraph/ModelAnimation.h"
#include "SceneGraph/ModelFileFixture.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"
#include "Support/ModelBinWriter.h"
#include "Support/ReportRecorder.h"
#include "Utils/Xml.h"

namespace {

using Render::ModelAnimation;
using SceneGraph::Mesh;
using SceneGraph::ModelNode;
using testsupport::BinMesh;
using testsupport::BinModel;
using testsupport::BinNode;

// A model of one node holding two triangles in the drawing's pixel coordinates,
// with their right angles at (0, 0) and at (40, 0).
BinModel BinTwoTriangles(const std::string& name) {
    BinModel model;
    model.name = name;
    BinNode node;
    node.name = "body";
    for (float x0 : {0.0f, 40.0f}) {
        testsupport::BinNodeMesh inline_;
        inline_.mesh.vertices = {
            {x0, 0, 0, 0, 0, 1, 0, 0}, {x0 + 20, 0, 0, 0, 0, 1, 1, 0}, {x0, 20, 0, 0, 0, 1, 0, 1}};
        inline_.mesh.indices = {0, 1, 2};
        node.meshes.push_back(inline_);
    }
    model.nodes.push_back(node);
    return model;
}

const char* const kXmlModelNamedXml = R"(<model name="fromXml"><node name="body"/></model>)";

class ModelAnimationTest : public scenegraphtest::ModelFileFixture {
protected:
    void WriteBin(const std::string& file, const BinModel& model) {
        testsupport::ModelBinWriter writer;
        writer.Model(model);
        dir_.Write(file, writer.Data());
    }

    // The resource of an "animation" element with the given attributes and children.
    static ModelAnimation::HardPtr Make(const std::string& attributes,
                                        const std::string& children = "") {
        Xml::Document doc;
        const std::string text = "<animation " + attributes + ">" + children + "</animation>";
        EXPECT_TRUE(doc.Parse(text, Xml::OnMalformed::Report("bad test element")));
        return ModelAnimation::HardPtr(ModelAnimation::CreateFromXml(doc.Root()));
    }

    static std::vector<Mesh::HardPtr> MeshesOf(const ModelNode::HardPtr& model) {
        std::vector<Mesh::HardPtr> meshes;
        ModelAnimation::ForEachMesh(model,
                                    [&meshes](const Mesh::HardPtr& m) { meshes.push_back(m); });
        return meshes;
    }

    // Clears to red and draws the model in white with the pixel projection.
    void DrawInWhite(ModelNode& model, float timeStep = 0.0f) {
        const auto program =
            Program(testsupport::kPlainVertex,
                    testsupport::SolidFragment("vec4(1.0, 1.0, 1.0, 1.0)").c_str());
        Background(Color(255, 0, 0, 255));
        Device().BeginShader(program.get());
        model.Update(timeStep);
        model.Draw();
        Device().EndShader(program.get());
    }

    // Both triangles white (inside each), red between them.
    static void ExpectBothTriangles() {
        testsupport::ExpectRgb(4, 4, 255, 255, 255);
        testsupport::ExpectRgb(44, 4, 255, 255, 255);
        testsupport::ExpectRgb(30, 15, 255, 0, 0);
    }
};

TEST_F(ModelAnimationTest, ReadsTheBinaryFileWhenThereIsOneElseTheXmlFile) {
    // only.xml has no binary file beside it, so its XML is read; both.xml gets both.xml.bin, and
    // the model name and two meshes below show that the binary file is read.
    dir_.Write("only.xml", kXmlModelNamedXml);
    dir_.Write("both.xml", kXmlModelNamedXml);
    WriteBin("both.xml.bin", BinTwoTriangles("fromBin"));
    // The recorder counts reports from here on, and only the back-slash path below should add one.
    testsupport::ReportRecorder rec;

    const ModelAnimation::HardPtr onlyXml = Make(R"(id="a" path="only.xml")");
    ASSERT_TRUE(onlyXml->GetModel());
    EXPECT_EQ(onlyXml->GetModel()->GetName(), "fromXml");

    const ModelAnimation::HardPtr both = Make(R"(id="b" path=".\\both.xml")");
    EXPECT_EQ(rec.Count(), 1u) << "the back slash is reported by the path check";
    // The stored path comes back with a forward slash, and the binary file is found under that
    // path with ".bin" appended.
    EXPECT_EQ(both->GetPath(), "./both.xml");
    ASSERT_TRUE(both->GetModel());
    EXPECT_EQ(both->GetModel()->GetName(), "fromBin");
    EXPECT_EQ(MeshesOf(both->GetModel()).size(), 2u);
    // The resource's name is its id attribute, not the model's name.
    EXPECT_EQ(both->GetName(), "b");
}

TEST_F(ModelAnimationTest, PlacementScalesThenRotatesThenMoves) {
    struct Case {
        const char* children;
        math::Vector3 point;     // a model point
        math::Vector3 expected;  // where the placement puts it
    };
    // Each case places one model point. The XML order of the children varies, but in every case
    // the result is scale, then rotate, then move. In the fifth case (1, 1, 1) scales to (2, 3, 4)
    // before 5 is added to x, giving (7, 3, 4). In the last case (1, 0, 0) scales to (2, 0, 0),
    // turns about y to (0, 0, -2), then moves 10 along z to (0, 0, 8).
    const Case cases[] = {
        {"", {1, 2, 3}, {1, 2, 3}},
        {R"(<rotation x="0" y="1.5708" z="0"/>)", {1, 0, 0}, {0, 0, -1}},
        {R"(<rotation x="1.5708" y="0" z="0"/>)", {0, 1, 0}, {0, 0, 1}},
        {R"(<rotation x="0" y="0" z="1.5708"/>)", {1, 0, 0}, {0, 1, 0}},
        {R"(<translation x="5" y="0" z="0"/><scaling x="2" y="3" z="4"/>)", {1, 1, 1}, {7, 3, 4}},
        {R"(<scaling x="2" y="2" z="2"/><rotation x="0" y="1.5708" z="0"/>)"
         R"(<translation x="0" y="0" z="10"/>)",
         {1, 0, 0},
         {0, 0, 8}},
    };
    // Every case reads the same XML model, and only the placement children change.
    dir_.Write("m.xml", kXmlModelNamedXml);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        const ModelAnimation::HardPtr res = Make(R"(id="m" path="m.xml")", c.children);
        const math::Vector3 moved = c.point.TransformCoord(res->GetTransform());
        EXPECT_NEAR(moved.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(moved.z, c.expected.z, 1e-4f);
        ASSERT_TRUE(res->GetModel());
        // The model node carries the placement as its base transform. It has no parent, so its
        // world transform after UpdateWorldTransform equals the placement as well.
        scenegraphtest::ExpectMatrixNear(res->GetModel()->GetBaseTransform(), res->GetTransform());
        res->GetModel()->UpdateWorldTransform();
        scenegraphtest::ExpectMatrixNear(res->GetModel()->GetWorldTransform(), res->GetTransform());
    }
}

TEST_F(ModelAnimationTest, MissingFileOrAttributesAreReported) {
    {
        // A missing file still yields a resource, with two reported messages and no model.
        testsupport::ReportRecorder rec;
        const ModelAnimation::HardPtr res = Make(R"(id="gone" path="absent.xml")");
        EXPECT_TRUE(rec.HasMessage("File not found: absent.xml"));
        EXPECT_TRUE(rec.HasMessage("!!_model"));
        ASSERT_TRUE(res);
        EXPECT_FALSE(res->GetModel());
        // Without a model it still loads, unloads, counts and copies.
        res->BeginUse(ResourceLoadMode::Sync);
        EXPECT_TRUE(res->IsLoaded());
        res->EndUse(ResourceLoadMode::Sync);
        EXPECT_FALSE(res->IsLoaded());
        // The memory estimate stays above zero with no model, even after the unload.
        EXPECT_GT(res->GetMemoryInUse(), 0);
        const ModelAnimation::HardPtr copy = res->Clone();
        EXPECT_FALSE(copy->GetModel());
        EXPECT_EQ(copy->GetName(), "gone");
    }
    struct Case {
        const char* attributes;
        const char* missing;
    };
    // Dropping either required attribute makes CreateFromXml return null and report the missing
    // attribute by name.
    for (const Case& c : {Case{R"(path="m.xml")", "id"}, Case{R"(id="m")", "path"}}) {
        SCOPED_TRACE(c.attributes);
        testsupport::ReportRecorder rec;
        EXPECT_FALSE(Make(c.attributes));
        EXPECT_TRUE(rec.HasMessage(std::string("Attribute '") + c.missing + "' doesn't exist"));
    }
}

TEST_F(ModelAnimationTest, UsesPrepareAndReleaseMeshesAndACopyDrawsAcrossARelease) {
    WriteBin("robot.bin", BinTwoTriangles("robot"));
    // The path names no XML file, and robot.bin is read from the path with ".bin" appended.
    const ModelAnimation::HardPtr res = Make(R"(id="robot" path="robot")");
    ASSERT_TRUE(res->GetModel());
    const std::vector<Mesh::HardPtr> meshes = MeshesOf(res->GetModel());
    ASSERT_EQ(meshes.size(), 2u);
    for (const Mesh::HardPtr& mesh : meshes) {
        // Creating the resource reads the model's structure but leaves the mesh data lazy and the
        // meshes unprepared until the first use.
        EXPECT_FALSE(mesh->IsPrepared()) << "the model is read, its meshes not prepared";
        EXPECT_TRUE(mesh->GetData()->IsLazy());
    }

    // Uses stack: after two BeginUse calls the meshes are prepared and their lazy data holds the
    // triangle's three vertices.
    res->BeginUse(ResourceLoadMode::Sync);
    res->BeginUse(ResourceLoadMode::Sync);
    for (const Mesh::HardPtr& mesh : meshes) {
        EXPECT_TRUE(mesh->IsPrepared());
        EXPECT_EQ(mesh->GetData()->vertices.size(), 3u);
    }
    const ModelAnimation::HardPtr copy = res->Clone();
    // The clone is not loaded and has no loader, but it has its own model, which still draws below
    // because its meshes read the same mesh data as the source.
    EXPECT_FALSE(copy->IsLoaded());
    EXPECT_EQ(copy->GetLoader(), nullptr);
    EXPECT_EQ(copy->GetName(), "robot");
    ASSERT_TRUE(copy->GetModel());
    EXPECT_NE(copy->GetModel(), res->GetModel());
    DrawInWhite(*copy->GetModel());
    ExpectBothTriangles();

    // The first EndUse takes the count from 2 to 1, so nothing is released.
    res->EndUse(ResourceLoadMode::Sync);
    EXPECT_TRUE(meshes[0]->IsPrepared()) << "one use is left";
    res->EndUse(ResourceLoadMode::Sync);
    // The fill count is read after the release, so the refill made by the later draw shows as an
    // increase.
    const uint32_t fillsBefore = meshes[0]->GetData()->GetFillCount();
    for (const Mesh::HardPtr& mesh : meshes) {
        EXPECT_FALSE(mesh->IsPrepared());
        EXPECT_TRUE(mesh->GetData()->vertices.empty()) << "lazy data is freed";
    }

    // The copy reads the data again when drawn after the release.
    DrawInWhite(*copy->GetModel());
    ExpectBothTriangles();
    // Drawing the copy filled the lazy data again, and that shows on the source's mesh data.
    EXPECT_GT(meshes[0]->GetData()->GetFillCount(), fillsBefore);

    res->BeginUse(ResourceLoadMode::Sync);
    for (const Mesh::HardPtr& mesh : meshes) {
        EXPECT_TRUE(mesh->IsPrepared());
    }
    for (ModelAnimation* shown : {res.get(), copy.get()}) {
        const ModelNode::HardPtr model =
            shown == res.get() ? CopyOf(shown->GetModel()) : shown->GetModel();
        DrawInWhite(*model);
        ExpectBothTriangles();
    }
    // Ends the last use, so every BeginUse in this test is matched.
    res->EndUse(ResourceLoadMode::Sync);
}

TEST_F(ModelAnimationTest, MemoryCountsTheModel) {
    WriteBin("robot.bin", BinTwoTriangles("robot"));
    dir_.Write("empty.xml", kXmlModelNamedXml);
    const ModelAnimation::HardPtr robot = Make(R"(id="robot" path="robot")");
    // Both resources share an id. The XML model has one node and no meshes, so its estimate is
    // lower than the robot's.
    const ModelAnimation::HardPtr empty = Make(R"(id="robot" path="empty.xml")");
    ASSERT_TRUE(robot->GetModel());
    // The estimate covers at least the resource's own size plus its model's estimate.
    EXPECT_GE(robot->GetMemoryInUse(),
              static_cast<int>(sizeof(ModelAnimation)) + robot->GetModel()->GetMemoryInUse());
    EXPECT_GT(robot->GetMemoryInUse(), empty->GetMemoryInUse());
}

TEST_F(ModelAnimationTest, DescriptionsRegisterFileAndUseModelAnimations) {
    WriteBin("robot.bin", BinTwoTriangles("robot"));
    // The second triangle's bone weights a vertex its mesh lacks.
    BinModel bad = BinTwoTriangles("bad");
    testsupport::BinBone bone;
    bone.node = "body";
    // Index 7 lies past the three vertices of the second mesh.
    bone.weights = {{0, 1.0f}, {1, 1.0f}, {7, 1.0f}};
    bad.nodes[0].meshes[1].mesh.bones.push_back(bone);
    WriteBin("bad.bin", bad);
    // Three elements: a good one, one without an id that gets reported, and the bad model marked
    // upload="true".
    dir_.Write("res.xml", R"(<Resources>
  <ModelAnimations group="models">
    <animation id="robot" path="robot"/>
    <animation path="robot"/>
    <animation id="bad" path="bad" upload="true"/>
  </ModelAnimations>
</Resources>)");
    AsyncWorkingQueue::Instance().Start(0);
    testsupport::ReportRecorder rec;
    resourceFactory->LoadResources("res.xml");
    ResourceManager& resources = ResourceManager::Instance();
    // The missing id is the only report, so the bad bone weight adds none.
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_TRUE(rec.HasMessage("Attribute 'id' doesn't exist"));

    ModelAnimation* robot = resources.Find<ModelAnimation>("robot");
    ASSERT_NE(robot, nullptr);
    std::vector<std::string> groups;
    resources.GetGroupsContaining(robot, groups);
    EXPECT_EQ(groups, std::vector<std::string>{"models"});
    EXPECT_EQ(robot->GetUseCount(), 0) << "a model of a group waits for its group";
    // The total for the type covers more than the robot alone, because the bad model is registered
    // too.
    EXPECT_GT(resources.GetMemoryInUse(typeid(ModelAnimation)), robot->GetMemoryInUse());

    // Used at once in the deferred mode: the load manager queues it, the queue finishes it.
    ModelAnimation* badModel = resources.Find<ModelAnimation>("bad");
    ASSERT_NE(badModel, nullptr);
    ResourceLoadManager::Instance().Update();
    // Update hands the queued load over and ExecuteAllNow runs it, so the model is loaded before
    // the checks.
    AsyncWorkingQueue::Instance().ExecuteAllNow(1);
    EXPECT_TRUE(badModel->IsLoaded());
    EXPECT_EQ(rec.Count(), 1u) << "the bad weight fails no load";
    // The fixture cleared the log in SetUp, so this single error belongs to this test.
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);
    DrawInWhite(*CopyOf(badModel->GetModel()));
    testsupport::ExpectRgb(4, 4, 255, 255, 255);
    // Pixel (44, 4), inside the second triangle, stays red, so the mesh with the bad weight covers
    // none of its pixels.
    testsupport::ExpectRgb(44, 4, 255, 0, 0);

    // Ends the use taken at load, then clears the load manager and drains the queue so no work
    // outlives the test.
    badModel->EndUse(ResourceLoadMode::Sync);
    ResourceLoadManager::Instance().Clear();
    AsyncWorkingQueue::Instance().ExecuteAllNow(1);
}

// One arm with a triangle whose texture coordinates are multiples of 1/8, so that
// the binary file's 1 - tv gives them back exactly, and an animation that slides the
// arm 40 pixels along x in one second.
const testsupport::BinVertex kTwinVertices[] = {{0, 0, 0, 0, 0, 1, 0.125f, 0.25f},
                                                {20, 0, 0, 0, 0, 1, 1, 0.875f},
                                                {0, 20, 0, 0.6f, 0, 0.8f, 0.5f, 1}};

// The arm is a child of base, so the model has two nodes, and its only mesh sits on the arm.
BinModel BinTwin() {
    BinModel model;
    model.name = "twin";
    BinNode arm;
    arm.name = "arm";
    testsupport::BinNodeMesh mesh;
    mesh.mesh.vertices.assign(std::begin(kTwinVertices), std::end(kTwinVertices));
    mesh.mesh.indices = {0, 1, 2};
    arm.meshes.push_back(mesh);
    BinNode base;
    base.name = "base";
    base.children.push_back(arm);
    model.nodes.push_back(base);
    testsupport::BinAnimation slide;
    slide.name = "slide";
    // 10 ticks at 10 ticks per second make the animation one second long.
    slide.duration = 10;
    slide.ticksPerSecond = 10;
    testsupport::BinChannel channel;
    channel.node = "arm";
    // Keys run time, then x, y, z. The arm slides from x 0 at tick 0 to x 40 at tick 10, so at 0.5
    // s (tick 5) it sits at x 20.
    channel.positions = {{0, 0, 0, 0}, {10, 40, 0, 0}};
    // A single identity rotation and a unit scaling keep the arm unturned and unscaled.
    channel.rotations = {{0, 0, 0, 0, 1}};
    channel.scalings = {{0, 1, 1, 1}};
    slide.channels.push_back(channel);
    model.animations.push_back(slide);
    return model;
}

// Writes BinTwin's model in the XML format, taking each vertex from kTwinVertices so both files
// start from the same values.
std::string XmlTwin() {
    std::string vertices;
    for (const testsupport::BinVertex& v : kTwinVertices) {
        char line[256];
        // %.9g keeps nine significant digits, which is enough for any float to read back to the
        // same value.
        std::snprintf(line, sizeof line,
                      R"(<vertex x="%.9g" y="%.9g" z="%.9g" nx="%.9g" ny="%.9g" nz="%.9g" )"
                      R"(tu="%.9g" tv="%.9g"/>)",
                      v.x, v.y, v.z, v.nx, v.ny, v.nz, v.tu, v.tv);
        vertices += line;
    }
    return R"(<model name="twin"><node name="base"><node name="arm"><mesh><vertices count="3">)" +
           vertices + R"(</vertices><faces count="1"><face a="0" b="1" c="2"/></faces>)" +
           R"(</mesh></node></node>
  <animations><animation name="slide" duration="10" ticksPerSec="10"><channel node="arm">
    <positions><position time="0" x="0" y="0" z="0"/><position time="10" x="40" y="0" z="0"/>
    </positions><rotations><rotation time="0" x="0" y="0" z="0" w="1"/></rotations>
    <scalings><scaling time="0" x="1" y="1" z="1"/></scalings>
  </channel></animation></animations></model>)";
}

TEST_F(ModelAnimationTest, BothFormatsGiveTheSameModelAndCopiesAnimateApart) {
    WriteBin("twin.bin", BinTwin());
    dir_.Write("twin.xml", XmlTwin());
    const ModelAnimation::HardPtr fromBin = Make(R"(id="bin" path="twin")");
    const ModelAnimation::HardPtr fromXml = Make(R"(id="xml" path="twin.xml")");
    ASSERT_TRUE(fromBin->GetModel());
    ASSERT_TRUE(fromXml->GetModel());
    // Both resources are put in use so their lazy mesh data is filled before it is compared.
    fromBin->BeginUse(ResourceLoadMode::Sync);
    fromXml->BeginUse(ResourceLoadMode::Sync);

    const std::vector<Mesh::HardPtr> binMeshes = MeshesOf(fromBin->GetModel());
    const std::vector<Mesh::HardPtr> xmlMeshes = MeshesOf(fromXml->GetModel());
    ASSERT_EQ(binMeshes.size(), 1u);
    ASSERT_EQ(xmlMeshes.size(), 1u);
    const SceneGraph::MeshData& b = *binMeshes[0]->GetData();
    const SceneGraph::MeshData& x = *xmlMeshes[0]->GetData();
    ASSERT_EQ(b.vertices.size(), x.vertices.size());
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const SceneGraph::MeshVertex& bv = b.vertices[i];
        const SceneGraph::MeshVertex& xv = x.vertices[i];
        // All eight fields are compared exactly, so any rounding difference between the two
        // readers fails here.
        EXPECT_EQ(std::vector<float>({bv.x, bv.y, bv.z, bv.nx, bv.ny, bv.nz, bv.tu, bv.tv}),
                  std::vector<float>({xv.x, xv.y, xv.z, xv.nx, xv.ny, xv.nz, xv.tu, xv.tv}));
    }
    EXPECT_EQ(b.indices, x.indices);

    // Copies of each, played for half a second, draw the same pixels.
    std::vector<std::vector<int>> rows;
    std::vector<ModelAnimation::HardPtr> copies;
    // The copies are kept in copies so that the first one can be advanced later.
    for (const ModelAnimation::HardPtr& res : {fromBin, fromXml}) {
        SCOPED_TRACE(res->GetName());
        const ModelAnimation::HardPtr copy = res->Clone();
        copies.push_back(copy);
        std::vector<std::string> names;
        for (const SceneGraph::SceneNode::HardPtr& node : copy->GetModel()->GetNodes()) {
            names.push_back(node->GetName());
        }
        // The copy lists its nodes parents first: base, then arm.
        EXPECT_EQ(names, (std::vector<std::string>{"base", "arm"}));
        copy->GetModel()->GetAnimations().at("slide")->Play();
        DrawInWhite(*copy->GetModel(), 0.5f);
        // After 0.5 s the triangle spans x 20 to 40. (24, 4) is local (4, 4) inside it, while (4,
        // 4), covered at rest, is now red.
        testsupport::ExpectRgb(24, 4, 255, 255, 255);
        testsupport::ExpectRgb(4, 4, 255, 0, 0);
        std::vector<int> row;
        // A 64-pixel row at y 4 crosses the moved triangle. Its RGB values from the two formats
        // must match.
        for (int px = 0; px < 64; ++px) {
            const testsupport::Rgba p = Pixel(px, 4);
            row.insert(row.end(), {p.r, p.g, p.b});
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows[0], rows[1]);

    // A second copy, not played, stays where the first one left its arm.
    const ModelAnimation::HardPtr still = fromBin->Clone();
    // The copy that was never played keeps its arm at rest at x 0 after an update, so playing the
    // other copy did not move it.
    still->GetModel()->Update(0.5f);
    // The first copy goes from 0.5 s to 0.75 s, which is tick 7.5, where the slide gives 40 × 7.5
    // / 10 = 30.
    copies[0]->GetModel()->Update(0.25f);
    EXPECT_NEAR(still->GetModel()->FindNode("arm")->GetLocalTransform().m[3][0], 0.0f, 1e-4f);
    EXPECT_NEAR(copies[0]->GetModel()->FindNode("arm")->GetLocalTransform().m[3][0], 30.0f, 1e-3f);
    // Ends the two uses begun above.
    fromBin->EndUse(ResourceLoadMode::Sync);
    fromXml->EndUse(ResourceLoadMode::Sync);
}

}  // namespace
