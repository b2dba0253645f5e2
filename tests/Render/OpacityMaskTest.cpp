// Opacity masks: runs from each alpha layout, the hit test's scaling and edges, and
// mask files and buffers, including refused and hostile ones.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ImageFixtures.h"
#include "Render/Image.h"
#include "Support/ReportRecorder.h"
#include "Utils/OpacityMask.h"

using Render::Image;
using utils::OpacityMask;

namespace {

using Runs = std::vector<std::pair<int, int>>;

Runs RowRuns(const OpacityMask& mask, int row) {
    Runs runs;
    for (const OpacityMask::Run& run : mask.GetRows().at(size_t(row))) {
        runs.emplace_back(run.start, run.end);
    }
    return runs;
}

Image OneRow(uint8_t pixelType, int components, const std::vector<uint8_t>& bytes) {
    Image image;
    image.width = uint16_t(bytes.size() / size_t(components));
    image.height = 1;
    image.pixelType = pixelType;
    image.components = uint8_t(components);
    image.hasAlpha = true;
    image.data = Image::Allocate(bytes.size());
    std::memcpy(image.data.get(), bytes.data(), bytes.size());
    return image;
}

// Little-endian 16-bit values after an optional magic.
std::vector<uint8_t> MaskBytes(bool magic, std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes;
    if (magic) {
        bytes = {'M', 'A', 'S', 'K'};
    }
    for (uint16_t v : values) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t(v >> 8));
    }
    return bytes;
}

}  // namespace

TEST(OpacityMask, RunsFromEachAlphaLayout) {
    struct Case {
        const char* name;
        uint8_t type;
        int components;
        std::vector<uint8_t> bytes;
        int limit;
        Runs runs;
    } cases[] = {
        {"8888 limit 100",
         EnginePixelType::RGBA8888,
         4,
         {9, 9, 9, 0, 9, 9, 9, 200, 9, 9, 9, 200, 9, 9, 9, 0, 9, 9, 9, 255},
         100,
         {{1, 2}, {4, 4}}},
        {"8888 limit 200",
         EnginePixelType::RGBA8888,
         4,
         {9, 9, 9, 0, 9, 9, 9, 200, 9, 9, 9, 200, 9, 9, 9, 0, 9, 9, 9, 255},
         200,
         {{4, 4}}},
        // The low nibble of the first byte is the alpha of a 4444 texel.
        {"4444",
         EnginePixelType::RGBA4444,
         2,
         {0x0F, 0xFF, 0x07, 0xFF, 0x08, 0x00},
         120,
         {{0, 0}, {2, 2}}},
        // 5551 alpha 1 counts as 128.
        {"5551 limit 127",
         EnginePixelType::RGBA5551,
         2,
         {0x01, 0, 0x00, 0, 0x01, 0},
         127,
         {{0, 0}, {2, 2}}},
        {"5551 limit 128", EnginePixelType::RGBA5551, 2, {0x01, 0, 0x00, 0, 0x01, 0}, 128, {}},
        {"alpha", EnginePixelType::Alpha, 1, {5, 6, 7, 5, 6}, 5, {{1, 2}, {4, 4}}},
        {"gray-alpha", EnginePixelType::GrayAlpha, 2, {255, 0, 0, 255, 0, 255}, 1, {{1, 2}}},
    };
    for (const Case& c : cases) {
        const OpacityMask mask(OneRow(c.type, c.components, c.bytes), c.limit);
        ASSERT_EQ(mask.GetRows().size(), 1u) << c.name;
        EXPECT_EQ(mask.GetWidth(), int(c.bytes.size()) / c.components) << c.name;
        EXPECT_EQ(RowRuns(mask, 0), c.runs) << c.name;
    }
}

TEST(OpacityMask, BuildingReportsWrongLimitsLayoutsAndComponentCounts) {
    testsupport::ReportRecorder rec;
    const Image rgba = OneRow(EnginePixelType::RGBA8888, 4, {0, 0, 0, 255});
    EXPECT_TRUE(OpacityMask(rgba, 0).IsEmpty());
    EXPECT_TRUE(rec.HasMessage("alphaLimit > 0"));

    // A layout without alpha: one empty row per image row.
    const OpacityMask rgb(OneRow(EnginePixelType::RGB888, 3, {1, 2, 3, 4, 5, 6}), 10);
    EXPECT_TRUE(rec.HasMessage("false"));
    ASSERT_EQ(rgb.GetRows().size(), 1u);
    EXPECT_TRUE(rgb.GetRows()[0].empty());

    // An 8888 image that says it has 2 components: reported, and its pixels are too
    // small to hold the alpha byte, so nothing is read past them.
    rec.Clear();
    Image narrow = OneRow(EnginePixelType::RGBA8888, 2, {255, 255, 255, 255});
    const OpacityMask fromNarrow(narrow, 10);
    EXPECT_TRUE(rec.HasMessage("c == 4"));
    EXPECT_TRUE(fromNarrow.GetRows()[0].empty());
}

TEST(OpacityMask, HitTestScalesToTheDrawnSizeAndTakesTheEdges) {
    // 10 columns, 2 rows: the bottom row opaque at columns 0 to 4, the top one at 9.
    Image image;
    image.width = 10;
    image.height = 2;
    image.pixelType = EnginePixelType::Alpha;
    image.components = 1;
    image.hasAlpha = true;
    image.data = Image::Allocate(20, true);
    for (int x = 0; x < 5; ++x)
        image.data[x] = 255;
    image.data[19] = 255;
    const OpacityMask mask(image, 100);
    struct Case {
        int drawnWidth, drawnHeight, x, y;
        bool opaque;
    } cases[] = {
        {10, 2, 0, 0, true},
        {10, 2, 4, 0, true},
        {10, 2, 5, 0, false},
        {10, 2, 9, 1, true},
        {10, 2, 8, 1, false},
        // Drawn twice as wide: x = 9 is column 4, x = 10 column 5.
        {20, 4, 9, 1, true},
        {20, 4, 10, 1, false},
        // x = 20 tests column 10, beyond the last pixel; x = 21 is outside at once.
        {20, 4, 20, 3, false},
        {20, 4, 21, 3, false},
        // y at the drawn height is the last row.
        {20, 4, 19, 4, true},
        {20, 4, -1, 0, false},
        {20, 4, 0, -1, false},
        {20, 4, 0, 5, false},
        // Nothing drawn: no point can be scaled to the mask.
        {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mask.HitTest(c.drawnWidth, c.drawnHeight, c.x, c.y), c.opaque)
            << c.drawnWidth << "x" << c.drawnHeight << " at " << c.x << "," << c.y;
    }
}

TEST(OpacityMask, FilesAndBuffers) {
    const std::string dir = "masktest_files";
    std::filesystem::create_directories(dir);
    // Width 4, two rows: {0, 1} and {3, 3} in the first, none in the second.
    fixtures::WriteFile(dir + "/good.mask", MaskBytes(true, {4, 2, 2, 0, 1, 3, 3, 0}));
    const OpacityMask file(dir + "/good.mask");
    EXPECT_EQ(file.GetWidth(), 4);
    ASSERT_EQ(file.GetRows().size(), 2u);
    EXPECT_EQ(RowRuns(file, 0), (Runs{{0, 1}, {3, 3}}));
    EXPECT_TRUE(file.GetRows()[1].empty());

    const OpacityMask buffer(MaskBytes(false, {4, 1, 1, 2, 3}));
    EXPECT_EQ(RowRuns(buffer, 0), (Runs{{2, 3}}));
    EXPECT_TRUE(buffer.HitTest(4, 1, 3, 0));

    {
        testsupport::ReportRecorder rec;
        fixtures::WriteFile(dir + "/reversed.mask", {'K', 'S', 'A', 'M', 4, 0, 1, 0, 0, 0});
        const OpacityMask refused(dir + "/reversed.mask");
        EXPECT_TRUE(rec.HasMessage("magic == MAKEFOURCC('M', 'A', 'S', 'K')"));
        EXPECT_TRUE(rec.HasMessage("Invalid mask file"));
        EXPECT_TRUE(refused.IsEmpty());
    }
    {
        // No rows: an empty mask whose hit test is reported.
        testsupport::ReportRecorder rec;
        fixtures::WriteFile(dir + "/empty.mask", MaskBytes(true, {4, 0}));
        const OpacityMask empty(dir + "/empty.mask");
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_FALSE(empty.HitTest(4, 4, 1, 1));
        EXPECT_TRUE(rec.HasMessage("!IsEmpty()"));
    }
    // Counts beyond the bytes: the read fails instead of trusting them.
    EXPECT_THROW(OpacityMask(MaskBytes(false, {4, 0xFFFF, 0xFFFF, 1, 2})), std::system_error);
    EXPECT_THROW(OpacityMask(MaskBytes(false, {4, 3, 1, 0, 1})), std::system_error);
    std::filesystem::remove_all(dir);
}
