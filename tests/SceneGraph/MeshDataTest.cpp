// Mesh data in memory and read lazily through the reader hook: bounds, freeing,
// the memory estimate and the checks of vertex counts and indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneGraph/MeshData.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace {

using SceneGraph::MeshData;
using SceneGraph::MeshVertex;

// These corners give the bounds the tests check: min (-1, 0, -2) and max (3, 5, 2).
std::vector<MeshVertex> TriangleVertices() {
    std::vector<MeshVertex> v(3);
    v[0].x = -1;
    v[0].y = 0;
    v[0].z = 2;
    v[1].x = 3;
    v[1].y = 1;
    v[1].z = -2;
    v[2].x = 0;
    v[2].y = 5;
    v[2].z = 0;
    return v;
}

// Installs a reader that serves one triangle and counts what it was asked for.
class MeshDataReaderTest : public ::testing::Test {
protected:
    // The reader records the file, the offset and which arrays were asked for, where a null
    // pointer means not asked. When fail_ is set it returns false before filling anything.
    void SetUp() override {
        previous_ = MeshData::SetReader([this](const std::string& file, uint32_t offset,
                                               std::vector<MeshVertex>* vertices,
                                               std::vector<uint16_t>* indices) {
            ++reads_;
            lastFile_ = file;
            lastOffset_ = offset;
            askedVertices_ = vertices != nullptr;
            askedIndices_ = indices != nullptr;
            if (fail_) {
                return false;
            }
            if (vertices)
                *vertices = TriangleVertices();
            if (indices)
                *indices = indices_;
            return true;
        });
        testsupport::LogRecorder::Instance().Clear();
    }
    void TearDown() override { MeshData::SetReader(previous_); }

    MeshData::Reader previous_;
    int reads_ = 0;
    std::string lastFile_;
    uint32_t lastOffset_ = 0;
    bool askedVertices_ = false, askedIndices_ = false, fail_ = false;
    // Valid for the three vertices served; a test replaces it so the read fails its index check.
    std::vector<uint16_t> indices_ = {0, 1, 2};
};

// Data built in memory carries offset 0xffffffff and no file, so it is not lazy. Unload leaves its
// arrays in place, since there is nowhere to read them back from.
TEST(MeshData, InMemoryDataHasItsBoundsAndStaysThroughUnload) {
    const MeshData::HardPtr data(new MeshData(TriangleVertices(), {0, 1, 2}));
    EXPECT_EQ(data->GetOffset(), 0xffffffffu);
    EXPECT_TRUE(data->GetFilename().empty());
    EXPECT_FALSE(data->IsLazy());
    EXPECT_FLOAT_EQ(data->GetBounds().GetMin().x, -1);
    EXPECT_FLOAT_EQ(data->GetBounds().GetMin().z, -2);
    EXPECT_FLOAT_EQ(data->GetBounds().GetMax().y, 5);
    data->Unload();
    data->Load();
    EXPECT_EQ(data->vertices.size(), 3u);
    EXPECT_EQ(data->indices.size(), 3u);
    // The estimate counts array capacities rather than sizes, at 32 bytes per vertex and 2 per
    // index. For three of each that is sizeof(MeshData) + 96 + 6.
    EXPECT_EQ(data->GetMemoryInUse(),
              static_cast<int>(sizeof(MeshData) + data->vertices.capacity() * 32 +
                               data->indices.capacity() * 2));
}

// An index equal to or past the vertex count, or more vertices than 16-bit indices can reach,
// clears both arrays, leaves the bounds empty and logs exactly one error.
TEST(MeshData, BadIndicesAndTooManyVerticesAreReportedAndDropped) {
    struct Case {
        const char* name;
        size_t vertexCount;
        std::vector<uint16_t> indices;
    } cases[] = {
        {"index at the vertex count", 3, {0, 1, 3}},
        {"index far beyond", 3, {0, 65535, 1}},
        {"70000 vertices", 70000, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogRecorder::Instance().Clear();
        const MeshData::HardPtr data(
            new MeshData(std::vector<MeshVertex>(c.vertexCount), c.indices));
        EXPECT_TRUE(data->vertices.empty());
        EXPECT_TRUE(data->indices.empty());
        EXPECT_TRUE(data->GetBounds().IsEmpty());
        EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);
    }
    // 65536 vertices are the most 16-bit indices address, and are kept.
    const MeshData::HardPtr full(new MeshData(std::vector<MeshVertex>(65536), {0, 65535, 1}));
    EXPECT_EQ(full->vertices.size(), 65536u);
}

// Lazy data starts with no arrays and empty bounds. The first Load asks for both arrays, and the
// bounds follow the vertices read.
TEST_F(MeshDataReaderTest, LazyDataReadsMissingArraysAndFreesThemOnUnload) {
    const MeshData::HardPtr data(new MeshData("model.bin", 40));
    EXPECT_TRUE(data->IsLazy());
    EXPECT_TRUE(data->GetBounds().IsEmpty());
    data->Load();
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(lastFile_, "model.bin");
    EXPECT_EQ(lastOffset_, 40u);
    EXPECT_TRUE(askedVertices_ && askedIndices_);
    EXPECT_EQ(data->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(data->GetBounds().GetMax().y, 5);

    // Both arrays are present, so a second Load reads nothing.
    data->Load();
    EXPECT_EQ(reads_, 1);

    const uint32_t releases = data->GetReleaseCount();
    // Unload counts one release and frees the storage itself, so the capacity drops to zero and
    // not just the size.
    data->Unload();
    EXPECT_EQ(data->GetReleaseCount(), releases + 1);
    EXPECT_EQ(data->vertices.capacity(), 0u);
    EXPECT_EQ(data->indices.capacity(), 0u);

    // Only the missing array is asked for.
    data->vertices = TriangleVertices();
    data->Load();
    EXPECT_EQ(reads_, 2);
    EXPECT_FALSE(askedVertices_);
    EXPECT_TRUE(askedIndices_);
    EXPECT_EQ(data->indices.size(), 3u);
}

// Indices read from the file go through the same check as in-memory ones. Index 3 with three
// vertices drops both arrays and logs one error.
TEST_F(MeshDataReaderTest, LazyReadsAreCheckedAndFailuresLeaveNoArrays) {
    indices_ = {0, 1, 3};
    const MeshData::HardPtr bad(new MeshData("model.bin", 8));
    bad->Load();
    EXPECT_TRUE(bad->vertices.empty());
    EXPECT_TRUE(bad->indices.empty());
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);

    // A failing reader leaves the arrays empty and the fill count at zero.
    fail_ = true;
    const MeshData::HardPtr failing(new MeshData("model.bin", 8));
    failing->Load();
    EXPECT_TRUE(failing->vertices.empty());
    EXPECT_EQ(failing->GetFillCount(), 0u);
}

// With an empty file name and offset zero, the data has nowhere to read from. Load raises the
// check's report and never calls the reader.
TEST_F(MeshDataReaderTest, DataWithoutAFileToReadFailsItsCheck) {
    const MeshData::HardPtr data(new MeshData("", 0));
    testsupport::ReportRecorder reports;
    data->Load();
    EXPECT_TRUE(reports.HasMessage("!_filename.empty() && _offset != 0"));
    EXPECT_EQ(reads_, 0);
}

}  // namespace
