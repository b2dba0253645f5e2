// Reading one model from its two file formats, through the model-animation resource,
// on Mesa's software GL through a headless pbuffer: five meshes of 10,000 vertices
// (50,000 in all) on a chain of nodes, and 20 animations over those nodes.
//
// BM_ModelLoad/0 reads the binary file (mesh data and channels stay in the file until
// needed), BM_ModelLoad/1 the XML file (everything read at once). Each iteration makes
// a new resource (load_ms: the file read) and puts it in use once (prepare_ms: every
// mesh prepared, lazy data read, buffers uploaded); both are wall time, and the
// benchmark's own time is their sum.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "IO/VirtualFileSystem.h"
#include "Render/RenderDeviceGLES2.h"
#include "SceneGraph/ModelAnimation.h"
#include "Support/ModelBinWriter.h"
#include "Utils/Xml.h"

namespace {

constexpr int kMeshes = 5;
constexpr int kVerticesPerMesh = 10000;
constexpr int kAnimations = 20;
constexpr int kKeys = 30;

// Gives a fixed coordinate from 0 to 48 in steps of 0.5, so both files hold the same data on every
// run; e.g. mesh 1, vertex 2, axis 0 gives (7 + 6) % 97 = 13, so 6.5.
float VertexCoordinate(int mesh, int j, int axis) {
    return static_cast<float>((mesh * 7 + j * (axis + 3)) % 97) * 0.5f;
}

// Builds the one model that both the binary and the XML file are written from.
testsupport::BinModel BenchModel() {
    testsupport::BinModel model;
    model.name = "bench";
    std::vector<testsupport::BinNode> chain(kMeshes);
    for (int m = 0; m < kMeshes; ++m) {
        testsupport::BinNode& node = chain[m];
        node.name = "node" + std::to_string(m);
        testsupport::BinNodeMesh mesh;
        for (int j = 0; j < kVerticesPerMesh; ++j) {
            // Each vertex has its position, a normal of (0, 0, 1) and texture coordinates (0.25,
            // 0.5).
            mesh.mesh.vertices.push_back({VertexCoordinate(m, j, 0), VertexCoordinate(m, j, 1),
                                          VertexCoordinate(m, j, 2), 0, 0, 1, 0.25f, 0.5f});
        }
        // Each triangle takes three consecutive vertices: j runs 0, 3, … 9996, which gives 3,333
        // triangles, and vertex 9999 is in none of them.
        for (int j = 0; j + 2 < kVerticesPerMesh; j += 3) {
            mesh.mesh.indices.insert(mesh.mesh.indices.end(),
                                     {uint32_t(j), uint32_t(j + 1), uint32_t(j + 2)});
        }
        node.meshes.push_back(mesh);
    }
    // Nodes are linked from the last one back, so each node already holds its whole subtree when
    // it is added to its parent; chain[0] then roots node0 through node4.
    for (int m = kMeshes - 1; m > 0; --m) {
        chain[m - 1].children.push_back(chain[m]);
    }
    model.nodes.push_back(chain[0]);
    for (int a = 0; a < kAnimations; ++a) {
        testsupport::BinAnimation animation;
        animation.name = "anim" + std::to_string(a);
        // A duration of 29 ticks ends on the last key's time; at 10 ticks a second that is 2.9 s.
        animation.duration = kKeys - 1;
        animation.ticksPerSecond = 10;
        for (int m = 0; m < kMeshes; ++m) {
            testsupport::BinChannel channel;
            channel.node = "node" + std::to_string(m);
            for (int k = 0; k < kKeys; ++k) {
                const float t = static_cast<float>(k);
                // x grows by 0.1 per key and y depends on the animation's index, so the 20
                // animations differ; the rotation is the identity quaternion and the scale is 1.
                channel.positions.push_back({t, 0.1f * k, 0.2f * a, 0});
                channel.rotations.push_back({t, 0, 0, 0, 1});
                channel.scalings.push_back({t, 1, 1, 1});
            }
            animation.channels.push_back(channel);
        }
        model.animations.push_back(animation);
    }
    return model;
}

// Writes only the node's first mesh, so each node must have at least one. Children are written
// inside the node's element, which keeps the chain's nesting in the XML.
void AppendXmlNode(const testsupport::BinNode& node, std::string& xml) {
    xml += "<node name=\"" + node.name + "\"><mesh><vertices count=\"" +
           std::to_string(node.meshes[0].mesh.vertices.size()) + "\">";
    // The longest element, a vertex with eight %.9g values, stays well under 256 characters.
    char line[256];
    for (const testsupport::BinVertex& v : node.meshes[0].mesh.vertices) {
        // Nine significant digits are enough for any float to read back unchanged, so the XML
        // values match the binary file's.
        std::snprintf(line, sizeof line,
                      "<vertex x=\"%.9g\" y=\"%.9g\" z=\"%.9g\" nx=\"%.9g\" ny=\"%.9g\" "
                      "nz=\"%.9g\" tu=\"%.9g\" tv=\"%.9g\"/>",
                      v.x, v.y, v.z, v.nx, v.ny, v.nz, v.tu, v.tv);
        xml += line;
    }
    const std::vector<uint32_t>& indices = node.meshes[0].mesh.indices;
    // The count is the number of whole triangles, 30,000 / 3 = 3,333 for each mesh.
    xml += "</vertices><faces count=\"" + std::to_string(indices.size() / 3) + "\">";
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::snprintf(line, sizeof line, "<face a=\"%u\" b=\"%u\" c=\"%u\"/>", indices[i],
                      indices[i + 1], indices[i + 2]);
        xml += line;
    }
    xml += "</faces></mesh>";
    for (const testsupport::BinNode& child : node.children) {
        AppendXmlNode(child, xml);
    }
    xml += "</node>";
}

// Writes the node tree first, then each animation's channels, each with its position, rotation and
// scaling keys in turn.
std::string XmlOf(const testsupport::BinModel& model) {
    std::string xml = "<model name=\"" + model.name + "\">";
    for (const testsupport::BinNode& node : model.nodes) {
        AppendXmlNode(node, xml);
    }
    xml += "<animations>";
    char line[256];
    for (const testsupport::BinAnimation& animation : model.animations) {
        std::snprintf(line, sizeof line,
                      "<animation name=\"%s\" duration=\"%.9g\" ticksPerSec=\"%.9g\">",
                      animation.name.c_str(), animation.duration, animation.ticksPerSecond);
        xml += line;
        for (const testsupport::BinChannel& channel : animation.channels) {
            xml += "<channel node=\"" + channel.node + "\"><positions>";
            for (const testsupport::BinVectorKey& k : channel.positions) {
                std::snprintf(line, sizeof line,
                              "<position time=\"%.9g\" x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/>", k.time,
                              k.x, k.y, k.z);
                xml += line;
            }
            xml += "</positions><rotations>";
            for (const testsupport::BinQuaternionKey& k : channel.rotations) {
                std::snprintf(line, sizeof line,
                              "<rotation time=\"%.9g\" x=\"%.9g\" y=\"%.9g\" z=\"%.9g\" "
                              "w=\"%.9g\"/>",
                              k.time, k.x, k.y, k.z, k.w);
                xml += line;
            }
            xml += "</rotations><scalings>";
            for (const testsupport::BinVectorKey& k : channel.scalings) {
                std::snprintf(line, sizeof line,
                              "<scaling time=\"%.9g\" x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/>", k.time,
                              k.x, k.y, k.z);
                xml += line;
            }
            xml += "</scalings></channel>";
        }
        xml += "</animation>";
    }
    return xml + "</animations></model>";
}

// The two files in a new folder that the virtual file system writes to, and the
// headless drawing surface.
struct ModelFiles {
    // mkdtemp fills in the XXXXXX and creates the folder. The virtual file system's write folder
    // is set to it so that the element's path finds the files there. A GL context is bound because
    // preparing the model uploads buffers.
    ModelFiles() {
        char pattern[] = "/tmp/bench_model_loadXXXXXX";
        dir = mkdtemp(pattern);
        const testsupport::BinModel model = BenchModel();
        testsupport::ModelBinWriter writer;
        writer.Model(model);
        std::ofstream(dir + "/bench.bin", std::ios::binary) << writer.Data();
        std::ofstream(dir + "/bench.xml", std::ios::binary) << XmlOf(model);
        IO::VirtualFileSystem::Instance().SetWriteDirectory(dir);
        static_cast<Render::RenderDeviceGLES2&>(*Render::device).BindHeadlessGL(64, 64);
    }
    // Removes both files before the folder, because a folder can only be removed once it is empty.
    ~ModelFiles() {
        std::remove((dir + "/bench.bin").c_str());
        std::remove((dir + "/bench.xml").c_str());
        std::remove(dir.c_str());
    }
    std::string dir;
};

// The function-local static builds the files once for both arguments, and removes them when the
// program exits.
ModelFiles& GetModelFiles() {
    static ModelFiles files;
    return files;
}

void BM_ModelLoad(benchmark::State& state) {
    // Called before parsing so the files and the GL context exist before any resource is made.
    GetModelFiles();
    // "bench" finds "bench.bin"; "bench.xml" has no ".bin" beside it.
    const std::string element = state.range(0) == 0 ? R"(<animation id="bench" path="bench"/>)"
                                                    : R"(<animation id="bench" path="bench.xml"/>)";
    // The element is parsed once, outside the timed loop.
    Xml::Document doc;
    doc.Parse(element, Xml::OnMalformed::Report("bad element"));
    double loadNs = 0;
    double prepareNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Making the resource reads the file; this alone is load time.
        Render::ModelAnimation::HardPtr model(new Render::ModelAnimation(doc.Root()));
        const auto loaded = std::chrono::steady_clock::now();
        // A synchronous BeginUse prepares every mesh before it returns, so prepare time covers all
        // of that work.
        model->BeginUse(ResourceLoadMode::Sync);
        const auto prepared = std::chrono::steady_clock::now();
        const double load = std::chrono::duration<double, std::nano>(loaded - start).count();
        const double prepare = std::chrono::duration<double, std::nano>(prepared - loaded).count();
        loadNs += load;
        prepareNs += prepare;
        // Manual time is in seconds, e.g. a load of 40 ms plus a prepare of 60 ms gives 0.1.
        state.SetIterationTime((load + prepare) / 1e9);
        // EndUse runs after the last timestamp, so releasing the model is never timed.
        model->EndUse(ResourceLoadMode::Sync);
    }
    const double n = static_cast<double>(state.iterations());
    // The totals in nanoseconds are averaged over the iterations and shown in milliseconds.
    state.counters["load_ms"] = loadNs / n / 1e6;
    state.counters["prepare_ms"] = prepareNs / n / 1e6;
    state.SetLabel(state.range(0) == 0 ? "binary" : "xml");
}
// Argument 0 reads the binary file and argument 1 the XML file.
BENCHMARK(BM_ModelLoad)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
